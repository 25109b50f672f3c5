/*
 * Gives tests a scanner manager running on the SANE fixture, and helpers to find a source, write a
 * profile for it and wait for a scan. The helpers that need the manager obtain it from
 * StartSaneTestBackend, so whichever runs first starts it.
 */
#include "support/SaneTestBackend.h"

#include "platform/feedwell/FeedwellObjects.h"
#include "platform/feedwell/NativeProfile.h"
#include "platform/pixmere/ImagingObjects.h"

#include <chrono>
#include <cstdlib>

namespace TestSupport {

VObj::CPtr<Feedwell::IFeedwell> StartSaneTestBackend() {
    // The lambda runs on the first call only. It sets the directory before Initialize, so that
    // SANE finds the fixture's configuration when it starts.
    static VObj::CPtr<Feedwell::IFeedwell> feedwell = [] {
        ::setenv("SANE_CONFIG_DIR", PAPERLANE_TEST_DATA_DIR "/sane", 1);
        Image::RegisterImagingObjects();
        Feedwell::RegisterFeedwellObjects();
        auto manager = VObj::CreateObject<Feedwell::IFeedwell>(Feedwell::FeedwellName);
        manager->Initialize({Feedwell::fskTwain, Feedwell::fskIsis, Feedwell::fskWia});
        return manager;
    }();
    return feedwell;
}

VObj::CPtr<Feedwell::IScanSource> FindTestSource(int index) {
    auto sources = StartSaneTestBackend()->EnumerateSources(Feedwell::SaneSourceKind);
    if (index < 0 || static_cast<size_t>(index) >= sources.size())
        return nullptr;
    return sources[static_cast<size_t>(index)];
}

void WriteTestProfile(Feedwell::IScanSource& source, const VObj::CUnicodeString& path,
                      const CTestOptionValues& values) {
    // Described from the device itself, so types and sizes are right.
    std::vector<Feedwell::CDeviceOption> options;
    // Only options the device reports are written, in the device's order; a requested name it
    // lacks is passed over silently.
    for (const Feedwell::CDeviceOption& o : source.GetDeviceOptions()) {
        for (const auto& [name, value] : values) {
            if (o.Name.ToUtf8() != name)
                continue;
            Feedwell::CDeviceOption set = o;
            set.Settable = set.Active = true;
            // For any type but a string the text must be a number, as std::stod throws otherwise.
            if (o.Type == Feedwell::otString)
                set.Text = VObj::CUnicodeString::FromUtf8(value);
            else
                set.Numbers = {std::stod(value)};
            options.push_back(set);
        }
    }
    Feedwell::WriteNativeProfile(path, options);
}

bool WaitForScanEnd(const CRecordingScanCallback& callback, int timeoutMs) {
    auto feedwell = StartSaneTestBackend();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Waits in slices of 50 ms so that both the callback and the deadline are looked at again
    // between them.
    while (callback.Finished == 0 && std::chrono::steady_clock::now() < end)
        feedwell->WaitForEvents(50);
    return callback.Finished > 0;
}

} // namespace TestSupport

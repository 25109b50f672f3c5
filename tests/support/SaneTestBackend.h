#pragma once

#include "platform/feedwell/FeedwellInterfaces.h"

#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// Points SANE at the fixture under tests/data/sane (the test backend with
// two alike devices, nothing else), registers the imaging and scanner
// objects and starts the layer once per process. Answers the manager.
VObj::CPtr<Feedwell::IFeedwell> StartSaneTestBackend();
// The fixture's devices, "Noname frontend-tester" and "... #2".
inline constexpr const char16_t* TestSourceName = u"Noname frontend-tester";
VObj::CPtr<Feedwell::IScanSource> FindTestSource(int index = 0);

// Option values for a native profile of a test device (name and text or
// number), described from the source (which opens it) and written with the
// layer's own writer.
using CTestOptionValues = std::vector<std::pair<std::string, std::string>>;
void WriteTestProfile(Feedwell::IScanSource& source, const VObj::CUnicodeString& path,
                      const CTestOptionValues& values);

// Records one scan's callbacks.
class CRecordingScanCallback : public Feedwell::IScanCallback {
public:
    void OnImageAcquired(const VObj::CPtr<Feedwell::IScanImage>& image) override {
        Images.push_back(image->GetPath());
    }
    void OnScanFinished() override { ++Finished; }

    std::vector<VObj::CUnicodeString> Images;
    int Finished = 0;
};

// Delivers the layer's events until the callback heard the end (or the
// time passed); answers whether it did.
bool WaitForScanEnd(const CRecordingScanCallback& callback, int timeoutMs = 20000);

} // namespace TestSupport

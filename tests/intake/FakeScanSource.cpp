#include "intake/FakeScanSource.h"

#include "platform/feedwell/OptionMapping.h"
#include "platform/feedwell/ScanSettings.h"
#include "platform/veltobj/FileSystem.h"

namespace {

class CImage : public Feedwell::IScanImage {
public:
    explicit CImage(VObj::CUnicodeString path) : m_path(std::move(path)) {}
    VObj::CUnicodeString GetPath() const override { return m_path; }

private:
    VObj::CUnicodeString m_path;
};

} // namespace

void CFakeScanSource::Scan(const Feedwell::IScanSettings& settings,
                           const VObj::CUnicodeString& targetFolder,
                           Feedwell::IScanCallback* callback) {
    UIModes.push_back(settings.GetUIMode());
    m_callback = callback;
    m_scanning = true;
    int n = 0;
    for (const VObj::CUnicodeString& page : Pages) {
        const VObj::CUnicodeString copy = VObj::FileSystem::Merge(
            targetFolder, VObj::CUnicodeString(u"fake-") + VObj::UnicodeStr(n++) + u".tif");
        // Written when delivered, as a device writes a page when it has it.
        m_events.push_back([this, page, copy] {
            if (!m_callback)
                return;
            VObj::FileSystem::Copy(page, copy);
            m_callback->OnImageAcquired(VObj::MakeObject<CImage>(copy));
        });
    }
    m_events.push_back([this] {
        m_scanning = false;
        if (auto* c = std::exchange(m_callback, nullptr))
            c->OnScanFinished();
    });
}

void CFakeScanSource::Cancel() {
    // Pages not yet delivered are never written.
    while (m_events.size() > 1)
        m_events.pop_front();
    if (FinishInsideCancel)
        DeliverNext();
}

void CFakeScanSource::Close() {
    ++Closes;
    m_events.clear();
    m_callback = nullptr;
    m_scanning = false;
}

VObj::CPtr<Feedwell::IScanSourceCapabilities> CFakeScanSource::GetOwnUISupport() {
    if (DriverOnly)
        return nullptr;
    Feedwell::CCapabilityData data;
    data.OwnDialogUsable = true;
    data.Resolutions = {100, 200, 300};
    data.ColorModes = {Feedwell::cmBlackWhite};
    data.Flatbed = true;
    data.MaxPageSize = {8500, 11700};
    data.PaperTypes = {Feedwell::PaperTypeNone};
    return VObj::MakeObject<Feedwell::CScanSourceCapabilities>(data);
}

VObj::CPtr<Feedwell::IScanSourceSettings> CFakeScanSource::GetDefaultSettings() {
    return VObj::MakeObject<Feedwell::CScanSourceSettings>();
}

bool CFakeScanSource::DeliverNext() {
    if (m_events.empty())
        return false;
    std::function<void()> event = std::move(m_events.front());
    m_events.pop_front();
    event();
    return true;
}

std::vector<VObj::CPtr<Feedwell::IScanSource>> CFakeFeedwell::EnumerateSources(int32_t kind) {
    std::vector<VObj::CPtr<Feedwell::IScanSource>> result;
    if (kind == Feedwell::fskTwain)
        for (const auto& s : Sources)
            result.push_back(s);
    return result;
}

bool CFakeFeedwell::ProcessPendingEvents() {
    bool any = false;
    for (const auto& s : Sources)
        any = s->DeliverNext() || any;
    return any;
}

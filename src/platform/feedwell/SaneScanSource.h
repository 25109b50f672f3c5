#pragma once

#include "platform/feedwell/FeedwellInterfaces.h"
#include "platform/feedwell/OptionMapping.h"
#include "platform/feedwell/ScanWorker.h"

#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace Feedwell {

// A SANE device as a scan source. Every scan starts from the options the
// device had when the process first opened it, then applies the station's
// settings or the native profile. The device is opened on first use and
// stays open until Close (or the object goes); a scan runs on a worker
// thread of its own, which Close and the destructor end and wait for.
// Owner thread only.
class CSaneScanSource : public IScanSource {
public:
    // saneName: SANE's device name; name: the station's stable name; type:
    // SANE's device type ("flatbed scanner", "virtual device", ...).
    CSaneScanSource(std::string saneName, VObj::CUnicodeString name, std::string type);
    ~CSaneScanSource() override;

    VObj::CUnicodeString GetName() const override { return m_name; }
    int32_t GetKind() const override { return SaneSourceKind; }
    void Scan(const IScanSettings& settings, const VObj::CUnicodeString& targetFolder,
              IScanCallback* callback) override;
    bool EditNativeProfile(const VObj::CUnicodeString& path) override;
    void Cancel() override;
    void Close() override;
    int32_t GetState() const override;
    VObj::CPtr<IScanSourceCapabilities> GetOwnUISupport() override;
    CScanSourceUIModes GetUIModes() override;
    VObj::CPtr<IScanSourceSettings> GetDefaultSettings() override;
    std::vector<CDeviceOption> GetDeviceOptions() override;

    const std::string& GetSaneName() const { return m_saneName; }

private:
    void EnsureOpen();
    const CCapabilityData& Capabilities();
    void SetOptions(const std::vector<CDeviceOption>& wanted);
    void RestoreInitialOptions();
    void ApplyNativeProfile(const VObj::CUnicodeString& path);
    void WaitForWorker();
    // Whether the running scan's worker ended within the time.
    bool WaitWhileRunning(int timeoutMs) const;

    static constexpr int CancelGraceMs = 2000;
    static constexpr int HungWorkerMs = 5000;

    std::string m_saneName;
    VObj::CUnicodeString m_name;
    std::string m_type;
    void* m_handle = nullptr;
    std::optional<CCapabilityData> m_capabilities;
    std::shared_ptr<CScanRun> m_run;
    std::thread m_worker;
};

// Whether a SANE device type names something other than a scanner.
bool IsUnnecessaryDeviceType(const std::string& type);

} // namespace Feedwell

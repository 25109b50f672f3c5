#pragma once

#include "platform/feedwell/FeedwellInterfaces.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// A scan source that delivers chosen page files: each Scan copies them into
// the target folder and queues one image event per page and the end, which
// the manager below hands over one by one (as the layer would, on the main
// thread). The capabilities are those of a simple flatbed unless the
// source offers only its driver's interface.
class CFakeScanSource : public Feedwell::IScanSource {
public:
    explicit CFakeScanSource(VObj::CUnicodeString name) : m_name(std::move(name)) {}

    VObj::CUnicodeString GetName() const override { return m_name; }
    int32_t GetKind() const override { return Feedwell::fskTwain; }
    void Scan(const Feedwell::IScanSettings& settings, const VObj::CUnicodeString& targetFolder,
              Feedwell::IScanCallback* callback) override;
    bool EditNativeProfile(const VObj::CUnicodeString& path) override { return false; }
    void Cancel() override;
    void Close() override;
    int32_t GetState() const override { return m_scanning ? Feedwell::ssBusy : Feedwell::ssIdle; }
    VObj::CPtr<Feedwell::IScanSourceCapabilities> GetOwnUISupport() override;
    Feedwell::CScanSourceUIModes GetUIModes() override { return {!DriverOnly, true, false}; }
    VObj::CPtr<Feedwell::IScanSourceSettings> GetDefaultSettings() override;
    std::vector<Feedwell::CDeviceOption> GetDeviceOptions() override { return {}; }

    // Hands over the next queued event; false when none is left.
    bool DeliverNext();

    std::vector<VObj::CUnicodeString> Pages; // copied into each scan, in order
    bool DriverOnly = false;
    // The end is delivered at once from inside Cancel (as a dialog would).
    bool FinishInsideCancel = false;
    std::vector<int32_t> UIModes; // of every Scan
    int Closes = 0;

private:
    VObj::CUnicodeString m_name;
    Feedwell::IScanCallback* m_callback = nullptr;
    std::deque<std::function<void()>> m_events;
    bool m_scanning = false;
};

// The manager over fake sources.
class CFakeFeedwell : public Feedwell::IFeedwell {
public:
    void Initialize(const std::vector<int32_t>& kinds) override {}
    std::vector<VObj::CPtr<Feedwell::IScanSource>> EnumerateSources(int32_t kind) override;
    bool ProcessPendingEvents() override;
    bool WaitForEvents(int timeoutMs) override { return ProcessPendingEvents(); }

    std::vector<VObj::CPtr<CFakeScanSource>> Sources;
};

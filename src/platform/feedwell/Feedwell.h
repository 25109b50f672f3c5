#pragma once

#include "platform/feedwell/FeedwellInterfaces.h"

#include <string>
#include <vector>

namespace Feedwell {

// The manager over SANE ("Feedo.Feedwell").
class CFeedwell : public IFeedwell {
public:
    void Initialize(const std::vector<int32_t>& kinds) override;
    std::vector<VObj::CPtr<IScanSource>> EnumerateSources(int32_t kind) override;
    bool ProcessPendingEvents() override;
    bool WaitForEvents(int timeoutMs) override;
};

// A device as SANE lists it.
struct CDeviceEntry {
    std::string SaneName;
    std::string Vendor;
    std::string Model;
    std::string Type;
};

// The stable names of the devices, in their order: "Vendor Model", the
// second and later of alike devices numbered " #2", " #3"... in the order
// of their SANE names (SANE's names change when a USB device is plugged in
// again, the vendor and model do not).
std::vector<VObj::CUnicodeString> MakeSourceNames(const std::vector<CDeviceEntry>& devices);

} // namespace Feedwell

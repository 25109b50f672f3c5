/*
 * Implements the layer's manager: it starts SANE, turns the device list into scan sources and
 * passes event delivery on to the owner-event functions. Enumeration copies SANE's list under the
 * call lock, derives a display name for each device and then builds one source per device.
 * Initialize has to come first, which EnumerateSources checks. CFeedwell declares no fields, so it
 * keeps no list of the sources it hands out.
 */
#include "platform/feedwell/Feedwell.h"

#include "platform/feedwell/OwnerEvents.h"
#include "platform/feedwell/SaneLibrary.h"
#include "platform/feedwell/SaneScanSource.h"
#include "platform/veltobj/Exception.h"

#include <sane/sane.h>

#include <algorithm>
#include <map>
#include <numeric>

namespace Feedwell {

namespace {

// Falls back step by step: vendor and model, whichever of the two is not blank, and last the SANE
// name.
VObj::CUnicodeString BaseName(const CDeviceEntry& d) {
    VObj::CUnicodeString vendor = VObj::CUnicodeString::FromUtf8(d.Vendor).Trimmed();
    VObj::CUnicodeString model = VObj::CUnicodeString::FromUtf8(d.Model).Trimmed();
    if (vendor.IsEmpty())
        return model.IsEmpty() ? VObj::CUnicodeString::FromUtf8(d.SaneName) : model;
    return model.IsEmpty() ? vendor : vendor + u' ' + model;
}

} // namespace

std::vector<VObj::CUnicodeString> MakeSourceNames(const std::vector<CDeviceEntry>& devices) {
    std::vector<VObj::CUnicodeString> names(devices.size());
    std::vector<size_t> order(devices.size());
    // Sorts indexes instead of devices, so numbering follows the SANE names while the result keeps
    // the caller's order. For alike devices listed as "b", "a", the second gets the plain name and
    // the first gets " #2".
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return devices[a].SaneName < devices[b].SaneName; });
    std::map<std::u16string, int> seen;
    for (size_t i : order) {
        const VObj::CUnicodeString base = BaseName(devices[i]);
        const int n = ++seen[base.Str()];
        names[i] = n == 1 ? base : base + u" #" + VObj::UnicodeStr(n);
    }
    return names;
}

void CFeedwell::Initialize(const std::vector<int32_t>& kinds) {
    SetOwnerThread();
    VOBJ_VERIFY(IsOwnerThread());
    InitializeSane();
}

std::vector<VObj::CPtr<IScanSource>> CFeedwell::EnumerateSources(int32_t kind) {
    VOBJ_VERIFY(IsSaneInitialized());
    std::vector<VObj::CPtr<IScanSource>> sources;
    if (kind != SaneSourceKind)
        return sources;
    std::vector<CDeviceEntry> devices;
    {
        // The list belongs to SANE and may be replaced by the next sane_get_devices call, so its
        // strings are copied before the lock is released.
        std::lock_guard lock(SaneCallLock());
        const SANE_Device** list = nullptr;
        // SANE_FALSE asks for network devices as well as local ones.
        const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
        if (status != SANE_STATUS_GOOD)
            RaiseSaneStatus(status, u"SANE");
        for (; list && *list; ++list) {
            const SANE_Device& d = **list;
            devices.push_back({d.name ? d.name : "", d.vendor ? d.vendor : "",
                               d.model ? d.model : "", d.type ? d.type : ""});
        }
    }
    const std::vector<VObj::CUnicodeString> names = MakeSourceNames(devices);
    for (size_t i = 0; i < devices.size(); ++i)
        sources.push_back(
            VObj::MakeObject<CSaneScanSource>(devices[i].SaneName, names[i], devices[i].Type));
    return sources;
}

bool CFeedwell::ProcessPendingEvents() {
    return DeliverOwnerEvents();
}

bool CFeedwell::WaitForEvents(int timeoutMs) {
    return WaitForOwnerEvents(timeoutMs);
}

} // namespace Feedwell

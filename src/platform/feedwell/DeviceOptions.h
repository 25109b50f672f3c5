#pragma once

#include "platform/feedwell/FeedwellInterfaces.h"

#include <string_view>
#include <vector>

// The options of an open SANE device as the layer's option model. Each
// call takes SaneCallLock itself. The handle is a SANE_Handle.
namespace Feedwell {

std::vector<CDeviceOption> ReadDeviceOptions(void* handle);

// Whether a value of the wanted option fits the device's option: settable
// and active, of the same type and size, within its constraint.
bool FitsOption(const CDeviceOption& device, const CDeviceOption& wanted);
// Whether one number fits the option's type and constraint.
bool FitsNumber(const CDeviceOption& device, double value);
// The allowed number of a one-value numeric option nearest to the value
// (ranges clamped and quantised, lists searched).
double NearestAllowedNumber(const CDeviceOption& device, double value);
// The option of the name in the model, null when none.
const CDeviceOption* FindOption(const std::vector<CDeviceOption>& options, std::string_view name);

// Sets the device's option to the wanted value when FitsOption holds for
// the option as the device describes it now; answers whether it was set.
// A refusal by the device raises its status for the source.
bool SetDeviceOption(void* handle, const CDeviceOption& wanted,
                     const VObj::CUnicodeString& sourceName);
// Sets a one-value numeric option to the allowed value nearest to the
// given one; false when the device has no such settable option.
bool SetDeviceNumber(void* handle, std::string_view name, double value,
                     const VObj::CUnicodeString& sourceName);
bool SetDeviceText(void* handle, std::string_view name, const VObj::CUnicodeString& text,
                   const VObj::CUnicodeString& sourceName);

} // namespace Feedwell

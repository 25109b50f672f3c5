#pragma once

#include "platform/veltobj/Geometry.h"

#include <cstdint>

namespace Feedwell {

// Width and height (1/1000 inch, portrait) of the standard paper types 2
// to 42 in the layer's numbering; 0 by 0 for any other value.
VObj::CSize GetStandardPaperSize(int32_t type);
inline constexpr int32_t FirstStandardPaperType = 2;
inline constexpr int32_t LastStandardPaperType = 42;

} // namespace Feedwell

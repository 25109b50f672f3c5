#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <vector>

// The one rounding of the windows: every coordinate and size that is
// scaled (page view, thumbnails, scan preview) goes through it, so that
// equal inputs always land on the same pixel.
//
// The quotient rounded to the nearest integer, exact halves upwards
// (towards positive infinity): (3, 2) is 2, (-3, 2) is -1. A negative
// divisor divides the negated numerator by the negated divisor; a zero
// divisor is an internal error. Exact over the whole 64-bit range.
int64_t RoundedDivide(int64_t numerator, int64_t divisor);

// The filter text of a file dialog for extensions: " *.bmp; *.tif".
VObj::CUnicodeString BuildExtensionFilter(const std::vector<VObj::CUnicodeString>& extensions);

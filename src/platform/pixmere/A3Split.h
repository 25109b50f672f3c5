#pragma once

#include "platform/pixmere/ImageTypes.h"

#include <optional>

// The A3 test and the halves of an A3 sheet, shared by the workspace's
// file adding and the image adder.
namespace Image {

// Whether a page is an A3 sheet, and how it lies. The size in tenths of an
// inch is width * 10 / x-resolution and height * 10 / y-resolution (integer
// division, a resolution of 0 or less counts as 300); landscape when that
// width is not smaller than the height; A3 when both lie strictly within a
// tenth of the reference 165 x 117 (117 x 165 portrait): a landscape sheet
// needs 150..180 by 107..127. Answers the landscape flag, or nothing for
// another size.
std::optional<bool> TestA3Sheet(const CImageInfo& info);

// One half of a sheet of width x height pixels: the left (first) or right
// half of a landscape sheet, the top or bottom half of a portrait one, cut
// at (0 + size) / 2.
VObj::CRect GetA3Half(int32_t width, int32_t height, bool landscape, bool first);

} // namespace Image

#pragma once

#include "platform/pixmere/ImageInterfaces.h"

#include <cstdint>

// A page's rows as a scanner delivers them, made into an image without a
// detour through one value a pixel: the fast path of the scanner layer.
namespace Image {

// Rows of `BytesPerLine` bytes each (padding at the end of a row is
// ignored): ctBlackWhite one bit a pixel, first pixel in the highest bit, a
// set bit black; ctGray one byte a pixel, 0 black; ctColor red, green and
// blue bytes. The data must hold Height rows.
struct CScanLines {
    TColorType ColorType = ctBlackWhite;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BytesPerLine = 0;
    int32_t XResolution = 0;
    int32_t YResolution = 0;
    const uint8_t* Data = nullptr;
};

// A size outside 1..65535, rows shorter than the width needs or missing
// data is an internal error.
VObj::CPtr<IImage> MakeImageFromScanLines(const CScanLines& lines);

} // namespace Image

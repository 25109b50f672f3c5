#pragma once

// Leptonica's pixel container inside the imaging layer. Only the .cpp files
// of this folder include this header.
#include <leptonica/allheaders.h>

#include <cstdint>
#include <memory>

namespace Image {

struct CPixDeleter {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using CPixOwner = std::unique_ptr<PIX, CPixDeleter>;

// A 32-bit pixel of a normalised colour picture (Leptonica's layout).
inline l_uint32 RgbPixel(uint32_t red, uint32_t green, uint32_t blue) {
    return red << 24 | green << 16 | blue << 8;
}

// A result of Leptonica; null (the library refused or ran out of memory)
// is an internal error.
CPixOwner CheckedPix(PIX* pix, const char* file, int line);
#define PIXMERE_CHECKED(expression) ::Image::CheckedPix((expression), __FILE__, __LINE__)

// Brings a decoded picture to one of the three forms every image of the
// layer has: 1 bit without colour map (1 black), 8 bits grey without colour
// map, 32 bits RGB. Colour maps whose colours are all grey give grey, a map
// of exactly black and white on one bit gives black-and-white.
CPixOwner NormalizePix(CPixOwner pix);

// The layer's colour type of a normalised picture.
int32_t ColorTypeOfPix(const PIX* pix);

// Bytes the normalised form of a width x height picture of the colour type
// takes; the decoders check it against MaxDecodedBytes before they decode.
uint64_t DecodedBytes(int64_t width, int64_t height, int32_t colorType);
inline constexpr uint64_t MaxDecodedBytes = uint64_t(1) << 30;
inline constexpr int32_t MaxDimension = 65535;

} // namespace Image

/*
 * Builds a fill colour from RGB, deriving its ink and lightness from the luminance.
 */
#include "platform/pixmere/ImageTypes.h"

namespace Image {

CColor CColor::FromRgb(uint8_t red, uint8_t green, uint8_t blue) {
    // The weights add up to 32768, so white gives exactly 255 and the ink cannot fall below 0.
    const uint32_t luminance = (19235u * green + 9798u * red + 3735u * blue) >> 15;
    return {blue, green, red, static_cast<uint8_t>(255 - luminance), luminance > 128};
}

} // namespace Image

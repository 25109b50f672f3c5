#pragma once

#include <cstdint>

// A translucent colour: alpha in the top byte, then blue, green and red,
// red in the low byte. Alpha 0 is fully transparent, 255 opaque.
using TTranslucentColor = uint32_t;

constexpr TTranslucentColor MakeTranslucentColor(uint8_t red, uint8_t green, uint8_t blue,
                                                 uint8_t alpha) {
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 |
           static_cast<uint32_t>(blue) << 16 | static_cast<uint32_t>(alpha) << 24;
}
constexpr uint8_t GetRedOf(TTranslucentColor color) {
    return static_cast<uint8_t>(color);
}
constexpr uint8_t GetGreenOf(TTranslucentColor color) {
    return static_cast<uint8_t>(color >> 8);
}
constexpr uint8_t GetBlueOf(TTranslucentColor color) {
    return static_cast<uint8_t>(color >> 16);
}
constexpr uint8_t GetAlphaOf(TTranslucentColor color) {
    return static_cast<uint8_t>(color >> 24);
}

// One colour channel tinted: c + ((alpha * (t - c) * 257) >> 16), the shift
// rounding towards minus infinity. White under black at alpha 0x80 gives 127.
constexpr uint8_t BlendTranslucentChannel(uint8_t channel, uint8_t tint, uint8_t alpha) {
    int32_t product = static_cast<int32_t>(alpha) * (static_cast<int32_t>(tint) - channel) * 257;
    // Arithmetic shift spelled out: the floor of the division by 65536.
    int32_t shifted = product >= 0 ? product / 65536 : -((-product + 65535) / 65536);
    return static_cast<uint8_t>(channel + shifted);
}

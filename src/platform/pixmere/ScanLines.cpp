/*
 * Builds an image of the layer from raw scan lines in memory, picking 1, 8 or 32 bits by colour
 * type. Colour rows are composed pixel by pixel, while the others are copied as bytes and put into
 * Leptonica's word order in one step at the end.
 */
#include "platform/pixmere/ScanLines.h"

#include "platform/pixmere/Image.h"
#include "platform/pixmere/Pix.h"
#include "platform/veltobj/Exception.h"

#include <cstring>

namespace Image {

VObj::CPtr<IImage> MakeImageFromScanLines(const CScanLines& lines) {
    const int32_t w = lines.Width;
    const int32_t h = lines.Height;
    VOBJ_VERIFY(w > 0 && h > 0 && w <= MaxDimension && h <= MaxDimension && lines.Data);
    const int depth = lines.ColorType == ctBlackWhite ? 1 : lines.ColorType == ctGray ? 8 : 32;
    // Bytes used per row; BytesPerLine may be larger, and the surplus is skipped.
    const int64_t needed = lines.ColorType == ctBlackWhite ? (int64_t(w) + 7) / 8
                           : lines.ColorType == ctGray     ? int64_t(w)
                                                           : int64_t(w) * 3;
    VOBJ_VERIFY(lines.BytesPerLine >= needed);
    // Starts uninitialised, so the loop must write each row to its end.
    CPixOwner pix = PIXMERE_CHECKED(pixCreateNoInit(w, h, depth));
    pixSetResolution(pix.get(), lines.XResolution, lines.YResolution);
    l_uint32* data = pixGetData(pix.get());
    const size_t wpl = static_cast<size_t>(pixGetWpl(pix.get()));
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* in =
            lines.Data + static_cast<size_t>(y) * static_cast<size_t>(lines.BytesPerLine);
        l_uint32* out = data + static_cast<size_t>(y) * wpl;
        if (depth == 32) {
            for (int32_t x = 0; x < w; ++x, in += 3)
                out[x] = RgbPixel(in[0], in[1], in[2]);
        } else {
            // Bytes in row order; the byte swap below gives Leptonica's words.
            std::memcpy(out, in, static_cast<size_t>(needed));
            // For 10 one-bit pixels, 2 bytes are copied and the other 2 of the word cleared.
            std::memset(reinterpret_cast<uint8_t*>(out) + needed, 0,
                        wpl * 4 - static_cast<size_t>(needed));
        }
    }
    if (depth != 32) {
        pixEndianByteSwap(pix.get());
        // Clears the unused bits inside the last copied byte, after the swap because it works on
        // whole words.
        pixSetPadBits(pix.get(), 0);
    }
    return MakeImage(std::move(pix));
}

} // namespace Image

// PNG files are read here rather than by Leptonica, so that libpng's
// messages reach ReportLibraryMessage instead of stderr.
#include "platform/pixmere/FormatCodec.h"
#include "platform/pixmere/LibraryMessages.h"

#include "platform/veltobj/Exception.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace Image {

namespace {

// Holds what must survive a longjmp out of ReadPng. The buffers and the picture live here, in
// ReadPngFile's frame, because the jump would skip destructors in the frames it leaves.
struct CPngRead {
    const CEncodedFile* File = nullptr;
    size_t Position = 0;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    PIX* Pix = nullptr;
    std::vector<png_byte> Row;
    std::vector<png_bytep> Rows;
    bool TooBig = false;
};

// libpng requires that its error handler does not return; the jump lands in RunRead.
void PngError(png_structp png, png_const_charp text) {
    ReportLibraryMessage("libpng", text ? text : "");
    std::longjmp(png_jmpbuf(png), 1);
}

void PngWarning(png_structp, png_const_charp text) {
    ReportLibraryMessage("libpng", text ? text : "");
}

void PngReadData(png_structp png, png_bytep out, png_size_t size) {
    auto* r = static_cast<CPngRead*>(png_get_io_ptr(png));
    // Compared with the bytes left instead of adding to Position, which could wrap. Position moves
    // only after this check, so the subtraction cannot go below zero.
    if (size > r->File->Bytes.size() - r->Position)
        png_error(png, "unexpected end of the file");
    std::memcpy(out, r->File->Bytes.data() + r->Position, size);
    r->Position += size;
}

// Sets blackWhite only when the whole palette is grey. It needs two entries, 0 and 255 in either
// order; a pair such as 100 and 155 also sums to 255 but fails the remainder test.
bool IsGreyPalette(png_structp png, png_infop info, bool& blackWhite) {
    png_colorp palette = nullptr;
    int count = 0;
    if (!png_get_PLTE(png, info, &palette, &count))
        return false;
    for (int i = 0; i < count; ++i)
        if (palette[i].red != palette[i].green || palette[i].green != palette[i].blue)
            return false;
    blackWhite = count == 2 && palette[0].red + palette[1].red == 255 && palette[0].red % 255 == 0;
    return true;
}

// Everything between the two setjmp-free ends: fills r.Pix or longjmps.
// Only plain data lives in this frame.
void ReadPng(CPngRead& r) {
    png_structp png = r.Png;
    png_infop info = r.Info;
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    bool blackWhite = false;
    // A grey palette is stored as grey to save space; black-and-white additionally needs one-bit
    // samples, since those are copied without unpacking.
    const bool greyPalette = type == PNG_COLOR_TYPE_PALETTE && IsGreyPalette(png, info, blackWhite);
    int colorType = ctColor;
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        colorType = depth == 1 ? ctBlackWhite : ctGray;
    else if (greyPalette)
        colorType = blackWhite && depth == 1 ? ctBlackWhite : ctGray;
    if (w < 1 || h < 1 || w > MaxDimension || h > MaxDimension ||
        DecodedBytes(w, h, colorType) > MaxDecodedBytes) {
        // Returns normally, before any buffer is allocated, so that ReadPngFile can tell this case
        // from a damaged file.
        r.TooBig = true;
        return;
    }
    // One-bit pictures are read packed; the rest as 8-bit grey or RGB.
    const bool packed = colorType == ctBlackWhite;
    // The transformations must be requested before png_read_update_info, because the row size and
    // channel count read after it describe the transformed rows.
    if (depth == 16)
        png_set_strip_16(png);
    if (type & PNG_COLOR_MASK_ALPHA)
        png_set_strip_alpha(png);
    if (!packed) {
        if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (type == PNG_COLOR_TYPE_PALETTE) {
            png_set_palette_to_rgb(png);
            // Expanding the palette turns its transparency into a fourth channel. Removing it
            // keeps pixels at 3 bytes, as the colour copy below expects.
            if (png_get_valid(png, info, PNG_INFO_tRNS))
                png_set_strip_alpha(png);
        }
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // A grey palette arrives here as RGB with three equal bytes, so the grey copy steps by
    // channels and takes the first: pixel 5 is read from byte 15.
    const int channels = png_get_channels(png, info);
    // An interlaced picture needs all rows at once, since its passes fill them in bit by bit;
    // otherwise one row is reused. The pointers in Rows aim into this buffer, so it must not be
    // resized again.
    r.Row.resize(rowBytes * (interlace ? h : 1));
    r.Pix = pixCreate(static_cast<l_int32>(w), static_cast<l_int32>(h),
                      packed                ? 1
                      : colorType == ctGray ? 8
                                            : 32);
    if (!r.Pix)
        png_error(png, "out of memory");
    std::vector<png_bytep>& rows = r.Rows;
    rows.resize(interlace ? h : 1);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = r.Row.data() + i * rowBytes;
    if (interlace)
        png_read_image(png, rows.data());
    png_bytep palette0 = nullptr;
    // Leptonica wants 1 for black. If palette entry 0 is white, the bits already fit and are
    // copied; with entry 0 black, or plain grey, they are inverted.
    if (packed && type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &palette, &count);
        palette0 = &palette[0].red;
    }
    // Grey PNG has 1 for white; a palette says for itself.
    const bool oneIsBlack = palette0 && *palette0 == 255;
    const int32_t wpl = pixGetWpl(r.Pix);
    for (png_uint_32 y = 0; y < h; ++y) {
        png_bytep src = interlace ? rows[y] : rows[0];
        if (!interlace)
            for (int pass = 0; pass < passes; ++pass)
                png_read_row(png, src, nullptr);
        l_uint32* line = pixGetData(r.Pix) + static_cast<size_t>(y) * static_cast<size_t>(wpl);
        // Packed rows are copied by bytes, 8 pixels each: a width of 10 takes 2 bytes.
        for (png_uint_32 x = 0; x < (packed ? (w + 7) / 8 : w); ++x) {
            if (packed)
                SET_DATA_BYTE(line, x, oneIsBlack ? src[x] : static_cast<png_byte>(~src[x]));
            else if (colorType == ctGray)
                SET_DATA_BYTE(line, x, src[x * static_cast<png_uint_32>(channels)]);
            else
                line[x] = RgbPixel(src[3 * x], src[3 * x + 1], src[3 * x + 2]);
        }
    }
    // Converts pixels per metre to dpi with rounding: 11811 gives 299.9994 + 0.5, stored as 300.
    // With an unknown unit the numbers are only an aspect ratio and are not used.
    png_uint_32 xppu = 0, yppu = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xppu, &yppu, &unit) && unit == PNG_RESOLUTION_METER)
        pixSetResolution(r.Pix, static_cast<l_int32>(xppu * 0.0254 + 0.5),
                         static_cast<l_int32>(yppu * 0.0254 + 0.5));
}

// A frame of its own for setjmp, which must still be active when PngError jumps; the second return
// through setjmp answers false.
bool RunRead(CPngRead& r) {
    if (setjmp(png_jmpbuf(r.Png)))
        return false;
    ReadPng(r);
    return true;
}

} // namespace

// The caller owns the returned picture and must destroy it.
PIX* ReadPngFile(const CEncodedFile& file) {
    CPngRead r;
    r.File = &file;
    r.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, PngError, PngWarning);
    if (!r.Png)
        VObj::ThrowMemoryException();
    r.Info = png_create_info_struct(r.Png);
    png_set_read_fn(r.Png, &r, PngReadData);
    // Makes libpng itself reject longer sides while it reads the header, through PngError.
    png_set_user_limits(r.Png, MaxDimension, MaxDimension);
    const bool ok = r.Info && RunRead(r);
    // Done before any of the raising calls below, so that an exception does not leak the libpng
    // structures.
    png_destroy_read_struct(&r.Png, &r.Info, nullptr);
    if (r.TooBig)
        CheckImageSize(file.Name, MaxDimension + 1, 1, ctColor);
    if (!ok || !r.Pix) {
        // A failure in the middle of the rows leaves a partly filled picture, which is released
        // here; pixDestroy also accepts a null one.
        pixDestroy(&r.Pix);
        RaiseInvalidFile(file.Name);
    }
    return r.Pix;
}

} // namespace Image

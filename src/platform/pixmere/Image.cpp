/*
 * Brings Leptonica pictures into three plain forms without a colour map, one-bit, eight-bit grey
 * and 32-bit colour, and wraps them in image objects. MakeImage passes the picture through
 * NormalizePix and the CImage constructor checks the result, which lets the reading methods tell
 * the colour from the depth alone. Pixels leave as an array of values or, for black and white, as
 * run lengths.
 */
#include "platform/pixmere/Image.h"

#include "platform/veltobj/Exception.h"

#include <algorithm>

namespace Image {

CPixOwner CheckedPix(PIX* pix, const char* file, int line) {
    // Null, Leptonica's sign of failure, becomes an internal error at the caller's file and line;
    // otherwise the result owns the picture.
    if (!pix)
        VObj::GenerateInternalError(0, file, line, 0);
    return CPixOwner(pix);
}

namespace {

bool IsGreyMap(PIXCMAP* cmap) {
    const int count = pixcmapGetCount(cmap);
    for (int i = 0; i < count; ++i) {
        l_int32 r = 0, g = 0, b = 0;
        pixcmapGetColor(cmap, i, &r, &g, &b);
        if (r != g || g != b)
            return false;
    }
    return true;
}

// A one-bit picture with a colour map of black and white in either order.
bool IsBlackWhiteMap(PIX* pix, bool& zeroIsBlack) {
    PIXCMAP* cmap = pixGetColormap(pix);
    if (pixGetDepth(pix) != 1 || pixcmapGetCount(cmap) != 2 || !IsGreyMap(cmap))
        return false;
    // The map is known to be grey here, so red stands for the whole entry and g and b are scratch.
    l_int32 v0 = 0, v1 = 0, g = 0, b = 0;
    pixcmapGetColor(cmap, 0, &v0, &g, &b);
    pixcmapGetColor(cmap, 1, &v1, &g, &b);
    if (!((v0 == 0 && v1 == 255) || (v0 == 255 && v1 == 0)))
        return false;
    zeroIsBlack = v0 == 0;
    return true;
}

} // namespace

CPixOwner NormalizePix(CPixOwner pix) {
    VOBJ_VERIFY(pix != nullptr);
    // Read before the picture may be moved away, and set again on the result so that it does not
    // depend on what a conversion carries over.
    const int32_t xres = pixGetXRes(pix.get());
    const int32_t yres = pixGetYRes(pix.get());
    CPixOwner result;
    if (PIXCMAP* cmap = pixGetColormap(pix.get())) {
        bool zeroIsBlack = false;
        if (IsBlackWhiteMap(pix.get(), zeroIsBlack)) {
            // Dropping the map and inverting work in place, so they are done on a copy.
            result = PIXMERE_CHECKED(pixCopy(nullptr, pix.get()));
            pixDestroyColormap(result.get());
            // Without a map a set bit means black; where index 0 was black the bits must be
            // flipped.
            if (zeroIsBlack)
                pixInvert(result.get(), result.get());
        } else if (IsGreyMap(cmap)) {
            result = PIXMERE_CHECKED(pixRemoveColormap(pix.get(), REMOVE_CMAP_TO_GRAYSCALE));
        } else {
            result = PIXMERE_CHECKED(pixRemoveColormap(pix.get(), REMOVE_CMAP_TO_FULL_COLOR));
        }
    } else {
        switch (pixGetDepth(pix.get())) {
        case 1:
        case 8:
            result = std::move(pix);
            break;
        case 2:
        case 4:
            result = PIXMERE_CHECKED(pixConvertTo8(pix.get(), 0));
            break;
        case 16:
            // Keeps the high byte: 0x12ff becomes 0x12.
            result = PIXMERE_CHECKED(pixConvert16To8(pix.get(), L_MS_BYTE));
            break;
        case 24:
            result = PIXMERE_CHECKED(pixConvertTo32(pix.get()));
            break;
        case 32:
            // Four samples mean alpha: the picture is blended over white, so fully transparent
            // pixels turn white.
            if (pixGetSpp(pix.get()) == 4)
                result = PIXMERE_CHECKED(pixAlphaBlendUniform(pix.get(), 0xffffff00));
            else
                result = std::move(pix);
            break;
        default:
            VOBJ_INTERNAL_ERROR();
        }
    }
    if (pixGetDepth(result.get()) == 32)
        pixSetSpp(result.get(), 3);
    pixSetResolution(result.get(), xres, yres);
    return result;
}

// Meaningful for normalised pictures only: a 2-bit one would count as colour.
int32_t ColorTypeOfPix(const PIX* pix) {
    switch (pixGetDepth(const_cast<PIX*>(pix))) {
    case 1:
        return ctBlackWhite;
    case 8:
        return ctGray;
    default:
        return ctColor;
    }
}

// Black-and-white and grey rows are padded to whole 32-bit words: a one-bit width of 33 takes 2
// words, 8 bytes a row. Negative sizes count as 0.
uint64_t DecodedBytes(int64_t width, int64_t height, int32_t colorType) {
    const uint64_t w = static_cast<uint64_t>(std::max<int64_t>(width, 0));
    const uint64_t h = static_cast<uint64_t>(std::max<int64_t>(height, 0));
    switch (colorType) {
    case ctBlackWhite:
        return (w + 31) / 32 * 4 * h;
    case ctGray:
        return (w + 3) / 4 * 4 * h;
    default:
        return w * h * 4;
    }
}

// Runs alternate starting with white, so a row that begins black gets a leading 0. With width 8
// and the word 0x38000000 the result is 2, 3, 3, RleRowEnd; with 0xe0000000 it is 0, 3, 5,
// RleRowEnd.
void AppendRuns(const uint32_t* words, int32_t width, std::vector<int32_t>& runs) {
    int32_t x = 0;
    bool black = false;
    while (x < width) {
        // The next pixel of the other colour: search the words for a set bit
        // (for white) or a clear bit (for black), starting at x.
        int32_t word = x >> 5;
        // The highest bit is the leftmost pixel, so the mask clears the pixels before x: x = 5
        // keeps 0x07ffffff.
        uint32_t value = (black ? ~words[word] : words[word]) & (0xffffffffu >> (x & 31));
        const int32_t lastWord = (width - 1) >> 5;
        while (value == 0 && word < lastWord) {
            ++word;
            value = black ? ~words[word] : words[word];
        }
        // __builtin_clz is undefined for 0, which here means that the run reaches the end of the
        // row.
        int32_t next = value == 0 ? width : (word << 5) + __builtin_clz(value);
        // Padding bits past the width may stop the search, so the run is cut at the edge.
        next = std::min(next, width);
        runs.push_back(next - x);
        x = next;
        black = !black;
    }
    if (runs.empty())
        runs.push_back(0);
    runs.push_back(RleRowEnd);
}

CImage::CImage(CPixOwner pix) : m_pix(std::move(pix)) {
    VOBJ_VERIFY(m_pix != nullptr);
    const int depth = pixGetDepth(m_pix.get());
    VOBJ_VERIFY((depth == 1 || depth == 8 || depth == 32) && !pixGetColormap(m_pix.get()));
}

CImageInfo CImage::GetInfo() const {
    PIX* pix = m_pix.get();
    return {pixGetWidth(pix), pixGetHeight(pix), pixGetXRes(pix), pixGetYRes(pix), GetColorType()};
}

TColorType CImage::GetColorType() const {
    return static_cast<TColorType>(ColorTypeOfPix(m_pix.get()));
}

CPixelData CImage::ReadPixels() const {
    CPixelData data;
    data.Info = GetInfo();
    PIX* pix = m_pix.get();
    const int32_t w = data.Info.Width;
    const int32_t h = data.Info.Height;
    data.Values.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    const l_uint32* bits = pixGetData(pix);
    const int32_t wpl = pixGetWpl(pix);
    size_t i = 0;
    for (int32_t y = 0; y < h; ++y) {
        const l_uint32* line = bits + static_cast<size_t>(y) * static_cast<size_t>(wpl);
        for (int32_t x = 0; x < w; ++x) {
            switch (data.Info.ColorType) {
            case ctBlackWhite:
                data.Values[i++] = GET_DATA_BIT(line, x);
                break;
            case ctGray:
                data.Values[i++] = GET_DATA_BYTE(line, x);
                break;
            default:
                // Drops the low byte, which holds no colour: 0x11223300 gives 0x112233, red
                // highest.
                data.Values[i++] = line[x] >> 8;
            }
        }
    }
    return data;
}

// The pointer leads into m_row and holds until the next GetRow; RleRowEnd marks where the runs
// stop.
const int32_t* CImage::GetRow(int32_t row) {
    VOBJ_VERIFY(GetColorType() == ctBlackWhite);
    VOBJ_VERIFY(row >= 0 && row < pixGetHeight(m_pix.get()));
    m_row.clear();
    const l_uint32* line =
        pixGetData(m_pix.get()) + static_cast<size_t>(row) * pixGetWpl(m_pix.get());
    AppendRuns(line, pixGetWidth(m_pix.get()), m_row);
    return m_row.data();
}

// The image keeps ownership; CImageWriter, for one, takes its own clone.
PIX* PixOf(const IImage& image) {
    return VObj::CheckedCast<const CImage>(&image)->Pix();
}

VObj::CPtr<IImage> MakeImage(CPixOwner pix) {
    return VObj::MakeObject<CImage>(NormalizePix(std::move(pix)));
}

VObj::CPtr<IImage> MakeImageWithResolution(CPixOwner pix, int32_t xres, int32_t yres) {
    // Set before MakeImage, since NormalizePix carries the resolution over to its result.
    pixSetResolution(pix.get(), xres, yres);
    return MakeImage(std::move(pix));
}

} // namespace Image

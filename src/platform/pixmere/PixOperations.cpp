/*
 * Converts, turns, scales, cuts, fills and cleans normalised pictures, handing back a new owner
 * and keeping no state between calls. Results made by Leptonica usually pass through
 * WithResolution, which sets the resolution and restores the normal form, while a request that
 * changes nothing ends in Copy. The operations build on each other: ToBlackWhitePix goes through
 * ToGrayPix, ScalePix and ResamplePix end in ScalePixTo, which holds the size limits, and
 * DespecklePix works on a piece cut by CropPix. ScaleToGrayPix has its own path for
 * black-and-white pictures: block reduction, crop, then area average.
 */
#include "platform/pixmere/PixOperations.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/image.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Image {

namespace {

// Takes the resolution as arguments because callers may need it swapped or scaled, and sets it
// before normalising.
CPixOwner WithResolution(CPixOwner pix, int32_t xres, int32_t yres) {
    pixSetResolution(pix.get(), xres, yres);
    return NormalizePix(std::move(pix));
}

// Makes separate pixels, not a second reference, so FillPix and DespecklePix can write into the
// result without changing the source.
CPixOwner Copy(PIX* pix) {
    return PIXMERE_CHECKED(pixCopy(nullptr, pix));
}

// Rounds half up by adding half a denominator before dividing, for positive factors: 101 pixels at
// 1/2 give (202 + 2) / 4 = 51. The product is formed in 64 bits.
int32_t RoundedScale(int64_t value, CRational factor) {
    const int64_t n = value * factor.Numerator;
    return static_cast<int32_t>((2 * n + factor.Denominator) / (2 * factor.Denominator));
}

// The resolution that goes with scaling size pixels to scaled.
int32_t ScaledResolution(int32_t resolution, int32_t scaled, int32_t size) {
    // Follows the real pixel counts, not the requested factor: 300 dpi with 1000 pixels scaled to
    // 333 gives (99900 + 500) / 1000 = 100.
    return static_cast<int32_t>((int64_t(resolution) * scaled + size / 2) / size);
}

[[noreturn]] void RaiseBadParameter() {
    VObj::GenerateCheck(ERR_IMAGE_BAD_PARAM_CALL);
}

} // namespace

// Grey values below the threshold turn black, so 0 makes a grey picture all white and 256 makes it
// all black; both ends are accepted. A picture that is already one bit is copied and the threshold
// has no effect.
CPixOwner ToBlackWhitePix(PIX* pix, int32_t threshold) {
    if (threshold < 0 || threshold > 256)
        RaiseBadParameter();
    switch (pixGetDepth(pix)) {
    case 1:
        return Copy(pix);
    case 8:
        return WithResolution(PIXMERE_CHECKED(pixThresholdToBinary(pix, threshold)),
                              pixGetXRes(pix), pixGetYRes(pix));
    default: {
        // Colour is made grey first; the second call then finds 8 bits, so the recursion goes one
        // level deep.
        CPixOwner grey = ToGrayPix(pix);
        return ToBlackWhitePix(grey.get(), threshold);
    }
    }
}

CPixOwner ToGrayPix(PIX* pix) {
    CPixOwner result;
    switch (pixGetDepth(pix)) {
    case 1:
        // The two values are for bit 0 and bit 1: white becomes 255 and black 0.
        result = PIXMERE_CHECKED(pixConvert1To8(nullptr, pix, 255, 0));
        break;
    case 8:
        return Copy(pix);
    default:
        result = PIXMERE_CHECKED(pixConvertRGBToLuminance(pix));
    }
    return WithResolution(std::move(result), pixGetXRes(pix), pixGetYRes(pix));
}

CPixOwner ToColorPix(PIX* pix) {
    CPixOwner result;
    switch (pixGetDepth(pix)) {
    case 1:
        // Bit 0 becomes white with the low byte left zero, the same layout RgbPixel produces; bit
        // 1 becomes black.
        result = PIXMERE_CHECKED(pixConvert1To32(nullptr, pix, 0xffffff00, 0));
        break;
    case 8:
        result = PIXMERE_CHECKED(pixConvert8To32(pix));
        break;
    default:
        return Copy(pix);
    }
    return WithResolution(std::move(result), pixGetXRes(pix), pixGetYRes(pix));
}

CPixOwner ConvertPix(PIX* pix, TColorType colorType) {
    switch (colorType) {
    case ctBlackWhite:
        // With this fixed threshold grey 126 turns black and 127 turns white.
        return ToBlackWhitePix(pix, 127);
    case ctGray:
        return ToGrayPix(pix);
    case ctColor:
        return ToColorPix(pix);
    }
    VOBJ_INTERNAL_ERROR();
}

// Accepts any multiple of 90, negative or beyond a full turn; positive angles turn clockwise. A
// quarter turn exchanges the axes, so 200 x 100 dpi becomes 100 x 200.
CPixOwner RotatePix(PIX* pix, int32_t degrees) {
    if (degrees % 90 != 0)
        RaiseBadParameter();
    const int32_t xres = pixGetXRes(pix), yres = pixGetYRes(pix);
    // The remainder keeps the sign of degrees, hence the added 360: -90 becomes 270 and 450
    // becomes 90.
    switch (((degrees % 360) + 360) % 360) {
    case 90:
        return WithResolution(PIXMERE_CHECKED(pixRotate90(pix, 1)), yres, xres);
    case 180:
        return WithResolution(PIXMERE_CHECKED(pixRotate180(nullptr, pix)), xres, yres);
    case 270:
        return WithResolution(PIXMERE_CHECKED(pixRotate90(pix, -1)), yres, xres);
    default:
        return Copy(pix);
    }
}

CPixOwner ScalePixTo(PIX* pix, int32_t width, int32_t height) {
    // Checked before Leptonica allocates anything. The byte limit matters even when both sides are
    // within MaxDimension, since it depends on the colour type.
    if (width < 1 || height < 1 || width > MaxDimension || height > MaxDimension ||
        DecodedBytes(width, height, ColorTypeOfPix(pix)) > MaxDecodedBytes)
        VObj::GenerateCheck(ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG);
    const int32_t w = pixGetWidth(pix), h = pixGetHeight(pix);
    if (width == w && height == h)
        return Copy(pix);
    return WithResolution(PIXMERE_CHECKED(pixScaleToSize(pix, width, height)),
                          ScaledResolution(pixGetXRes(pix), width, w),
                          ScaledResolution(pixGetYRes(pix), height, h));
}

CPixOwner ScalePix(PIX* pix, CRational factor) {
    if (factor.Numerator <= 0 || factor.Denominator <= 0)
        RaiseBadParameter();
    // A side that rounds to nothing is kept at one pixel: 10 pixels at 1/100 round to 0 and become
    // 1, which ScalePixTo accepts.
    return ScalePixTo(pix, std::max(1, RoundedScale(pixGetWidth(pix), factor)),
                      std::max(1, RoundedScale(pixGetHeight(pix), factor)));
}

namespace {

// A multiple of `step` at least `value`.
int32_t RoundedUp(int32_t value, int32_t step) {
    return (value + step - 1) / step * step;
}

// How `to` output pixels cover `from` input pixels (to <= from) by area:
// output i spans input [i * from, (i + 1) * from) in units of 1/to of an
// input pixel; each output's weights sum to about 1 << 16.
struct CAreaTaps {
    // Weights lie one after another for all outputs, without an index, so readers must walk them
    // in output order and take exactly Count[i] for each.
    std::vector<int32_t> First; // per output pixel
    std::vector<int32_t> Count;
    std::vector<uint32_t> Weights; // Count[i] of them per output pixel
    CAreaTaps(int32_t from, int32_t to) : First(to), Count(to) {
        for (int32_t i = 0; i < to; ++i) {
            const int64_t lo = int64_t(i) * from, hi = lo + from;
            // The last covered pixel comes from hi - 1 because hi is exclusive. For 5 to 2, output
            // 0 spans [0, 5) and touches inputs 0 to 2; output 1 spans [5, 10) and touches 2 to 4,
            // so input 2 is shared.
            const int64_t first = lo / to, last = (hi - 1) / to;
            First[i] = static_cast<int32_t>(first);
            Count[i] = static_cast<int32_t>(last - first + 1);
            for (int64_t j = first; j <= last; ++j) {
                // Overlap of the output's span with input j. In the 5 to 2 case output 0 gets
                // shares 2, 2 and 1, hence weights 26214, 26214 and 13107, together 65535.
                const int64_t share = std::min(hi, (j + 1) * to) - std::max(lo, j * to);
                Weights.push_back(static_cast<uint32_t>(((share << 16) + from / 2) / from));
            }
        }
    }
};

// An 8 bpp picture reduced to width x height (each no larger) by averaging
// the area under each output pixel; separable, in fixed point.
CPixOwner AreaReduceGrey(PIX* pix, int32_t width, int32_t height) {
    // The new picture gets no resolution here; ScaleToGrayPix sets it afterwards.
    const int32_t w = pixGetWidth(pix), h = pixGetHeight(pix);
    if (w == width && h == height)
        return Copy(pix);
    const CAreaTaps across(w, width), down(h, height);
    // Rows first, kept at 8 bits more precision.
    std::vector<uint32_t> rows(size_t(width) * h);
    const l_uint32* data = pixGetData(pix);
    const int32_t wpl = pixGetWpl(pix);
    for (int32_t y = 0; y < h; ++y) {
        const l_uint32* line = data + size_t(y) * wpl;
        // Starts over for each source row, as the same horizontal weights apply to all of them.
        const uint32_t* weight = across.Weights.data();
        uint32_t* row = rows.data() + size_t(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t sum = 0;
            for (int32_t t = 0; t < across.Count[x]; ++t)
                sum += *weight++ * GET_DATA_BYTE(line, across.First[x] + t);
            // Drops 8 of the 16 fraction bits with rounding, so a row value is the grey times
            // about 256 and white is near 65280. The down pass therefore ends with 24 fraction
            // bits to remove.
            row[x] = (sum + (1u << 7)) >> 8;
        }
    }
    CPixOwner result = PIXMERE_CHECKED(pixCreate(width, height, 8));
    l_uint32* out = pixGetData(result.get());
    const int32_t outWpl = pixGetWpl(result.get());
    std::vector<uint64_t> sums(width);
    // Unlike the horizontal weights, this pointer runs on through the whole picture, since each
    // output row has its own weights.
    const uint32_t* weight = down.Weights.data();
    for (int32_t y = 0; y < height; ++y) {
        // Sums are 64 bits wide because a weight near 1 << 16 times a row value near 65280 already
        // almost fills 32 bits. The final limit of 255 catches rounded weights that sum to more
        // than 1 << 16.
        std::fill(sums.begin(), sums.end(), 0);
        for (int32_t t = 0; t < down.Count[y]; ++t, ++weight) {
            const uint32_t* row = rows.data() + size_t(down.First[y] + t) * width;
            for (int32_t x = 0; x < width; ++x)
                sums[x] += uint64_t(*weight) * row[x];
        }
        l_uint32* line = out + size_t(y) * outWpl;
        for (int32_t x = 0; x < width; ++x)
            SET_DATA_BYTE(line, x, std::min<uint64_t>(255, (sums[x] + (1u << 23)) >> 24));
    }
    return result;
}

// Leptonica's table-driven reductions of a bilevel picture straight to
// grey, largest first: each grey pixel is the share of white in its k x k
// block.
struct CGreyReduction {
    int32_t Factor;
    PIX* (*Reduce)(PIX*);
};
// The order matters: ScaleToGrayPix takes the first entry that fits.
constexpr CGreyReduction GreyReductions[] = {
    {16, pixScaleToGray16}, {8, pixScaleToGray8}, {6, pixScaleToGray6},
    {4, pixScaleToGray4},   {3, pixScaleToGray3}, {2, pixScaleToGray2},
};

} // namespace

CPixOwner ScaleToGrayPix(PIX* pix, CRational factor) {
    if (factor.Numerator <= 0 || factor.Denominator <= 0)
        RaiseBadParameter();
    // Grey and colour pictures have no block reduction and take the ordinary scaling.
    if (pixGetDepth(pix) != 1) {
        CPixOwner grey = ToGrayPix(pix);
        return ScalePix(grey.get(), factor);
    }
    const int32_t w = pixGetWidth(pix), h = pixGetHeight(pix);
    const int32_t width = std::max(1, RoundedScale(w, factor));
    const int32_t height = std::max(1, RoundedScale(h, factor));
    // The largest block reduction that still leaves at least the wanted
    // size; the rest is an area average of the small picture.
    const CGreyReduction* reduction = nullptr;
    // Sizes count partial blocks. For 1000 x 1400 at 1/5 the target is 200 x 280: factor 6 leaves
    // only 167 columns, factor 4 leaves 250 x 350 and is chosen.
    for (const CGreyReduction& r : GreyReductions) {
        if ((w + r.Factor - 1) / r.Factor >= width && (h + r.Factor - 1) / r.Factor >= height) {
            reduction = &r;
            break;
        }
    }
    // No factor fits when the picture grows or shrinks by clearly less than half. ScalePixTo then
    // does the work and raises the error for a size beyond the limits.
    if (!reduction || width > MaxDimension || height > MaxDimension) {
        CPixOwner grey = ToGrayPix(pix);
        return ScalePixTo(grey.get(), width, height);
    }
    const int32_t k = reduction->Factor;
    // The reductions cut the width to a multiple of 8 (or 2) blocks and
    // drop a partial last row of blocks: white padding keeps every source
    // pixel in.
    CPixOwner padded;
    PIX* source = pix;
    // With factor 4, a width of 1000 is padded by 24 to 1024, a multiple of 32, while a height of
    // 1400 needs nothing.
    const int32_t right = RoundedUp(w, 8 * k) - w, bottom = RoundedUp(h, k) - h;
    if (right > 0 || bottom > 0) {
        padded = PIXMERE_CHECKED(pixAddBorderGeneral(pix, 0, right, 0, bottom, 0));
        source = padded.get();
    }
    CPixOwner reduced = PIXMERE_CHECKED(reduction->Reduce(source));
    pixSetResolution(reduced.get(), pixGetXRes(pix), pixGetYRes(pix));
    // Only the blocks that hold source pixels.
    const int32_t blocksX = (w + k - 1) / k, blocksY = (h + k - 1) / k;
    // Padding can add blocks that are entirely white; left in, they would shift the scale and show
    // as a white edge. In the example 256 columns are cut back to 250 before averaging down to
    // 200.
    if (pixGetWidth(reduced.get()) > blocksX || pixGetHeight(reduced.get()) > blocksY)
        reduced = CropPix(reduced.get(), VObj::CRect(0, 0, blocksX, blocksY));
    CPixOwner scaled = AreaReduceGrey(reduced.get(), width, height);
    // Computed from the original size, so the detour through blocks does not show in the
    // resolution.
    pixSetResolution(scaled.get(), ScaledResolution(pixGetXRes(pix), width, w),
                     ScaledResolution(pixGetYRes(pix), height, h));
    return scaled;
}

namespace {

// Works on a copy of the rectangle. The result may be empty: CropPix raises an error for that,
// while FillPix and DespecklePix answer an unchanged copy.
VObj::CRect Clipped(PIX* pix, const VObj::CRect& rect) {
    VObj::CRect r = rect;
    r.Normalize();
    return r.Intersected(VObj::CRect(0, 0, pixGetWidth(pix), pixGetHeight(pix)));
}

// Frees the Leptonica box when the scope ends, also when a checked call throws.
struct CBoxOwner {
    BOX* Box;
    explicit CBoxOwner(const VObj::CRect& r)
        : Box(boxCreate(r.left, r.top, r.Width(), r.Height())) {
        if (!Box)
            VOBJ_INTERNAL_ERROR();
    }
    ~CBoxOwner() { boxDestroy(&Box); }
};

} // namespace

CPixOwner CropPix(PIX* pix, const VObj::CRect& rect) {
    const VObj::CRect r = Clipped(pix, rect);
    if (r.IsEmpty())
        RaiseBadParameter();
    CBoxOwner box(r);
    return WithResolution(PIXMERE_CHECKED(pixClipRectangle(pix, box.Box, nullptr)), pixGetXRes(pix),
                          pixGetYRes(pix));
}

CPixOwner FillPix(PIX* pix, const VObj::CRect& rect, CColor color) {
    CPixOwner result = Copy(pix);
    const VObj::CRect r = Clipped(pix, rect);
    if (r.IsEmpty())
        return result;
    // The value depends on the depth: at one bit 0 is white, at 8 bits the ink is inverted so that
    // no ink gives 255.
    l_uint32 value = 0;
    switch (pixGetDepth(pix)) {
    case 1:
        value = color.IsLight ? 0 : 1;
        break;
    case 8:
        value = 255u - color.Ink;
        break;
    default:
        composeRGBPixel(color.Red, color.Green, color.Blue, &value);
    }
    CBoxOwner box(r);
    if (pixSetInRectArbitrary(result.get(), box.Box, value) != 0)
        VOBJ_INTERNAL_ERROR();
    return result;
}

namespace {

// The level counts only for black-and-white; grey and colour get a fixed 3 x 3 median.
CPixOwner DespeckleWhole(PIX* pix, int32_t level) {
    if (pixGetDepth(pix) != 1)
        return WithResolution(PIXMERE_CHECKED(pixMedianFilter(pix, 3, 3)), pixGetXRes(pix),
                              pixGetYRes(pix));
    // Specks: black parts no larger than a hundredth of an inch either way.
    int32_t size = level;
    // Without a given level the lower of the two resolutions decides, a missing one counting as
    // 300: 300 dpi gives 350 / 100 = 3, and 40 dpi gives 0, raised to 1.
    if (size <= 0) {
        const int32_t res = std::min(pixGetXRes(pix) > 0 ? pixGetXRes(pix) : 300,
                                     pixGetYRes(pix) > 0 ? pixGetYRes(pix) : 300);
        size = std::max(1, (res + 50) / 100);
    }
    l_int32 changed = 0;
    // Selects what to keep: parts, joined also diagonally, that exceed the size in width or
    // height. At size 3 a 3 x 3 dot goes and a 1 x 4 stroke stays.
    return WithResolution(PIXMERE_CHECKED(pixSelectBySize(pix, size, size, 8, L_SELECT_IF_EITHER,
                                                          L_SELECT_IF_GT, &changed)),
                          pixGetXRes(pix), pixGetYRes(pix));
}

} // namespace

CPixOwner DespecklePix(PIX* pix, const VObj::CRect& rect, int32_t level) {
    const VObj::CRect whole(0, 0, pixGetWidth(pix), pixGetHeight(pix));
    const VObj::CRect r = rect.IsNull() ? whole : Clipped(pix, rect);
    if (r.IsEmpty())
        return Copy(pix);
    if (r == whole)
        return DespeckleWhole(pix, level);
    // Parts are measured by what lies inside the rectangle, because the cleaning sees only the cut
    // piece. The piece then overwrites the same place in a full copy.
    CPixOwner part = CropPix(pix, r);
    CPixOwner cleaned = DespeckleWhole(part.get(), level);
    CPixOwner result = Copy(pix);
    pixRasterop(result.get(), r.left, r.top, r.Width(), r.Height(), PIX_SRC, cleaned.get(), 0, 0);
    return result;
}

CPixOwner DeskewPix(PIX* pix) {
    // The 0 leaves the reduction used in the skew search to Leptonica, which does not rotate when
    // the angle is too small or too uncertain.
    return WithResolution(PIXMERE_CHECKED(pixDeskew(pix, 0)), pixGetXRes(pix), pixGetYRes(pix));
}

CPixOwner ResamplePix(PIX* pix, int32_t x, int32_t y) {
    if (x <= 0 || y <= 0 || x > 65535 || y > 65535)
        RaiseBadParameter();
    const int32_t xres = pixGetXRes(pix), yres = pixGetYRes(pix);
    if (xres <= 0 || yres <= 0) {
        CPixOwner result = Copy(pix);
        pixSetResolution(result.get(), x, y);
        return result;
    }
    // New size is pixels times the ratio of resolutions, rounded: 2480 pixels from 300 to 150 dpi
    // give 1240.
    const int64_t w = (int64_t(pixGetWidth(pix)) * x + xres / 2) / xres;
    const int64_t h = (int64_t(pixGetHeight(pix)) * y + yres / 2) / yres;
    // The clamp keeps the cast within 32 bits; its upper end is still far above MaxDimension, so
    // ScalePixTo reports the size error.
    CPixOwner result = ScalePixTo(pix, static_cast<int32_t>(std::clamp<int64_t>(w, 1, 1 << 30)),
                                  static_cast<int32_t>(std::clamp<int64_t>(h, 1, 1 << 30)));
    // Replaces the value derived from rounded sizes: 10 pixels from 300 to 72 dpi become 2, for
    // which ScalePixTo would record 60.
    pixSetResolution(result.get(), x, y);
    return result;
}

} // namespace Image

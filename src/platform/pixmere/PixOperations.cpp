#include "platform/pixmere/PixOperations.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/image.h"

#include <algorithm>
#include <cstdlib>

namespace Image {

namespace {

CPixOwner WithResolution(CPixOwner pix, int32_t xres, int32_t yres) {
    pixSetResolution(pix.get(), xres, yres);
    return NormalizePix(std::move(pix));
}

CPixOwner Copy(PIX* pix) {
    return PIXMERE_CHECKED(pixCopy(nullptr, pix));
}

int32_t RoundedScale(int64_t value, CRational factor) {
    const int64_t n = value * factor.Numerator;
    return static_cast<int32_t>((2 * n + factor.Denominator) / (2 * factor.Denominator));
}

[[noreturn]] void RaiseBadParameter() {
    VObj::GenerateCheck(ERR_IMAGE_BAD_PARAM_CALL);
}

} // namespace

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
        CPixOwner grey = ToGrayPix(pix);
        return ToBlackWhitePix(grey.get(), threshold);
    }
    }
}

CPixOwner ToGrayPix(PIX* pix) {
    CPixOwner result;
    switch (pixGetDepth(pix)) {
    case 1:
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
        return ToBlackWhitePix(pix, 127);
    case ctGray:
        return ToGrayPix(pix);
    case ctColor:
        return ToColorPix(pix);
    }
    VOBJ_INTERNAL_ERROR();
}

CPixOwner RotatePix(PIX* pix, int32_t degrees) {
    if (degrees % 90 != 0)
        RaiseBadParameter();
    const int32_t xres = pixGetXRes(pix), yres = pixGetYRes(pix);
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
    if (width < 1 || height < 1 || width > MaxDimension || height > MaxDimension ||
        DecodedBytes(width, height, ColorTypeOfPix(pix)) > MaxDecodedBytes)
        VObj::GenerateCheck(ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG);
    const int32_t w = pixGetWidth(pix), h = pixGetHeight(pix);
    if (width == w && height == h)
        return Copy(pix);
    const int32_t xres = static_cast<int32_t>((int64_t(pixGetXRes(pix)) * width + w / 2) / w);
    const int32_t yres = static_cast<int32_t>((int64_t(pixGetYRes(pix)) * height + h / 2) / h);
    return WithResolution(PIXMERE_CHECKED(pixScaleToSize(pix, width, height)), xres, yres);
}

CPixOwner ScalePix(PIX* pix, CRational factor) {
    if (factor.Numerator <= 0 || factor.Denominator <= 0)
        RaiseBadParameter();
    return ScalePixTo(pix, std::max(1, RoundedScale(pixGetWidth(pix), factor)),
                      std::max(1, RoundedScale(pixGetHeight(pix), factor)));
}

namespace {

VObj::CRect Clipped(PIX* pix, const VObj::CRect& rect) {
    VObj::CRect r = rect;
    r.Normalize();
    return r.Intersected(VObj::CRect(0, 0, pixGetWidth(pix), pixGetHeight(pix)));
}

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

CPixOwner DespeckleWhole(PIX* pix, int32_t level) {
    if (pixGetDepth(pix) != 1)
        return WithResolution(PIXMERE_CHECKED(pixMedianFilter(pix, 3, 3)), pixGetXRes(pix),
                              pixGetYRes(pix));
    // Specks: black parts no larger than a hundredth of an inch either way.
    int32_t size = level;
    if (size <= 0) {
        const int32_t res = std::min(pixGetXRes(pix) > 0 ? pixGetXRes(pix) : 300,
                                     pixGetYRes(pix) > 0 ? pixGetYRes(pix) : 300);
        size = std::max(1, (res + 50) / 100);
    }
    l_int32 changed = 0;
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
    CPixOwner part = CropPix(pix, r);
    CPixOwner cleaned = DespeckleWhole(part.get(), level);
    CPixOwner result = Copy(pix);
    pixRasterop(result.get(), r.left, r.top, r.Width(), r.Height(), PIX_SRC, cleaned.get(), 0, 0);
    return result;
}

CPixOwner DeskewPix(PIX* pix) {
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
    const int64_t w = (int64_t(pixGetWidth(pix)) * x + xres / 2) / xres;
    const int64_t h = (int64_t(pixGetHeight(pix)) * y + yres / 2) / yres;
    CPixOwner result = ScalePixTo(pix, static_cast<int32_t>(std::clamp<int64_t>(w, 1, 1 << 30)),
                                  static_cast<int32_t>(std::clamp<int64_t>(h, 1, 1 << 30)));
    pixSetResolution(result.get(), x, y);
    return result;
}

} // namespace Image

#pragma once

#include "platform/pixmere/ImageTypes.h"
#include "platform/pixmere/Pix.h"

// Operations on normalised pictures (Pix.h). Each answers a new picture in
// normalised form with the source's resolution (swapped or scaled where the
// operation says so). Internal to the imaging layer.
namespace Image {

CPixOwner ToBlackWhitePix(PIX* pix, int32_t threshold);
CPixOwner ToGrayPix(PIX* pix);
CPixOwner ToColorPix(PIX* pix);
// The picture in the colour type (a copy when it has it already).
CPixOwner ConvertPix(PIX* pix, TColorType colorType);

CPixOwner RotatePix(PIX* pix, int32_t degrees);
CPixOwner ScalePixTo(PIX* pix, int32_t width, int32_t height);
CPixOwner ScalePix(PIX* pix, CRational factor);
// Grey, the size and resolution ScalePix gives; a black-and-white picture
// is reduced by blocks straight to grey (anti-aliased, without a full-size
// grey copy).
CPixOwner ScaleToGrayPix(PIX* pix, CRational factor);
// The part inside the rectangle; a rectangle outside the picture is
// ERR_IMAGE_BAD_PARAM_CALL.
CPixOwner CropPix(PIX* pix, const VObj::CRect& rect);
CPixOwner FillPix(PIX* pix, const VObj::CRect& rect, CColor color);
// Within the rectangle (clipped), or everywhere for a null rectangle.
CPixOwner DespecklePix(PIX* pix, const VObj::CRect& rect, int32_t level);
CPixOwner DeskewPix(PIX* pix);
// Resampled so that the resolutions become x and y; a picture without
// resolution only takes them on.
CPixOwner ResamplePix(PIX* pix, int32_t x, int32_t y);

} // namespace Image

/*
 * Brings an image to black-and-white, grey or colour, handing back the same object, not a copy,
 * when its type already fits.
 */
#include "export/ImageColorConversion.h"

#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"

VObj::CPtr<Image::IImage> ConvertImageToColorType(const VObj::CPtr<Image::IImage>& image,
                                                  Image::TColorType type) {
    VOBJ_VERIFY(image != nullptr);
    VOBJ_VERIFY(type >= Image::ctBlackWhite && type <= Image::ctColor);
    if (image->GetColorType() == type)
        return image;
    // Made at each conversion, as the object factory hands it out.
    auto transformation = VObj::CreateObject<Image::IImageTransformationServices>(
        Image::ImageTransformationServicesName);
    // The range check above leaves colour as the one type for the default case, so a new colour
    // type needs its own case here.
    switch (type) {
    case Image::ctBlackWhite:
        return transformation->ToBlackWhite(*image, 127);
    case Image::ctGray:
        return transformation->ToGray(*image);
    default:
        return transformation->ToColor(*image);
    }
}

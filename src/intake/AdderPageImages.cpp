/*
 * Turns the processing options into one mode object for the imaging services, applies it to a page
 * image and stores the result as the processed page file. All steps are asked for in a single
 * CreateDocument call, so the file is written once.
 */
#include "intake/AdderPageImages.h"

#include "foundation/SharedDefs.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"
#include "workspace/ImageProcessingOptions.h"
#include "workspace/PageImageOperations.h"

using VObj::CPtr;

namespace {

// The flag bits of a processing mode that the adder decides.
constexpr uint32_t ProcessingFlagsMask = 0x8083F;

// Clockwise is positive. With rotation switched off the type is not looked at, so an unknown one
// is an error only while rotation is on.
int32_t RotationDegrees(const CImageProcessingOptions& options) {
    if (!options.RotateImages)
        return 0;
    switch (options.ImageRotationType) {
    case irtClockwise:
        return 90;
    case irtUpsideDown:
        return 180;
    case irtCounterClockwise:
        return -90;
    }
    VOBJ_INTERNAL_ERROR();
}

} // namespace

// The separator and squares options are left out because they only refine deskewing and have no
// effect without it.
bool NeedsPageProcessing(const CImageProcessingOptions& options) {
    return options.Despeckle || options.Deskew || options.RotateImages || options.ConvertToBW;
}

void ProcessAndSavePage(Image::IImageServices& services, const CPtr<Image::IImage>& image,
                        int32_t imageId, const CImageProcessingOptions& options) {
    uint32_t flags = Image::dfProcess;
    if (options.Deskew) {
        flags |= Image::dfDeskew;
        if (options.DeskewBySeparators)
            flags |= Image::dfDeskewBySeparators;
        if (options.DeskewBySquares)
            flags |= Image::dfDeskewBySquares;
    }
    if (options.ConvertToBW)
        flags |= Image::dfConvertToBlackWhite;
    auto mode = VObj::CreateObject<Image::ICreateDocumentMode>(Image::CreateDocumentModeName);
    mode->SetFlags(ProcessingFlagsMask, flags);
    mode->SetRotation(RotationDegrees(options));
    // Despeckling is asked for through a region over the whole image, not through a flag. A region
    // the mode already has is reused, so there is never a second one.
    if (options.Despeckle) {
        Image::CImageInfo info = image->GetInfo();
        VObj::CRect whole(0, 0, info.Width, info.Height);
        VOBJ_VERIFY(mode->GetRegionCount() <= 1);
        if (mode->GetRegionCount() == 1) {
            mode->GetRegion(0)->SetRect(whole);
        } else {
            auto region = VObj::CreateObject<Image::IRegion>(Image::RegionName);
            region->SetRect(whole);
            mode->AddRegion(region);
        }
    }
    CPtr<Image::IImageDocument> document = services.CreateDocument(image, *mode);
    WriteProcessedImage(*document->GetImage(), GetPageFilePath(imageId, pfkImage));
}

/*
 * Declares the two stateless service objects of the layer: one goes from files and raw pixels to
 * images and back to screen bitmaps, the other derives one image from another. Neither class has
 * data members and their methods are const, so calls need no order among themselves. Images from
 * the first are what the second takes in.
 */
#pragma once

#include "platform/pixmere/ImageInterfaces.h"

// "Image.ImageServices" and "Image.ImageTransformationServices"; internal,
// made through the factory.
namespace Image {

// Images passed in must be the layer's own, since the methods that take one reach for its
// Leptonica picture.
class CImageServices : public IImageServices {
public:
    VObj::CPtr<IImageFileFormats> GetFormats() const override;
    VObj::CPtr<IImageFile> Open(const VObj::CUnicodeString& path) const override;
    TFileKind GetFileKind(const VObj::CUnicodeString& path) const override;
    VObj::CPtr<IImage> LoadImage(const VObj::CUnicodeString& path) const override;
    VObj::CPtr<IImageDocument> CreateDocument(const VObj::CPtr<IImage>& image,
                                              const ICreateDocumentMode& mode) const override;
    // May return the very image it was given when there is nothing to cut or scale.
    VObj::CPtr<IImage> Modify(const VObj::CPtr<IImage>& image,
                              const IImageModification& modification) const override;
    CDisplayBitmap GetBitmap(const IImage& image) const override;
    VObj::CPtr<IImage> CreateImage(const CPixelData& pixels) const override;
};

// Each method is a thin step: it unwraps the picture, runs one operation and wraps the new
// picture. The source is neither changed nor returned.
class CImageTransformationServices : public IImageTransformationServices {
public:
    VObj::CPtr<IImage> Rotate(const IImage& image, int32_t degrees) const override;
    VObj::CPtr<IImage> Mirror(const IImage& image, bool vertical) const override;
    VObj::CPtr<IImage> Invert(const IImage& image) const override;
    VObj::CPtr<IImage> Scale(const IImage& image, CRational factor) const override;
    VObj::CPtr<IImage> ScaleToGray(const IImage& image, CRational factor) const override;
    VObj::CPtr<IImage> Crop(const IImage& image, const VObj::CRect& rect) const override;
    VObj::CPtr<IImage> FillRegion(const IImage& image, const IRegion& region,
                                  CColor color) const override;
    VObj::CPtr<IImage> ToBlackWhite(const IImage& image, int32_t threshold) const override;
    VObj::CPtr<IImage> ToGray(const IImage& image) const override;
    VObj::CPtr<IImage> ToColor(const IImage& image) const override;
    // The region is a pointer because it may be null, unlike the one FillRegion takes.
    VObj::CPtr<IImage> Despeckle(const IImage& image, const IRegion* region,
                                 int32_t level) const override;
    VObj::CPtr<IImage> Deskew(const IImage& image) const override;
};

} // namespace Image

#pragma once

#include "platform/pixmere/ImageTypes.h"
#include "platform/veltobj/Object.h"
#include "platform/veltobj/UnicodeString.h"

#include <string_view>
#include <vector>

// Interfaces of the imaging layer. Objects are reference-counted and made
// by name through the object factory (names in ImagingObjects.h) once
// Image::RegisterImagingObjects has run. Unless said otherwise an object
// may be used from one thread at a time; images are never changed after
// they are made, so one image may be read from several threads.
//
// Failures: a file that cannot be read as an image raises a check error
// with the file name (ERR_IMAGE_UNRECOGNIZED_IMAGE_FILE_FORMAT,
// ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT, ERR_IMAGE_INVALID_IMAGE_FILE,
// ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG); a file system failure raises
// VObj::CFileException; a value no operation accepts raises
// ERR_IMAGE_BAD_PARAM_CALL; a broken call order is an internal error.
namespace Image {

// Rows of a black-and-white image as runs (ImageTypes.h, RleRowEnd).
// Every IImage implements it; asking a grey or colour image for a row is an
// internal error. The runs live in a buffer of the image: one reader at a
// time.
class IRLEImageReader : public virtual VObj::IObject {
public:
    // The runs of one row, valid until ReleaseRow of that row or the next
    // GetRow; a row outside the image is an internal error.
    virtual const int32_t* GetRow(int32_t row) = 0;
    virtual void ReleaseRow(int32_t row) = 0;
};

// A page image: immutable pixels with their resolution.
class IImage : public virtual VObj::IObject {
public:
    virtual CImageInfo GetInfo() const = 0;
    virtual TColorType GetColorType() const = 0;
    // All pixels in the clear (tests, small pictures); see CPixelData.
    virtual CPixelData ReadPixels() const = 0;
};

// An image file opened for reading. The file's bytes are read once at
// open; pages are decoded when asked for.
class IImageFile : public virtual VObj::IObject {
public:
    virtual TFormatCode GetFormatCode() const = 0;
    virtual int32_t GetPageCount() const = 0;
    // The page's description from the file's headers, without decoding.
    virtual CImageInfo GetPageInfo(int32_t page) const = 0;
    // The decoded page; a page outside 0..count-1 is an internal error.
    virtual VObj::CPtr<IImage> GetPage(int32_t page) = 0;
};

// A rectangle of an image, in pixels.
class IRegion : public virtual VObj::IObject {
public:
    virtual VObj::CRect GetRect() const = 0;
    virtual void SetRect(const VObj::CRect& rect) = 0;
};

// What IImageServices::Modify does to an image: cut out the rectangle (or
// the bounding box of the regions, when regions are set), then scale.
// Nothing set gives a copy.
class IImageModification : public virtual VObj::IObject {
public:
    virtual void SetRectangle(const VObj::CRect& rect) = 0;
    virtual void SetRegions(const std::vector<VObj::CRect>& regions) = 0;
    virtual std::vector<VObj::CRect> GetRegions() const = 0;
    // A factor above 0; 1/1 (the default) keeps the size.
    virtual void SetScale(CRational scale) = 0;
    virtual CRational GetScale() const = 0;
};

// Flags of ICreateDocumentMode (the second of its two flag words).
enum TDocumentFlags : uint32_t {
    dfDeskewBySquares = 0x3,         // with dfDeskew: same deskew here
    dfDeskewBySeparators = 0xC,      // with dfDeskew: same deskew here
    dfDeskew = 0x30,                 // straighten the page
    dfConvertToBlackWhite = 0x10000, // threshold 127 after the other steps
    dfChangeResolution = 0x20000,    // resample to the mode's resolution
    dfProcess = 0x100000,            // make the resolutions equal (the higher wins)
};

// How IImageServices::CreateDocument processes an image. Steps in this
// order: equal resolutions (dfProcess), the mode's resolution
// (dfChangeResolution; an image without resolution only takes it on),
// deskew, black-and-white, despeckle of each region, rotation.
class ICreateDocumentMode : public virtual VObj::IObject {
public:
    // flags := (flags & ~clear) | set.
    virtual void SetFlags(uint32_t clear, uint32_t set) = 0;
    virtual uint32_t GetFlags() const = 0;
    // Clockwise degrees, a multiple of 90.
    virtual void SetRotation(int32_t degrees) = 0;
    virtual int32_t GetRotation() const = 0;
    virtual void SetResolution(int32_t x, int32_t y) = 0;
    virtual int32_t GetRegionCount() const = 0;
    virtual VObj::CPtr<IRegion> GetRegion(int32_t index) const = 0;
    // Regions to despeckle.
    virtual void AddRegion(const VObj::CPtr<IRegion>& region) = 0;
};

// The result of IImageServices::CreateDocument.
class IImageDocument : public virtual VObj::IObject {
public:
    // The processed image; never null.
    virtual VObj::CPtr<IImage> GetImage() const = 0;
};

// Settings of one save: the format's save mode (the codes of the format
// support table) and, for JPEG kinds, the quality in percent (1..100).
class IImageSaveParams : public virtual VObj::IObject {
public:
    virtual void SetSaveMode(int32_t mode) = 0;
    virtual int32_t GetSaveMode() const = 0;
    // JPEG: the picture quality; PNG: the deflate effort (1 fastest, 100
    // smallest, the pixels alike).
    virtual void SetQuality(int32_t percent) = 0;
    // 0 when none was set (the format's default then).
    virtual int32_t GetQuality() const = 0;
};

class ITiffImageSaveParams : public virtual IImageSaveParams {};

// Writes one output file. Each Write adds a page (converted to the colour of
// the save mode first); only TIFF and DCX hold more than one page, a second
// page for another format is ERR_IMAGE_ONE_PAGE_FORMAT. Pages go to a
// temporary file beside the target; Close completes the file and puts it in
// place. A writer released without Close removes what it wrote, so an
// exception unwinding past it leaves no half file behind.
class IImageWriter : public virtual VObj::IObject {
public:
    virtual void Write(const IImage& image, const IImageSaveParams& params) = 0;
    virtual void Close() = 0;
};

// One file format.
class IImageFileFormat : public virtual VObj::IObject {
public:
    virtual TFormatCode GetCode() const = 0;
    // Display name ("TIFF").
    virtual VObj::CUnicodeString GetName() const = 0;
    // Extensions without dot, the usual one first; never empty.
    virtual std::vector<VObj::CUnicodeString> GetExtensions() const = 0;
    virtual bool CanRead() const = 0;
    virtual bool CanWrite() const = 0;
    virtual bool IsSaveModeSupported(int32_t mode) const = 0;
    // New settings with the format's first save mode.
    virtual VObj::CPtr<IImageSaveParams> CreateSaveParams() const = 0;
    // A writer for a path; nothing is created until the first Write.
    virtual VObj::CPtr<IImageWriter> CreateWriter(const VObj::CUnicodeString& path) const = 0;
};

class IBmpImageFileFormat : public virtual IImageFileFormat {};
class IDcxImageFileFormat : public virtual IImageFileFormat {};
class IDjVuImageFileFormat : public virtual IImageFileFormat {};
class IGifImageFileFormat : public virtual IImageFileFormat {};
class IJpegImageFileFormat : public virtual IImageFileFormat {};
class IJpeg2kImageFileFormat : public virtual IImageFileFormat {};
class IPcxImageFileFormat : public virtual IImageFileFormat {};
class IPdfImageFileFormat : public virtual IImageFileFormat {};
class IPngImageFileFormat : public virtual IImageFileFormat {};
class ITiffImageFileFormat : public virtual IImageFileFormat {};

// The formats of the layer, in a fixed order.
class IImageFileFormats : public virtual VObj::IObject {
public:
    virtual int32_t GetCount() const = 0;
    virtual VObj::CPtr<IImageFileFormat> GetFormat(int32_t index) const = 0;
    // The format of a code; null for a code without format (DjVu, PDF...).
    virtual VObj::CPtr<IImageFileFormat> FindFormat(int32_t code) const = 0;
};

// "Image.ImageServices": files, documents and bitmaps. Stateless.
class IImageServices : public virtual VObj::IObject {
public:
    virtual VObj::CPtr<IImageFileFormats> GetFormats() const = 0;
    virtual VObj::CPtr<IImageFile> Open(const VObj::CUnicodeString& path) const = 0;
    // Never raises for the file's content: unreadable files are fkNotImage.
    virtual TFileKind GetFileKind(const VObj::CUnicodeString& path) const = 0;
    // Page 0 of a file.
    virtual VObj::CPtr<IImage> LoadImage(const VObj::CUnicodeString& path) const = 0;
    virtual VObj::CPtr<IImageDocument> CreateDocument(const VObj::CPtr<IImage>& image,
                                                      const ICreateDocumentMode& mode) const = 0;
    virtual VObj::CPtr<IImage> Modify(const VObj::CPtr<IImage>& image,
                                      const IImageModification& modification) const = 0;
    // The whole image for the screen; empty for an image without pixels.
    virtual CDisplayBitmap GetBitmap(const IImage& image) const = 0;
    // An image from pixels in the clear; values out of range are an
    // internal error.
    virtual VObj::CPtr<IImage> CreateImage(const CPixelData& pixels) const = 0;
};

// "Image.ImageTransformationServices": each operation answers a new image
// and keeps the source's resolutions (swapped by quarter turns, scaled with
// the pixels by Scale).
class IImageTransformationServices : public virtual VObj::IObject {
public:
    // Clockwise; a multiple of 90, else ERR_IMAGE_BAD_PARAM_CALL.
    virtual VObj::CPtr<IImage> Rotate(const IImage& image, int32_t degrees) const = 0;
    // Left-right mirror, or top-bottom when vertical.
    virtual VObj::CPtr<IImage> Mirror(const IImage& image, bool vertical) const = 0;
    virtual VObj::CPtr<IImage> Invert(const IImage& image) const = 0;
    // Size round(w * factor) x round(h * factor), at least 1 x 1.
    virtual VObj::CPtr<IImage> Scale(const IImage& image, CRational factor) const = 0;
    // A grey image the size Scale gives, as ToGray then Scale would make it;
    // a black-and-white image is reduced straight to grey, much faster.
    virtual VObj::CPtr<IImage> ScaleToGray(const IImage& image, CRational factor) const = 0;
    virtual VObj::CPtr<IImage> Crop(const IImage& image, const VObj::CRect& rect) const = 0;
    // The region, clipped to the image, painted in the colour.
    virtual VObj::CPtr<IImage> FillRegion(const IImage& image, const IRegion& region,
                                          CColor color) const = 0;
    // Grey values below the threshold (0..256) become black.
    virtual VObj::CPtr<IImage> ToBlackWhite(const IImage& image, int32_t threshold) const = 0;
    virtual VObj::CPtr<IImage> ToGray(const IImage& image) const = 0;
    virtual VObj::CPtr<IImage> ToColor(const IImage& image) const = 0;
    // Black-and-white: removes specks (connected black parts no larger than
    // about a hundredth of an inch each way); grey and colour: 3 x 3 median.
    // Within the region when one is given. level -1 is the default.
    virtual VObj::CPtr<IImage> Despeckle(const IImage& image, const IRegion* region,
                                         int32_t level) const = 0;
    virtual VObj::CPtr<IImage> Deskew(const IImage& image) const = 0;
};

// "Image.ExtensionsManager": Initialize is called once at start-up; it
// routes the libraries' messages (LibraryMessages.h) and may be called again.
class IExtensionsManager : public virtual VObj::IObject {
public:
    virtual void Initialize() = 0;
};

} // namespace Image

/*
 * Opens image files, processes pictures and converts between pictures and plain pixels. A file's
 * bytes are read whole, its format is recognised from them, and the codec found for that format
 * counts, describes and decodes the pages. Picture operations borrow the Leptonica picture behind
 * an image through PixOf, build a new one and wrap it in a CImage, so the source image stays as it
 * was. The service classes keep no state; an opened file keeps its bytes and a locked cache of
 * page descriptions.
 */
#include "platform/pixmere/ImageServices.h"

#include "platform/pixmere/FileFormats.h"
#include "platform/pixmere/FormatCodec.h"
#include "platform/pixmere/Image.h"
#include "platform/pixmere/ModificationObjects.h"
#include "platform/pixmere/PixOperations.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/File.h"
#include "resources/messages/image.h"

#include <mutex>
#include <optional>

namespace Image {

namespace {

// Files larger than this are refused before they are read.
constexpr int64_t MaxFileBytes = int64_t(1) << 30;

// Reads at most limit bytes from the start of the file. The size check applies only to a full
// read, so the 64-byte peek of GetFileKind gets through on a file of any length.
std::string ReadFile(const VObj::CUnicodeString& path, int64_t limit) {
    VObj::CFile file(path, VObj::CFile::modeRead);
    const int64_t length = file.GetLength();
    if (length > MaxFileBytes && limit >= MaxFileBytes)
        VObj::GenerateCheck(ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG, path);
    // A file shorter than the limit gives all it has: 10 bytes with a limit of 64 make a string of
    // 10. An empty file gives an empty string and skips the read.
    std::string bytes(static_cast<size_t>(std::min(length, limit)), '\0');
    if (!bytes.empty())
        file.ReadExact(bytes.data(), bytes.size());
    return bytes;
}

// Owns the encoded bytes for as long as the file is open, since pages are decoded from them on
// demand. Only the page descriptions change after construction, and they are guarded by m_lock.
class COpenedImageFile : public IImageFile {
public:
    // The code must have a codec, because m_codec is used without a null check; Open makes sure of
    // it through FormatOf. The body has to use m_file, as the parameter is empty after the move.
    COpenedImageFile(std::unique_ptr<CEncodedFile> file, int32_t code)
        : m_file(std::move(file)), m_code(code), m_codec(FindCodec(code)) {
        m_pageCount = m_codec->CountPages(*m_file);
        if (m_pageCount < 1)
            RaiseInvalidFile(m_file->Name);
        // One empty slot a page. The vector is not resized again, so a page number that passed the
        // range check is a valid index.
        m_infos.resize(static_cast<size_t>(m_pageCount));
        if (m_codec->InfoNeedsDecode()) {
            // One-page formats are decoded once; the image serves GetPage.
            m_decoded = VObj::MakeObject<CImage>(m_codec->Decode(*m_file, 0));
            m_infos[0] = m_decoded->GetInfo();
        } else {
            // The result is dropped on purpose: the call fills slot 0, and a header that cannot be
            // read raises while the file is being opened, not at a later question.
            GetPageInfo(0);
        }
    }

    TFormatCode GetFormatCode() const override { return static_cast<TFormatCode>(m_code); }
    int32_t GetPageCount() const override { return m_pageCount; }

    CImageInfo GetPageInfo(int32_t page) const override {
        VOBJ_VERIFY(page >= 0 && page < m_pageCount);
        // The method is const but fills the cache, so the lock covers both the test and the store.
        // If ReadInfo raises, the slot stays empty and the next call tries again.
        std::lock_guard lock(m_lock);
        std::optional<CImageInfo>& info = m_infos[static_cast<size_t>(page)];
        if (!info)
            info = m_codec->ReadInfo(*m_file, page);
        return *info;
    }

    // Apart from a page 0 kept since opening, nothing is cached: asking twice for page 3 decodes
    // it twice and gives two separate images. No lock is taken, as m_decoded is set only in the
    // constructor.
    VObj::CPtr<IImage> GetPage(int32_t page) override {
        VOBJ_VERIFY(page >= 0 && page < m_pageCount);
        if (m_decoded && page == 0)
            return m_decoded;
        CPixOwner pix = m_codec->Decode(*m_file, page);
        return VObj::MakeObject<CImage>(std::move(pix));
    }

private:
    std::unique_ptr<CEncodedFile> m_file;
    int32_t m_code;
    const CFormatCodec* m_codec;
    int32_t m_pageCount = 0;
    mutable std::mutex m_lock;
    mutable std::vector<std::optional<CImageInfo>> m_infos;
    VObj::CPtr<IImage> m_decoded;
};

// The codec of a file's first bytes; formats we do not read raise.
int32_t FormatOf(const CEncodedFile& file) {
    const int32_t code = SniffFormat(file.View(), file.Name);
    // Code 0 means that no format was recognised; a recognised format without a codec gets the
    // other error below. Past both tests FindCodec is known to succeed for the code.
    if (code == 0)
        VObj::GenerateCheck(ERR_IMAGE_UNRECOGNIZED_IMAGE_FILE_FORMAT, file.Name);
    if (!FindCodec(code))
        RaiseUnsupportedFile(file.Name);
    return code;
}

class CImageDocument : public IImageDocument {
public:
    explicit CImageDocument(VObj::CPtr<IImage> image) : m_image(std::move(image)) {}
    VObj::CPtr<IImage> GetImage() const override { return m_image; }

private:
    VObj::CPtr<IImage> m_image;
};

} // namespace

VObj::CPtr<IImageFileFormats> CImageServices::GetFormats() const {
    return GetFileFormats();
}

VObj::CPtr<IImageFile> CImageServices::Open(const VObj::CUnicodeString& path) const {
    auto file = std::make_unique<CEncodedFile>();
    file->Name = path;
    file->Bytes = ReadFile(path, MaxFileBytes);
    // Must come before the move in the next statement, which leaves file empty.
    const int32_t code = FormatOf(*file);
    return VObj::MakeObject<COpenedImageFile>(std::move(file), code);
}

// Answers from as few bytes as possible: the first 64 settle the format, and only TIFF and DCX
// files are read in full to count their pages.
TFileKind CImageServices::GetFileKind(const VObj::CUnicodeString& path) const {
    try {
        CEncodedFile file;
        file.Name = path;
        file.Bytes = ReadFile(path, 64);
        const int32_t code = SniffFormat(file.View(), path);
        if (code == 0 || !FindCodec(code))
            return fkNotImage;
        if (code != fcTiff && code != fcDcx)
            return fkSingleImage;
        // Replaces the 64-byte start with the whole file, because the page count needs all of it.
        // A file above MaxFileBytes raises here.
        file.Bytes = ReadFile(path, MaxFileBytes);
        return FindCodec(code)->CountPages(file) > 1 ? fkMultiPage : fkSingleImage;
    } catch (const VObj::CException&) {
        // Catches the VObj exceptions only; others, such as std::bad_alloc, go on to the caller.
        return fkNotImage;
    }
}

// The opened file is released at the end of the statement; the returned pointer keeps the image
// alive on its own.
VObj::CPtr<IImage> CImageServices::LoadImage(const VObj::CUnicodeString& path) const {
    return Open(path)->GetPage(0);
}

VObj::CPtr<IImageDocument> CImageServices::CreateDocument(const VObj::CPtr<IImage>& image,
                                                          const ICreateDocumentMode& mode) const {
    VOBJ_VERIFY(image != nullptr);
    // The concrete class is needed because ICreateDocumentMode can set the resolution but has no
    // getter for it.
    const auto& m = *VObj::CheckedCast<const CCreateDocumentMode>(&mode);
    const uint32_t flags = m.GetFlags();
    PIX* source = PixOf(*image);
    // Starts from a copy, so the document gets a picture of its own even when no step applies.
    // Each step below builds its result from the current picture before the assignment replaces
    // it.
    CPixOwner pix = PIXMERE_CHECKED(pixCopy(nullptr, source));
    const int32_t xres = pixGetXRes(source), yres = pixGetYRes(source);
    // With 204 x 98 dpi both become 204. An unknown resolution (0) on either axis skips the step.
    if ((flags & dfProcess) && xres > 0 && yres > 0 && xres != yres)
        pix = ResamplePix(pix.get(), std::max(xres, yres), std::max(xres, yres));
    if ((flags & dfChangeResolution) && m.GetResolutionX() > 0)
        pix = ResamplePix(pix.get(), m.GetResolutionX(), m.GetResolutionY());
    // dfDeskew is two bits wide and either one is enough, so 0x10 alone also deskews. The
    // BySquares and BySeparators bits alone do nothing here.
    if (flags & dfDeskew)
        pix = DeskewPix(pix.get());
    if (flags & dfConvertToBlackWhite)
        pix = ToBlackWhitePix(pix.get(), 127);
    // The rectangles apply to the picture as it is now, after resampling and deskewing but before
    // rotation. Moving this loop past the rotation would clean other parts of the page.
    for (int32_t i = 0; i < m.GetRegionCount(); ++i)
        pix = DespecklePix(pix.get(), m.GetRegion(i)->GetRect(), -1);
    if (m.GetRotation() != 0)
        pix = RotatePix(pix.get(), m.GetRotation());
    return VObj::MakeObject<CImageDocument>(VObj::MakeObject<CImage>(std::move(pix)));
}

VObj::CPtr<IImage> CImageServices::Modify(const VObj::CPtr<IImage>& image,
                                          const IImageModification& modification) const {
    VOBJ_VERIFY(image != nullptr);
    PIX* source = PixOf(*image);
    CPixOwner pix;
    const std::vector<VObj::CRect> regions = modification.GetRegions();
    if (!regions.empty()) {
        VObj::CRect bounds;
        for (const VObj::CRect& r : regions)
            bounds = bounds.United(r);
        // Images never change, so a cut of the whole image is the image.
        const VObj::CRect whole(0, 0, pixGetWidth(source), pixGetHeight(source));
        // The bounds are clipped before comparing, so regions reaching past the edges on all sides
        // also count as the whole image and cut nothing.
        if (bounds.Intersected(whole) != whole)
            pix = CropPix(source, bounds);
    }
    const CRational scale = modification.GetScale();
    // The cut picture is scaled if there is one, else the source. Equal terms keep the size, so
    // 2/2 is skipped just like 1/1.
    if (scale.Numerator != scale.Denominator)
        pix = ScalePix(pix ? pix.get() : source, scale);
    // Neither step ran: the caller gets the same object back, not a second one. Sharing it relies
    // on images never being changed.
    if (!pix)
        return image;
    return VObj::MakeObject<CImage>(std::move(pix));
}

CDisplayBitmap CImageServices::GetBitmap(const IImage& image) const {
    PIX* pix = PixOf(image);
    CDisplayBitmap bitmap;
    bitmap.Width = pixGetWidth(pix);
    bitmap.Height = pixGetHeight(pix);
    bitmap.Pixels.resize(static_cast<size_t>(bitmap.Width) * static_cast<size_t>(bitmap.Height));
    const int depth = pixGetDepth(pix);
    // Leptonica pads rows to whole 32-bit words, so rows are stepped by words and not by width: a
    // 1-bit row of 33 pixels takes 2 words.
    const int32_t wpl = pixGetWpl(pix);
    uint32_t* out = bitmap.Pixels.data();
    for (int32_t y = 0; y < bitmap.Height; ++y) {
        const l_uint32* row = pixGetData(pix) + static_cast<size_t>(y) * static_cast<size_t>(wpl);
        for (int32_t x = 0; x < bitmap.Width; ++x) {
            uint32_t value;
            if (depth == 1) {
                value = GET_DATA_BIT(row, x) ? 0xff000000u : 0xffffffffu;
            } else if (depth == 8) {
                const uint32_t g = GET_DATA_BYTE(row, x);
                value = 0xff000000u | g << 16 | g << 8 | g;
            } else {
                // Colour pixels hold red in the top byte and leave the lowest byte unused by the
                // colour. The shift drops that byte and makes room for the opaque alpha:
                // 0x12345600 becomes 0xff123456.
                value = 0xff000000u | row[x] >> 8;
            }
            *out++ = value;
        }
    }
    return bitmap;
}

VObj::CPtr<IImage> CImageServices::CreateImage(const CPixelData& pixels) const {
    const CImageInfo& info = pixels.Info;
    // The size is checked before anything is multiplied or allocated, and the count of values
    // after it, so the loop below cannot read past the end of Values.
    VOBJ_VERIFY(info.Width > 0 && info.Height > 0 && info.Width <= MaxDimension &&
                info.Height <= MaxDimension);
    VOBJ_VERIFY(pixels.Values.size() ==
                static_cast<size_t>(info.Width) * static_cast<size_t>(info.Height));
    const int depth = info.ColorType == ctBlackWhite ? 1 : info.ColorType == ctGray ? 8 : 32;
    CPixOwner pix = PIXMERE_CHECKED(pixCreate(info.Width, info.Height, depth));
    pixSetResolution(pix.get(), info.XResolution, info.YResolution);
    const int32_t wpl = pixGetWpl(pix.get());
    size_t i = 0;
    for (int32_t y = 0; y < info.Height; ++y) {
        l_uint32* row = pixGetData(pix.get()) + static_cast<size_t>(y) * static_cast<size_t>(wpl);
        for (int32_t x = 0; x < info.Width; ++x) {
            const uint32_t v = pixels.Values[i++];
            if (depth == 1) {
                VOBJ_VERIFY(v <= 1);
                // Only black pixels are written, as pixCreate starts with all bits 0, which is
                // white at this depth.
                if (v)
                    SET_DATA_BIT(row, x);
            } else if (depth == 8) {
                VOBJ_VERIFY(v <= 255);
                SET_DATA_BYTE(row, x, v);
            } else {
                VOBJ_VERIFY(v <= 0xffffff);
                // The reverse of the shift in GetBitmap: 0x123456 is stored as 0x12345600.
                row[x] = v << 8;
            }
        }
    }
    return VObj::MakeObject<CImage>(std::move(pix));
}

namespace {

// Takes over the picture and gives it out as a new image; the transformations below all end here.
VObj::CPtr<IImage> Wrap(CPixOwner pix) {
    return VObj::MakeObject<CImage>(std::move(pix));
}

} // namespace

VObj::CPtr<IImage> CImageTransformationServices::Rotate(const IImage& image,
                                                        int32_t degrees) const {
    return Wrap(RotatePix(PixOf(image), degrees));
}

VObj::CPtr<IImage> CImageTransformationServices::Mirror(const IImage& image, bool vertical) const {
    PIX* pix = PixOf(image);
    // The null destination makes Leptonica allocate the result. Passing the source there would
    // flip it in place and change an image that others may share.
    return Wrap(PIXMERE_CHECKED(vertical ? pixFlipTB(nullptr, pix) : pixFlipLR(nullptr, pix)));
}

VObj::CPtr<IImage> CImageTransformationServices::Invert(const IImage& image) const {
    // Null destination for the same reason as in Mirror.
    return Wrap(PIXMERE_CHECKED(pixInvert(nullptr, PixOf(image))));
}

VObj::CPtr<IImage> CImageTransformationServices::Scale(const IImage& image,
                                                       CRational factor) const {
    return Wrap(ScalePix(PixOf(image), factor));
}

VObj::CPtr<IImage> CImageTransformationServices::ScaleToGray(const IImage& image,
                                                             CRational factor) const {
    return Wrap(ScaleToGrayPix(PixOf(image), factor));
}

VObj::CPtr<IImage> CImageTransformationServices::Crop(const IImage& image,
                                                      const VObj::CRect& rect) const {
    return Wrap(CropPix(PixOf(image), rect));
}

VObj::CPtr<IImage> CImageTransformationServices::FillRegion(const IImage& image,
                                                            const IRegion& region,
                                                            CColor color) const {
    // The rectangle is passed on as it is; no clipping happens at this level.
    return Wrap(FillPix(PixOf(image), region.GetRect(), color));
}

VObj::CPtr<IImage> CImageTransformationServices::ToBlackWhite(const IImage& image,
                                                              int32_t threshold) const {
    return Wrap(ToBlackWhitePix(PixOf(image), threshold));
}

VObj::CPtr<IImage> CImageTransformationServices::ToGray(const IImage& image) const {
    return Wrap(ToGrayPix(PixOf(image)));
}

VObj::CPtr<IImage> CImageTransformationServices::ToColor(const IImage& image) const {
    return Wrap(ToColorPix(PixOf(image)));
}

VObj::CPtr<IImage> CImageTransformationServices::Despeckle(const IImage& image,
                                                           const IRegion* region,
                                                           int32_t level) const {
    // A missing region is passed on as a default-built rectangle, because DespecklePix takes a
    // rectangle and not a pointer.
    return Wrap(DespecklePix(PixOf(image), region ? region->GetRect() : VObj::CRect(), level));
}

VObj::CPtr<IImage> CImageTransformationServices::Deskew(const IImage& image) const {
    return Wrap(DeskewPix(PixOf(image)));
}

} // namespace Image

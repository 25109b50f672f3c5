/*
 * Turns one page image into the picture files that a PDF page embeds, in two phases. Prepare
 * queues an optional thumbnail and the page picture with their scale, format and save settings,
 * but saves nothing. Complete then applies each queued modification, writes the file, hands the
 * resulting size and resolution to the picture, reopens it and flips its vertical position. Each
 * queue entry points at a picture owned by the adjuster's array, which ties a saved result to its
 * picture. Prepare has to run first, because Complete checks for the writer it stores and uses it
 * in the error message.
 */
#include "export/PdfPagePicture.h"

#include "export/DiskFileId.h"
#include "export/PdfImageOnlyExporter.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/image.h"
#include "resources/messages/pdf.h"

#include <algorithm>
#include <cerrno>

using VObj::CPtr;
using VObj::CUnicodeString;

namespace PDFExport {

namespace {

constexpr int32_t TiffFormatCode = Image::fcTiff;
constexpr int32_t JpegFormatCode = Image::fcJpeg;
constexpr int32_t TiffCcittGroup4Mode = 4;
constexpr int32_t JpegGrayMode = 1;
constexpr int32_t JpegColorMode = 2;

} // namespace

// Zero and negative values both become 72, so the result meets the positive-resolution check in
// ToThousandthsOfPoint.
int32_t EffectivePdfResolution(int32_t resolution) {
    return resolution >= 1 ? resolution : 72;
}

int32_t ToThousandthsOfPoint(int64_t pixels, int32_t resolution) {
    VOBJ_VERIFY(pixels >= 0 && resolution > 0);
    // Numerator and denominator are doubled so that adding the resolution adds exactly one half
    // before the truncating division. One pixel at 128 dots per inch is 562.5 thousandths: (144000
    // + 128) / 256 gives 563.
    const int64_t value = (pixels * 144000 + resolution) / (2 * int64_t(resolution));
    VOBJ_VERIFY(value <= INT32_MAX);
    return static_cast<int32_t>(value);
}

CPDFAdjustedPicture::CPDFAdjustedPicture(VObj::TempFile file, VObj::CPoint position,
                                         int32_t* pictureCounter, int32_t colorKind,
                                         int32_t quality, bool thumbnail, bool mask)
    : X(position.x), Y(position.y), Quality(quality), Thumbnail(thumbnail), Mask(mask),
      ColorKind(colorKind), m_file(std::move(file)) {
    // A thumbnail neither reads nor advances the counter, so it may come with a null one and
    // leaves no gap in the names: a counter of 5 gives "im5" and becomes 6.
    if (!thumbnail) {
        VOBJ_VERIFY(pictureCounter != nullptr);
        Name = "im" + std::to_string((*pictureCounter)++);
    }
}

CPDFAdjustedPicture::~CPDFAdjustedPicture() {
    // The image file holds the file open; it goes before the file.
    ImageFile.Reset();
}

void CPDFAdjustedPicture::Open() {
    const CUnicodeString& path = GetFileName();
    VOBJ_VERIFY(!path.IsEmpty() && !m_open);
    if (!VObj::FileSystem::Exists(path))
        VObj::ThrowFileException(ENOENT, path);
    Image::CImageInfo info = m_savedInfo;
    if (ColorKind == Image::ctBlackWhite) {
        CPtr<IGenericFileId> id = VObj::MakeObject<CDiskFileId>(path, false);
        ImageFile = ExportTools::OpenExportImageFile(id, 0, false);
        // The reopened file's values replace the saved ones here; the other colour kinds keep
        // m_savedInfo, so SetSavedInfo must have been called before Open.
        info = ImageFile->GetPageInfo();
    } else if (VObj::FileSystem::GetFileSize(path) <= 0) {
        VObj::GenerateCheck(Image::ERR_IMAGE_INVALID_IMAGE_FILE, path);
    }
    VOBJ_VERIFY(info.Width >= 1 && info.Height >= 1);
    HorizontalResolution = info.XResolution;
    VerticalResolution = info.YResolution;
    Width = info.Width;
    Height = info.Height;
    SavedColorType = info.ColorType;
    BitsPerComponent = ColorKind == Image::ctBlackWhite ? 1 : 8;
    // Set last, so that an exception above leaves IsOpen false. ImageFile may already be assigned
    // by then, which is why Complete resets it on failure.
    m_open = true;
}

// The parameters are kept by reference and the counter by pointer, so both must outlive the
// adjuster.
CPDFImageOnlyAdjuster::CPDFImageOnlyAdjuster(const CPDFImageOnlyParams& params,
                                             CPtr<Image::IImage> pageImage, int32_t* pictureCounter)
    : m_params(params), m_pageImage(std::move(pageImage)), m_pictureCounter(pictureCounter) {
    VOBJ_VERIFY(m_pageImage != nullptr);
    const Image::CImageInfo info = m_pageImage->GetInfo();
    m_horizontalResolution = EffectivePdfResolution(info.XResolution);
    m_verticalResolution = EffectivePdfResolution(info.YResolution);
}

CPDFImageOnlyAdjuster::~CPDFImageOnlyAdjuster() = default;

void CPDFImageOnlyAdjuster::Prepare(const CPDFImageOnlyExporter& writer) {
    m_writer = &writer;
    const Image::CImageInfo info = m_pageImage->GetInfo();
    const VObj::CRect region(0, 0, info.Width, info.Height);
    if (m_params.AddThumbnails)
        AddThumbnailPicture(region);
    AddPagePicture(region);
}

void CPDFImageOnlyAdjuster::AddThumbnailPicture(const VObj::CRect& region) {
    auto modification = VObj::CreateObject<Image::IImageModification>(Image::ImageModificationName);
    modification->SetScale({1, 16});
    AddRegionPicture({region}, modification, true, false, true);
}

void CPDFImageOnlyAdjuster::AddPagePicture(const VObj::CRect& region) {
    auto modification = VObj::CreateObject<Image::IImageModification>(Image::ImageModificationName);
    AddRegionPicture({region}, modification, false, true, true);
}

void CPDFImageOnlyAdjuster::AddRegionPicture(const std::vector<VObj::CRect>& regions,
                                             const CPtr<Image::IImageModification>& modification,
                                             bool thumbnail, bool addFirst, bool scalable) {
    VOBJ_VERIFY(!regions.empty());
    VOBJ_VERIFY(modification != nullptr && m_pageImage != nullptr);

    // Pictures are only ever scaled down; a page without a resolution of
    // its own has nothing to scale from.
    const int32_t pageResolution = m_pageImage->GetInfo().XResolution;
    // A target of 150 on a 300 dpi page sets the scale 150/300, half the size; a target of 300 or
    // more leaves the page at full size, as does 0. Thumbnails are excluded and keep their 1/16.
    if (!thumbnail && scalable && m_params.Resolution != 0 && pageResolution > 0 &&
        m_params.Resolution < pageResolution)
        modification->SetScale({m_params.Resolution, pageResolution});
    modification->SetRegions(regions);

    VObj::TempFile file = VObj::TempFile::NewInDir(VObj::TempFile::GetScratchDir());

    auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    CPDFPendingPicture pending;
    // The path has to be read here, before the file is moved into the picture below.
    pending.FileName = file.GetPath();
    pending.Modification = modification;
    switch (m_params.ColorKind) {
    case Image::ctBlackWhite:
        pending.FormatCode = TiffFormatCode;
        break;
    case Image::ctGray:
    case Image::ctColor:
        pending.FormatCode = JpegFormatCode;
        break;
    default:
        VOBJ_INTERNAL_ERROR();
    }
    CPtr<Image::IImageFileFormat> format = services->GetFormats()->FindFormat(pending.FormatCode);
    VOBJ_VERIFY(format != nullptr);
    pending.SaveOptions = format->CreateSaveParams();
    if (m_params.ColorKind == Image::ctBlackWhite) {
        pending.SaveOptions->SetSaveMode(TiffCcittGroup4Mode);
    } else {
        pending.SaveOptions->SetSaveMode(m_params.ColorKind == Image::ctGray ? JpegGrayMode
                                                                             : JpegColorMode);
        pending.SaveOptions->SetQuality(m_params.Quality);
    }

    VObj::CRect bounds;
    for (const VObj::CRect& r : regions)
        bounds = bounds.United(r);
    // The position comes from unscaled page pixels and the page's own effective resolution, so
    // scaling the picture down does not move it on the page.
    const VObj::CPoint position{ToThousandthsOfPoint(bounds.left, m_horizontalResolution),
                                ToThousandthsOfPoint(bounds.top, m_verticalResolution)};
    auto picture = std::make_unique<CPDFAdjustedPicture>(std::move(file), position,
                                                         m_pictureCounter, m_params.ColorKind,
                                                         m_params.Quality, thumbnail, false);
    // The raw pointer is taken before ownership moves into m_pictures. Moving the unique_ptr does
    // not move the picture itself, so the pointer stays good until the queue is saved.
    pending.Picture = picture.get();
    m_pending.push_back(std::move(pending));
    // Prepare adds the thumbnail first, so inserting the page picture at index 0 is what puts it
    // ahead in m_pictures. The save queue keeps the opposite order.
    if (addFirst)
        m_pictures.InsertAt(std::move(picture), 0);
    else
        m_pictures.Add(std::move(picture));
}

void CPDFImageOnlyAdjuster::SavePendingPictures() {
    auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    for (const CPDFPendingPicture& pending : m_pending) {
        CPtr<Image::IImageFileFormat> format =
            services->GetFormats()->FindFormat(pending.FormatCode);
        VOBJ_VERIFY(format != nullptr);
        CPtr<Image::IImageWriter> writer = format->CreateWriter(pending.FileName);
        CPtr<Image::IImage> picture = services->Modify(m_pageImage, *pending.Modification);
        writer->Write(*picture, *pending.SaveOptions);
        // The file is closed before Complete reopens it or checks its size.
        writer->Close();
        // The information is that of the modified image, so a scaled picture reports its reduced
        // size and not the page's.
        pending.Picture->SetSavedInfo(picture->GetInfo());
    }
    m_pending.clear();
}

void CPDFImageOnlyAdjuster::Complete(const VObj::CRect& pageRect) {
    VOBJ_VERIFY(m_writer != nullptr);
    SavePendingPictures();
    for (int i = 0; i < m_pictures.GetCount(); ++i) {
        CPDFAdjustedPicture& picture = *m_pictures[i];
        try {
            // Open insists on a closed picture, so Complete can run only once for a page that has
            // pictures.
            picture.Open();
        } catch (const VObj::CInternalError&) {
            throw;
        } catch (const VObj::CException& error) {
            // A page without its picture would be a blank page reported as
            // written: the page fails instead.
            picture.ImageFile.Reset();
            // The page being added is not in the writer's count yet, hence the + 1 for its number
            // in the message.
            VObj::GenerateCheck(ERR_PL_PDF_PAGE_PICTURE_FAILED,
                                VObj::UnicodeStr(m_writer->GetPageCount() + 1),
                                m_writer->GetFileName(), error.GetErrorText());
        }
    }
    for (int i = 0; i < m_pictures.GetCount(); ++i) {
        CPDFAdjustedPicture& picture = *m_pictures[i];
        // On a page 841890 thousandths high, a top edge of 0 becomes 841890; an edge below the
        // page bottom is held at 0.
        picture.Y = std::max(0, pageRect.bottom - picture.Y);
    }
}

} // namespace PDFExport

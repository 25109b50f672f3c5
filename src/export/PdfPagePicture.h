#pragma once

#include "export/ImageFile.h"
#include "export/PdfImageOnlyParams.h"
#include "foundation/Array.h"
#include "platform/pixmere/ImageInterfaces.h"
#include "platform/veltobj/Geometry.h"
#include "platform/veltobj/TempFile.h"

#include <string>
#include <vector>

// The pictures of one PDF page: the page picture, covering the whole page
// (scaled down to the target resolution when one is set), and the
// thumbnail at 1/16 of the size. Each is saved into a temporary file in the
// form its colour kind asks for (TIFF with CCITT Group 4 for
// black-and-white, JPEG at the chosen quality for grey and colour),
// reopened, and described by its position on the page in thousandths of a
// point, its size in pixels and its resolution. The pictures live only
// while the writer adds their page; their temporary files go with them.
// One thread at a time.
namespace PDFExport {

class CPDFImageOnlyExporter;

// Pages and pictures without a resolution are taken at 72 dots per inch
// (one pixel a point), so that no size is divided by zero.
int32_t EffectivePdfResolution(int32_t resolution);

// round(pixels * 72000 / resolution), halves upward.
int32_t ToThousandthsOfPoint(int64_t pixels, int32_t resolution);

// One saved picture of a page.
class CPDFAdjustedPicture {
public:
    // A picture that is not a thumbnail is named "im" + the counter, which
    // it increments. The picture owns the temporary file and deletes it.
    CPDFAdjustedPicture(VObj::TempFile file, VObj::CPoint position, int32_t* pictureCounter,
                        int32_t colorKind, int32_t quality, bool thumbnail, bool mask);
    ~CPDFAdjustedPicture();
    CPDFAdjustedPicture(const CPDFAdjustedPicture&) = delete;
    CPDFAdjustedPicture& operator=(const CPDFAdjustedPicture&) = delete;

    // What was saved into the file: the size, resolution and colour of the
    // picture image.
    void SetSavedInfo(const Image::CImageInfo& info) { m_savedInfo = info; }
    // Reopens the saved file and takes its size, resolution and colour. A
    // black-and-white picture is decoded (its Group 4 data is made from
    // the pixels). A JPEG picture goes into the PDF file as it was saved,
    // once encoded, so it is not decoded again: it takes what was saved.
    // A file that is missing, empty or cannot be opened raises
    // (CFileException for a missing file, the image layer's error
    // otherwise) and leaves the picture closed.
    void Open();
    bool IsOpen() const { return m_open; }

    int32_t X = 0; // left edge, thousandths of a point
    // Top edge: from the top while the page is prepared, from the bottom
    // of the page once it is completed.
    int32_t Y = 0;
    int32_t HorizontalResolution = 0;
    int32_t VerticalResolution = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerComponent = 0;
    int32_t Quality = 0;
    bool Thumbnail = false;
    bool Mask = false;
    int32_t ColorKind = 0;
    std::string Name; // "im" + number; empty for thumbnails
    // The colour of the saved file.
    Image::TColorType SavedColorType = Image::ctBlackWhite;
    // The reopened file with its page decoded (black-and-white only).
    VObj::CPtr<ExportTools::CImageFile> ImageFile;

    const VObj::CUnicodeString& GetFileName() const { return m_file.GetPath(); }

private:
    VObj::TempFile m_file;
    Image::CImageInfo m_savedInfo;
    bool m_open = false;
};

// A picture waiting to be saved: its file, the imaging format code, what is
// done to the page image and the save settings.
struct CPDFPendingPicture {
    CPDFAdjustedPicture* Picture = nullptr;
    VObj::CUnicodeString FileName;
    int32_t FormatCode = 0;
    VObj::CPtr<Image::IImageModification> Modification;
    VObj::CPtr<Image::IImageSaveParams> SaveOptions;
};

// The pictures of one page, page picture first. Built, prepared, completed,
// iterated by the writer, destroyed at the end of the page.
class CPDFImageOnlyAdjuster {
public:
    CPDFImageOnlyAdjuster(const CPDFImageOnlyParams& params, VObj::CPtr<Image::IImage> pageImage,
                          int32_t* pictureCounter);
    ~CPDFImageOnlyAdjuster();
    CPDFImageOnlyAdjuster(const CPDFImageOnlyAdjuster&) = delete;
    CPDFImageOnlyAdjuster& operator=(const CPDFImageOnlyAdjuster&) = delete;

    // Lists the pictures (the thumbnail when wanted, and the page picture);
    // nothing is saved yet.
    void Prepare(const CPDFImageOnlyExporter& writer);
    // Saves and reopens every picture and turns their top edges to PDF's
    // bottom-up direction for a page of the rectangle (thousandths of a
    // point). Failures of the save pass on unchanged; a picture that cannot
    // be reopened raises ERR_PL_PDF_PAGE_PICTURE_FAILED for the page, so a
    // page is never written without its picture.
    void Complete(const VObj::CRect& pageRect);

    int GetCount() const { return m_pictures.GetCount(); }
    CPDFAdjustedPicture& GetPicture(int index) const { return *m_pictures[index]; }

private:
    void AddThumbnailPicture(const VObj::CRect& region);
    void AddPagePicture(const VObj::CRect& region);
    void AddRegionPicture(const std::vector<VObj::CRect>& regions,
                          const VObj::CPtr<Image::IImageModification>& modification, bool thumbnail,
                          bool addFirst, bool scalable);
    void SavePendingPictures();

    const CPDFImageOnlyExporter* m_writer = nullptr;
    const CPDFImageOnlyParams& m_params;
    VObj::CPtr<Image::IImage> m_pageImage;
    int32_t m_horizontalResolution;
    int32_t m_verticalResolution;
    std::vector<CPDFPendingPicture> m_pending;
    int32_t* m_pictureCounter;
    VObj::CPointerArray<CPDFAdjustedPicture> m_pictures;
};

} // namespace PDFExport

#pragma once

#include "export/PdfImageOnlyExporter.h"
#include "platform/pixmere/ImageInterfaces.h"
#include "workspace/ImageSavingOptions.h"

#include <memory>

// One output file of a folder or FTP export: a single page or all pages of
// a document, in the format of the export's image-saving options. Pdf goes
// through the station's image-only PDF writer; every other format through
// the imaging layer's writer of the format.
//
// Call order: constructor, AddPage once or more, Finish, Close. After a
// cancel or a failure Close alone abandons the file: neither writer leaves
// a partial file behind. One thread.
class CDocumentImageWriter {
public:
    // The options are not owned and must outlive the writer. Pdf: the PDF
    // writer opens with quality from the options, resolution 0 (pages keep
    // theirs), thumbnails and the colour kind of the options' colour; the
    // format and its settings are not used. Any other format: the format
    // and its save settings (CImageSavingOptions::CreateImageSaver) must
    // both be given, else an internal error.
    CDocumentImageWriter(const VObj::CUnicodeString& path, const CImageSavingOptions* options,
                         VObj::CPtr<Image::IImageFileFormat> format,
                         VObj::CPtr<Image::IImageSaveParams> formatParams);
    ~CDocumentImageWriter();
    CDocumentImageWriter(const CDocumentImageWriter&) = delete;
    CDocumentImageWriter& operator=(const CDocumentImageWriter&) = delete;

    // Adds a page to the file; only while the writer is open. Failures of
    // the writers pass on unchanged.
    void AddPage(const VObj::CPtr<Image::IImage>& image);
    // Completes the file and releases both writers.
    void Finish();
    // Releases whatever is still held; an unfinished file is dropped.
    void Close();

private:
    const CImageSavingOptions* m_options;
    VObj::CPtr<Image::IImageFileFormat> m_format;
    VObj::CPtr<Image::IImageSaveParams> m_formatParams;
    VObj::CPtr<Image::IImageWriter> m_imageWriter;
    std::unique_ptr<PDFExport::CPDFImageOnlyExporter> m_pdfWriter;
};

// The page image in the colour the saving options ask for: the image
// itself when it has that colour, else a new image (black-and-white with
// threshold 127, grey or colour). A missing image (its page file is gone)
// raises ERR_PL_PAGE_FILE_DELETED; a colour outside 0 to 2 is an internal
// error.
VObj::CPtr<Image::IImage> ConvertPageImageColor(const VObj::CPtr<Image::IImage>& image,
                                                TImageColor color);

/*
 * Writes pages into one output file through one of two writers, chosen once in the constructor
 * from the options' format. From then on the pointer that is set decides where AddPage and Finish
 * send their work, so no later step looks at the format again. Finish and the destructor both end
 * in Close, which empties both pointers and so marks the object as closed.
 */
#include "export/DocumentImageWriter.h"

#include "export/ImageColorConversion.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/pdf.h"

using VObj::CPtr;

CDocumentImageWriter::CDocumentImageWriter(const VObj::CUnicodeString& path,
                                           const CImageSavingOptions* options,
                                           CPtr<Image::IImageFileFormat> format,
                                           CPtr<Image::IImageSaveParams> formatParams)
    : m_options(options), m_format(std::move(format)), m_formatParams(std::move(formatParams)) {
    VOBJ_VERIFY(m_options != nullptr);
    if (m_options->Format == ifPdf) {
        PDFExport::CPDFImageOnlyParams params;
        params.Quality = m_options->Quality;
        params.Resolution = 0;
        params.AddThumbnails = true;
        params.ColorKind = m_options->Color == icBlackWhite ? Image::ctBlackWhite
                           : m_options->Color == icGray     ? Image::ctGray
                                                            : Image::ctColor;
        m_pdfWriter = std::make_unique<PDFExport::CPDFImageOnlyExporter>(path, params);
    } else {
        VOBJ_VERIFY(m_format != nullptr && m_formatParams != nullptr);
        m_imageWriter = m_format->CreateWriter(path);
    }
}

CDocumentImageWriter::~CDocumentImageWriter() {
    Close();
}

void CDocumentImageWriter::AddPage(const CPtr<Image::IImage>& image) {
    VOBJ_VERIFY(image != nullptr);
    if (m_pdfWriter) {
        m_pdfWriter->AddPage(image);
    } else {
        // After Close both pointers are empty, so a late page lands in this branch and fails the
        // check.
        VOBJ_VERIFY(m_imageWriter != nullptr);
        m_imageWriter->Write(*image, *m_formatParams);
    }
}

void CDocumentImageWriter::Finish() {
    // A second Finish, or one after Close, stops here because Close has emptied both pointers.
    VOBJ_VERIFY(m_pdfWriter != nullptr || m_imageWriter != nullptr);
    if (m_pdfWriter)
        m_pdfWriter->Finish();
    // The imaging layer completes and places its file at Close; a writer
    // released without it drops the file.
    if (m_imageWriter)
        m_imageWriter->Close();
    Close();
}

// Runs again from the destructor after Finish; the pointers are empty by then and nothing more
// happens. The image writer is released before the format that created it.
void CDocumentImageWriter::Close() {
    m_pdfWriter.reset();
    m_imageWriter.Reset();
    m_formatParams.Reset();
    m_format.Reset();
}

CPtr<Image::IImage> ConvertPageImageColor(const CPtr<Image::IImage>& image, TImageColor color) {
    if (!image)
        VObj::GenerateCheck(ERR_PL_PAGE_FILE_DELETED);
    VOBJ_VERIFY(color == icBlackWhite || color == icGray || color == icColor);
    return ConvertImageToColorType(image, color == icBlackWhite ? Image::ctBlackWhite
                                          : color == icGray     ? Image::ctGray
                                                                : Image::ctColor);
}

/*
 * Saves page images as TIFF through one format object and one set of save parameters, created in
 * the constructor and passed to every writer. AddPage loads the image, picks the save mode from
 * its colour type and then hands the image to the writer.
 */
#include "export/TiffPageSaver.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/pdf.h"
#include "workspace/Page.h"

CTiffPageSaver::CTiffPageSaver() {
    // Lossless black-and-white TIFF: the format and settings whose save
    // mode each page then sets for itself.
    m_options.Format = ifTif;
    m_options.Color = icBlackWhite;
    m_options.Quality = iqBest;
    m_options.CreateImageSaver(m_format, m_params);
    VOBJ_VERIFY(m_format != nullptr && m_params != nullptr);
}

CTiffPageSaver::~CTiffPageSaver() = default;

std::unique_ptr<CDocumentImageWriter>
CTiffPageSaver::CreateWriter(const VObj::CUnicodeString& path) const {
    return std::make_unique<CDocumentImageWriter>(path, &m_options, m_format, m_params);
}

void CTiffPageSaver::AddPage(CDocumentImageWriter& writer, CPage& page) {
    const VObj::CPtr<Image::IImage> image = page.LoadImage();
    // The mode must be set before the writer gets the image, since the shared parameters still
    // hold the previous page's mode.
    m_params->SetSaveMode(GetTiffSaveMode(image));
    writer.AddPage(image);
}

int32_t GetTiffSaveMode(const VObj::CPtr<Image::IImage>& image) {
    if (!image)
        VObj::GenerateCheck(ERR_PL_PAGE_FILE_DELETED);
    switch (image->GetColorType()) {
    case Image::ctBlackWhite:
        return 4;
    case Image::ctGray:
        return 12;
    case Image::ctColor:
        return 17;
    }
    VOBJ_INTERNAL_ERROR();
}

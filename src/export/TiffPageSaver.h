#pragma once

#include "export/DocumentImageWriter.h"
#include "platform/pixmere/ImageInterfaces.h"
#include "workspace/ImageSavingOptions.h"

#include <memory>

class CPage;

// Page images for the server destinations: TIFF files whose pages keep the
// colour they have (no conversion), each compressed by its colour type
// (GetTiffSaveMode). One saver serves one export run; its writers share
// its settings, so a writer is filled one page at a time. Main thread.
class CTiffPageSaver {
public:
    CTiffPageSaver();
    ~CTiffPageSaver();
    CTiffPageSaver(const CTiffPageSaver&) = delete;
    CTiffPageSaver& operator=(const CTiffPageSaver&) = delete;

    // A writer of one file (one page, or the pages of a document).
    std::unique_ptr<CDocumentImageWriter> CreateWriter(const VObj::CUnicodeString& path) const;
    // Loads the page's image and adds it to the writer. A page whose image
    // file is gone raises ERR_PL_PAGE_FILE_DELETED.
    void AddPage(CDocumentImageWriter& writer, CPage& page);

private:
    CImageSavingOptions m_options;
    VObj::CPtr<Image::IImageFileFormat> m_format;
    VObj::CPtr<Image::IImageSaveParams> m_params;
};

// The TIFF save mode for the image's colour type: CCITT Group 4 (4) for
// black-and-white, ZIP for grey (12) and colour (17). A missing image
// raises ERR_PL_PAGE_FILE_DELETED; another colour type is an internal error.
int32_t GetTiffSaveMode(const VObj::CPtr<Image::IImage>& image);

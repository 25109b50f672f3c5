#pragma once

#include "export/PdfImageOnlyParams.h"
#include "foundation/Setup.h"
#include "platform/pixmere/ImageInterfaces.h"
#include "platform/veltobj/Archive.h"
#include "platform/veltobj/File.h"
#include "platform/veltobj/TempFile.h"

#include <memory>

// The station's image-only PDF writer: a linearised PDF 1.3 file whose
// pages each show one image (CCITT Group 4 for black-and-white, JPEG for
// grey and colour) with a thumbnail.
namespace PDFExport {

class CPDFFileBegin;
class CPDFImageOnlyAdjuster;
class CPDFPage;

// Settings of section "Export": text and hint streams written without
// compression, and the information dictionary without dates.
extern VObj::CCacheSetup<bool> PDFDontCompressTextStream;
extern VObj::CCacheSetup<bool> PDFDontWriteCreationTime;

// Writes one PDF file. Call order: constructor, AddPage once or more,
// Finish, destructor. Page data goes to a scratch file as each page is
// added, so that no image stays in memory between pages; the file itself is
// written by Finish into a temporary file beside the target and renamed
// into place, so the target appears complete or not at all. A writer
// destroyed before Finish leaves no output file behind. A failed AddPage
// leaves the writer unusable: further AddPage and Finish calls are internal
// errors. File failures raise VObj::CFileException; failures of the imaging
// layer pass on; broken invariants are internal errors. One thread.
class CPDFImageOnlyExporter {
public:
    // Reads PDFDontCompressTextStream and PDFDontWriteCreationTime once.
    // An empty file name is an internal error. The writer keeps its own
    // copy of the parameters.
    CPDFImageOnlyExporter(const VObj::CUnicodeString& fileName, const CPDFImageOnlyParams& params);
    ~CPDFImageOnlyExporter();
    CPDFImageOnlyExporter(const CPDFImageOnlyExporter&) = delete;
    CPDFImageOnlyExporter& operator=(const CPDFImageOnlyExporter&) = delete;

    // Adds a page at the end, converted to the parameters' colour kind; the
    // image is held only during the call. A page whose picture cannot be
    // made raises ERR_PL_PDF_PAGE_PICTURE_FAILED.
    void AddPage(const VObj::CPtr<Image::IImage>& image);
    // Writes the whole file. Finishing a writer without pages is an internal
    // error.
    void Finish();

    int32_t GetPageCount() const { return m_pageCount; }
    const VObj::CUnicodeString& GetFileName() const { return m_fileName; }

private:
    void CreateDocumentTree();
    VObj::CPtr<Image::IImage> ConvertToColorKind(const VObj::CPtr<Image::IImage>& image) const;
    void AddPageObjects(CPDFImageOnlyAdjuster& adjuster, int32_t pageIndex,
                        const VObj::CRect& pageRect);
    void CreateTrailerObjects();
    int64_t WriteCrossReferences();

    VObj::CUnicodeString m_fileName;
    const CPDFImageOnlyParams m_params;
    int32_t m_pageCount = 0;
    bool m_compress;
    bool m_writeCreationTime;

    VObj::TempFile m_output;
    std::unique_ptr<VObj::CFile> m_outputFile;
    std::unique_ptr<VObj::CArchive> m_outputArchive;
    VObj::TempFile m_scratch;
    std::unique_ptr<VObj::CFile> m_scratchFile;
    std::unique_ptr<VObj::CArchive> m_scratchArchive;
    int64_t m_scratchOffset = 0;
    std::unique_ptr<CPDFFileBegin> m_root;
    int64_t m_offsetCounter = 0;
    int32_t m_pictureCounter = 1;
    bool m_finished = false;
    bool m_broken = false;
};

} // namespace PDFExport

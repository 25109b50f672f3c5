/*
 * Assembles a PDF with one image-based page per call and finishes it as a linearised file. AddPage
 * converts the image, has its pictures prepared, stores their data in a scratch file and hangs the
 * page's objects into a tree. Finish then numbers the tree, writes it to a temporary output file
 * with the data taken from the scratch file, and adds the cross-reference tables and linearisation
 * parameters. Only after that does the output get its final name. Pages are added one after
 * another, at least one is needed, and nothing may follow Finish.
 */
#include "export/PdfImageOnlyExporter.h"

#include "export/ImageColorConversion.h"
#include "export/PdfHintStream.h"
#include "export/PdfObjectTree.h"
#include "export/PdfPagePicture.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <vector>

using VObj::CPtr;
using VObj::CUnicodeString;

namespace PDFExport {

VObj::CCacheSetup<bool> PDFDontCompressTextStream(u"Export", u"PDFDontCompressTextStream", false);
VObj::CCacheSetup<bool> PDFDontWriteCreationTime(u"Export", u"PDFDontWriteCreationTime", false);

namespace {

constexpr size_t ArchiveBufferSize = 2048;

// An offset of 1234 gives "0000001234 00000 n" and the two line end characters. The offset 0 is
// refused, since no object can lie in front of the file header.
std::string CrossReferenceEntry(int64_t offset) {
    // Ten digits at most; the entry is 20 bytes.
    VOBJ_VERIFY(offset > 0 && offset <= 9999999999);
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010lld 00000 n\r\n", static_cast<long long>(offset));
    return entry;
}

} // namespace

CPDFImageOnlyExporter::CPDFImageOnlyExporter(const CUnicodeString& fileName,
                                             const CPDFImageOnlyParams& params)
    : m_fileName(fileName), m_params(params) {
    VOBJ_VERIFY(!m_fileName.IsEmpty());
    // Both settings are phrased as prohibitions and are therefore inverted. They are read once, so
    // a document keeps the same choice from start to end.
    m_compress = !PDFDontCompressTextStream.Get();
    m_writeCreationTime = !PDFDontWriteCreationTime.Get();

    // The output is built in the target's own folder under a temporary name, while the scratch
    // file goes to the scratch folder.
    const CUnicodeString folder =
        VObj::FileSystem::GetDir(VObj::FileSystem::MakeFullPath(fileName));
    m_output = VObj::TempFile::NewInDir(folder);
    m_outputFile = std::make_unique<VObj::CFile>(m_output.GetPath(), VObj::CFile::modeReadWrite |
                                                                         VObj::CFile::modeCreate);
    m_outputArchive =
        std::make_unique<VObj::CArchive>(*m_outputFile, VObj::CArchive::Store, ArchiveBufferSize);

    m_scratch = VObj::TempFile::NewInDir(VObj::TempFile::GetScratchDir());
    m_scratchFile = std::make_unique<VObj::CFile>(
        m_scratch.GetPath(), VObj::CFile::modeReadWrite | VObj::CFile::modeCreate, 0600);
    m_scratchArchive =
        std::make_unique<VObj::CArchive>(*m_scratchFile, VObj::CArchive::Store, ArchiveBufferSize);

    CreateDocumentTree();
}

CPDFImageOnlyExporter::~CPDFImageOnlyExporter() {
    // Nothing written here may raise: the archives go without flushing
    // into files that are deleted anyway unless Finish made the output
    // permanent.
    m_root.reset();
    // The tree, whose objects point to the output archive, is already gone here; the archives go
    // before the files they write to.
    m_scratchArchive.reset();
    m_outputArchive.reset();
}

// The order matters: the hint table looks for the page tree root as the second child to find its
// insertion point.
void CPDFImageOnlyExporter::CreateDocumentTree() {
    VOBJ_VERIFY(m_root == nullptr);
    VObj::CArchive* archive = m_outputArchive.get();
    m_root = std::make_unique<CPDFFileBegin>(archive, m_outputFile.get());
    m_root->AddLast(std::make_unique<CPDFCatalog>(archive));
    m_root->AddLast(std::make_unique<CPDFPages>(archive));
}

CPtr<Image::IImage>
CPDFImageOnlyExporter::ConvertToColorKind(const CPtr<Image::IImage>& image) const {
    // The parameter is a plain number until the cast below, so its range is checked first.
    VOBJ_VERIFY(m_params.ColorKind >= Image::ctBlackWhite && m_params.ColorKind <= Image::ctColor);
    return ConvertImageToColorType(image, Image::TColorType(m_params.ColorKind));
}

void CPDFImageOnlyExporter::AddPage(const CPtr<Image::IImage>& pageImage) {
    VOBJ_VERIFY(m_root != nullptr && !m_finished && !m_broken);
    VOBJ_VERIFY(pageImage != nullptr);
    // Stays set if anything below throws. Later calls of AddPage and Finish then fail their check
    // instead of continuing with a half-stored page.
    m_broken = true;
    CPtr<Image::IImage> image = ConvertToColorKind(pageImage);
    const Image::CImageInfo info = image->GetInfo();

    // The adjuster owns the pictures that the page's objects refer to, so it has to live until
    // AddPageObjects returns.
    CPDFImageOnlyAdjuster adjuster(m_params, image, &m_pictureCounter);
    adjuster.Prepare(*this);
    // Width by the horizontal, height by the vertical resolution, so that a
    // fax page of 204 x 98 dpi keeps its whole height.
    const VObj::CRect pageRect(
        0, 0, ToThousandthsOfPoint(info.Width, EffectivePdfResolution(info.XResolution)),
        ToThousandthsOfPoint(info.Height, EffectivePdfResolution(info.YResolution)));
    // The pictures can be completed only now that the page rectangle is known. At an effective 200
    // dpi, 1700 pixels of width make 612 points, held as 612000.
    adjuster.Complete(pageRect);
    AddPageObjects(adjuster, m_pageCount, pageRect);
    ++m_pageCount;
    m_broken = false;
}

void CPDFImageOnlyExporter::AddPageObjects(CPDFImageOnlyAdjuster& adjuster, int32_t pageIndex,
                                           const VObj::CRect& pageRect) {
    VObj::CArchive* archive = m_outputArchive.get();
    // The page is built apart and joins the tree only once all its data is
    // in the scratch file.
    auto page = std::make_unique<CPDFPage>(archive, pageIndex);
    page->SetRect(pageRect);
    CPDFResources& resources = page->AddLast(std::make_unique<CPDFResources>(archive));
    CPDFContents& contents = page->AddLast(std::make_unique<CPDFContents>(archive, m_compress));
    contents.AddLast(std::make_unique<CPDFLength>(archive));

    std::unique_ptr<CPDFImage> thumbnail;
    for (int i = 0; i < adjuster.GetCount(); ++i) {
        const CPDFAdjustedPicture& picture = adjuster.GetPicture(i);
        VOBJ_VERIFY(picture.IsOpen());
        auto image = std::make_unique<CPDFImage>(archive, &picture, picture.Thumbnail);
        image->AddLast(std::make_unique<CPDFLength>(archive));
        // Data goes to the scratch file picture by picture, and the offset counter runs on across
        // pictures and pages.
        image->StoreImage(*m_scratchArchive, m_scratchOffset);
        // A thumbnail is kept out of the page's resources and gets no drawing piece, so it never
        // appears on the page itself. A page can have one at most.
        if (picture.Thumbnail) {
            VOBJ_VERIFY(thumbnail == nullptr);
            thumbnail = std::move(image);
        } else {
            resources.AddLast(std::move(image));
            contents.AddPiece(std::make_unique<CStreamImage>(&picture));
        }
    }
    // Follows the loop because the content stream needs the drawing pieces of all pictures.
    contents.StoreStream(*m_scratchArchive, m_scratchOffset);
    // Null when the page has no thumbnail. The plain pointer stays good when ownership moves to
    // the thumbnail storage below, since the object itself does not move.
    page->SetThumbnail(thumbnail.get());

    // The first page is a direct child of the root, and the storage for all later pages is put
    // behind it at once, even if the document ends with one page.
    if (pageIndex == 0) {
        CPDFPage& first = m_root->AddLast(std::move(page));
        first.InsertNext(
            std::make_unique<CPDFDataStorage>(archive, CPDFDataStorage::RemainingPages));
    } else {
        CPDFDataStorage* remaining = m_root->FindStorage(CPDFDataStorage::RemainingPages);
        VOBJ_VERIFY(remaining != nullptr);
        remaining->AddLast(std::move(page));
    }
    if (thumbnail) {
        CPDFDataStorage* thumbnails = m_root->FindStorage(CPDFDataStorage::Thumbnails);
        // Created with the first thumbnail that turns up, on whichever page, and so behind the
        // storage of the remaining pages.
        if (!thumbnails)
            thumbnails = &m_root->AddLast(
                std::make_unique<CPDFDataStorage>(archive, CPDFDataStorage::Thumbnails));
        thumbnails->AddLast(std::move(thumbnail));
    }
}

// Completes the root's children in this order: catalog, page tree root, first page, remaining
// pages, file information, thumbnails if there are any, hint table, linearisation parameters.
void CPDFImageOnlyExporter::CreateTrailerObjects() {
    VObj::CArchive* archive = m_outputArchive.get();
    auto info = std::make_unique<CPDFFileInfo>(archive, m_writeCreationTime);
    if (CPDFDataStorage* thumbnails = m_root->FindStorage(CPDFDataStorage::Thumbnails))
        thumbnails->InsertPrev(std::move(info));
    else
        m_root->AddLast(std::move(info));
    CPDFHintTable& hint = m_root->AddLast(std::make_unique<CPDFHintTable>(archive, m_compress));
    hint.AddLast(std::make_unique<CPDFLength>(archive));
    m_root->AddLast(std::make_unique<CPDFLinearParams>(archive));
}

void CPDFImageOnlyExporter::Finish() {
    VOBJ_VERIFY(m_root != nullptr && !m_finished && !m_broken);
    VOBJ_VERIFY(m_pageCount > 0);
    // Set before the work starts, so a Finish that failed halfway cannot be called again.
    m_finished = true;
    CreateTrailerObjects();

    // Closing the archive brings its last buffered bytes into the scratch file, which is then
    // reopened for reading only.
    m_scratchArchive->Close();
    m_scratchArchive.reset();
    m_scratchFile->Close();
    m_scratchFile->Open(m_scratch.GetPath(), VObj::CFile::modeRead);

    // Object 0 is reserved for the head of the free list. Numbers are given before anything is
    // written because objects refer to each other by number, also to ones further on in the file.
    int32_t nextNumber = 1;
    m_root->NumberObjects(nextNumber);
    m_offsetCounter = 0;
    m_root->Write(*m_scratchFile, m_offsetCounter);
    // Offsets are known only after the tree is written, and the linearisation parameters need the
    // main table's offset, so they are filled in and written last.
    const int64_t mainTableOffset = WriteCrossReferences();
    CPDFLinearParams& linear = m_root->GetLinearParams();
    linear.SetValues(m_pageCount, mainTableOffset);
    linear.Write(*m_scratchFile, m_offsetCounter);

    m_outputArchive->Close();
    m_outputFile->SetPermissions(0644);
    m_outputFile->Close();
    // The target name is first touched here, with the output complete and closed; an earlier
    // failure leaves whatever stood under that name.
    m_output.MakePermanent(m_fileName);
    m_scratchFile->Close();
    m_scratch.Delete();
}

int64_t CPDFImageOnlyExporter::WriteCrossReferences() {
    CPDFHintTable& hint = m_root->GetHintTable();
    CPDFLength& hintLength = hint.GetLengthObject();
    const CPDFLinearParams& linear = m_root->GetLinearParams();

    VObj::CArray<const CPDFData*> objects;
    CollectNumberedObjects(*m_root, objects);
    const int32_t highest = objects.Size();
    // The two hint objects must hold the highest numbers, which puts them at the end of the
    // first-page table.
    VOBJ_VERIFY(hint.GetNumber() == highest - 1 && hintLength.GetNumber() == highest);
    // Offsets by number; the objects behind the hint stream moved by its
    // length when it was inserted.
    std::vector<int64_t> offsets(static_cast<size_t>(highest) + 1, 0);
    for (int i = 0; i < objects.Size(); ++i) {
        const CPDFData* object = objects[i];
        int64_t offset = object->GetOffset();
        // The parameters object is not written yet and has no recorded offset; its place directly
        // behind the header is fixed. With the hint stream at 1200 and 300 bytes inserted, an
        // object recorded at 1200 really lies at 1500, while one at 1000 stays.
        if (object == &linear)
            offset = CPDFFileBegin::HeaderLength;
        else if (object != &hint && object != &hintLength && offset >= hint.GetOffset())
            offset += hint.GetTotalLength();
        const int32_t number = object->GetNumber();
        // A slot that is no longer 0 means that a number was given twice. As there are as many
        // objects as slots, this also proves that no number is left out.
        VOBJ_VERIFY(number >= 1 && number <= highest && offsets[size_t(number)] == 0);
        VOBJ_VERIFY(offset != 0);
        offsets[size_t(number)] = offset;
    }

    // The numbers are split here: with 20 objects and the parameters object as number 12, the
    // first-page table lists 12 to 20 and the main table 0 to 11.
    const int32_t first = linear.GetNumber();
    VOBJ_VERIFY(highest - first + 1 == m_root->GetFirstPageObjectCount());
    // The file length is the main table's offset only when the archive's buffer is empty.
    m_outputArchive->Flush();
    const int64_t mainTable = m_outputFile->GetLength();

    std::string table =
        "xref\r" + std::to_string(first) + " " + std::to_string(highest - first + 1) + " \r";
    for (int32_t number = first; number <= highest; ++number)
        table += CrossReferenceEntry(offsets[size_t(number)]);
    // /Prev leads from this table to the main one, whose offset is already known although it is
    // written later.
    table += "trailer\r<<\r/Size " + std::to_string(highest + 1) + "\r/Prev " +
             std::to_string(mainTable) + "\r/Info " +
             std::to_string(m_root->GetFileInfo().GetNumber()) + " 0 R \r/Root " +
             std::to_string(m_root->GetCatalog().GetNumber()) + " 0 R \r>>\rstartxref\r0\r%%EOF\r";
    // The table goes into space kept free near the start of the file; a longer one would overwrite
    // the objects behind it.
    VOBJ_VERIFY(CPDFFileBegin::FirstPageTableOffset + int64_t(table.size()) <=
                m_root->GetReservedAreaEnd());
    m_outputFile->Seek(CPDFFileBegin::FirstPageTableOffset, SEEK_SET);
    m_outputArchive->WriteBytes(table.data(), table.size());
    m_outputArchive->Flush();

    m_outputFile->Seek(mainTable, SEEK_SET);
    std::string main = "xref\r0 " + std::to_string(first) + " \r";
    // Points to the line end just before the first entry, not to the word xref. With the table at
    // 5000 and 12 entries the heading has 11 characters, which gives 5010.
    const int64_t beforeFirstEntry = mainTable + int64_t(main.size()) - 1;
    main += "0000000000 65535 f\r\n";
    for (int32_t number = 1; number < first; ++number)
        main += CrossReferenceEntry(offsets[size_t(number)]);
    // The end of the file directs readers to the first-page table, from which /Prev leads back
    // here.
    main += "trailer\r<<\r/Size " + std::to_string(first) + "\r>>\rstartxref\r" +
            std::to_string(CPDFFileBegin::FirstPageTableOffset) + "\r%%EOF\r";
    m_outputArchive->WriteBytes(main.data(), main.size());
    m_outputArchive->Flush();
    return beforeFirstEntry;
}

} // namespace PDFExport

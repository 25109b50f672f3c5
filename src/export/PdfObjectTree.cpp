/*
 * Numbers the objects of a PDF document tree and writes them out, recording the byte offset and
 * length of each. While pages are added, StoreStream and StoreImage park content streams and
 * images in a scratch file, and the nodes remember where their blocks lie. NumberObjects must then
 * run over the whole tree before Write, since dictionaries refer to other objects by number. Write
 * goes through the tree, advancing one shared offset counter and copying the parked blocks across.
 * The linearisation parameters come last, laid over blanks reserved behind the header.
 */
#include "export/PdfObjectTree.h"

#include "export/PdfContentStream.h"
#include "export/PdfHintStream.h"
#include "export/PdfImageEncoding.h"
#include "export/PdfPagePicture.h"
#include "platform/pixmere/ImageTypes.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Time.h"

#include <algorithm>
#include <vector>

namespace PDFExport {

namespace {

constexpr size_t BlockCopyPieceSize = 64 * 1024;

// Copies a block of the scratch file into the archive.
int64_t CopyBlock(VObj::CFile& source, int64_t offset, int64_t length, VObj::CArchive& archive) {
    source.Seek(offset, SEEK_SET);
    // The buffer is no larger than the block: 150,000 bytes go as two pieces of 65,536 and one of
    // 18,928. A block of length 0 gets an empty buffer, skips the loop and returns 0.
    std::vector<char> piece(static_cast<size_t>(std::min<int64_t>(length, BlockCopyPieceSize)));
    int64_t left = length;
    while (left > 0) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(left, int64_t(piece.size())));
        source.ReadExact(piece.data(), n);
        archive.WriteBytes(piece.data(), n);
        left -= static_cast<int64_t>(n);
    }
    return length;
}

} // namespace

// Zero counts as one digit; a negative value is an internal error. For 345 the loop divides twice,
// to 34 and 3, and the result is 3.
int32_t DecimalDigits(int64_t value) {
    VOBJ_VERIFY(value >= 0);
    int32_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// Visits a node before its children. A node with number 0 is left out itself, but its children are
// still visited. The pointers are borrowed, so the array must not outlive the tree.
void CollectNumberedObjects(const CPDFData& node, VObj::CArray<const CPDFData*>& objects) {
    if (node.GetNumber() != 0)
        objects.Add(&node);
    for (const CPDFData* child = node.First(); child; child = child->Next())
        CollectNumberedObjects(*child, objects);
}

// --- CPDFData --------------------------------------------------------------

void CPDFData::WriteType() {
    VOBJ_INTERNAL_ERROR();
}

// Climbs to the topmost node, so it works only once the node hangs in a tree under a
// CPDFFileBegin; any other top is an internal error.
CPDFFileBegin& CPDFData::GetRoot() const {
    const CPDFData* node = this;
    while (node->Parent())
        node = node->Parent();
    auto* root = dynamic_cast<const CPDFFileBegin*>(node);
    VOBJ_VERIFY(root != nullptr);
    return const_cast<CPDFFileBegin&>(*root);
}

void CPDFData::VerifyNoChildren() const {
    VOBJ_VERIFY(!HasChildren());
}

VObj::CArchive& CPDFData::Archive() const {
    VOBJ_VERIFY(m_archive != nullptr);
    return *m_archive;
}

// Bytes sent through here are added to m_length, from which EndObject derives the offsets. Data
// sent straight to the archive has to be accounted for separately, as CPDFImage::Write does with
// AddLength.
void CPDFData::WriteText(std::string_view text) {
    Archive().WriteBytes(text.data(), text.size());
    m_length += static_cast<int64_t>(text.size());
}

void CPDFData::WriteByte(char byte) {
    WriteText(std::string_view(&byte, 1));
}

void CPDFData::WriteNumber(int64_t value) {
    WriteText(std::to_string(value));
}

void CPDFData::BeginObject() {
    VOBJ_VERIFY(m_number > 0);
    WriteNumber(m_number);
    WriteText(" 0 obj\r");
}

// The counter still holds the object's start here, because the node's bytes are added to it only
// now. With the counter at 1000 and 120 bytes written, the offset becomes 1000 and the counter
// 1120. This needs m_length to have started at 0 and to cover the whole object.
void CPDFData::EndObject(int64_t& offsetCounter) {
    WriteText("endobj\r");
    m_offset = offsetCounter;
    offsetCounter += m_length;
}

void CPDFData::WriteReference(int32_t number) {
    // The target must already be numbered, but it need not be written yet: readers find it through
    // the cross-reference table.
    VOBJ_VERIFY(number > 0);
    WriteNumber(number);
    WriteText(" 0 R ");
}

void CPDFData::WriteRectangle(const VObj::CRect& thousandths) {
    WriteText("[ ");
    WriteText(FormatPdfNumber(thousandths.left, 1000));
    WriteByte(' ');
    WriteText(FormatPdfNumber(thousandths.top, 1000));
    WriteByte(' ');
    WriteText(FormatPdfNumber(thousandths.right, 1000));
    WriteByte(' ');
    WriteText(FormatPdfNumber(thousandths.bottom, 1000));
    WriteText(" ] \r");
}

// Key and value come without their slashes and are written as they stand, with no escaping, so
// both must consist of plain PDF name characters.
void CPDFData::WriteNameEntry(std::string_view key, std::string_view value) {
    WriteByte('/');
    WriteText(key);
    WriteText(" /");
    WriteText(value);
    WriteText(" \r");
}

void CPDFData::WriteNumberEntry(std::string_view key, int64_t value) {
    WriteByte('/');
    WriteText(key);
    WriteByte(' ');
    WriteNumber(value);
    WriteText(" \r");
}

// --- CPDFLength ------------------------------------------------------------

void CPDFLength::Write(VObj::CFile&, int64_t& offsetCounter) {
    VerifyNoChildren();
    BeginObject();
    // The value must be set before this runs: StoreImage does so for images, CPDFContents::Write
    // for content streams. As an object of its own, the length can be referred to by a stream
    // dictionary before it is known.
    WriteNumber(m_value);
    WriteText(" \r");
    EndObject(offsetCounter);
}

void CPDFLength::NumberObjects(int32_t& nextNumber) {
    VerifyNoChildren();
    TakeNumber(nextNumber);
}

// --- CPDFCatalog -----------------------------------------------------------

void CPDFCatalog::Write(VObj::CFile&, int64_t& offsetCounter) {
    VerifyNoChildren();
    BeginObject();
    BeginDictionary();
    WriteByte('\r');
    WriteType();
    WriteText("/Pages ");
    WriteReference(GetRoot().GetPages().GetNumber());
    WriteByte('\r');
    EndDictionary();
    EndObject(offsetCounter);
}

void CPDFCatalog::NumberObjects(int32_t& nextNumber) {
    VerifyNoChildren();
    TakeNumber(nextNumber);
}

void CPDFCatalog::WriteType() {
    WriteNameEntry("Type", "Catalog");
}

// --- CPDFPages -------------------------------------------------------------

void CPDFPages::Write(VObj::CFile&, int64_t& offsetCounter) {
    VerifyNoChildren();
    const CPDFFileBegin& root = GetRoot();
    // The order of /Kids is the page order, so pages directly under the root are gathered before
    // those in the RemainingPages storage. Without that storage the root's own pages make up the
    // whole list.
    VObj::CArray<const CPDFPage*> kids;
    for (const CPDFData* child = root.First(); child; child = child->Next())
        if (auto* page = dynamic_cast<const CPDFPage*>(child))
            kids.Add(page);
    if (const CPDFDataStorage* storage = root.FindStorage(CPDFDataStorage::RemainingPages))
        for (const CPDFData* child = storage->First(); child; child = child->Next())
            if (auto* page = dynamic_cast<const CPDFPage*>(child))
                kids.Add(page);
    BeginObject();
    BeginDictionary();
    WriteByte('\r');
    WriteType();
    WriteText("/Kids [");
    for (int i = 0; i < kids.Size(); ++i) {
        WriteByte(' ');
        WriteReference(kids[i]->GetNumber());
    }
    WriteText("] \r");
    WriteNumberEntry("Count", kids.Size());
    EndDictionary();
    EndObject(offsetCounter);
}

void CPDFPages::NumberObjects(int32_t& nextNumber) {
    VerifyNoChildren();
    TakeNumber(nextNumber);
}

void CPDFPages::WriteType() {
    WriteNameEntry("Type", "Pages");
}

// --- CPDFPage --------------------------------------------------------------

CPDFPage::CPDFPage(VObj::CArchive* archive, int32_t pageIndex)
    : CPDFData(archive), m_pageIndex(pageIndex) {}

// Numbers the page, then its contents, storages and resources in child order, and the images last.
// The images hang below the resources node, whose own NumberObjects numbers just itself, so they
// are handled here.
void CPDFPage::NumberObjects(int32_t& nextNumber) {
    TakeNumber(nextNumber);
    CPDFResources* resources = nullptr;
    for (CPDFData* child = First(); child; child = child->Next()) {
        if (dynamic_cast<CPDFContents*>(child) || dynamic_cast<CPDFDataStorage*>(child)) {
            child->NumberObjects(nextNumber);
        } else if (auto* r = dynamic_cast<CPDFResources*>(child)) {
            resources = r;
            r->NumberObjects(nextNumber);
        } else {
            VOBJ_VERIFY(dynamic_cast<CPDFImage*>(child) != nullptr);
        }
    }
    VOBJ_VERIFY(resources != nullptr);
    for (CPDFData* image = resources->First(); image; image = image->Next())
        image->NumberObjects(nextNumber);
}

void CPDFPage::Write(VObj::CFile& source, int64_t& offsetCounter) {
    const CPDFFileBegin& root = GetRoot();
    CPDFResources* resources = FindFirstChild<CPDFResources>();
    CPDFContents* contents = FindLastChild<CPDFContents>();
    VOBJ_VERIFY(resources != nullptr && contents != nullptr);

    BeginObject();
    BeginDictionary();
    WriteByte('\r');
    WriteType();
    WriteText("/Parent ");
    WriteReference(root.GetPages().GetNumber());
    WriteText("\r/MediaBox ");
    // In the number form of the content stream: whole points would cut up
    // to a point off the picture at the top and right edge.
    WriteRectangle(m_rect);
    WriteText("/Resources ");
    WriteReference(resources->GetNumber());
    WriteText("\r/Contents ");
    WriteReference(contents->GetNumber());
    WriteText(" \r");
    // The page names its own thumbnail, so a page without one never
    // shifts the thumbnails of the pages after it.
    if (m_thumbnail) {
        WriteText("/Thumb ");
        WriteReference(m_thumbnail->GetNumber());
        WriteByte('\r');
    }
    EndDictionary();
    EndObject(offsetCounter);

    // The page's other objects follow its own. CPDFResources::Write leaves its images to the
    // caller, so they are written here right behind it. Their place in the file need not match the
    // order of their numbers.
    for (CPDFData* child = First(); child; child = child->Next()) {
        if (child == resources) {
            child->Write(source, offsetCounter);
            for (CPDFData* image = child->First(); image; image = image->Next())
                image->Write(source, offsetCounter);
        } else if (dynamic_cast<CPDFContents*>(child) || dynamic_cast<CPDFDataStorage*>(child)) {
            child->Write(source, offsetCounter);
        } else {
            VOBJ_INTERNAL_ERROR();
        }
    }
}

void CPDFPage::WriteType() {
    WriteNameEntry("Type", "Page");
}

// --- CPDFResources ---------------------------------------------------------

void CPDFResources::NumberObjects(int32_t& nextNumber) {
    TakeNumber(nextNumber);
}

void CPDFResources::Write(VObj::CFile&, int64_t& offsetCounter) {
    // This pass verifies that each child is an image, which the static_cast further down depends
    // on, and picks the procedure sets. Black-and-white and grey share /ImageB, so one colour and
    // one grey picture give /PDF /Text /ImageC /ImageB.
    bool colour = false, other = false;
    for (const CPDFData* child = First(); child; child = child->Next()) {
        auto* image = dynamic_cast<const CPDFImage*>(child);
        VOBJ_VERIFY(image != nullptr);
        (image->GetColorKind() == Image::ctColor ? colour : other) = true;
    }
    BeginObject();
    BeginDictionary();
    WriteText("\r/ProcSet [ /PDF /Text");
    if (colour)
        WriteText(" /ImageC");
    if (other)
        WriteText(" /ImageB");
    WriteText(" ] \r");
    if (HasChildren()) {
        WriteText("/XObject ");
        BeginDictionary();
        WriteByte('\r');
        for (const CPDFData* child = First(); child; child = child->Next()) {
            auto* image = static_cast<const CPDFImage*>(child);
            WriteByte('/');
            WriteText(image->GetName());
            WriteByte(' ');
            WriteReference(image->GetNumber());
        }
        EndDictionary();
    }
    EndDictionary();
    EndObject(offsetCounter);
}

// --- CPDFContents ----------------------------------------------------------

void CPDFContents::NumberObjects(int32_t& nextNumber) {
    GetOnlyChild<CPDFLength>().NumberObjects(nextNumber);
    TakeNumber(nextNumber);
}

// Parks the text uncompressed; compression waits until Write. The scratch offset is counted by
// hand, so it must advance by exactly what was written, or later blocks would be read from the
// wrong place. Streams of 400 and 250 bytes, starting at 0, get offsets 0 and 400 and leave the
// counter at 650.
void CPDFContents::StoreStream(VObj::CArchive& scratch, int64_t& scratchOffset) {
    VOBJ_VERIFY(GetLength() == 0);
    std::string text;
    for (int i = 0; i < m_pieces.GetCount(); ++i)
        m_pieces[i]->Write(text);
    scratch.WriteBytes(text.data(), text.size());
    m_blockOffset = scratchOffset;
    m_blockLength = static_cast<int64_t>(text.size());
    scratchOffset += m_blockLength;
    // The pieces point at pictures that go with their page.
    m_pieces.DeleteAt(0, m_pieces.GetCount());
}

void CPDFContents::Write(VObj::CFile& source, int64_t& offsetCounter) {
    VOBJ_VERIFY(GetLength() == 0);
    CPDFLength& length = GetOnlyChild<CPDFLength>();
    BeginObject();
    BeginDictionary();
    WriteText("/Length ");
    WriteReference(length.GetNumber());
    WriteByte('\r');
    // The block is read from the file itself, so what StoreStream gave to the archive must have
    // been flushed by now. An empty stream reads nothing.
    std::string bytes(static_cast<size_t>(m_blockLength), '\0');
    if (m_blockLength > 0) {
        source.Seek(m_blockOffset, SEEK_SET);
        source.ReadExact(bytes.data(), bytes.size());
    }
    // Compression comes before the dictionary is closed, because its outcome decides whether there
    // is a /Filter entry.
    m_compressed = CompressStreamBuffer(bytes, m_compress ? 2 : 0);
    if (m_compressed)
        WriteText("/Filter /FlateDecode \r");
    EndDictionary();
    BeginStream();
    WriteText(bytes);
    // The final size is known only after compression, so the length object referred to above is
    // filled in here and written behind the stream.
    length.SetValue(static_cast<int64_t>(bytes.size()));
    EndStream();
    EndObject(offsetCounter);
    length.Write(source, offsetCounter);
}

// --- CPDFImage -------------------------------------------------------------

CPDFImage::CPDFImage(VObj::CArchive* archive, const CPDFAdjustedPicture* picture, bool thumbnail)
    : CPDFData(archive), m_picture(picture), m_thumbnail(thumbnail) {
    // The picture is borrowed and must live until StoreImage, which lets go of it. The name and
    // colour kind are copied because Write and the resources dictionary need them after that.
    VOBJ_VERIFY(m_picture != nullptr);
    m_name = picture->Name;
    m_mask = picture->Mask;
    m_colorKind = picture->ColorKind;
}

CPDFLength& CPDFImage::GetLengthObject() const {
    return GetOnlyChild<CPDFLength>();
}

void CPDFImage::NumberObjects(int32_t& nextNumber) {
    GetLengthObject().NumberObjects(nextNumber);
    TakeNumber(nextNumber);
}

void CPDFImage::WriteType() {
    WriteNameEntry("Type", "XObject");
}

// Stores the part of the object that does not depend on numbering: the dictionary from /Width on,
// and the stream. Write puts the head in front once the object numbers are known. This can run
// only once, since it drops the picture at the end.
void CPDFImage::StoreImage(VObj::CArchive& scratch, int64_t& scratchOffset) {
    VOBJ_VERIFY(m_picture != nullptr);
    CPDFLength& length = GetLengthObject();
    const CPDFAdjustedPicture& p = *m_picture;
    // The text helpers write to the node's current archive, so the node is pointed at the scratch
    // archive and its count restarted to measure this block alone. Both are put back at the end,
    // as Write must begin the object with a length of 0.
    VObj::CArchive* output = &Archive();
    SetArchive(&scratch);
    ResetLength();
    WriteText("/Width ");
    WriteNumber(p.Width);
    WriteText("\r/Height ");
    WriteNumber(p.Height);
    WriteText("\r/BitsPerComponent ");
    WriteNumber(p.BitsPerComponent);
    WriteText(" \r");
    WriteText(m_colorKind == Image::ctColor ? "/ColorSpace /DeviceRGB\r"
                                            : "/ColorSpace /DeviceGray\r");
    // The filter must match what EncodePictureData makes of the same picture. For CCITT, /K -1
    // announces Group 4 coding, and /Columns is needed because a decoder otherwise assumes 1728
    // pixels per line.
    switch (m_colorKind) {
    case Image::ctBlackWhite:
        WriteText("/Filter /CCITTFaxDecode \r/DecodeParms ");
        BeginDictionary();
        WriteText("/K -1 \r/EndOfLine false \r/EncodedByteAlign false \r/Columns ");
        WriteNumber(p.Width);
        WriteText("\r/EndOfBlock true \r");
        EndDictionary();
        break;
    case Image::ctGray:
    case Image::ctColor:
        WriteText("/Filter /DCTDecode \r");
        break;
    default:
        break;
    }
    // Closes the dictionary that Write opens in front of the copied block.
    EndDictionary();
    BeginStream();
    const int64_t dataLength = EncodePictureData(p, scratch);
    // The length object gets the encoded data alone, without the text around it: with 180 bytes of
    // text and 5,000 of data it says 5,000, while the block measures 5,180.
    length.SetValue(dataLength);
    EndStream();
    // The data went into the archive past the node's own counting.
    m_blockLength = GetLength() + dataLength;
    m_blockOffset = scratchOffset;
    scratchOffset += m_blockLength;
    SetArchive(output);
    ResetLength();
    m_picture = nullptr;
}

void CPDFImage::Write(VObj::CFile& source, int64_t& offsetCounter) {
    CPDFLength& length = GetLengthObject();
    VOBJ_VERIFY(m_blockLength > 0);
    // StoreImage has already set this value, so the length object can go ahead of the image. It
    // advances the counter before the image takes its own offset.
    length.Write(source, offsetCounter);
    BeginObject();
    BeginDictionary();
    WriteByte('\r');
    // A thumbnail is reached through the page's /Thumb entry and not by name from a content
    // stream, so it does without these entries.
    if (!m_thumbnail) {
        WriteType();
        WriteNameEntry("Subtype", "Image");
        WriteNameEntry("Name", m_name);
    }
    WriteText("/Length ");
    WriteReference(length.GetNumber());
    WriteByte('\r');
    // The block brings the rest of the dictionary and the stream. CopyBlock goes past WriteText,
    // so its byte count is added here; without it the offsets of later objects would be too small
    // by the block's size.
    AddLength(CopyBlock(source, m_blockOffset, m_blockLength, Archive()));
    EndObject(offsetCounter);
}

// --- CPDFFileInfo ----------------------------------------------------------

void CPDFFileInfo::NumberObjects(int32_t& nextNumber) {
    VerifyNoChildren();
    TakeNumber(nextNumber);
}

void CPDFFileInfo::Write(VObj::CFile&, int64_t& offsetCounter) {
    VerifyNoChildren();
    BeginObject();
    BeginDictionary();
    WriteText("\r/Author ()\r/Creator ()\r/Producer ()\r/Title ()\r/Subject ()\r/Keywords ()\r");
    // The clock is read once, so both entries carry the same fourteen digits, from year to second.
    if (m_writeCreationTime) {
        const std::string date =
            VObj::CTime::GetCurrentTime().UnicodeFormat(u"%Y%m%d%H%M%S").ToUtf8();
        WriteText("/CreationDate (D:");
        WriteText(date);
        WriteText(")\r/ModDate (D:");
        WriteText(date);
        WriteText(")\r");
    }
    EndDictionary();
    EndObject(offsetCounter);
}

// --- CPDFLinearParams ------------------------------------------------------

void CPDFLinearParams::NumberObjects(int32_t& nextNumber) {
    TakeNumber(nextNumber);
}

void CPDFLinearParams::Write(VObj::CFile&, int64_t&) {
    // Must run when the rest of the file is written, because it states the total length. The
    // caller's offset counter stays untouched: these bytes replace blanks that were already
    // counted.
    const CPDFFileBegin& root = GetRoot();
    const CPDFHintTable& hint = root.GetHintTable();
    const CPDFPage* firstPage = root.FindFirstPage();
    VOBJ_VERIFY(firstPage != nullptr);

    // The end of the first page's objects, in the finished file: behind
    // the inserted hint stream.
    VObj::CArray<const CPDFData*> objects;
    CollectNumberedObjects(*firstPage, objects);
    // The largest end is taken because objects are not visited in file order. If the last one ends
    // at 40,000 by its recorded offset and the hint stream takes 300 bytes, /E becomes 40,300.
    int64_t firstPageEnd = 0;
    for (int i = 0; i < objects.Size(); ++i)
        firstPageEnd = std::max(firstPageEnd, objects[i]->GetOffset() + objects[i]->GetLength());
    firstPageEnd += hint.GetTotalLength();

    VObj::CFile& output = root.GetOutputFile();
    // Buffered bytes must reach the file first: they would be missing from its length and, after
    // the seek, would land in the reserved area.
    Archive().Flush();
    const int64_t fileLength = output.GetLength();
    output.Seek(CPDFFileBegin::HeaderLength, SEEK_SET);
    ResetLength();
    BeginObject();
    BeginDictionary();
    WriteText("/Linearized 1 \r");
    WriteNumberEntry("L", fileLength);
    WriteText("/H [ ");
    WriteNumber(hint.GetOffset());
    WriteByte(' ');
    WriteNumber(hint.GetTotalLength());
    WriteText(" ] \r");
    WriteNumberEntry("O", firstPage->GetNumber());
    WriteNumberEntry("E", firstPageEnd);
    WriteNumberEntry("N", m_pageCount);
    WriteNumberEntry("T", m_mainTableOffset);
    EndDictionary();
    // A local counter starting behind the header gives the object its true offset. The check then
    // catches an object too long for the room before FirstPageTableOffset.
    int64_t counter = CPDFFileBegin::HeaderLength;
    EndObject(counter);
    VOBJ_VERIFY(counter < CPDFFileBegin::FirstPageTableOffset);
    // Without this flush the buffered object would be written at the end of the file instead of
    // behind the header.
    Archive().Flush();
    output.SeekToEnd();
}

// --- CPDFDataStorage -------------------------------------------------------

void CPDFDataStorage::NumberObjects(int32_t& nextNumber) {
    // A storage only groups other nodes and is not a PDF object, so it keeps number 0, by which
    // CollectNumberedObjects leaves it out.
    VOBJ_VERIFY(GetNumber() == 0);
    for (CPDFData* child = First(); child; child = child->Next())
        child->NumberObjects(nextNumber);
}

void CPDFDataStorage::Write(VObj::CFile& source, int64_t& offsetCounter) {
    for (CPDFData* child = First(); child; child = child->Next())
        child->Write(source, offsetCounter);
}

// --- CPDFFileBegin ---------------------------------------------------------

CPDFFileBegin::CPDFFileBegin(VObj::CArchive* archive, VObj::CFile* output)
    : CPDFData(archive), m_output(output) {
    VOBJ_VERIFY(m_output != nullptr);
}

// Children point at their siblings through the root while they go.
CPDFFileBegin::~CPDFFileBegin() {
    DeleteChildren();
}

// The nodes from the remaining pages up to the hint table get the lowest numbers; the parameters,
// the first-page part and the hint table then share one unbroken run. If the first loop uses 1 to
// 20, the parameters get 21, twelve first-page objects 22 to 33 and the hint table 34, so the
// count is 14.
void CPDFFileBegin::NumberObjects(int32_t& nextNumber) {
    CPDFDataStorage* remaining = FindStorage(CPDFDataStorage::RemainingPages);
    CPDFHintTable& hint = GetHintTable();
    CPDFLinearParams& linear = GetLinearParams();
    VOBJ_VERIFY(remaining != nullptr && remaining->Parent() == this);
    for (CPDFData* node = remaining; node != &hint; node = node->Next()) {
        // Running off the end means that the hint table stands before the remaining pages, which
        // breaks the order of children this numbering needs.
        VOBJ_VERIFY(node != nullptr);
        node->NumberObjects(nextNumber);
    }
    const int32_t first = nextNumber;
    linear.NumberObjects(nextNumber);
    for (CPDFData* node = First(); node != remaining; node = node->Next())
        node->NumberObjects(nextNumber);
    hint.NumberObjects(nextNumber);
    m_firstPageObjectCount = nextNumber - first;
}

// Meaningful only after NumberObjects, which sets both inputs. A cross-reference entry has a fixed
// size of 20 bytes, hence the factor. With 14 objects and hint table number 34 the result is 263 +
// 280 + 10 = 553.
int64_t CPDFFileBegin::GetReservedAreaEnd() const {
    return 263 + 20 * int64_t(m_firstPageObjectCount) +
           5 * DecimalDigits(GetHintTable().GetNumber());
}

void CPDFFileBegin::Write(VObj::CFile& source, int64_t& offsetCounter) {
    // The parameters must be the last child, because the loop below stops short of it and leaves
    // them to be written later over the blanks.
    VOBJ_VERIFY(dynamic_cast<CPDFLinearParams*>(Last()) != nullptr);
    // The bytes above 127 in the second line mark the file as binary for programs that might treat
    // it as text.
    static constexpr char Header[] = "%PDF-1.3\r%\xE2\xE3\xCF\xD3\r\n";
    static_assert(sizeof Header - 1 == HeaderLength);
    ResetLength();
    WriteText(std::string_view(Header, HeaderLength));
    SetOffset(0);
    // The reserved area, filled in when everything else is written.
    const std::string blanks(static_cast<size_t>(GetReservedAreaEnd() - HeaderLength), ' ');
    // The blanks bypass the node's count, so the root's length stays that of the header, and the
    // offset counter is set to the end of the area directly.
    Archive().WriteBytes(blanks.data(), blanks.size());
    offsetCounter = GetReservedAreaEnd();
    for (CPDFData* child = First(); child != Last(); child = child->Next())
        child->Write(source, offsetCounter);
}

CPDFFileInfo& CPDFFileBegin::GetFileInfo() const {
    return GetChild<CPDFFileInfo>(false);
}

CPDFCatalog& CPDFFileBegin::GetCatalog() const {
    return GetChild<CPDFCatalog>(false);
}

CPDFHintTable& CPDFFileBegin::GetHintTable() const {
    return GetChild<CPDFHintTable>(true);
}

CPDFLinearParams& CPDFFileBegin::GetLinearParams() const {
    return GetChild<CPDFLinearParams>(true);
}

CPDFPages& CPDFFileBegin::GetPages() const {
    return GetChild<CPDFPages>(false);
}

// Looks at direct children only, so a storage inside a page is not found. On null,
// CPDFPages::Write carries on, whereas NumberObjects raises an internal error.
CPDFDataStorage* CPDFFileBegin::FindStorage(int32_t kind) const {
    for (CPDFData* child = First(); child; child = child->Next())
        if (auto* storage = dynamic_cast<CPDFDataStorage*>(child);
            storage && storage->GetKind() == kind)
            return storage;
    return nullptr;
}

} // namespace PDFExport

/*
 * Builds the hint tables from the numbers, offsets and lengths recorded in the object tree and
 * inserts them as a stream into the finished body of the output file. The tables are first
 * assembled in memory, then compressed if wanted, and written between the page tree root object
 * and the tail of the file, which is set aside meanwhile. All objects must be numbered and all but
 * the hint objects and the linearisation parameters written before this runs, since the tables
 * only repeat what those objects recorded.
 */
#include "export/PdfHintStream.h"

#include "export/PdfImageEncoding.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/TempFile.h"

#include <algorithm>
#include <vector>

namespace PDFExport {

namespace {

constexpr int64_t TailPieceSize = 1024 * 1024;

// Items of the tables: unsigned, big-endian, in whole bytes.
class CHintWriter {
public:
    explicit CHintWriter(std::string& bytes) : m_bytes(bytes) {}

    // The highest byte goes first: 4660 in 16 bits becomes 0x12, 0x34. A width of 0 appends
    // nothing and admits only the value 0.
    void Write(int64_t value, int32_t bits) {
        VOBJ_VERIFY(bits == 0 || bits == 8 || bits == 16 || bits == 24 || bits == 32);
        // The 32-bit case skips the shift test and is bounded by UINT32_MAX instead; a value too
        // large for its field stops the export rather than losing its upper bits.
        VOBJ_VERIFY(value >= 0 && (bits == 32 || value < (int64_t(1) << bits)) &&
                    value <= UINT32_MAX);
        for (int32_t shift = bits - 8; shift >= 0; shift -= 8)
            m_bytes += static_cast<char>((value >> shift) & 0xFF);
    }

private:
    std::string& m_bytes;
};

// Significant bits of a difference, rounded up to whole bytes.
int32_t BitCount(int64_t difference) {
    VOBJ_VERIFY(difference >= 0);
    int32_t bits = 0;
    while (difference > 0) {
        ++bits;
        difference >>= 1;
    }
    // A difference of 300 needs 9 bits and gets 16; 255 needs 8 and gets 8; 0 gets 0, which drops
    // the column altogether.
    return (bits + 7) / 8 * 8;
}

struct CObjectsStatistics {
    int32_t Count = 0;
    int64_t Length = 0;
};

// Sums what the numbered objects at and below the node recorded, so the lengths mean something
// only after those objects were written.
CObjectsStatistics Measure(const CPDFData& node) {
    VObj::CArray<const CPDFData*> objects;
    CollectNumberedObjects(node, objects);
    CObjectsStatistics result;
    result.Count = objects.Size();
    for (int i = 0; i < objects.Size(); ++i)
        result.Length += objects[i]->GetLength();
    return result;
}

void WritePageOffsetTable(const CPDFFileBegin& root, CHintWriter& out) {
    const CPDFPage* firstPage = root.FindFirstPage();
    VOBJ_VERIFY(firstPage != nullptr);
    // The first page leads and the others follow in the order of their storage; the per-page items
    // below keep this order, by which a reader assigns them to pages.
    std::vector<CObjectsStatistics> pages{Measure(*firstPage)};
    if (const CPDFDataStorage* remaining = root.FindStorage(CPDFDataStorage::RemainingPages))
        for (const CPDFData* child = remaining->First(); child; child = child->Next()) {
            VOBJ_VERIFY(dynamic_cast<const CPDFPage*>(child) != nullptr);
            pages.push_back(Measure(*child));
        }
    auto [minCount, maxCount] = std::minmax_element(
        pages.begin(), pages.end(), [](auto& a, auto& b) { return a.Count < b.Count; });
    auto [minLength, maxLength] = std::minmax_element(
        pages.begin(), pages.end(), [](auto& a, auto& b) { return a.Length < b.Length; });
    VOBJ_VERIFY(minCount->Count <= maxCount->Count && minLength->Length <= maxLength->Length);
    // Each page is stored as its excess over the least value. With 4, 6 and 5 objects the header
    // holds 4, the width is 8 bits and the items are 0, 2 and 1.
    const int32_t countBits = BitCount(maxCount->Count - minCount->Count);
    const int32_t lengthBits = BitCount(maxLength->Length - minLength->Length);

    out.Write(minCount->Count, 32);
    out.Write(firstPage->GetOffset(), 32);
    out.Write(countBits, 16);
    out.Write(minLength->Length, 32);
    out.Write(lengthBits, 16);
    out.Write(0, 32); // least content-stream offset
    out.Write(0, 16);
    out.Write(0, 32); // least content-stream length
    out.Write(lengthBits, 16);
    out.Write(0, 16); // shared object references
    out.Write(BitCount(root.GetHintTable().GetNumber()), 16);
    out.Write(0, 16); // numerators of fractional positions
    out.Write(1, 16); // their denominator
    // When every page has the same count, the least value in the header says it all and no items
    // follow.
    if (countBits > 0)
        for (const CObjectsStatistics& page : pages)
            out.Write(page.Count - minCount->Count, countBits);
    // Page lengths, and the same again as the content-stream lengths.
    if (lengthBits > 0)
        for (int pass = 0; pass < 2; ++pass)
            for (const CObjectsStatistics& page : pages)
                out.Write(page.Length - minLength->Length, lengthBits);
}

// One group per numbered object of the first page, in number order.
void WriteSharedObjectTable(const CPDFFileBegin& root, CHintWriter& out) {
    // The first page is not tested for null here, because WritePageOffsetTable has run before on
    // the same tree and verified it.
    VObj::CArray<const CPDFData*> objects;
    CollectNumberedObjects(*root.FindFirstPage(), objects);
    // Element 0 is addressed directly, so the page must yield at least one numbered object.
    std::vector<const CPDFData*> sorted(&objects[0], &objects[0] + objects.Size());
    // Entries carry no object number; a reader derives it from the position, which makes the sort
    // necessary.
    std::sort(sorted.begin(), sorted.end(),
              [](auto* a, auto* b) { return a->GetNumber() < b->GetNumber(); });
    auto [minObject, maxObject] =
        std::minmax_element(sorted.begin(), sorted.end(),
                            [](auto* a, auto* b) { return a->GetLength() < b->GetLength(); });
    const int64_t least = (*minObject)->GetLength();
    const int32_t lengthBits = BitCount((*maxObject)->GetLength() - least);
    const int64_t entries = static_cast<int64_t>(sorted.size());

    out.Write(0, 32);
    out.Write(CPDFFileBegin::HeaderLength, 32);
    // The count for the first page and the count for the whole table are equal, as no groups are
    // listed beyond those of the first page.
    out.Write(entries, 32);
    out.Write(entries, 32);
    out.Write(0, 16);
    out.Write(least, 32);
    out.Write(lengthBits, 16);
    if (lengthBits > 0)
        for (const CPDFData* object : sorted)
            out.Write(object->GetLength() - least, lengthBits);
    // No signatures: one flag bit per group, padded to a byte.
    for (int64_t i = 0; i < (entries + 7) / 8; ++i)
        out.Write(0, 8);
}

void WriteThumbnailTable(const CPDFDataStorage& thumbnails, CHintWriter& out) {
    VOBJ_VERIFY(thumbnails.HasChildren());
    std::vector<int64_t> lengths;
    for (const CPDFData* child = thumbnails.First(); child; child = child->Next()) {
        VOBJ_VERIFY(dynamic_cast<const CPDFImage*>(child) != nullptr);
        VObj::CArray<const CPDFData*> objects;
        CollectNumberedObjects(*child, objects);
        // A thumbnail is the image object and its length object; the fixed count of 2 in the
        // header below depends on this.
        VOBJ_VERIFY(objects.Size() == 2);
        VOBJ_VERIFY(objects[0]->GetLength() > 0 && objects[1]->GetLength() > 0);
        lengths.push_back(objects[0]->GetLength() + objects[1]->GetLength());
    }
    auto [least, greatest] = std::minmax_element(lengths.begin(), lengths.end());
    const int32_t lengthBits = BitCount(*greatest - *least);
    // Only the first thumbnail's number and offset are stored, the rest being found from it by the
    // lengths in the items.
    const CPDFData& first = *thumbnails.First();

    out.Write(first.GetNumber(), 32);
    out.Write(first.GetOffset(), 32);
    out.Write(static_cast<int64_t>(lengths.size()), 32);
    out.Write(0, 16); // runs of pages without thumbnail
    out.Write(*least, 32);
    out.Write(lengthBits, 16);
    out.Write(2, 32); // objects in a thumbnail
    out.Write(0, 16);
    out.Write(0, 32); // thumbnail shared objects: none
    out.Write(CPDFFileBegin::HeaderLength, 32);
    out.Write(0, 32);
    out.Write(0, 32);
    if (lengthBits > 0)
        for (int64_t length : lengths)
            out.Write(length - *least, lengthBits);
}

// Copies from the current position of one file to the current position of the other, so the caller
// has to seek both beforehand.
void CopyFileRange(VObj::CFile& from, VObj::CFile& to, int64_t length) {
    // The buffer has at least one byte, so that a length of 0 is valid and merely skips the loop.
    // A length of 2.5 MB is moved in pieces of 1, 1 and 0.5 MB.
    std::vector<char> piece(static_cast<size_t>(std::clamp<int64_t>(length, 1, TailPieceSize)));
    while (length > 0) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(length, int64_t(piece.size())));
        from.ReadExact(piece.data(), n);
        to.Write(piece.data(), n);
        length -= static_cast<int64_t>(n);
    }
}

} // namespace

// Each table's offset is the number of bytes collected before it. For a single page both widths
// are 0, the page table is just its 36-byte header and the shared object table starts at 36.
CHintTables BuildHintTables(const CPDFFileBegin& root) {
    CHintTables tables;
    CHintWriter out(tables.Bytes);
    WritePageOffsetTable(root, out);
    tables.SharedObjectTableOffset = static_cast<int64_t>(tables.Bytes.size());
    WriteSharedObjectTable(root, out);
    if (const CPDFDataStorage* thumbnails = root.FindStorage(CPDFDataStorage::Thumbnails)) {
        tables.HasThumbnails = true;
        tables.ThumbnailTableOffset = static_cast<int64_t>(tables.Bytes.size());
        WriteThumbnailTable(*thumbnails, out);
    }
    return tables;
}

CPDFLength& CPDFHintTable::GetLengthObject() const {
    return GetOnlyChild<CPDFLength>();
}

// Valid once both objects are written; the cross-reference code shifts the objects of the moved
// tail by this amount.
int64_t CPDFHintTable::GetTotalLength() const {
    return GetLength() + GetLengthObject().GetLength();
}

// The stream takes its number first and the length object the next one, a succession that the
// cross-reference code verifies.
void CPDFHintTable::NumberObjects(int32_t& nextNumber) {
    CPDFLength& length = GetLengthObject();
    TakeNumber(nextNumber);
    length.NumberObjects(nextNumber);
}

void CPDFHintTable::WriteStreamObject(const CHintTables& tables, std::string bytes,
                                      bool compressed) {
    CPDFLength& length = GetLengthObject();
    ResetLength();
    BeginObject();
    BeginDictionary();
    WriteText("/Length ");
    // The length is a reference to the following object, so NumberObjects must have run before.
    WriteReference(length.GetNumber());
    // The table offsets count in the uncompressed tables, which is why they come from the
    // structure and not from the bytes passed in.
    WriteNumberEntry("S", tables.SharedObjectTableOffset);
    if (tables.HasThumbnails)
        WriteNumberEntry("T", tables.ThumbnailTableOffset);
    if (compressed)
        WriteText("/Filter /FlateDecode \r");
    EndDictionary();
    BeginStream();
    WriteText(bytes);
    EndStream();
    // This is the size as stored, after any compression. It must be set before the caller writes
    // the length object.
    length.SetValue(static_cast<int64_t>(bytes.size()));
}

void CPDFHintTable::Write(VObj::CFile& source, int64_t& offsetCounter) {
    CPDFFileBegin& root = GetRoot();
    // The insertion point hangs on the page tree root being the root's second child, behind the
    // catalog.
    CPDFData* second = root.First() ? root.First()->Next() : nullptr;
    auto* pages = dynamic_cast<CPDFPages*>(second);
    VOBJ_VERIFY(pages != nullptr);
    GetLengthObject();

    // The tables describe the file as written so far, which is the file
    // without the hint stream, as readers expect.
    const CHintTables tables = BuildHintTables(root);
    std::string bytes = tables.Bytes;
    const bool compressed = CompressStreamBuffer(bytes, m_compress ? 2 : 0);

    VObj::CFile& output = root.GetOutputFile();
    // Bytes still in the archive's buffer would be missing from the file length and from the tail
    // copied below.
    Archive().Flush();
    // With the page tree root at 1000, 200 bytes long, and a file of 5000 bytes, the insertion
    // point is 1200 and the tail has 3800 bytes.
    const int64_t insertion = pages->GetOffset() + pages->GetLength();
    const int64_t end = output.GetLength();
    VOBJ_VERIFY(insertion >= CPDFFileBegin::HeaderLength && insertion <= end);

    VObj::TempFile tail = VObj::TempFile::NewInDir(VObj::TempFile::GetScratchDir());
    VObj::CFile tailFile(tail.GetPath(), VObj::CFile::modeReadWrite | VObj::CFile::modeCreate,
                         0600);
    output.Seek(insertion, SEEK_SET);
    CopyFileRange(output, tailFile, end - insertion);
    VOBJ_VERIFY(tailFile.GetLength() == end - insertion);

    // Copying the tail left the file position at the end. The archive writes wherever the file
    // stands, so the position has to go back first.
    output.Seek(insertion, SEEK_SET);
    WriteStreamObject(tables, std::move(bytes), compressed);
    // The stream's offset is where it now lies, not where the root's
    // counter stood.
    int64_t position = insertion;
    EndObject(position);
    GetLengthObject().Write(source, position);
    // The two objects must be in the file before the tail is written, because the tail bypasses
    // the archive and goes straight to the file position.
    Archive().Flush();

    tailFile.SeekToBegin();
    CopyFileRange(tailFile, output, end - insertion);
    tailFile.Close();
    tail.Delete();
    // The root's counter takes in the inserted bytes only now, as the objects were placed by the
    // separate position.
    offsetCounter += GetTotalLength();
}

} // namespace PDFExport

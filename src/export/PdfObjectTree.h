#pragma once

#include "export/PdfContentStream.h"
#include "foundation/Array.h"
#include "platform/veltobj/Archive.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/File.h"
#include "platform/veltobj/Geometry.h"
#include "platform/veltobj/Tree.h"

#include <cstdint>
#include <string>
#include <string_view>

// The document the image-only PDF writer builds: one tree node per PDF
// object, plus unnumbered containers that group nodes. The writer drives the
// tree in three passes: build (while pages are added), number (once every
// node exists) and write (at the end). A node owns its children; the root
// owns the whole tree. Every structural check is an internal error;
// failures of files and archives pass on. One thread at a time.
namespace PDFExport {

class CPDFAdjustedPicture;
class CPDFFileBegin;
class CPDFHintTable;

class CPDFData : public VObj::CTree<CPDFData> {
public:
    // The node writes through the archive, which it does not own.
    explicit CPDFData(VObj::CArchive* archive) : m_archive(archive) {}

    // Writes the node (and, for containers and pages, their children) at the
    // archive's position. Stored blocks are read from the source file (the
    // writer's scratch file); the offset counter is the running file offset,
    // advanced by every node written.
    virtual void Write(VObj::CFile& source, int64_t& offsetCounter) = 0;
    // Numbers the node and its subtree from the counter and advances it.
    virtual void NumberObjects(int32_t& nextNumber) = 0;
    // Writes "/Type /" + the type name + " \r"; an internal error for
    // nodes whose type never reaches the file.
    virtual void WriteType();

    // 0 for containers and the root.
    int32_t GetNumber() const { return m_number; }
    // Bytes the node wrote itself (not its children).
    int64_t GetLength() const { return m_length; }
    // Where the node begins in the file, set when it is written.
    int64_t GetOffset() const { return m_offset; }
    void SetOffset(int64_t offset) { m_offset = offset; }

    // The root of the tree this node is in.
    CPDFFileBegin& GetRoot() const;

    // The first or last direct child of a class; null when none.
    template <typename T>
    T* FindFirstChild() const {
        for (CPDFData* child = First(); child; child = child->Next())
            if (auto* typed = dynamic_cast<T*>(child))
                return typed;
        return nullptr;
    }
    template <typename T>
    T* FindLastChild() const {
        for (CPDFData* child = Last(); child; child = child->Prev())
            if (auto* typed = dynamic_cast<T*>(child))
                return typed;
        return nullptr;
    }

    // The one child of a node, which must be of the class.
    template <typename T>
    T& GetOnlyChild() const {
        VOBJ_VERIFY(First() != nullptr && First() == Last());
        T* child = dynamic_cast<T*>(First());
        VOBJ_VERIFY(child != nullptr);
        return *child;
    }

protected:
    void TakeNumber(int32_t& nextNumber) { m_number = nextNumber++; }
    void VerifyNoChildren() const;
    VObj::CArchive& Archive() const;
    void SetArchive(VObj::CArchive* archive) { m_archive = archive; }
    void ResetLength() { m_length = 0; }
    // Bytes written into the archive past the helpers below.
    void AddLength(int64_t bytes) { m_length += bytes; }

    void WriteText(std::string_view text);
    void WriteByte(char byte);
    void WriteNumber(int64_t value);
    // "n 0 obj\r"
    void BeginObject();
    // "endobj\r"; the node's offset is the counter, which advances by the
    // node's length.
    void EndObject(int64_t& offsetCounter);
    void BeginDictionary() { WriteText("<<"); }
    void EndDictionary() { WriteText(">>\r"); }
    void BeginStream() { WriteText("stream\r\n"); }
    void EndStream() { WriteText("\rendstream\r"); }
    // "n 0 R "
    void WriteReference(int32_t number);
    // "[ left top right bottom ] \r" from thousandths of a point, each in
    // the number form of the content stream (FormatPdfNumber).
    void WriteRectangle(const VObj::CRect& thousandths);
    // "/key /value \r" and "/key value \r"
    void WriteNameEntry(std::string_view key, std::string_view value);
    void WriteNumberEntry(std::string_view key, int64_t value);

private:
    int32_t m_number = 0;
    int64_t m_length = 0;
    int64_t m_offset = 0;
    VObj::CArchive* m_archive;
};

// An indirect object holding a stream length.
class CPDFLength : public CPDFData {
public:
    using CPDFData::CPDFData;
    void Write(VObj::CFile& source, int64_t& offsetCounter) override;
    void NumberObjects(int32_t& nextNumber) override;
    void SetValue(int64_t value) { m_value = value; }
    int64_t GetValue() const { return m_value; }

private:
    int64_t m_value = 0;
};

class CPDFCatalog : public CPDFData {
public:
    using CPDFData::CPDFData;
    void Write(VObj::CFile& source, int64_t& offsetCounter) override;
    void NumberObjects(int32_t& nextNumber) override;
    void WriteType() override;
};

// The page tree root; its kids are the root's first page and the pages of
// the storage of the remaining pages.
class CPDFPages : public CPDFData {
public:
    using CPDFData::CPDFData;
    void Write(VObj::CFile& source, int64_t& offsetCounter) override;
    void NumberObjects(int32_t& nextNumber) override;
    void WriteType() override;
};

class CPDFImage;

// One page; children: its resources (holding its images) and its contents.
class CPDFPage : public CPDFData {
public:
    // The index is 0-based.
    CPDFPage(VObj::CArchive* archive, int32_t pageIndex);
    void Write(VObj::CFile& source, int64_t& offsetCounter) override;
    void NumberObjects(int32_t& nextNumber) override;
    void WriteType() override;

    // The page rectangle in thousandths of a point.
    void SetRect(const VObj::CRect& rect) { m_rect = rect; }
    const VObj::CRect& GetRect() const { return m_rect; }
    int32_t GetPageIndex() const { return m_pageIndex; }
    // The page's thumbnail, kept in the root's thumbnail storage.
    void SetThumbnail(const CPDFImage* thumbnail) { m_thumbnail = thumbnail; }

private:
    VObj::CRect m_rect;
    int32_t m_pageIndex;
    const CPDFImage* m_thumbnail = nullptr;
};

// A page's resource dictionary; children: the page's images.
class CPDFResources : public CPDFData {
public:
    using CPDFData::CPDFData;
    void Write(VObj::CFile& source, int64_t& offsetCounter) override;
    void NumberObjects(int32_t& nextNumber) override;
};

// A page's content stream, kept in the scratch file until the end; child:
// its length object.
class CPDFContents : public CPDFData {
public:
    CPDFContents(VObj::CArchive* archive, bool compress)
        : CPDFData(archive), m_compress(compress) {}
    void Write(VObj::CFile& source, int64_t& offsetCounter) override;
    void NumberObjects(int32_t& nextNumber) override;

    void AddPiece(std::unique_ptr<CStreamData> piece) { m_pieces.Add(std::move(piece)); }
    // Writes the pieces' text into the scratch archive at the scratch
    // offset, which advances; only before the contents wrote anything.
    void StoreStream(VObj::CArchive& scratch, int64_t& scratchOffset);
    bool IsCompressed() const { return m_compressed; }

private:
    int64_t m_blockLength = 0;
    int64_t m_blockOffset = 0;
    bool m_compress;
    VObj::CPointerArray<CStreamData> m_pieces;
    bool m_compressed = false;
};

// An image XObject (or a page's thumbnail); child: its length object. Its
// dictionary tail and data are stored in the scratch file when the picture
// is added; the picture is used only then.
class CPDFImage : public CPDFData {
public:
    CPDFImage(VObj::CArchive* archive, const CPDFAdjustedPicture* picture, bool thumbnail);
    void Write(VObj::CFile& source, int64_t& offsetCounter) override;
    void NumberObjects(int32_t& nextNumber) override;
    void WriteType() override;

    // Writes the dictionary tail and the encoded data into the scratch
    // archive at the scratch offset, which advances by the block.
    void StoreImage(VObj::CArchive& scratch, int64_t& scratchOffset);

    bool IsThumbnail() const { return m_thumbnail; }
    bool IsMask() const { return m_mask; }
    const std::string& GetName() const { return m_name; }
    int32_t GetColorKind() const { return m_colorKind; }
    CPDFLength& GetLengthObject() const;

private:
    const CPDFAdjustedPicture* m_picture;
    bool m_mask = false;
    bool m_thumbnail;
    std::string m_name;
    int64_t m_blockLength = 0;
    int64_t m_blockOffset = 0;
    int32_t m_colorKind;
};

// The information dictionary: six empty strings and, unless left out, the
// local time as creation and modification date.
class CPDFFileInfo : public CPDFData {
public:
    CPDFFileInfo(VObj::CArchive* archive, bool writeCreationTime)
        : CPDFData(archive), m_writeCreationTime(writeCreationTime) {}
    void Write(VObj::CFile& source, int64_t& offsetCounter) override;
    void NumberObjects(int32_t& nextNumber) override;

private:
    bool m_writeCreationTime;
};

// The linearisation parameter dictionary, written last into the reserved
// area behind the header.
class CPDFLinearParams : public CPDFData {
public:
    using CPDFData::CPDFData;
    void Write(VObj::CFile& source, int64_t& offsetCounter) override;
    void NumberObjects(int32_t& nextNumber) override;
    void SetValues(int32_t pageCount, int64_t mainTableOffset) {
        m_pageCount = pageCount;
        m_mainTableOffset = mainTableOffset;
    }

private:
    int32_t m_pageCount = 0;
    int64_t m_mainTableOffset = 0;
};

// An unnumbered container: kind 0 holds the pages after the first, kind 1
// the thumbnails.
class CPDFDataStorage : public CPDFData {
public:
    static constexpr int32_t RemainingPages = 0;
    static constexpr int32_t Thumbnails = 1;

    CPDFDataStorage(VObj::CArchive* archive, int32_t kind) : CPDFData(archive), m_kind(kind) {}
    void Write(VObj::CFile& source, int64_t& offsetCounter) override;
    void NumberObjects(int32_t& nextNumber) override;
    int32_t GetKind() const { return m_kind; }

private:
    int32_t m_kind;
};

// The root: the header, the reserved area and every other node as its
// children, in this order: catalog, page tree root, first page, storage of
// the remaining pages, information dictionary, thumbnail storage, hint
// stream, linearisation dictionary.
class CPDFFileBegin : public CPDFData {
public:
    static constexpr int64_t HeaderLength = 16;
    static constexpr int64_t FirstPageTableOffset = 173;

    // The output file is the one the archive writes into.
    CPDFFileBegin(VObj::CArchive* archive, VObj::CFile* output);
    ~CPDFFileBegin() override;
    void Write(VObj::CFile& source, int64_t& offsetCounter) override;
    void NumberObjects(int32_t& nextNumber) override;

    VObj::CFile& GetOutputFile() const { return *m_output; }
    // Objects numbered from the linearisation dictionary on.
    int32_t GetFirstPageObjectCount() const { return m_firstPageObjectCount; }
    // Header and reserved area: 263 + 20n + 5d bytes, d the digits of the
    // hint stream's number.
    int64_t GetReservedAreaEnd() const;

    // Queries over the children; the first four are internal errors when
    // the node is missing.
    CPDFFileInfo& GetFileInfo() const;
    CPDFCatalog& GetCatalog() const;
    CPDFHintTable& GetHintTable() const;
    CPDFLinearParams& GetLinearParams() const;
    CPDFPages& GetPages() const;
    // The first storage of the kind, null when none.
    CPDFDataStorage* FindStorage(int32_t kind) const;
    // The first page (a direct child), null before a page was added.
    CPDFPage* FindFirstPage() const { return FindFirstChild<CPDFPage>(); }

private:
    template <typename T>
    T& GetChild(bool last) const {
        T* child = last ? FindLastChild<T>() : FindFirstChild<T>();
        VOBJ_VERIFY(child != nullptr);
        return *child;
    }

    VObj::CFile* m_output;
    int32_t m_firstPageObjectCount = 0;
};

// Digits of a positive decimal number.
int32_t DecimalDigits(int64_t value);
// Every numbered node of a subtree (the node itself included), in tree order.
void CollectNumberedObjects(const CPDFData& node, VObj::CArray<const CPDFData*>& objects);

} // namespace PDFExport

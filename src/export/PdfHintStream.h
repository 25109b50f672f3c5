#pragma once

#include "export/PdfObjectTree.h"

#include <string>

// The primary hint stream of the linearised file: a page offset hint table,
// a shared object hint table and, when the pages have thumbnails, a
// thumbnail hint table, built from the offsets and lengths the other
// objects recorded while they were written.
namespace PDFExport {

// The three tables of a written tree, as offsets disregarding the hint
// stream itself (as readers expect).
struct CHintTables {
    std::string Bytes;
    int64_t SharedObjectTableOffset = 0;
    int64_t ThumbnailTableOffset = 0;
    bool HasThumbnails = false;
};
CHintTables BuildHintTables(const CPDFFileBegin& root);

// The hint stream object; child: its length object, which follows it in the
// file. Written by the root when every other object is in the file and
// inserted behind the page tree root object: the tail of the file moves
// behind the inserted objects through a temporary file, in pieces of at
// most 1 MB. The stream's recorded offset is the insertion point. On a
// failure during the insertion the temporary file is released and the
// failure passes on.
class CPDFHintTable : public CPDFData {
public:
    CPDFHintTable(VObj::CArchive* archive, bool compress)
        : CPDFData(archive), m_compress(compress) {}
    void Write(VObj::CFile& source, int64_t& offsetCounter) override;
    void NumberObjects(int32_t& nextNumber) override;

    CPDFLength& GetLengthObject() const;
    // The hint stream object and its length object together.
    int64_t GetTotalLength() const;

private:
    void WriteStreamObject(const CHintTables& tables, std::string bytes, bool compressed);

    bool m_compress;
};

} // namespace PDFExport

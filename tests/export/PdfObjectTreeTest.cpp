/*
 * Builds single nodes of the PDF object tree by hand, numbers them, writes them through an archive
 * into memory and compares the text. The order matters: children are added first, NumberObjects
 * then hands out numbers from a running counter, and Write comes last and moves a byte counter
 * along. Trees with missing or misplaced children must fail with an internal error.
 */
#include "export/PdfObjectTree.h"

#include "platform/veltobj/Exception.h"

#include <gtest/gtest.h>

#include <functional>

using namespace PDFExport;

namespace {

// Nodes written into memory.
class PdfObjectTreeTest : public ::testing::Test {
protected:
    // Flushes first, because the archive may still hold bytes that have not reached the memory
    // file.
    std::string Written() {
        m_archive.Flush();
        return m_file.GetData();
    }

    // Declared before the archive that refers to it, so it is constructed earlier and destroyed
    // later.
    VObj::CMemoryFile m_file;
    VObj::CArchive m_archive{m_file, VObj::CArchive::Store};
    VObj::CFile m_source; // no blocks are read
};

// Offsets come from the caller's counter and not from the archive position: the archive is empty,
// yet a counter of 100 gives the node offset 100.
TEST_F(PdfObjectTreeTest, ResourcesWithoutImages_HaveNoImageMarkerAndNoXObject) {
    CPDFResources resources(&m_archive);
    int32_t next = 7;
    resources.NumberObjects(next);
    int64_t counter = 100;
    resources.Write(m_source, counter);
    EXPECT_EQ(Written(), "7 0 obj\r<<\r/ProcSet [ /PDF /Text ] \r>>\rendobj\r");
    EXPECT_EQ(resources.GetOffset(), 100);
    EXPECT_EQ(counter, 100 + resources.GetLength());
}

TEST_F(PdfObjectTreeTest, ContentsWithoutCompression_WriteTheirLengthObjectBehindThem) {
    CPDFContents contents(&m_archive, false);
    contents.AddLast(std::make_unique<CPDFLength>(&m_archive));
    int32_t next = 1;
    contents.NumberObjects(next);
    // The child is numbered before its parent, so the length object gets 1 and the contents 2. In
    // the file the order is reversed, as the length is known only once the stream is written.
    EXPECT_EQ(contents.GetNumber(), 2);
    int64_t counter = 0;
    contents.Write(m_source, counter);
    EXPECT_EQ(Written(), "2 0 obj\r<</Length 1 0 R \r>>\rstream\r\n\rendstream\rendobj\r"
                         "1 0 obj\r0 \rendobj\r");
    // A second write would write the stream twice.
    EXPECT_THROW(contents.Write(m_source, counter), VObj::CInternalError);
}

TEST_F(PdfObjectTreeTest, BrokenStructure_IsAnInternalError) {
    // Each case builds its own nodes, so a failure in one leaves nothing behind for the next. All
    // but the last stop at numbering.
    const std::function<void()> cases[] = {
        [&] { // contents without their length object
            CPDFContents contents(&m_archive, true);
            int32_t n = 1;
            contents.NumberObjects(n);
        },
        [&] { // a length object with a child
            CPDFLength length(&m_archive);
            length.AddLast(std::make_unique<CPDFLength>(&m_archive));
            int32_t n = 1;
            length.NumberObjects(n);
        },
        [&] { // a page without resources
            CPDFPage page(&m_archive, 0);
            // AddLast returns the added node, so the length object lands under the contents. The
            // contents are thus complete and only the resources are missing.
            page.AddLast(std::make_unique<CPDFContents>(&m_archive, false))
                .AddLast(std::make_unique<CPDFLength>(&m_archive));
            int32_t n = 1;
            page.NumberObjects(n);
        },
        [&] { // a page with a child of another class
            CPDFPage page(&m_archive, 0);
            page.AddLast(std::make_unique<CPDFResources>(&m_archive));
            page.AddLast(std::make_unique<CPDFCatalog>(&m_archive));
            int32_t n = 1;
            page.NumberObjects(n);
        },
        [&] { // a catalog with a child
            CPDFCatalog catalog(&m_archive);
            catalog.AddLast(std::make_unique<CPDFLength>(&m_archive));
            int32_t n = 1;
            catalog.NumberObjects(n);
        },
        [&] { // a node outside a document asks for its root
            // A catalog on its own has no document above it. This case goes on to Write, which
            // needs one.
            CPDFCatalog catalog(&m_archive);
            int32_t n = 1;
            catalog.NumberObjects(n);
            int64_t counter = 0;
            catalog.Write(m_source, counter);
        },
    };
    // EXPECT_THROW lets the loop run on after a failure, and the index tells which case it was.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_THROW(cases[i](), VObj::CInternalError) << "case " << i;
}

} // namespace

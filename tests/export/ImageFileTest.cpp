/*
 * Checks how exported page images are opened and how disk file ids own, move and copy their files.
 * SaveG4 produces small TIFF files of any page size, and OpenError turns a failed open into its
 * message id and parameter, so limits can be tested as plain comparisons. All files live in a
 * temporary folder that belongs to the test.
 */
#include "export/ImageFile.h"

#include "export/CodecBuffers.h"
#include "export/DiskFileId.h"
#include "platform/pixmere/CodecInterfaces.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/image.h"
#include "support/ImageBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace Image;

namespace {

class ExportImageFileTest : public testing::Test {
protected:
    // Called for its effect: the image services have to be ready before SaveG4 creates codecs by
    // name.
    void SetUp() override { TestSupport::ImageServices(); }

    // Writes a one-page CCITT TIFF without building its raster, which at 32512 by 32512 pixels and
    // one bit each would take about 132 MB.
    VObj::CUnicodeString SaveG4(const VObj::CUnicodeString& name, int32_t w, int32_t h) {
        // All white: the encoder's stream is tiny even for a huge page.
        auto params = VObj::CreateObject<ICcittParams>("Image.CcittParams");
        params->SetColumns(w);
        params->SetRows(h);
        std::string data;
        {
            auto codec = VObj::CreateObject<ICcittServices>("Image.CcittServices")
                             ->CreateEncoder(*params, nullptr);
            codec->Finish(); // the missing rows are coded white
            auto buffer = VObj::MakeObject<CCodecBufferOnHeap>(4096);
            bool done = false;
            // Output fills the buffer piece by piece until it reports the end. Each piece is
            // appended and the size set back to 0, so the next round starts with an empty buffer.
            while (!done) {
                done = codec->Output(*buffer);
                data.append(reinterpret_cast<char*>(buffer->GetBuffer()),
                            static_cast<size_t>(buffer->GetDataSize()));
                buffer->SetDataSize(0);
            }
        }
        return m_folder.Write(name, TestSupport::MakeStripTiff(w, h, 4, 1, data));
    }

    TestSupport::CTempFolder m_folder;
};

VObj::CPtr<IGenericFileId> Id(const VObj::CUnicodeString& path) {
    return VObj::MakeObject<CDiskFileId>(path);
}

// Returns an empty id when the file opens, and then leaves param untouched. Other kinds of
// exception are not caught and fail the test.
Resources::CMessageId OpenError(const VObj::CUnicodeString& path, VObj::CUnicodeString* param) {
    try {
        ExportTools::OpenExportImageFile(Id(path), 12, false);
    } catch (const VObj::CCheckException& e) {
        *param = e.GetParam(1);
        return e.GetErrorId();
    }
    return {};
}

TEST_F(ExportImageFileTest, Open_LoadsTheFirstPage) {
    const VObj::CUnicodeString path = SaveG4(u"page.tif", 300, 200);
    VObj::CPtr<ExportTools::CImageFile> file =
        ExportTools::OpenExportImageFile(Id(path), 12, false);
    EXPECT_EQ(file->GetWidth(), 300);
    EXPECT_EQ(file->GetHeight(), 200);
    EXPECT_EQ(file->GetColorType(), ctBlackWhite);
    EXPECT_EQ(file->GetImage()->GetInfo().Width, 300);
    // The open has already loaded the page. Asking for page 0 is treated as a programming error,
    // hence an internal error and not a file message.
    EXPECT_THROW(file->LoadPage(0), VObj::CInternalError);
}

// The limit applies to each side separately: 32512 passes for one side or both, while 32513 is
// refused even when the other side is 2.
TEST_F(ExportImageFileTest, Open_PageSidesUpTo32512Pass) {
    VObj::CUnicodeString param;
    EXPECT_TRUE(OpenError(SaveG4(u"largest.tif", 32512, 32512), &param).IsEmpty());
    EXPECT_TRUE(OpenError(SaveG4(u"wide.tif", 32512, 2), &param).IsEmpty());
    EXPECT_TRUE(OpenError(SaveG4(u"high.tif", 2, 32512), &param).IsEmpty());
    for (const char16_t* name : {u"wider.tif", u"higher.tif"}) {
        // Comparing through a string view compares the characters; two plain pointers would be
        // compared by address.
        const bool wide = name == std::u16string_view(u"wider.tif");
        const VObj::CUnicodeString path = SaveG4(name, wide ? 32513 : 2, wide ? 2 : 32513);
        EXPECT_EQ(OpenError(path, &param), ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT);
        EXPECT_EQ(param, path);
    }
}

// The content decides, not the extension, and the message differs from the one for a known format
// with unsupported dimensions.
TEST_F(ExportImageFileTest, Open_TextFileNamedTifIsUnrecognised) {
    const VObj::CUnicodeString path = m_folder.Write(u"letter.tif", "Dear operator,\n");
    VObj::CUnicodeString param;
    EXPECT_EQ(OpenError(path, &param), ERR_IMAGE_UNRECOGNIZED_IMAGE_FILE_FORMAT);
    EXPECT_EQ(param, path);
}

TEST_F(ExportImageFileTest, DiskFileId_TemporaryDeletesItsFileUnlessMoved) {
    const VObj::CUnicodeString temp = m_folder.Write(u"t1", "abc");
    { VObj::MakeObject<CDiskFileId>(temp, true); }
    EXPECT_FALSE(VObj::FileSystem::Exists(temp));

    const VObj::CUnicodeString temp2 = m_folder.Write(u"t2", "abc");
    const VObj::CUnicodeString target = m_folder.File(u"kept");
    {
        // Both ids end with this block, before the target is read. The file must survive that, so
        // a move has to end the temporary ownership.
        auto id = VObj::MakeObject<CDiskFileId>(temp2, true);
        VObj::CPtr<IGenericFileId> moved = id->MoveTo(target);
        EXPECT_FALSE(VObj::CheckedCast<CDiskFileId>(moved.Get())->IsTemporary());
    }
    EXPECT_EQ(VObj::FileSystem::ReadFileBytes(target), "abc");
}

TEST_F(ExportImageFileTest, DiskFileId_CopyToAnotherKindOfIdGoesThroughStreams) {
    struct CMemoryId : IGenericFileId {
        // Each call hands out a new empty memory file, so copied bytes cannot be read back and the
        // test checks just that the copy does not throw.
        std::unique_ptr<VObj::CBaseFile> Open(unsigned) override {
            return std::make_unique<VObj::CMemoryFile>();
        }
        VObj::CPtr<IGenericFileId> MoveTo(const VObj::CUnicodeString&) override { return nullptr; }
        void CopyTo(IGenericFileId&) override {}
        void SetAttributes(unsigned) override {}
    };
    std::string content(10000, 'x');
    auto id = VObj::MakeObject<CDiskFileId>(m_folder.Write(u"src", content));
    auto memory = VObj::MakeObject<CMemoryId>();
    EXPECT_NO_THROW(id->CopyTo(*memory));
    auto disk = VObj::MakeObject<CDiskFileId>(m_folder.File(u"dst"));
    id->CopyTo(*disk);
    EXPECT_EQ(VObj::FileSystem::ReadFileBytes(disk->GetPath()), content);
    disk->SetAttributes(IGenericFileId::faReadOnly);
    // Root may write to read-only files, so the check is made to hold for that user.
    EXPECT_FALSE(VObj::FileSystem::AccessFile(disk->GetPath(), VObj::FileSystem::amWrite) &&
                 geteuid() != 0);
}

} // namespace

/*
 * Exercises the recognition server that hands over work through folders: a batch is created for a
 * workflow, filled with files, and submitted as a folder of its own holding the files and a
 * batch.ini describing them. The fixture provides a server location with one workflow folder, OCR,
 * and a separate folder for the source files. The tests check the names and contents on disk, the
 * cleanup of dropped batches and the errors for wrong input. The last test covers creating the
 * server by its registered name.
 */
#include "platform/recognition/HotFolderServer.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/recognition.h"
#include "support/CheckError.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace FS = VObj::FileSystem;
using VObj::CPtr;
using VObj::CUnicodeString;

using TestSupport::CheckErrorOf;

namespace {

class HotFolderServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server does not create workflow folders, it refuses unknown ones, so OCR must exist
        // before a batch is made.
        FS::MakeDir(m_hot.File(u"OCR"));
        m_server = VObj::MakeObject<Recognition::CHotFolderServer>();
        m_server->Connect(m_hot.Path());
    }

    // One batch with one file, as the export hands over an item.
    CUnicodeString Hand(const CUnicodeString& file, bool document) {
        auto batch = m_server->CreateBatch(u"OCR");
        // Only documents get an option, which appears as the line Option=5 in batch.ini.
        if (document)
            batch->GetSettings()->SetOption(5);
        batch->AddFile(file, u"");
        // Returns the full path of the finished folder.
        return m_server->SubmitBatch(batch.Get(), u"OCR");
    }

    // The names come in sorted order, not in order of creation, as the first test relies on.
    std::vector<CUnicodeString> Workflow() const { return FS::GetSubDirs(m_hot.File(u"OCR")); }
    std::string Read(const CUnicodeString& path) const { return FS::ReadFileBytes(path); }

    TestSupport::CTempFolder m_hot;  // the server location
    TestSupport::CTempFolder m_data; // the station's files
    // The last member, so it is destroyed first, while both folders still exist.
    CPtr<Recognition::IGlyphworkServer> m_server;
};

} // namespace

TEST_F(HotFolderServerTest, EachBatch_LandsCompleteInAFolderOfItsOwn) {
    CUnicodeString document = m_data.Write(u"B - D.tif", "document pages");
    CUnicodeString page = m_data.Write(u"B - P.tif", "one page");
    CUnicodeString first = Hand(document, true);
    CUnicodeString loose = Hand(page, false);
    CUnicodeString again = Hand(document, true); // the batch exported twice

    // The folder takes the name of the file without its extension. A name already in use gets a
    // number, so a repeated export never mixes with the earlier one.
    EXPECT_EQ(first, m_hot.File(u"OCR/B - D"));
    EXPECT_EQ(loose, m_hot.File(u"OCR/B - P"));
    EXPECT_EQ(again, m_hot.File(u"OCR/B - D (2)"));
    EXPECT_EQ(Workflow(), (std::vector<CUnicodeString>{u"B - D", u"B - D (2)", u"B - P"}));
    EXPECT_EQ(Read(first + u"/B - D.tif"), "document pages");
    EXPECT_EQ(Read(again + u"/B - D.tif"), "document pages");
    // The whole text is compared, so the order of the lines counts as well.
    EXPECT_EQ(Read(first + u"/batch.ini"), "Workflow=OCR\nOption=5\nFile=B - D.tif\n");
    EXPECT_EQ(Read(loose + u"/batch.ini"), "Workflow=OCR\nFile=B - P.tif\n");
    // The station's files are its own to remove.
    EXPECT_TRUE(FS::Exists(document));
}

TEST_F(HotFolderServerTest, BatchBeingWritten_HasOnlyATemporaryNameAndVanishesWhenDropped) {
    CUnicodeString file = m_data.Write(u"B - D.tif", "x");
    {
        // The inner scope drops the batch without submitting it.
        auto batch = m_server->CreateBatch(u"OCR");
        batch->AddFile(file, u"");
        std::vector<CUnicodeString> folders = Workflow();
        // Fatal, since the name at index 0 is read next.
        ASSERT_EQ(folders.size(), 1u);
        EXPECT_TRUE(folders[0].StartsWith(u".incoming-")) << folders[0].ToUtf8();
    }
    EXPECT_TRUE(Workflow().empty());
}

TEST_F(HotFolderServerTest, FilesOfOneNameInABatch_AreNumbered) {
    auto batch = m_server->CreateBatch(u"OCR");
    batch->AddFile(m_data.Write(u"a/x.tif", "1"), u"");
    // batch.ini holds one entry per line, so the line break in the text has to become a space.
    batch->AddFile(m_data.Write(u"b/x.tif", "2"), u"first line\nsecond line");
    // The name is reserved for the server's own description, so even the first file called
    // batch.ini is numbered.
    batch->AddFile(m_data.Write(u"c/batch.ini", "3"), u"");
    CUnicodeString folder = m_server->SubmitBatch(batch.Get(), u"OCR");
    // The first file added names the folder. In batch.ini each Text line follows the File line it
    // belongs to.
    EXPECT_EQ(folder, m_hot.File(u"OCR/x"));
    EXPECT_EQ(Read(folder + u"/x (2).tif"), "2");
    EXPECT_EQ(Read(folder + u"/batch (2).ini"), "3");
    EXPECT_EQ(Read(folder + u"/batch.ini"), "Workflow=OCR\nFile=x.tif\nFile=x (2).tif\n"
                                            "Text=first line second line\nFile=batch (2).ini\n");
}

TEST_F(HotFolderServerTest, BadLocationWorkflowOrFile_IsRefused) {
    auto fresh = VObj::MakeObject<Recognition::CHotFolderServer>();
    EXPECT_EQ(CheckErrorOf([&] { fresh->Connect(m_hot.File(u"missing")); }).Id,
              Recognition::ERR_GW_SERVER_LOCATION_NOT_FOUND);
    // A failed Connect leaves the server unconnected. Calls in the wrong order give a
    // CInternalError, while bad input gives a check error with an id.
    EXPECT_THROW(fresh->CreateBatch(u"OCR"), VObj::CInternalError); // not connected

    // The folder really exists, so its refusal below comes from the leading dot in the name and
    // not from a missing folder.
    FS::MakeDir(m_hot.File(u".hidden"));
    for (const char16_t* name : {u"", u"..", u"../OCR", u"a/b", u".hidden"}) {
        SCOPED_TRACE(CUnicodeString(name).ToUtf8());
        EXPECT_EQ(CheckErrorOf([&] { m_server->CreateBatch(name); }).Id,
                  Recognition::ERR_GW_BAD_WORKFLOW_NAME);
    }
    // A well-formed name without a folder gets a different error from a malformed one.
    EXPECT_EQ(CheckErrorOf([&] { m_server->CreateBatch(u"Invoices"); }).Id,
              Recognition::ERR_GW_WORKFLOW_NOT_FOUND);

    // One batch goes through all the remaining steps: a failed AddFile adds nothing, so the batch
    // still counts as empty, and the refused submissions leave it usable until one succeeds.
    auto batch = m_server->CreateBatch(u"OCR");
    EXPECT_EQ(CheckErrorOf([&] { batch->AddFile(m_data.File(u"gone.tif"), u""); }).Id,
              Recognition::ERR_GW_FILE_NOT_FOUND);
    EXPECT_EQ(CheckErrorOf([&] { m_server->SubmitBatch(batch.Get(), u"OCR"); }).Id,
              Recognition::ERR_GW_EMPTY_BATCH);
    batch->AddFile(m_data.Write(u"a.tif", "a"), u"");
    // The workflow must be the one the batch was created for.
    EXPECT_THROW(m_server->SubmitBatch(batch.Get(), u"Other"), VObj::CInternalError);
    m_server->SubmitBatch(batch.Get(), u"OCR");
    // A batch can be submitted only once.
    EXPECT_THROW(m_server->SubmitBatch(batch.Get(), u"OCR"), VObj::CInternalError);
}

TEST(GlyphworkServer, CreatedByRegisteredName) {
    // Holds only while nothing has registered the class in this process.
    EXPECT_THROW(Recognition::CreateGlyphworkServer(), VObj::CInternalError);
    Recognition::RegisterRecognitionObjects();
    auto server = Recognition::CreateGlyphworkServer();
    EXPECT_NE(dynamic_cast<Recognition::CHotFolderServer*>(server.Get()), nullptr);
    // Takes the registration back, so the first check also holds when the test is repeated in the
    // same process.
    VObj::UnregisterCreateObjectFunction(Recognition::GlyphworkServerClassName);
}

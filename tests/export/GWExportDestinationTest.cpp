/*
 * Exports small batches through the GW destination and checks both sides of the hand-over. One
 * group of tests uses a recording server and compares the exact calls, including failures set for
 * a chosen call; the other works on a real folder and inspects the TIFF and batch.ini files that
 * arrive. Each batch item is written to the data folder, added to a server batch of its own and
 * submitted, after which the local file has to be gone. Exported, kept by the fixture, decides
 * which items a second run leaves out.
 */
#include "export/GWExportDestination.h"

#include "ServerExportFixture.h"
#include "TiffChecks.h"
#include "platform/recognition/GlyphworkServer.h"
#include "resources/messages/pdf.h"
#include "support/RecordingGlyphworkServer.h"

#include <gtest/gtest.h>

namespace {

using VObj::CUnicodeString;
namespace FS = VObj::FileSystem;

class GWExport : public CServerExportFixture {
protected:
    void SetUp() override {
        CServerExportFixture::SetUp();
        // The location is a local temporary folder: the recording server only notes it, while the
        // hot folder tests find the workflow as a subfolder of it.
        Options.GWOptions.ServerLocation = Root.Path();
        Options.GWOptions.Workflow = u"OCR";
    }
    // The station's own files of the hand-over left in the data folder.
    std::vector<std::string> LeftFiles() const {
        // Lists the data folder without a filter, so an empty result means that no file of any
        // name was left behind.
        std::vector<std::string> names;
        for (const CUnicodeString& name : FS::GetFilesInDir(GetDataFolder()))
            names.push_back(name.ToUtf8());
        return names;
    }
    std::string DataFile(const std::string& name) const {
        return GetDataFolder().ToUtf8() + "/" + name;
    }
    // A document "Contract" with a black-and-white and a grey page, and a
    // loose colour page.
    void BuildSmallBatch() {
        // Gives item 0, the document, and item 1, the loose page. The page is exported as "Page 3"
        // because the document holds the first two.
        AddTrueDocument(u"Contract", {Image::ctBlackWhite, Image::ctGray});
        AddTruePage(*Batch, Image::ctColor, 3);
    }

    CExportOptions Options;
};

// --- Call order, with the recording server ------------------------------

class GWExportCalls : public GWExport {
protected:
    TestSupport::CRecordingGlyphworkServerInstaller Installer;
    // A reference to the live list, so a test can clear it between two runs and then see the calls
    // of the second run only.
    std::vector<std::string>& Calls() { return Installer.Server->Calls; }
};

// One connection serves the whole export. The document's batch gets its option between creation
// and the file, the loose page's batch goes straight to AddFile, and the document without pages
// causes no call at all.
TEST_F(GWExportCalls, EachItemIsABatchOfItsOwn_OnlyDocumentsGetTheOption) {
    AddTrueDocument(u"Empty", {});
    BuildSmallBatch();
    ASSERT_TRUE(Export(etGW, Options));

    const std::string location = Root.PathUtf8();
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "Connect(" + location + ")",
                           "CreateBatch(OCR)",
                           "Batch1.GetSettings()",
                           "Batch1.SetOption(5)",
                           "Batch1.AddFile(" + DataFile("Invoices - Contract.tif") + ", )",
                           "SubmitBatch(Batch1, OCR)",
                           "CreateBatch(OCR)",
                           "Batch2.AddFile(" + DataFile("Invoices - Page 3.tif") + ", )",
                           "SubmitBatch(Batch2, OCR)",
                       }));
    EXPECT_EQ(ResultPath.ToUtf8(), "GW: " + location + "/OCR");
    // The empty document counts as delivered.
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(ItemToRemove.IsEmpty());
    // Both files named in the calls were in the data folder and are removed once submitted.
    EXPECT_EQ(LeftFiles(), std::vector<std::string>{});
    EXPECT_EQ(ExportOwner.TakeEvents("Progress").back(), "Progress 3 0");
}

TEST_F(GWExportCalls, ResultPath_IsTheSameForANewAndAResumedExport) {
    BuildSmallBatch();
    // The old value is not taken as a place to continue in; the export replaces it with the path
    // made from the server location and the workflow.
    ResultPath = u"GW: somewhere else";
    // Marks the document as delivered. The four calls left are Connect, CreateBatch, AddFile and
    // SubmitBatch, which puts AddFile at index 2.
    Exported.Set(0);
    ASSERT_TRUE(Export(etGW, Options));
    EXPECT_EQ(ResultPath.ToUtf8(), "GW: " + Root.PathUtf8() + "/OCR");
    // Only the loose page was left to deliver.
    EXPECT_EQ(Calls().size(), 4u);
    EXPECT_EQ(Calls()[2], "Batch1.AddFile(" + DataFile("Invoices - Page 3.tif") + ", )");
}

TEST_F(GWExportCalls, FailedSubmit_AbortKeepsTheDelivered_RetrySubmitsAgain) {
    BuildSmallBatch();
    // FailCall is compared with the beginning of a call, so this lets the document's Batch1
    // through and stops the loose page's Batch2.
    Installer.Server->FailCall = "SubmitBatch(Batch2";
    EXPECT_FALSE(Export(etGW, Options));
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0}));
    EXPECT_EQ(ExportOwner.TakeEvents("AskUser").size(), 1u);
    EXPECT_EQ(LeftFiles(), std::vector<std::string>{});

    // The resume delivers the rest; a retry of the failed item makes a new
    // server batch for it.
    Exporter = std::make_unique<CBatchExporter>(Batch, &ExportOwner, &Host);
    // The server goes on numbering across runs, so the resumed page first gets Batch3. That submit
    // fails, and the retry gets Batch4, which the pattern no longer matches. The file is added
    // again under the same name, and the connection is not repeated.
    Installer.Server->FailCall = "SubmitBatch(Batch3";
    Calls().clear();
    ExportOwner.AskUserAnswers = {auRetry};
    ASSERT_TRUE(Export(etGW, Options));
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "Connect(" + Root.PathUtf8() + ")",
                           "CreateBatch(OCR)",
                           "Batch3.AddFile(" + DataFile("Invoices - Page 3.tif") + ", )",
                           "SubmitBatch(Batch3, OCR)",
                           "CreateBatch(OCR)",
                           "Batch4.AddFile(" + DataFile("Invoices - Page 3.tif") + ", )",
                           "SubmitBatch(Batch4, OCR)",
                       }));
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0, 1}));
    EXPECT_EQ(LeftFiles(), std::vector<std::string>{});
}

TEST_F(GWExportCalls, ServerUnreachable_IsAskedEvenAfterAnAbort_RetryConnectsAgain) {
    BuildSmallBatch();
    Installer.Server->FailCall = "Connect";
    // The server recovers just before the answer is given; otherwise the retry would run into the
    // same failure.
    ExportOwner.BeforeAnswer = [&] { Installer.Server->FailCall.clear(); };
    ExportOwner.AskUserAnswers = {auRetry};
    ASSERT_TRUE(Export(etGW, Options));
    // Two equal Connect calls in a row, the failed one and the retry.
    EXPECT_EQ(Calls()[0], Calls()[1]);
    EXPECT_EQ(ExportOwner.TakeEvents("AskUser").size(), 1u);
}

TEST_F(GWExportCalls, MissingPageImage_IgnoreSkipsTheItemAndLeavesItPartlyExported) {
    CDocument& document = AddTrueDocument(u"Contract", {Image::ctBlackWhite});
    AddTruePage(*Batch, Image::ctColor, 3);
    // Deletes the image behind the document's only page, so the item fails while its file is being
    // made. The cast relies on the document having been built from a page just above.
    FS::Remove(GetPageFilePath(static_cast<CPage*>(document.First())->GetId(), pfkImage));
    ExportOwner.AskUserAnswers = {auIgnore};
    // An ignored item still makes the export return false, and it stays unmarked so that a later
    // run can deliver it.
    EXPECT_FALSE(Export(etGW, Options));
    EXPECT_EQ(ExportOwner.TakeEvents("AskUser"),
              (std::vector<std::string>{"AskUser " +
                                        VObj::GetMessageText(ERR_PL_PAGE_FILE_DELETED).ToUtf8()}));
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{1}));
    // Only the loose page got a server batch: the missing image is noticed before one is created
    // for the document.
    EXPECT_EQ(Installer.Server->BatchCount, 1);
    EXPECT_EQ(LeftFiles(), std::vector<std::string>{});
}

// --- Files, with the hot folder -----------------------------------------

class GWExportHotFolder : public GWExport {
protected:
    void SetUp() override {
        GWExport::SetUp();
        Recognition::RegisterRecognitionObjects();
        // The workflow's folder has to exist beforehand; the export does not make it, as the last
        // test shows.
        FS::MakeDir(Root.File(u"OCR"));
    }
};

TEST_F(GWExportHotFolder, EveryItemArrivesAsAMultipageG4Tiff_TwiceWithoutCollision) {
    BuildServerBatch();
    ASSERT_TRUE(Export(etGW, Options));
    // Exported again from the start: new folders beside the first ones.
    Exporter = std::make_unique<CBatchExporter>(Batch, &ExportOwner, &Host);
    // Both values are reset because delivered items would be skipped otherwise. The batch has two
    // documents called Contract, so the first run already uses "Invoices - Contract (2)" and the
    // second goes on with (3) and (4).
    ResultPath.Empty();
    Exported = VObj::CHashTable<int32_t>();
    ASSERT_TRUE(Export(etGW, Options));

    const std::map<std::string, std::string> tree = ReadTree(Root.PathUtf8() + "/OCR");
    std::vector<std::string> expected;
    // Folder, the items' compressions per page, and whether it is a
    // document.
    const std::vector<std::tuple<std::string, std::vector<int>, bool>> items = {
        {"Invoices - Contract", {4, 8}, true},  {"Invoices - Page 3", {8}, false},
        {"Invoices - Page 4", {4}, true},       {"Invoices - Contract (2)", {4}, true},
        {"Invoices - Page 6", {8}, false},      {"Invoices - Contract (3)", {4, 8}, true},
        {"Invoices - Page 3 (2)", {8}, false},  {"Invoices - Page 4 (2)", {4}, true},
        {"Invoices - Contract (4)", {4}, true}, {"Invoices - Page 6 (2)", {8}, false},
    };
    for (const auto& [folder, pages, document] : items) {
        // The number is added to the folder only: "Invoices - Contract (2)" holds "Invoices -
        // Contract.tif", so the suffix is cut off before the file name is built.
        SCOPED_TRACE(folder);
        expected.push_back(folder + "/");
        expected.push_back(folder + "/batch.ini");
        // The file keeps the station's name for it.
        const std::string file =
            folder + "/" + (folder.back() == ')' ? folder.substr(0, folder.rfind(" (")) : folder) +
            ".tif";
        expected.push_back(file);
        // An assertion, because tree.at below throws when the file is not there.
        ASSERT_EQ(tree.count(file), 1u);
        std::vector<int> compressions = TiffTest::PageCompressions(tree.at(file));
        // TIFF has two codes for Deflate, 8 and the older 32946, and either is accepted for grey
        // and colour pages. Black-and-white pages must have 4, which is CCITT Group 4.
        for (int& compression : compressions)
            compression = compression == 32946 ? 8 : compression;
        EXPECT_EQ(compressions, pages);
        // The option from the recorded SetOption(5) call shows up in batch.ini, for documents and
        // not for loose pages.
        EXPECT_EQ(tree.at(folder + "/batch.ini").find("Option=5") != std::string::npos, document);
    }
    // The tree is a map and gives its names in sorted order, while the expected ones were
    // collected folder by folder.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(tree), expected);
    EXPECT_EQ(LeftFiles(), std::vector<std::string>{});
}

// A workflow without a folder of its own leads to one question, with nothing marked as exported
// and nothing left in the data folder.
TEST_F(GWExportHotFolder, MissingWorkflow_IsAFailureBeforeAnyFile) {
    BuildSmallBatch();
    Options.GWOptions.Workflow = u"Nowhere";
    EXPECT_FALSE(Export(etGW, Options));
    EXPECT_EQ(ExportOwner.TakeEvents("AskUser").size(), 1u);
    EXPECT_EQ(ExportedIndices(), std::vector<int>{});
    EXPECT_EQ(LeftFiles(), std::vector<std::string>{});
}

} // namespace

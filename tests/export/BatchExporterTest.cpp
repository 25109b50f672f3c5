/*
 * Exports a six-item batch to a folder and checks what is on disk, which items count as exported
 * and what the operator was told or asked. The result path, the exported indices and the item to
 * remove stay in the fixture between calls of Export, so a second call resumes the first. Tests
 * step into a running export through two hooks: Host.OnPump, which often looks at the files
 * written so far to choose its moment, and ExportOwner, which answers the questions. The
 * description file Invoices.xml appears only when the whole batch was delivered.
 */
#include "export/BatchExporter.h"

#include "ExportFixture.h"
#include "foundation/SharedDefs.h"
#include "resources/messages/export.h"
#include "resources/messages/pdf.h"

#include <gtest/gtest.h>

namespace {

using VObj::CUnicodeString;
namespace FS = VObj::FileSystem;

// The shared steps of every destination, shown through the folder export.
class BatchExporter : public CExportFixture {
protected:
    void SetUp() override {
        CExportFixture::SetUp();
        BuildStandardBatch();
        // Each document becomes one grey TIFF file. The test that needs a folder per document
        // replaces these options.
        Options = WithFolder(FolderOptions(ifTif, icGray));
    }
    bool Exists(const std::string& relative) const {
        return FS::Exists(CUnicodeString::FromUtf8(RootFile(relative)));
    }
    // Removes the page files of the child's first page.
    void LosePageFile(CWorkspaceItem& child) {
        // A child of the batch is either a page itself or a document, whose first child is then
        // taken as the page. The cast relies on that.
        CWorkspaceItem* page = child.GetKind() == ikPage ? &child : child.First();
        FS::Remove(GetPageFilePath(static_cast<CPage*>(page)->GetId(), pfkImage));
    }
    // Undoes LosePageFile by writing a new image to the same path. Its content need not match the
    // lost one; the export only has to be able to read it.
    void RestorePageFile(CWorkspaceItem& child) {
        CWorkspaceItem* page = child.GetKind() == ikPage ? &child : child.First();
        WriteTiff(GetPageFilePath(static_cast<CPage*>(page)->GetId(), pfkImage),
                  Pattern(Image::ctGray, 9));
    }
    // Counts from zero, while file names count from one: Child(3) is delivered as "Page
    // 4.doc.tif". The index must be below the number of children, as the walk does not check for
    // the end.
    CWorkspaceItem& Child(int index) {
        CWorkspaceItem* child = Batch->First();
        while (index-- > 0)
            child = child->Next();
        return *child;
    }
    std::string PageFileDeletedQuestion() const {
        return "AskUser " + VObj::GetMessageText(ERR_PL_PAGE_FILE_DELETED).ToUtf8();
    }

    CExportOptions Options;
};

TEST_F(BatchExporter, Progress_FollowsThePagesOfTheBatchAndEnds) {
    ASSERT_TRUE(Export(etFolder, Options));
    // The first number counts the items done and the second those left, so they add up to 6.
    // "Progress 6 0" comes twice, once after the last item and once when the run closes.
    EXPECT_EQ(ExportOwner.TakeEvents(),
              (std::vector<std::string>{"Progress 0 6", "Progress 1 5", "Progress 2 4",
                                        "Progress 3 3", "Progress 4 2", "Progress 5 1",
                                        "Progress 6 0", "Progress 6 0", "EndProgress"}));
    EXPECT_EQ(Exporter->GetTotalPages(), -1);
    // The log names the batch and the folder.
    const std::string log = FS::ReadFileBytes(GetLogFolderFilePath(LogFileName));
    // The log is UTF-16, so two bytes make one character and the length is halved.
    const std::u16string text(reinterpret_cast<const char16_t*>(log.data()), log.size() / 2);
    EXPECT_NE(CUnicodeString(text).Find(VObj::GetMessageText(MSG_PL_LOG_START_EXPORT, u"Invoices",
                                                             Root.File(u"Invoices"))),
              -1);
}

TEST_F(BatchExporter, CancelBeforeTheFirstItem_ChangesNothing) {
    // Stands for an item delivered by an earlier run. The cancelled run must hand it back
    // unchanged.
    Exported.Set(2);
    Host.OnPump = [this] { Exporter->Cancel(); };
    EXPECT_FALSE(Export(etFolder, Options));
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{2}));
    EXPECT_EQ(ExportOwner.TakeEvents(), (std::vector<std::string>{"EndProgress"}));
    // Not even the batch folder was created.
    EXPECT_TRUE(ReadTree(Root.PathUtf8()).empty());
    EXPECT_FALSE(Exporter->IsCancelled()) << "every run ends with the flag cleared";
}

// A cancel between the pages of a document saved as a folder removes the
// folder; a resume then delivers the rest and finishes the batch.
TEST_F(BatchExporter, CancelInsideAFolderDocument_RemovesItAndResumes) {
    Options = WithFolder(FolderOptions(ifTif, icGray, dsAsFolder));
    // Cancels once the document's first page is on disk, so the cancel falls between its two
    // pages.
    Host.OnPump = [this] {
        if (Exists("Invoices/Contract/Page 1.tif"))
            Exporter->Cancel();
    };
    EXPECT_FALSE(Export(etFolder, Options));
    // The document, index 1, is not counted although one of its pages had been written. Its folder
    // was removed in this same run, so ItemToRemove has nothing to pass on to the resume.
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0}));
    EXPECT_FALSE(Exists("Invoices/Contract"));
    EXPECT_FALSE(Exists("Invoices.xml"));
    EXPECT_TRUE(ItemToRemove.IsEmpty());
    EXPECT_EQ(ResultPath.ToUtf8(), RootFile("Invoices"));

    // Without this the resume would be cancelled as well, as soon as it wrote the first page
    // again.
    Host.OnPump = nullptr;
    ASSERT_TRUE(Export(etFolder, Options));
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(Exists("Invoices/Contract/Page 2.tif"));
    EXPECT_TRUE(Exists("Invoices.xml"));
}

// Ignore skips the item: the export goes on but ends partly exported, so
// the batch is never taken for delivered; a resume sends the item.
TEST_F(BatchExporter, IgnoredItem_EndsPartlyExportedAndIsSentOnResume) {
    LosePageFile(Child(3));
    ExportOwner.AskUserAnswers = {auIgnore};
    EXPECT_FALSE(Export(etFolder, Options));
    const auto events = ExportOwner.TakeEvents();
    ASSERT_GT(events.size(), 4u);
    // The four events skipped are "Progress 0 6" to "Progress 3 3". The ignored item still moves
    // the progress on to 6, and the closing event then drops back to "5 1", the number really
    // delivered.
    EXPECT_EQ(std::vector<std::string>(events.begin() + 4, events.end()),
              (std::vector<std::string>{PageFileDeletedQuestion(), "Progress 4 2", "Progress 5 1",
                                        "Progress 6 0", "Progress 5 1", "EndProgress"}));
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0, 1, 2, 4, 5}));
    EXPECT_FALSE(Exists("Invoices/Page 4.doc.tif"));
    EXPECT_FALSE(Exists("Invoices.xml"));
    EXPECT_TRUE(ItemToRemove.IsEmpty());

    RestorePageFile(Child(3));
    ASSERT_TRUE(Export(etFolder, Options));
    EXPECT_TRUE(Exists("Invoices/Page 4.doc.tif"));
    EXPECT_TRUE(Exists("Invoices.xml"));
}

TEST_F(BatchExporter, RetryAfterAnItemFailed_WritesItAgain) {
    LosePageFile(Child(2));
    // Runs before the answer is given, so the page file is back by the time the retry reads it.
    // One question in all shows that the second attempt succeeded.
    ExportOwner.BeforeAnswer = [this] { RestorePageFile(Child(2)); };
    ExportOwner.AskUserAnswers = {auRetry};
    ASSERT_TRUE(Export(etFolder, Options));
    EXPECT_EQ(ExportOwner.TakeEvents("AskUser").size(), 1u);
    EXPECT_TRUE(Exists("Invoices/Page 3.tif"));
}

TEST_F(BatchExporter, AbortAfterAnItemFailed_KeepsWhatWasDelivered) {
    LosePageFile(Child(4));
    // No answer is prepared, and the owner then aborts. Items after the failed one are not tried,
    // but the four before it stay delivered and counted.
    EXPECT_FALSE(Export(etFolder, Options));
    EXPECT_EQ(ExportOwner.TakeEvents("AskUser"),
              (std::vector<std::string>{PageFileDeletedQuestion()}));
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(Exists("Invoices/Contract (2).tif"));
    EXPECT_FALSE(Exists("Invoices/Page 6.tif"));
    EXPECT_FALSE(Exists("Invoices.xml"));
}

TEST_F(BatchExporter, WithoutOwner_TheFirstFailureAbortsUnasked) {
    LosePageFile(Child(1));
    // A separate exporter without an owner that still works on the fixture's state, so its
    // exported indices can be checked in the same way.
    CBatchExporter exporter(Batch, nullptr, &Host);
    EXPECT_FALSE(
        exporter.Export(etFolder, Options, ResultPath, Exported, ItemToRemove, DestinationId));
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0}));
    EXPECT_TRUE(ExportOwner.TakeEvents().empty());
}

// A failure after the items (here the description) asked and retried runs
// the export again as a resume: the items are not written twice.
TEST_F(BatchExporter, RetryAfterTheDescriptionFailed_ResumesWithoutRewriting) {
    // Puts a folder where the description file belongs, as soon as the batch folder exists. The
    // items can then be written, but the description cannot.
    Host.OnPump = [this] {
        if (Exists("Invoices") && !Exists("Invoices.xml"))
            FS::MakeDir(Root.File(u"Invoices.xml"));
    };
    ExportOwner.BeforeAnswer = [this] {
        // The hook goes first, or the next pump would create the blocking folder again. The text
        // put into "Page 3.tif" is a marker: it survives only if the retry does not write that
        // item again.
        Host.OnPump = nullptr;
        FS::DelTree(Root.File(u"Invoices.xml"));
        Root.Write(u"Invoices/Page 3.tif", "delivered");
    };
    ExportOwner.AskUserAnswers = {auRetry};
    ASSERT_TRUE(Export(etFolder, Options));
    EXPECT_EQ(ExportOwner.TakeEvents("AskUser").size(), 1u);
    EXPECT_EQ(FS::ReadFileBytes(Root.File(u"Invoices/Page 3.tif")), "delivered");
    EXPECT_TRUE(FS::AccessFile(Root.File(u"Invoices.xml")));
}

TEST_F(BatchExporter, ResumeWithEveryItemDelivered_WritesOnlyTheDescription) {
    ASSERT_TRUE(Export(etFolder, Options));
    FS::Remove(Root.File(u"Invoices.xml"));
    Root.Write(u"Invoices/Page 3.tif", "delivered");
    ASSERT_TRUE(Export(etFolder, Options));
    EXPECT_EQ(FS::ReadFileBytes(Root.File(u"Invoices/Page 3.tif")), "delivered");
    EXPECT_TRUE(FS::AccessFile(Root.File(u"Invoices.xml")));
}

TEST_F(BatchExporter, ErrorTextWithLineBreaks_IsAskedOnOneLine) {
    static_cast<CDocument&>(Child(1)).Rename(u"Contract\r\nof\tMay");
    EXPECT_FALSE(Export(etFolder, Options));
    // Each control character becomes one space: "\r\n" gives the two spaces after "Contract", and
    // the tab gives the one before "May".
    EXPECT_EQ(ExportOwner.TakeEvents("AskUser"),
              (std::vector<std::string>{
                  "AskUser " +
                  VObj::GetMessageText(ERR_PL_EXPORT_BAD_NAME, u"Contract  of May").ToUtf8()}));
}

TEST_F(BatchExporter, DestinationTypes_OutsideTheFourAreABrokenInvariant) {
    // A value beyond the known types is a programming error, so it leaves Export as an exception
    // and the operator is not asked.
    EXPECT_THROW(Export(TExportType(4), Options), VObj::CInternalError);
    // A server destination without a project address: a failure the
    // operator is told of.
    EXPECT_FALSE(Export(etHL, Options));
    EXPECT_EQ(ExportOwner.TakeEvents("AskUser").size(), 1u);
}

} // namespace

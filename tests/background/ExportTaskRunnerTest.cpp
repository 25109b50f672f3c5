/*
 * Runs export tasks directly in the test process and checks the files they leave behind. Each test
 * writes a task or result file, calls the runner, and reads the result file back. In these calls
 * the first argument of the file functions tells the two apart: true for the task file, false for
 * the result. The tests cover a finished run, a cancelled one, an interrupted one, and failure
 * results written without a run.
 */
#include "background/ExportTaskRunner.h"

#include "export/ExportFixture.h"
#include "export/ExportTaskFile.h"
#include "export/ExportTaskJournal.h"
#include "foundation/SharedDefs.h"
#include "resources/messages/background.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace {

using VObj::CUnicodeString;
namespace FS = VObj::FileSystem;

// The runner in this process; the program around it is tested in
// tests/apps.
class ExportTaskRunner : public CExportFixture {
protected:
    void SetUp() override {
        CExportFixture::SetUp();
        BuildStandardBatch();
        Options = WithFolder(FolderOptions(ifTif, icGray));
    }
    // An empty optional means that no result could be read, so the tests assert it before they
    // look inside.
    static std::optional<CExportTaskFileContent> ReadResult(int32_t taskId) {
        CExportTaskFileContent result;
        if (!ReadExportTaskFile(false, taskId, nullptr, result))
            return std::nullopt;
        return result;
    }

    CExportOptions Options;
    CExportTaskRunner Runner;
};

// A resumed task cancelled before it ran keeps its resume values, so that
// its batch can still be resumed.
TEST_F(ExportTaskRunner, FailureResult_KeepsTheResumeValuesOfTheTaskFile) {
    // Indices with a gap, 0 and 2, show that the set itself is kept and not just a number of
    // items.
    VObj::CHashTable<int32_t> exported;
    exported.Set(0);
    exported.Set(2);
    WriteExportTaskFile(true, 4, etFolder, Batch, &Options, Root.File(u"Invoices"), {}, {},
                        exported, Root.File(u"Invoices/Contract.tif"), 3, false);
    Runner.WriteFailureResult(4, u"Cancelled before it started.");

    // Writing the failure result also consumes the task file.
    EXPECT_FALSE(FS::AccessFile(GetBatchXmlFilePath(4, true)));
    const auto result = ReadResult(4);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->Success);
    EXPECT_EQ(result->Notes, u"Cancelled before it started.");
    EXPECT_FALSE(result->Time.IsEmpty());
    EXPECT_EQ(result->ExportType, etFolder);
    EXPECT_EQ(result->ExportOptions.FolderOptions, Options.FolderOptions);
    EXPECT_EQ(result->ResultPath, Root.File(u"Invoices"));
    EXPECT_EQ(result->ItemToRemove, Root.File(u"Invoices/Contract.tif"));
    EXPECT_EQ(result->DestID, 3);
    EXPECT_EQ(result->ExportedItemIndices, exported);
}

TEST_F(ExportTaskRunner, Run_KeepsTheTaskFileUntilItsResultIsWritten) {
    WriteExportTaskFile(true, 8, etFolder, Batch, &Options, {}, {}, {}, VObj::CHashTable<int32_t>(),
                        {}, -1, false);
    const std::atomic<bool> cancel{false};
    EXPECT_TRUE(Runner.RunTask(8, cancel));
    EXPECT_TRUE(ReadResult(8));
    // None of the three traces of a run may remain: the task file, the running file, and the
    // journal.
    for (const CUnicodeString& left :
         {GetBatchXmlFilePath(8, true), GetRunningTaskFilePath(8), CExportTaskJournal::GetPath(8)})
        EXPECT_FALSE(FS::Exists(left)) << left.ToUtf8();
    EXPECT_TRUE(Runner.FindInterruptedTasks().empty());
}

// The process was killed while it ran task 4: its running file and journal
// give the failure result what was delivered, and where.
TEST_F(ExportTaskRunner, InterruptedTask_FailsWithWhatItsJournalRecorded) {
    WriteExportTaskFile(true, 4, etFolder, Batch, &Options, {}, {}, {}, VObj::CHashTable<int32_t>(),
                        {}, -1, false);
    // Puts the task in the state of a started run: the file has its running name and no result
    // exists.
    FS::Rename(GetBatchXmlFilePath(4, true), GetRunningTaskFilePath(4));
    // Left at its defaults, so the values expected below can only come from the two Record calls.
    CExportTaskFileContent start;
    {
        CExportTaskJournal journal(4, start);
        // The line break in the name checks that the journal can hold a path that spans lines.
        CUnicodeString path = Root.File(u"Invoices\n1");
        VObj::CHashTable<int32_t> delivered;
        CUnicodeString remove;
        int32_t destination = -1;
        // The later changes to delivered and remove reach the second Record through this same
        // object, without it being filled again.
        CExportResumeValues resume{path, delivered, remove, destination};
        journal.Record(resume);
        delivered.Set(1);
        delivered.Set(3);
        remove = Root.File(u"Invoices/Contract.tif");
        journal.Record(resume);
    }
    {
        // Cut short by the kill.
        std::ofstream(CExportTaskJournal::GetPath(4).ToUtf8(), std::ios::app) << "item 5";
    }
    // The running file left behind is what makes task 4 show up here; after the failure result the
    // list is empty again.
    EXPECT_EQ(Runner.FindInterruptedTasks(), std::vector<int32_t>{4});
    Runner.WriteFailureResult(4, u"interrupted");
    const auto result = ReadResult(4);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->Success);
    EXPECT_EQ(result->Notes, u"interrupted");
    EXPECT_EQ(result->ResultPath, Root.File(u"Invoices\n1"));
    EXPECT_EQ(result->ItemToRemove, Root.File(u"Invoices/Contract.tif"));
    VObj::CHashTable<int32_t> expected;
    expected.Set(1);
    expected.Set(3);
    EXPECT_EQ(result->ExportedItemIndices, expected);
    EXPECT_FALSE(FS::Exists(GetRunningTaskFilePath(4)));
    EXPECT_FALSE(FS::Exists(CExportTaskJournal::GetPath(4)));
    EXPECT_TRUE(Runner.FindInterruptedTasks().empty());
}

// A late failure must not replace a success that was already reported, or the finished export
// would look undone.
TEST_F(ExportTaskRunner, FailureResult_LeavesAResultThatIsThere) {
    WriteExportTaskFile(false, 5, etFolder, nullptr, nullptr, u"/done", u"now", {},
                        VObj::CHashTable<int32_t>(), {}, -1, true);
    Runner.WriteFailureResult(5, u"late");
    const auto result = ReadResult(5);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->Success);
    EXPECT_EQ(result->ResultPath, u"/done");
}

TEST_F(ExportTaskRunner, CancelBeforeTheStart_WritesACancelledResultAndExportsNothing) {
    WriteExportTaskFile(true, 6, etFolder, Batch, &Options, {}, {}, {}, VObj::CHashTable<int32_t>(),
                        {}, -1, false);
    // Set before the run begins, so RunTask returns false, and the empty folder shows that no file
    // was exported. A result is still written.
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(Runner.RunTask(6, cancel));
    const auto result = ReadResult(6);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->Success);
    EXPECT_EQ(result->Notes, VObj::GetMessageText(MSG_PL_BACKGROUND_EXPORT_CANCELLED));
    EXPECT_TRUE(result->ExportedItemIndices.IsEmpty());
    EXPECT_TRUE(ReadTree(Root.PathUtf8()).empty());
    // The station's batch is left as it was.
    EXPECT_EQ(Batch->GetExportStage(), esBefore);
}

} // namespace

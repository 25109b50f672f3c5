/*
 * Exports batches of a fixture workspace through a CExportDriver whose collaborators are fakes,
 * then checks what is left behind: stage, result, partly-export records, files, log and posted
 * messages. In the station, Runs.Script plays the exporter and its return value says whether the
 * run succeeded. With Host.Background set, the driver writes a task file, passes the id to Tasks
 * and leaves the batch in esProcess. The tests then play the other process: they write the result
 * file first and send OnExportBatchProcessed with the same id afterwards. That id ties together
 * the batch's waiting list, the file names, the records and the marks on the children.
 */
#include "shell/ExportDriver.h"

#include "export/ExportTaskFile.h"
#include "foundation/SharedDefs.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/background.h"
#include "resources/messages/shell.h"
#include "shell/ShellFakes.h"
#include "support/MessagePosterRecorder.h"
#include "workspace/WorkspaceFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace FS = VObj::FileSystem;
using VObj::CUnicodeString;

namespace {

using namespace ShellFakes;

// The default batch has two documents with 2 + 1 pages. The "(3 pages)" expected in the log and
// the two-character strings from Marks both depend on that shape.
class ExportDriverTest : public CWorkspaceFixture {
protected:
    // The base fixture has to be set up first, because the driver is built on Ws() and the batch
    // is added to that workspace.
    void SetUp() override {
        CWorkspaceFixture::SetUp();
        Driver = std::make_unique<CExportDriver>(Ws(), Host, Tasks, Runs, Files, Clock);
        Batch = &AddBatch("Invoices");
        AddPages(AddDocument(*Batch, "First"), 2);
        AddPages(AddDocument(*Batch, "Second"), 1);
    }
    // Reverse order of SetUp: the driver goes before the base fixture takes down what the driver
    // was built on.
    void TearDown() override {
        Driver.reset();
        CWorkspaceFixture::TearDown();
    }

    // Fills in nothing but the folder. TaskId keeps its default, so this is a new export unless a
    // test sets the id of an existing record, as the exception test does with 7.
    CExportRequest FolderRequest(const char16_t* folder = u"/exports") {
        CExportRequest request;
        request.Options.FolderOptions.Path = folder;
        return request;
    }
    // A result file of the background process.
    static void WriteResult(int32_t taskId, bool success, const CUnicodeString& notes = {},
                            std::initializer_list<int32_t> indices = {}) {
        // Path and time are fixed. The time differs on purpose from anything the clock could
        // format, so a test can tell that it came from the file.
        CExportTaskFileContent content;
        content.ResultPath = u"/exports/Invoices";
        content.Time = u"yesterday";
        content.Notes = notes;
        content.Success = success;
        // The indices are positions among the batch's children, counted from 0: {1} means the
        // second child was delivered.
        for (int32_t index : indices)
            content.ExportedItemIndices.Set(index);
        // The false picks the result file of the task, the same one that TaskFileExists(taskId,
        // false) looks for.
        WriteExportTaskFile(false, taskId, nullptr, content);
    }
    // With task true this looks for the file the station hands over, with false for the answer of
    // the background process.
    static bool TaskFileExists(int32_t taskId, bool task) {
        return FS::AccessFile(GetBatchXmlFilePath(taskId, task));
    }
    static std::string LogText() {
        // The log holds 16-bit characters, so the byte count is halved for the length and an odd
        // last byte would be dropped. The UTF-8 result can be searched with plain literals.
        const std::string bytes = FS::ReadFileBytes(GetLogFolderFilePath(LogFileName));
        return CUnicodeString(std::u16string(reinterpret_cast<const char16_t*>(bytes.data()),
                                             bytes.size() / 2))
            .ToUtf8();
    }
    static std::string Text(VObj::CMessageId id) { return VObj::GetMessageText(id).ToUtf8(); }
    // The marks of the batch's children for the task, as "10" for the first
    // marked and the second not.
    std::string Marks(int32_t taskId) const {
        std::string marks;
        // Only direct children of Batch are visited, so here the marks belong to documents and not
        // to their pages.
        for (CWorkspaceItem* child = Batch->First(); child; child = child->Next())
            marks += child->IsExportedBy(taskId) ? "1" : "0";
        return marks;
    }
    // Each run delivers those children, asks the operator about a failure
    // and stops.
    void FailRunsWith(const char* question, std::initializer_list<int32_t> children) {
        // The list is copied into a vector because the array behind an initializer_list ends with
        // the caller's expression, while the script runs later. The question stays a bare pointer,
        // so callers must pass text that outlives the run, such as a literal.
        Runs.Script = [question, delivered = std::vector<int32_t>(children)](CRunCall& call) {
            for (int32_t index : delivered)
                call.Indices.Set(index);
            call.ResultPath = u"/exports/Invoices";
            // The text asked here is what the driver later records as the reason of the failure.
            // Returning false without a question leaves no reason.
            call.Owner.AskUser(question);
            return false;
        };
    }

    TestSupport::CMessagePosterRecorder Posted;
    CFakeHost Host{Owner};
    CFakeTasks Tasks;
    CFakeRuns Runs;
    CRecordingFiles Files;
    CFixedClock Clock;
    // Declared after the fakes it is given, so it would be destroyed before them even without the
    // reset in TearDown.
    std::unique_ptr<CExportDriver> Driver;
    // Belongs to the workspace. A test that lets the driver remove this batch must not read
    // through the pointer afterwards.
    CBatch* Batch = nullptr;
};

TEST_F(ExportDriverTest, InStation_Success_CompletesWithResultAndTime) {
    Runs.Script = [](CRunCall& call) {
        call.ResultPath = u"/exports/Invoices";
        return true;
    };
    Driver->ExportBatch(*Batch, FolderRequest());

    EXPECT_EQ(Batch->GetExportStage(), esComplete);
    EXPECT_EQ(Batch->GetExportResult(), u"/exports/Invoices");
    // No other process supplies a time here, so the driver takes it from its clock. Compare the
    // background test, where the result file's own text is kept.
    EXPECT_EQ(Batch->GetExportTime(), Clock.Time.UnicodeFormat(u"%c"));
    EXPECT_TRUE(Batch->GetPartlyExportTasks().IsEmpty());
    EXPECT_EQ(Host.Log, std::vector<std::string>{"General Invoices"});
    EXPECT_FALSE(Driver->IsExportRunning());
    const std::string log = LogText();
    EXPECT_NE(log.find("Batch \"Invoices\" is being sent to /exports"), std::string::npos) << log;
    EXPECT_NE(log.find("was exported to /exports/Invoices (3 pages)"), std::string::npos) << log;
}

// A failed run with a known reason keeps all that a resume needs: the path reached, the options
// and the marks of what was already delivered.
TEST_F(ExportDriverTest, InStation_FailureQuestion_RecordsPartlyExportWithItsText) {
    FailRunsWith("The disk is full.", {0});
    Driver->ExportBatch(*Batch, FolderRequest());

    EXPECT_EQ(Batch->GetExportStage(), esPartlyExported);
    ASSERT_EQ(Batch->GetPartlyExportTasks().GetCount(), 1);
    const CPartlyExportTask& record = Batch->GetPartlyExportTasks()[0];
    EXPECT_EQ(record.Reason, u"The disk is full.");
    EXPECT_EQ(record.ResultPath, u"/exports/Invoices");
    EXPECT_EQ(record.ExportOptions.FolderOptions.Path, u"/exports");
    // Index 0 was delivered, so the first of the two documents is marked under the record's own
    // task id and the second is not.
    EXPECT_EQ(Marks(record.TaskID), "10");
    EXPECT_NE(LogText().find("failed: The disk is full."), std::string::npos);
}

// A run that returns false is judged by what happened during that run: cancelled by the operator,
// cancelled by closing, or neither. Only the first two leave a record, because the last has no
// reason to store.
TEST_F(ExportDriverTest, InStation_StopReasons_AreThisRunsOwn) {
    struct CCase {
        const char* Name;
        std::function<void(CExportDriver&, CBatch&)> Stop; // during the run; null: none
        TExportStage Stage;
        std::string Reason;
        bool LoggedAsCancel;
    };
    const std::vector<CCase> cases = {
        {"cancel", [](CExportDriver& d, CBatch& b) { d.CancelExport(b); }, esPartlyExported,
         Text(MSG_PL_CANCELED), true},
        {"close", [](CExportDriver& d, CBatch&) { d.CancelForClose(); }, esPartlyExported,
         Text(MSG_PL_CANCELED_BY_CLOSE), true},
        // A question of an earlier run (or of anyone else) is not this run's.
        {"none", nullptr, esBefore, "", false},
    };
    // This run fails with a question before the cases start, so there is an old text that could
    // wrongly turn up in the "none" case.
    FailRunsWith("Earlier failure.", {});
    Driver->ExportBatch(AddBatch("Earlier", Batch), FolderRequest());
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Batch->SetExportStage(esBefore);
        // Taking a record shortens the list, so index 0 is the next one until none is left.
        // Otherwise the count of 1 below would fail from the second case on.
        while (!Batch->GetPartlyExportTasks().IsEmpty())
            Batch->TakePartlyExportTask(Batch->GetPartlyExportTasks()[0].TaskID);
        bool cancelled = false;
        // Capturing locals by reference works because the script runs inside the ExportBatch call
        // below, while they still exist.
        Runs.Script = [&](CRunCall& call) {
            if (c.Stop)
                c.Stop(*Driver, *Batch);
            // Read after Stop, so it shows that the cancellation reached the running call at once.
            cancelled = call.Cancelled;
            return false;
        };
        Driver->ExportBatch(*Batch, FolderRequest());
        EXPECT_EQ(cancelled, c.Stop != nullptr);
        EXPECT_EQ(Batch->GetExportStage(), c.Stage);
        if (c.Reason.empty()) {
            EXPECT_TRUE(Batch->GetPartlyExportTasks().IsEmpty());
        } else {
            ASSERT_EQ(Batch->GetPartlyExportTasks().GetCount(), 1);
            EXPECT_EQ(Batch->GetPartlyExportTasks()[0].Reason.ToUtf8(), c.Reason);
        }
        const std::string log = LogText();
        // The log also holds the runs of the previous cases, so the search starts at the last
        // matching entry. If there were none, rfind would return npos and substr would throw,
        // which fails the test.
        const std::string tail = log.substr(log.rfind("Invoices\" to"));
        EXPECT_EQ(tail.find("was cancelled") != std::string::npos, c.LoggedAsCancel) << tail;
    }
}

// A batch that carries a capture server task is reported to the host with its task number instead
// of getting a partly-export record, even though a reason and a delivered child exist.
TEST_F(ExportDriverTest, InStation_CaptureServerTaskFailure_GoesBackWithoutRecord) {
    CRegistrationParams none;
    CBatch* taskBatch = Ws().NewBatch(Batch, {}, 42, &none, u"Rescan", std::nullopt, nullptr, true);
    AddPages(*taskBatch, 1);
    FailRunsWith("The server refused.", {0});
    Driver->ExportBatch(*taskBatch, FolderRequest());

    EXPECT_EQ(taskBatch->GetExportStage(), esBefore);
    EXPECT_TRUE(taskBatch->GetPartlyExportTasks().IsEmpty());
    EXPECT_EQ(Host.Log, std::vector<std::string>{"Rescan 42 failed"});
}

// An exception passes through ExportBatch to the caller. The resumed record 7 and the stage must
// survive it, and the running flag must be cleared, or later exports would be refused.
TEST_F(ExportDriverTest, InStation_ExceptionFromExporter_LeavesStageAndRecord) {
    Batch->AddPartlyExportTask(7, u"/exports/Invoices", {}, -1, {}, u"stopped", etFolder, {});
    Batch->SetExportStage(esPartlyExported);
    // The return type is spelled out because the body returns no value; it would be deduced as
    // void and would not fit a script that must yield bool.
    Runs.Script = [](CRunCall&) -> bool { VOBJ_INTERNAL_ERROR(); };
    CExportRequest request = FolderRequest();
    request.TaskId = 7;

    EXPECT_THROW(Driver->ExportBatch(*Batch, request), VObj::CInternalError);
    EXPECT_EQ(Batch->GetExportStage(), esPartlyExported);
    EXPECT_TRUE(Batch->HasPartlyExportTask(7));
    EXPECT_FALSE(Driver->IsExportRunning());
}

// Both requests are made from inside a running export. A direct export is refused with an error,
// while a resume posts itself again to be tried later.
TEST_F(ExportDriverTest, ExportWhileOneRuns_IsRefusedAndResumeWaits) {
    CBatch& other = AddBatch("Other", Batch);
    AddPages(other, 1);
    other.AddPartlyExportTask(9, u"/exports/Other", {}, -1, {}, u"stopped", etFolder, {});
    other.SetExportStage(esPartlyExported);
    bool refused = false;
    Runs.Script = [&](CRunCall&) {
        // Caught inside the script, so that the refusal does not unwind the outer run, which still
        // has to finish.
        try {
            Driver->ExportBatch(other, FolderRequest());
        } catch (const VObj::CCheckException& e) {
            refused = e.GetErrorId() == ERR_PL_EXPORT_RUNNING;
        }
        Driver->OnExportBatchResume(9);
        return true;
    };
    Driver->ExportBatch(*Batch, FolderRequest());

    EXPECT_TRUE(refused);
    // The outer run is the only one that reached the runner.
    EXPECT_EQ(Runs.Calls.size(), 1u);
    EXPECT_EQ(other.GetExportStage(), esPartlyExported);
    using CMessage = TestSupport::CMessagePosterRecorder::CMessage;
    // The posted message carries the task id as its first parameter, which is all that is needed
    // to find the record again.
    const std::vector<CMessage> resume = {{WM_TOVIN_PAPERLANE_EXPORT_BATCH_RESUME, 9, 0}};
    EXPECT_EQ(Posted.GetPosted(), resume);

    // The re-posted request runs once nothing else does.
    Runs.Script = nullptr;
    // With no script set the fake run succeeds, so the record is used up and the batch completes.
    Driver->OnExportBatchResume(9);
    EXPECT_EQ(Runs.Calls.size(), 2u);
    EXPECT_EQ(other.GetExportStage(), esComplete);
    EXPECT_FALSE(other.HasPartlyExportTask(9));
}

// Follows one task from hand-over to result, and then checks that its notice works only once.
TEST_F(ExportDriverTest, Background_HandsOverAndAppliesTheResult) {
    Host.Background = true;
    Driver->ExportBatch(*Batch, FolderRequest());

    ASSERT_EQ(Tasks.Log.size(), 1u);
    ASSERT_EQ(Batch->GetExportTaskIDs().GetCount(), 1);
    // Copied now, because applying the result empties the list.
    const int32_t id = Batch->GetExportTaskIDs()[0];
    EXPECT_EQ(Tasks.Log[0], "Add " + std::to_string(id));
    EXPECT_EQ(Batch->GetExportStage(), esProcess);
    EXPECT_TRUE(TaskFileExists(id, true));
    EXPECT_EQ(Host.Pumps, 1);
    EXPECT_TRUE(Runs.Calls.empty());

    // The file must exist before the notice is sent: the notice brings only the id, and everything
    // else is read from the file.
    WriteResult(id, true);
    Driver->OnExportBatchProcessed(id);
    EXPECT_EQ(Batch->GetExportStage(), esComplete);
    EXPECT_TRUE(Batch->GetExportTaskIDs().IsEmpty());
    EXPECT_EQ(Batch->GetExportResult(), u"/exports/Invoices");
    EXPECT_EQ(Batch->GetExportTime(), u"yesterday");
    EXPECT_FALSE(TaskFileExists(id, false));

    // A second notice for the same task finds nothing to do.
    Batch->SetExportStage(esBefore);
    // The batch no longer waits for this id. The stage was set back first so that a second
    // application of the result would show.
    Driver->OnExportBatchProcessed(id);
    EXPECT_EQ(Batch->GetExportStage(), esBefore);
}

// Success, the notes and the capture server task together decide the outcome. A failure with notes
// leaves a record, one without notes sends the batch back, and a batch with a server task goes
// back without a record even when there are notes.
TEST_F(ExportDriverTest, Background_ResultKinds) {
    struct CCase {
        const char* Name;
        bool Success;
        const char16_t* Notes;
        int32_t CaptureServerTask;
        TExportStage Stage;
        bool Record;
        // The beginning of the first host entry; an empty text expects no entry.
        std::string HostLog;
    };
    const CCase cases[] = {
        {"success", true, u"", -1, esComplete, false, "General B"},
        {"failure with reason", false, u"Server down.", -1, esPartlyExported, true, "Task B"},
        {"failure without reason", false, u"", -1, esBefore, false, ""},
        {"task batch failure", false, u"Server down.", 5, esBefore, false, "Rescan 5 failed"},
        {"task batch success", true, u"", 5, esComplete, false, "Rescan 5 ok"},
    };
    Host.Background = true;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Host.Log.clear();
        CRegistrationParams none;
        CBatch* batch =
            Ws().NewBatch(Batch, {}, c.CaptureServerTask, &none, u"B", std::nullopt, nullptr, true);
        AddPages(*batch, 2);
        Driver->ExportBatch(*batch, FolderRequest());
        const int32_t id = batch->GetExportTaskIDs()[0];
        // Position 1 of the two pages counts as delivered, so where a record is kept the last page
        // is marked and the first is not.
        WriteResult(id, c.Success, c.Notes, {1});
        Driver->OnExportBatchProcessed(id);
        EXPECT_EQ(batch->GetExportStage(), c.Stage);
        EXPECT_EQ(batch->HasPartlyExportTask(id), c.Record);
        if (c.Record) {
            EXPECT_TRUE(batch->Last()->IsExportedBy(id));
            EXPECT_FALSE(batch->First()->IsExportedBy(id));
        }
        // A successful export releases the server task. For the batches that had none, the value
        // was -1 from the start.
        if (c.Success) {
            EXPECT_EQ(batch->GetCaptureServerTaskID(), -1);
        }
        std::string hostLog = Host.Log.empty() ? "" : Host.Log[0];
        // Compares by prefix but keeps a useful message: a matching entry is replaced by the
        // expected text, while any other stays whole and is printed by the check below.
        if (!c.HostLog.empty() && hostLog.rfind(c.HostLog, 0) == 0)
            hostLog = c.HostLog;
        EXPECT_EQ(hostLog, c.HostLog);
        batch->SetExportStage(esBefore);
        // The scope lasts to the end of the iteration, so the removal falls into its undo group.
        CUndoGroupScope group(Undo());
        Ws().RemoveBatch(*batch, true);
    }
}

// The id and the stage must be recorded before AddTask is called, or this early notice would find
// no waiting batch. Nothing after the call may set the stage back to esProcess.
TEST_F(ExportDriverTest, Background_FastResultDuringHandOver_IsApplied) {
    Host.Background = true;
    Tasks.OnAdd = [this](int32_t id) {
        // The process answers before AddTask has returned.
        WriteResult(id, true);
        Driver->OnExportBatchProcessed(id);
    };
    Driver->ExportBatch(*Batch, FolderRequest());

    EXPECT_EQ(Batch->GetExportStage(), esComplete);
    EXPECT_TRUE(Batch->GetExportTaskIDs().IsEmpty());
    EXPECT_EQ(Batch->GetExportResult(), u"/exports/Invoices");
}

// When the background cannot be reached, the batch must look as it did before the attempt: waiting
// id and task file gone, record and marks kept.
TEST_F(ExportDriverTest, Background_FailedHandOver_UndoesEverything) {
    // A resume, so that the partly-export record and its marks must stay too.
    Batch->AddPartlyExportTask(7, u"/exports/Invoices", {}, -1, u"then", u"stopped", etFolder, {});
    Batch->First()->SetExportedBy(7, true);
    Batch->SetExportStage(esPartlyExported);
    Host.Background = true;
    Tasks.OnAdd = [](int32_t) { VObj::GenerateCheck(ERR_PL_PAPERLANE_BACKGROUND_NOT_FOUND, u"x"); };
    // The error raised by AddTask does not leave this call. It ends as a warning to the operator.
    Driver->OnExportBatchResume(7);

    EXPECT_EQ(Batch->GetExportStage(), esPartlyExported);
    EXPECT_TRUE(Batch->GetExportTaskIDs().IsEmpty());
    EXPECT_TRUE(Batch->HasPartlyExportTask(7));
    EXPECT_EQ(Marks(7), "10");
    EXPECT_FALSE(TaskFileExists(7, true));
    ASSERT_EQ(Warnings.Warnings.size(), 1u);
    EXPECT_NE(Warnings.Warnings[0].find("cannot be reached"), std::string::npos);
    EXPECT_EQ(Host.Pumps, 0);
}

// A resume keeps its task id 7. The record's data moves into the task file, and the record and its
// marks leave the workspace once the hand-over has succeeded.
TEST_F(ExportDriverTest, Background_ResumeHandsOverTheRecordAndTakesIt) {
    Batch->AddPartlyExportTask(7, u"/exports/Invoices", u"Second", 3, u"then", u"stopped", etFolder,
                               {});
    Batch->First()->SetExportedBy(7, true);
    Batch->SetExportStage(esPartlyExported);
    Host.Background = true;
    Driver->OnExportBatchResume(7);

    EXPECT_EQ(Tasks.Log, std::vector<std::string>{"Add 7"});
    EXPECT_EQ(Batch->GetExportStage(), esProcess);
    EXPECT_FALSE(Batch->HasPartlyExportTask(7));
    EXPECT_EQ(Marks(7), "00");
    EXPECT_TRUE(TaskFileExists(7, true));
    // Taken from the recording of written files. Had nothing been written for 7, the lookup would
    // yield empty content and the checks below would fail.
    const CExportTaskFileContent& task = Files.Written[7];
    EXPECT_EQ(task.ResultPath, u"/exports/Invoices");
    EXPECT_EQ(task.ItemToRemove, u"Second");
    EXPECT_EQ(task.DestID, 3);
    // The mark on the first document was turned into index 0 of the file, the only one delivered
    // so far.
    EXPECT_TRUE(task.ExportedItemIndices.Has(0));
    EXPECT_EQ(task.ExportedItemIndices.GetCount(), 1);
    EXPECT_NE(LogText().find("is being resumed"), std::string::npos);
}

// Results that already lie on disk are applied before the remaining tasks are given up. In the
// opposite order the first batch would go back although its export had finished.
TEST_F(ExportDriverTest, LostConnection_AppliesExistingResultsThenReturnsTheRest) {
    Host.Background = true;
    CBatch& second = AddBatch("Second", Batch);
    AddPages(second, 1);
    Driver->ExportBatch(*Batch, FolderRequest());
    Driver->ExportBatch(second, FolderRequest());
    const int32_t firstId = Batch->GetExportTaskIDs()[0];
    WriteResult(firstId, true);

    // Id 0 names no task; it reports that the connection is lost and concerns every waiting batch.
    Driver->OnExportBatchProcessed(0);
    EXPECT_EQ(Batch->GetExportStage(), esComplete);
    EXPECT_EQ(Batch->GetExportResult(), u"/exports/Invoices");
    EXPECT_EQ(second.GetExportStage(), esBefore);
    EXPECT_TRUE(Batch->GetExportTaskIDs().IsEmpty());
    EXPECT_TRUE(second.GetExportTaskIDs().IsEmpty());
    EXPECT_FALSE(TaskFileExists(firstId, false));
}

// A notice without a result file counts as a failure without a reason, so the batch goes back and
// is not left waiting.
TEST_F(ExportDriverTest, ResultWithoutFile_EndsTheWaitingTaskAsFailure) {
    Host.Background = true;
    Driver->ExportBatch(*Batch, FolderRequest());
    const int32_t id = Batch->GetExportTaskIDs()[0];

    // A result for a task nobody waits for is consumed and changes nothing.
    WriteResult(id + 100, true);
    // No batch waits for this id. The file is still removed, and the batch that waits for another
    // id keeps its stage.
    Driver->OnExportBatchProcessed(id + 100);
    EXPECT_FALSE(TaskFileExists(id + 100, false));
    EXPECT_EQ(Batch->GetExportStage(), esProcess);

    Driver->OnExportBatchProcessed(id);
    EXPECT_EQ(Batch->GetExportStage(), esBefore);
    EXPECT_TRUE(Batch->GetExportTaskIDs().IsEmpty());
}

// Cancelling a background export is a request: the batch stays in esProcess until the process
// answers. If the request cannot be delivered, no answer can be expected, so the batch goes back
// with a warning.
TEST_F(ExportDriverTest, CancelExport_AsksTheBackgroundOrTreatsItAsLost) {
    Host.Background = true;
    Driver->ExportBatch(*Batch, FolderRequest());
    const int32_t id = Batch->GetExportTaskIDs()[0];

    Driver->CancelExport(*Batch);
    EXPECT_EQ(Tasks.Log.back(), "Cancel " + std::to_string(id));
    EXPECT_EQ(Batch->GetExportStage(), esProcess);

    Tasks.CancelFails = true;
    Driver->CancelExport(*Batch);
    EXPECT_EQ(Batch->GetExportStage(), esBefore);
    EXPECT_TRUE(Batch->GetExportTaskIDs().IsEmpty());
    EXPECT_EQ(Warnings.Warnings.size(), 1u);

    // A batch that waits for nothing goes back at once.
    Batch->SetExportStage(esProcess);
    Driver->CancelExport(*Batch);
    EXPECT_EQ(Batch->GetExportStage(), esBefore);
}

// The finished batch is deleted only when it is not the current one, so the operator does not lose
// the batch being worked on.
TEST_F(ExportDriverTest, DeleteAfterExport_RemovesOnlyAnIdleOtherBatch) {
    Host.Background = true;
    Host.DeleteAfterExport = true;
    CBatch& current = AddBatch("Current", Batch);
    AddPages(current, 1);
    Ws().SelectItem(&current, false, false);
    Driver->ExportBatch(*Batch, FolderRequest());
    Driver->ExportBatch(current, FolderRequest());
    // Counted after both hand-overs. The single step expected at the end is therefore the
    // deletion, and applying the two results adds none.
    const int32_t undoSteps = Undo().GetUndoCount();

    WriteResult(current.GetExportTaskIDs()[0], true);
    Driver->OnExportBatchProcessed(current.GetExportTaskIDs()[0]);
    EXPECT_EQ(current.GetExportStage(), esComplete);
    EXPECT_EQ(Ws().GetCurrentBatch(), &current);

    const int32_t id = Batch->GetExportTaskIDs()[0];
    WriteResult(id, true);
    Driver->OnExportBatchProcessed(id);
    // The tree is searched by name because Batch may no longer be used once the driver has removed
    // it.
    EXPECT_EQ(WorkspaceTree().find("Invoices"), std::string::npos);
    EXPECT_EQ(Undo().GetUndoCount(), undoSteps + 1);
    EXPECT_EQ(Ws().GetCurrentBatch(), &current);
}

// Record 8 is taken and the older record 3 stays, even though the batch is then complete.
TEST_F(ExportDriverTest, SendBatch_ResumesTheNewestRecord) {
    Batch->AddPartlyExportTask(3, u"/old", {}, -1, {}, u"a", etFolder, {});
    Batch->AddPartlyExportTask(8, u"/exports/Invoices", {}, -1, {}, u"b", etFolder, {});
    Batch->SetExportStage(esPartlyExported);
    CUnicodeString resumedFrom;
    Runs.Script = [&](CRunCall& call) {
        // The runner receives the path from the record before the run starts, which shows which
        // record was chosen.
        resumedFrom = call.ResultPath;
        return true;
    };
    Driver->SendBatch(*Batch);
    EXPECT_EQ(resumedFrom, u"/exports/Invoices");
    EXPECT_EQ(Batch->GetExportStage(), esComplete);
    EXPECT_TRUE(Batch->HasPartlyExportTask(3));
    EXPECT_FALSE(Batch->HasPartlyExportTask(8));

    Batch->SetExportStage(esPartlyExported);
    // One locked child is enough to refuse the whole batch. Record 3 is still there, so the
    // refusal is not for want of something to resume.
    Batch->First()->Lock();
    EXPECT_CHECK_ERROR(Driver->SendBatch(*Batch), ERR_PL_EXPORT_LOCKED_BATCH);
    Batch->First()->Unlock();
}

} // namespace

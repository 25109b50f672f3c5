/*
 * Sends a batch's export either to a background process or to an exporter run inside the station,
 * and turns the outcome into batch state. ExportBatch is the common entry; SendBatch and
 * OnExportBatchResume reach it through ResumeTask, which rebuilds a request from a stored record.
 * An in-station run reports by returning, so RunInStation records its result directly, while a
 * background result comes back later through OnExportBatchProcessed and ApplyResult. m_run and
 * m_runBatch mark the in-station run, and other paths check them before touching that batch's
 * stage. Resume requests that arrive at a bad moment are queued and posted again.
 */
#include "shell/ExportDriver.h"

#include "foundation/MessagePoster.h"
#include "foundation/PtrOwner.h"
#include "foundation/SharedDefs.h"
#include "foundation/StationLog.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/shell.h"
#include "workspace/Batch.h"
#include "workspace/ExportAddress.h"
#include "workspace/UndoStack.h"
#include "workspace/Workspace.h"

#include <utility>
#include <vector>

using VObj::CUnicodeString;

namespace {

// A zero time gives empty text instead of a formatted zero date; any other time uses the "%c" date
// and time form.
CUnicodeString FormatStartTime(const VObj::CTime& start) {
    return start.IsZero() ? CUnicodeString() : start.UnicodeFormat(u"%c");
}

} // namespace

// The in-station exporter's owner: the main window's, except that the
// failure questions of this run are kept as the run's stop reason.
class CExportDriver::CRunOwner final : public IWorkspaceCallback {
public:
    CRunOwner(CExportDriver& driver, IWorkspaceCallback& owner)
        : m_driver(driver), m_owner(owner) {}

    void OnItemsRemoving(const CWorkspaceItemList& items) override {
        m_owner.OnItemsRemoving(items);
    }
    void OnItemsInserted(const CWorkspaceItemList& items) override {
        m_owner.OnItemsInserted(items);
    }
    void OnItemsChanged(const CWorkspaceItemList& items) override { m_owner.OnItemsChanged(items); }
    void OnSelectionChanged(const CWorkspaceItemList& items) override {
        m_owner.OnSelectionChanged(items);
    }
    void ShowPage(CPage& page) override { m_owner.ShowPage(page); }
    void OnCurrentBatchChanged() override { m_owner.OnCurrentBatchChanged(); }
    bool IsItemExpanded(CWorkspaceItem& item) override { return m_owner.IsItemExpanded(item); }
    bool IsBatchTypeFilterOn() override { return m_owner.IsBatchTypeFilterOn(); }
    void SetProgress(int processed, int remaining, bool flag) override {
        m_owner.SetProgress(processed, remaining, flag);
    }
    void SetProgressText(const CUnicodeString& text) override { m_owner.SetProgressText(text); }
    void EndProgress() override { m_owner.EndProgress(); }
    // The reason and text are stored before the question is passed on, so they are in place
    // whatever the answer is or if the call throws. A later question in the same run replaces the
    // earlier text, so RecordFailedRun sees the last one.
    int AskUser(const CUnicodeString& question) override {
        m_driver.m_stopReason = esrFailure;
        m_driver.m_failureText = question;
        return m_owner.AskUser(question);
    }
    void UpdateViews() override { m_owner.UpdateViews(); }
    bool IsBusy() override { return m_owner.IsBusy(); }
    void StopScanning() override { m_owner.StopScanning(); }

private:
    CExportDriver& m_driver;
    IWorkspaceCallback& m_owner;
};

CExportDriver::CExportDriver(CWorkspace& workspace, IExportDriverHost& host,
                             IBackgroundTasks& tasks, IExportRunFactory& runs,
                             IExportTaskFiles& files, IExportClock& clock)
    : m_workspace(workspace), m_host(host), m_tasks(tasks), m_runs(runs), m_files(files),
      m_clock(clock) {}

CExportDriver::~CExportDriver() = default;

void CExportDriver::ExportBatch(CBatch& batch, CExportRequest request) {
    if (m_run)
        VObj::GenerateCheck(ERR_PL_EXPORT_RUNNING);
    const CUnicodeString destination =
        GetExportDestinationText(request.ResultPath, &request.Options, request.Type);
    // An empty ResultPath means a new export and is logged as a send; a filled one is logged as a
    // resume.
    WriteLog(VObj::GetMessageText(request.ResultPath.IsEmpty() ? MSG_PL_LOG_SEND_BATCH
                                                               : MSG_PL_LOG_RESUME_BATCH,
                                  batch.GetDisplayName(), destination),
             request.ResultPath);
    if (request.TaskId == -1)
        request.TaskId = m_workspace.NextTaskID();
    // Looked up before the export starts, because a failed run or a background result can add a
    // new record under the same task id, and that one must not be mistaken for the old one.
    const bool resumes = batch.HasPartlyExportTask(request.TaskId);

    // The destructor runs on normal return and on an exception alike, so resumes queued during
    // this export are not left waiting. It is set up after the running check, so a refused call
    // reposts nothing.
    struct CRepost {
        CExportDriver& Driver;
        ~CRepost() { Driver.RepostQueuedResumes(); }
    } repost{*this};
    if (m_host.IsRunBackgroundTasksOn())
        HandOver(batch, request, resumes);
    else
        RunInStation(batch, request, resumes);
    // Only the tree is touched here: RunInStation may already have removed the batch from the
    // workspace.
    m_host.InvalidateBatchTree();
}

void CExportDriver::HandOver(CBatch& batch, const CExportRequest& request, bool resumes) {
    CExportTaskFileContent content;
    content.ExportType = request.Type;
    content.ExportOptions = request.Options;
    content.ResultPath = request.ResultPath;
    content.ExportedItemIndices = request.ExportedItemIndices;
    content.ItemToRemove = request.ItemToRemove;
    content.DestID = request.DestinationId;
    // Written before any change to the batch, so an exception here leaves its stage and task ids
    // as they were.
    m_files.WritePendingTaskFile(request.TaskId, batch, content);

    // Recorded first: the result may be posted before AddTask returns.
    const TExportStage before = batch.GetExportStage();
    batch.SetExportStage(esProcess);
    batch.AddExportTaskID(request.TaskId);
    try {
        m_tasks.AddTask(request.TaskId);
    } catch (...) {
        batch.RemoveExportTaskID(request.TaskId);
        // The old stage comes back only when no other task is pending. With ids {5, 8} and a
        // failed hand-over of 8, task 5 is still out, so the batch stays in esProcess.
        if (batch.GetExportTaskIDs().IsEmpty())
            batch.SetExportStage(before);
        VObj::FileSystem::RemoveIgnoreErrors(GetBatchXmlFilePath(request.TaskId, true));
        VObj::WarningForCurrentException();
        return;
    }
    // Must come before the messages are pumped: a result handled there may add a new record under
    // this same id, which this call would then delete along with its item marks.
    if (resumes)
        TakeResumedRecord(batch, request.TaskId);
    try {
        m_host.PumpMessages();
    } catch (...) {
        VObj::WarningForCurrentException();
    }
}

void CExportDriver::RunInStation(CBatch& batch, CExportRequest& request, bool resumes) {
    const TExportStage before = batch.GetExportStage();
    batch.SetExportStage(esProcess);
    m_host.InvalidateBatchTree();
    // Taken before the run, so the stored time is when the export started, not when it ended.
    const CUnicodeString timeText = FormatStartTime(m_clock.Now());

    // The run is given a reference to this local object, so it has to be destroyed before this
    // method returns. Both the catch block and the later local that takes over m_run ensure that.
    CRunOwner owner(*this, m_host.GetExportOwner());
    m_stopReason = esrNone;
    m_failureText.Empty();
    m_run = m_runs.CreateRun(batch, owner, m_host.GetExportHost());
    m_runBatch = &batch;
    bool ok = false;
    try {
        // The steps below read the request again after this call, so anything the run writes back
        // into the result path or the exported positions reaches the log, the batch and the resume
        // record.
        ok =
            m_run->Export(request.Type, request.Options, request.ResultPath,
                          request.ExportedItemIndices, request.ItemToRemove, request.DestinationId);
    } catch (...) {
        m_run.reset();
        m_runBatch = nullptr;
        // With background tasks still pending, the batch stays in esProcess, since their results
        // are yet to come.
        if (batch.GetExportTaskIDs().IsEmpty())
            batch.SetExportStage(before);
        throw;
    }
    // Emptying m_run ends the running state before the outcome is recorded, so IsExportRunning is
    // already false in the host calls below. The run object itself lives until this method
    // returns.
    const std::unique_ptr<IExportRun> finished = std::move(m_run);
    m_runBatch = nullptr;
    // The old record goes before RecordFailedRun can add its replacement under the same task id;
    // in the other order the new record would be lost.
    if (resumes)
        TakeResumedRecord(batch, request.TaskId);

    if (!ok) {
        RecordFailedRun(batch, request, timeText);
        return;
    }
    WriteLog(VObj::GetMessageText(
                 MSG_PL_LOG_SUCCESS_EXPORT, batch.GetDisplayName(),
                 GetExportDestinationText(request.ResultPath, &request.Options, request.Type),
                 VObj::UnicodeStr(batch.GetPageCount())),
             request.ResultPath);
    // The stage is set before RemoveIfCompleted because CanDeleteBatch accepts only esComplete. A
    // removed batch gets no result or time text.
    batch.SetExportStage(esComplete);
    const int32_t captureServerTask = batch.GetCaptureServerTaskID();
    if (captureServerTask != -1)
        m_host.OnRescanTaskExportDone(captureServerTask, true);
    if (RemoveIfCompleted(batch))
        return;
    batch.ResetCaptureServerTask();
    batch.SetExportResult(request.ResultPath);
    batch.SetExportTime(timeText);
    m_host.RefreshBatchGeneralPage(batch);
}

// Decides whether a stopped run can be resumed. A cancelled batch with capture server task -1
// becomes esPartlyExported and gets a record. The same batch with task 12 goes to esBefore, the
// host is told the task failed, and no record is kept. A run that returned false with no stop
// reason also goes to esBefore.
void CExportDriver::RecordFailedRun(CBatch& batch, const CExportRequest& request,
                                    const CUnicodeString& timeText) {
    const CUnicodeString reason = GetStopText();
    const int32_t captureServerTask = batch.GetCaptureServerTaskID();
    const bool partly = !reason.IsEmpty() && captureServerTask == -1;
    batch.SetExportStage(partly ? esPartlyExported : esBefore);
    if (captureServerTask != -1)
        m_host.OnRescanTaskExportDone(captureServerTask, false);
    if (partly) {
        batch.AddPartlyExportTask(request.TaskId, request.ResultPath, request.ItemToRemove,
                                  request.DestinationId, timeText, reason, request.Type,
                                  request.Options);
        MarkExportedItems(batch, request.TaskId, request.ExportedItemIndices);
        m_host.RefreshBatchExportTask(batch, request.TaskId);
    }
    const CUnicodeString destination =
        GetExportDestinationText(request.ResultPath, &request.Options, request.Type);
    // Cancel and close are logged as a cancelled export. The other reasons are logged as a failure
    // with its text, which is empty for esrNone.
    if (m_stopReason == esrCancel || m_stopReason == esrClose)
        WriteLog(
            VObj::GetMessageText(MSG_PL_LOG_CANCEL_EXPORT, batch.GetDisplayName(), destination),
            request.ResultPath);
    else
        WriteLog(VObj::GetMessageText(MSG_PL_LOG_FAIL_EXPORT, batch.GetDisplayName(), destination,
                                      reason),
                 request.ResultPath, false, true);
}

CUnicodeString CExportDriver::GetStopText() const {
    switch (m_stopReason) {
    case esrCancel:
        return VObj::GetMessageText(MSG_PL_CANCELED);
    case esrClose:
        return VObj::GetMessageText(MSG_PL_CANCELED_BY_CLOSE);
    case esrFailure:
        return m_failureText;
    case esrNone:
        break;
    }
    return {};
}

void CExportDriver::TakeResumedRecord(CBatch& batch, int32_t taskId) {
    // Checked again because the export has run since the caller looked, and the record may be gone
    // by now.
    if (!batch.HasPartlyExportTask(taskId))
        return;
    batch.TakePartlyExportTask(taskId);
    for (CWorkspaceItem* child = batch.First(); child; child = child->Next())
        if (child->IsExportedBy(taskId))
            child->SetExportedBy(taskId, false);
    m_host.RefreshBatchExportTask(batch, taskId);
}

// Sets or clears the mark on every child, so marks left under this id do not survive. Positions
// count all children from 0: with three children and the set {0, 2}, the first and third are
// marked and the second is cleared.
void CExportDriver::MarkExportedItems(CBatch& batch, int32_t taskId,
                                      const VObj::CHashTable<int32_t>& exportedItemIndices) {
    int32_t index = 0;
    for (CWorkspaceItem* child = batch.First(); child; child = child->Next(), ++index)
        child->SetExportedBy(taskId, exportedItemIndices.Has(index));
}

bool CExportDriver::CanDeleteBatch(CBatch& batch) {
    CUndoStack& undo = m_workspace.GetUndoStack();
    // The undo stack must be idle because RemoveIfCompleted opens an undo group of its own.
    return !IsItemLocked(batch) && m_workspace.GetCurrentBatch() != &batch &&
           batch.GetExportStage() == esComplete && !undo.IsGroupOpen() && !undo.IsBusy() &&
           !m_workspace.IsInternalDrag() && !m_host.AreViewsBusy();
}

// After a true result callers must leave the batch alone, as it is no longer in the workspace.
bool CExportDriver::RemoveIfCompleted(CBatch& batch) {
    if (!m_host.IsDeleteBatchAfterExportOn() || !CanDeleteBatch(batch))
        return false;
    CUndoGroupScope group(m_workspace.GetUndoStack());
    m_workspace.RemoveBatch(batch, true);
    return true;
}

void CExportDriver::OnExportBatchProcessed(int32_t taskId) {
    if (taskId == 0) {
        // The batches are collected first because ResolveLostTasks can remove one, which would
        // break a walk that asks for the batch after it.
        std::vector<CBatch*> waiting;
        for (CBatch* batch = m_workspace.GetFirstBatch(); batch;
             batch = m_workspace.GetNextBatch(*batch))
            if (!batch->GetExportTaskIDs().IsEmpty())
                waiting.push_back(batch);
        for (CBatch* batch : waiting)
            ResolveLostTasks(*batch);
        m_host.InvalidateBatchTree();
        return;
    }
    CExportTaskFileContent result;
    const bool read = m_files.ReadTaskResultFile(taskId, result);
    for (CBatch* batch = m_workspace.GetFirstBatch(); batch;
         batch = m_workspace.GetNextBatch(*batch)) {
        if (!batch->GetExportTaskIDs().Contains(taskId))
            continue;
        // A task whose result cannot be read has ended all the same: as a
        // failure, so that the batch does not wait for ever.
        if (!read)
            result = CExportTaskFileContent();
        // Ends the walk too: the batch may have been removed by this call, so asking for its
        // successor would not be valid.
        ApplyResult(*batch, taskId, result);
        break;
    }
    m_host.InvalidateBatchTree();
}

void CExportDriver::ResolveLostTasks(CBatch& batch) {
    std::vector<std::pair<int32_t, CExportTaskFileContent>> results;
    // A copy, because the loop removes ids from the batch's own list.
    const VObj::CArray<int32_t> ids = batch.GetExportTaskIDs();
    for (int32_t id : ids) {
        CExportTaskFileContent result;
        if (m_files.ReadTaskResultFile(id, result))
            results.emplace_back(id, std::move(result));
        else
            batch.RemoveExportTaskID(id);
    }
    // Nothing could be read, so the batch returns to esBefore, unless an in-station run is working
    // on it and will set the stage itself.
    if (results.empty()) {
        if (&batch != m_runBatch && batch.GetExportTaskIDs().IsEmpty())
            batch.SetExportStage(esBefore);
        return;
    }
    // Results are applied in id list order and the last one decides the stage. For ids {4, 7, 9}
    // with no file for 7, task 7 is dropped, then 4 and 9 are applied. If applying 4 removes the
    // batch, 9 is skipped.
    for (const auto& [id, result] : results)
        if (ApplyResult(batch, id, result))
            return;
}

bool CExportDriver::ApplyResult(CBatch& batch, int32_t taskId,
                                const CExportTaskFileContent& result) {
    batch.RemoveExportTaskID(taskId);
    const int32_t captureServerTask = batch.GetCaptureServerTaskID();
    // A failure is resumable only when it carries notes and no capture server task is waiting, the
    // same rule as in RecordFailedRun.
    const bool partly = !result.Success && !result.Notes.IsEmpty() && captureServerTask == -1;
    if (result.Success) {
        if (captureServerTask != -1)
            m_host.OnRescanTaskExportDone(captureServerTask, true);
        batch.ResetCaptureServerTask();
        batch.SetExportResult(result.ResultPath);
        batch.SetExportTime(result.Time);
        m_host.RefreshBatchGeneralPage(batch);
    } else if (!partly) {
        if (captureServerTask != -1)
            m_host.OnRescanTaskExportDone(captureServerTask, false);
    } else {
        batch.AddPartlyExportTask(taskId, result.ResultPath, result.ItemToRemove, result.DestID,
                                  result.Time, result.Notes, result.ExportType,
                                  result.ExportOptions);
        MarkExportedItems(batch, taskId, result.ExportedItemIndices);
        m_host.RefreshBatchExportTask(batch, taskId);
    }
    // The result is recorded, but the stage belongs to the in-station run still working on this
    // batch, which also rules out removing it now.
    if (&batch == m_runBatch)
        return false;
    if (!result.Success) {
        batch.SetExportStage(partly ? esPartlyExported : esBefore);
        return false;
    }
    batch.SetExportStage(esComplete);
    return RemoveIfCompleted(batch);
}

void CExportDriver::OnExportBatchResume(int32_t taskId) {
    // The flag covers the whole resume, including messages pumped during a hand-over, when m_run
    // is null and would not stop a second resume from starting inside the first.
    if (m_resumeRunning || m_run) {
        m_queuedResumes.Add(taskId);
        return;
    }
    CLock<CBoolLocker> running(m_resumeRunning);
    try {
        // An id with no matching record is ignored, for instance when the record was already
        // resumed.
        if (CBatch* batch = m_workspace.FindBatchByPartlyExportTask(taskId))
            ResumeTask(*batch, taskId);
    } catch (...) {
        const CUnicodeString text = VObj::GetExceptionText(std::current_exception());
        if (!VObj::IsInsideWarning())
            VObj::Warning(text);
        else if (!text.IsEmpty())
            VObj::MessageBox(text);
    }
    // Needed when ResumeTask fails or finds nothing before ExportBatch could repost. The requests
    // are posted, not called, because m_resumeRunning is still set here and a direct call would
    // only queue them again.
    RepostQueuedResumes();
}

void CExportDriver::ResumeTask(CBatch& batch, int32_t taskId) {
    if (IsItemLocked(batch))
        VObj::GenerateCheck(ERR_PL_EXPORT_LOCKED_BATCH);
    const int index = batch.FindPartlyExportTask(taskId);
    VOBJ_VERIFY(index >= 0);
    // Taken by value, as the export deletes this record from the batch once it is under way.
    const CPartlyExportTask record = batch.GetPartlyExportTasks()[index];
    CExportRequest request;
    request.Type = record.LastExportType;
    request.Options = record.ExportOptions;
    request.ResultPath = record.ResultPath;
    request.ItemToRemove = record.ItemToRemove;
    request.DestinationId = record.DestID;
    // Keeping the old id is what makes ExportBatch recognise a resume and later take the old
    // record out.
    request.TaskId = taskId;
    // The reverse of MarkExportedItems: positions are counted afresh from the marks, so they fit
    // the present order of the children even if it changed since the record was made.
    int32_t position = 0;
    for (CWorkspaceItem* child = batch.First(); child; child = child->Next(), ++position)
        if (child->IsExportedBy(taskId))
            request.ExportedItemIndices.Set(position);
    ExportBatch(batch, std::move(request));
}

void CExportDriver::SendBatch(CBatch& batch) {
    VOBJ_VERIFY(batch.GetExportStage() == esPartlyExported);
    if (IsItemLocked(batch))
        VObj::GenerateCheck(ERR_PL_EXPORT_LOCKED_BATCH);
    const VObj::CArray<CPartlyExportTask>& records = batch.GetPartlyExportTasks();
    VOBJ_VERIFY(!records.IsEmpty() && records.Last().TaskID != 0);
    ResumeTask(batch, records.Last().TaskID);
}

// Handles both kinds of export, since a batch can have an in-station run and pending background
// tasks at once.
void CExportDriver::CancelExport(CBatch& batch) {
    if (m_run && m_runBatch == &batch) {
        // Set before Cancel so that the reason is in place when Export returns. RunInStation, not
        // this method, then records the outcome and the stage.
        m_stopReason = esrCancel;
        m_run->Cancel();
    }
    if (batch.GetExportTaskIDs().IsEmpty()) {
        if (m_runBatch != &batch)
            batch.SetExportStage(esBefore);
        return;
    }
    // A copy, so the loop does not depend on the batch's list, which shrinks as results are
    // applied.
    const VObj::CArray<int32_t> ids = batch.GetExportTaskIDs();
    try {
        for (int32_t id : ids)
            m_tasks.CancelTask(id);
    } catch (...) {
        // Nobody is left to answer for these tasks.
        VObj::WarningForCurrentException();
        ResolveLostTasks(batch);
        m_host.InvalidateBatchTree();
    }
}

void CExportDriver::CancelForClose() {
    if (!m_run)
        return;
    m_stopReason = esrClose;
    m_run->Cancel();
}

// Does nothing while a run is active, since the requests would only be queued again.
void CExportDriver::RepostQueuedResumes() {
    if (m_run || m_queuedResumes.IsEmpty())
        return;
    VObj::CArray<int32_t> queued;
    // The member is emptied before posting, so each id is posted once and requests arriving later
    // start a fresh queue.
    m_queuedResumes.MoveTo(queued);
    for (int32_t id : queued)
        PostRegisteredMessage(WM_TOVIN_PAPERLANE_EXPORT_BATCH_RESUME, id, 0);
}

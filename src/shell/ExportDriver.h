#pragma once

#include "foundation/Array.h"
#include "foundation/HashTable.h"
#include "platform/veltobj/UnicodeString.h"
#include "shell/ExportDriverServices.h"
#include "workspace/ExportOptions.h"
#include "workspace/ExportTaskFiles.h"
#include "workspace/ExportType.h"

#include <cstdint>
#include <memory>

class CBatch;
class CWorkspace;

// One export as the commands ask for it. The options are the driver's own
// copy: editing or deleting the batch type while the export runs cannot
// pull them away, and values set for this batch (its registration
// parameters) never reach the batch type.
struct CExportRequest {
    TExportType Type = etFolder;
    CExportOptions Options;
    // Empty for a new export; the previous destination for a resume.
    VObj::CUnicodeString ResultPath;
    // Positions among the batch's children already delivered.
    VObj::CHashTable<int32_t> ExportedItemIndices{31};
    VObj::CUnicodeString ItemToRemove;
    int32_t DestinationId = -1;
    // -1: a new task id; a resume gives the task id of its partly-export
    // record.
    int32_t TaskId = -1;
};

// Why the in-station export of this run stopped short of completing.
enum TExportStopReason {
    esrNone = 0,
    esrCancel = 1,  // the cancel command
    esrClose = 2,   // the main window closed
    esrFailure = 3, // the operator answered a failure question (the text is kept)
};

// Every export of a batch runs through the driver, whatever command starts
// it: it logs the start, takes an export-task id and either hands the task
// to the background export process (when the host says so) or runs the
// exporter in the station, and records the outcome on the batch: its
// stage, its pending task ids, a partly-export record for a later resume,
// its result and time texts, and the station log. Results of background
// tasks arrive through OnExportBatchProcessed, resume requests through
// OnExportBatchResume.
//
// Rules the driver keeps:
// - the Process stage and the pending id are recorded before the task is
//   handed over, so that a result arriving at once finds the batch waiting;
//   a failed hand-over undoes both and removes the task file;
// - a resumed task's partly-export record leaves the batch only after the
//   hand-over succeeded or the in-station run returned;
// - no export starts while one runs in the station: resume requests wait
//   and are posted again when it ends, other starts are refused;
// - the stop reason of an in-station run is this run's own (cancel, close,
//   or the failure question the operator answered);
// - a result that cannot be read for a task a batch waits for ends that
//   task as failed, and a lost connection first applies the result files
//   that exist before it returns the rest to the stage before export.
//
// All services are not owned and must outlive the driver. Main thread only.
class CExportDriver {
public:
    CExportDriver(CWorkspace& workspace, IExportDriverHost& host, IBackgroundTasks& tasks,
                  IExportRunFactory& runs, IExportTaskFiles& files, IExportClock& clock);
    ~CExportDriver();
    CExportDriver(const CExportDriver&) = delete;
    CExportDriver& operator=(const CExportDriver&) = delete;

    // Runs one export to its end. ERR_PL_EXPORT_RUNNING while another runs in
    // the station. A task file that cannot be written raises (nothing
    // changed); a failed hand-over is a warning with the batch as it was.
    // An exception escaping the in-station exporter raises with the batch
    // back in the stage it had.
    void ExportBatch(CBatch& batch, CExportRequest request);

    // The background process finished a task (0: the connection to it was
    // lost).
    void OnExportBatchProcessed(int32_t taskId);
    // A resume of a partly-export record was asked for (by the batch
    // properties sheet). Failures are shown as warnings.
    void OnExportBatchResume(int32_t taskId);
    // Resumes the batch's newest partly-export record (the send command);
    // the batch must be partly exported with a record of a task id other
    // than 0 (internal error). ERR_PL_EXPORT_LOCKED_BATCH for a locked batch.
    void SendBatch(CBatch& batch);
    // The cancel command for a batch in stage Process: stops its in-station
    // run, asks the background process to cancel its tasks (their results
    // then come back), or returns a batch that waits for nothing to the
    // stage before export. When the background process cannot be reached,
    // that is a warning and the batch's tasks are treated as lost.
    void CancelExport(CBatch& batch);
    // The main window closes: a running in-station export stops.
    void CancelForClose();

    bool IsExportRunning() const { return m_run != nullptr; }
    // The batch of the running in-station export; null when none runs.
    CBatch* GetRunningBatch() const { return m_runBatch; }
    // Whether a completed batch may be removed at once: not locked, not
    // the current batch, no undo step or drag under way, the views idle.
    bool CanDeleteBatch(CBatch& batch);

private:
    class CRunOwner;

    void HandOver(CBatch& batch, const CExportRequest& request, bool resumes);
    void RunInStation(CBatch& batch, CExportRequest& request, bool resumes);
    void RecordFailedRun(CBatch& batch, const CExportRequest& request,
                         const VObj::CUnicodeString& timeText);
    // Takes a resumed task's old record out of the batch and clears its
    // item marks.
    void TakeResumedRecord(CBatch& batch, int32_t taskId);
    void ResumeTask(CBatch& batch, int32_t taskId);
    // Applies one task's result; true when the batch was removed.
    bool ApplyResult(CBatch& batch, int32_t taskId, const CExportTaskFileContent& result);
    // The batch's pending tasks whose connection is gone: results that
    // exist are applied, the others end; none applied returns the batch to
    // the stage before export.
    void ResolveLostTasks(CBatch& batch);
    void MarkExportedItems(CBatch& batch, int32_t taskId,
                           const VObj::CHashTable<int32_t>& exportedItemIndices);
    // Removes a completed batch as one undo step when the setting and
    // CanDeleteBatch allow it; true when it went.
    bool RemoveIfCompleted(CBatch& batch);
    void RepostQueuedResumes();
    // The text of the run's stop reason (empty for esrNone).
    VObj::CUnicodeString GetStopText() const;

    CWorkspace& m_workspace;
    IExportDriverHost& m_host;
    IBackgroundTasks& m_tasks;
    IExportRunFactory& m_runs;
    IExportTaskFiles& m_files;
    IExportClock& m_clock;

    std::unique_ptr<IExportRun> m_run; // only while an in-station export runs
    CBatch* m_runBatch = nullptr;
    TExportStopReason m_stopReason = esrNone;
    VObj::CUnicodeString m_failureText;
    bool m_resumeRunning = false;
    VObj::CArray<int32_t> m_queuedResumes;
};

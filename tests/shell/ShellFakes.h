/*
 * Replaces the services around the export driver with objects that record what they are asked and
 * let a test decide the outcome. Logs and call lists keep the order of calls, and optional
 * std::function members such as Script, OnAdd and OnPump run test code in the middle of a call.
 * Where no function is set, the fakes just record and succeed. The task files are the exception:
 * they are really written and read, with a copy kept in memory.
 */
#pragma once

#include "export/ExportTaskFile.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/background.h"
#include "shell/ExportDriver.h"
#include "shell/ExportDriverServices.h"
#include "workspace/Batch.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Stand-ins for the export driver's services, for the driver's tests and
// the commands' tests.
namespace ShellFakes {

using VObj::CUnicodeString;

// One in-station run as the fake exporter sees it.
struct CRunCall {
    // The reference members point at the caller's own variables, so a script returns its results
    // by assigning to ResultPath and Indices. A CRunCall is valid only during the Export call that
    // made it.
    IWorkspaceCallback& Owner;
    TExportType Type;
    CExportOptions Options;
    CUnicodeString& ResultPath;
    VObj::CHashTable<int32_t>& Indices;
    // Refers to the run's own flag, so a script sees it turn true when Cancel is called while the
    // script is still working.
    bool& Cancelled;
};

// Each run keeps a reference to this factory for its Script and Calls, so the factory must outlive
// the runs it creates.
class CFakeRuns final : public IExportRunFactory {
public:
    class CRun final : public IExportRun {
    public:
        CRun(CFakeRuns& runs, IWorkspaceCallback& owner) : m_runs(runs), m_owner(owner) {}
        bool Export(TExportType type, const CExportOptions& options, CUnicodeString& resultPath,
                    VObj::CHashTable<int32_t>& indices, CUnicodeString&, int32_t&) override {
            CRunCall call{m_owner, type, options, resultPath, indices, m_cancelled};
            // Recorded before the script runs, so a script can already count its own call, and a
            // call whose script throws is still listed.
            m_runs.Calls.push_back(options);
            // With no script the export succeeds and leaves the result path and the indices as the
            // caller passed them.
            return m_runs.Script ? m_runs.Script(call) : true;
        }
        void Cancel() override { m_cancelled = true; }

    private:
        CFakeRuns& m_runs;
        IWorkspaceCallback& m_owner;
        bool m_cancelled = false;
    };

    std::unique_ptr<IExportRun> CreateRun(CBatch&, IWorkspaceCallback& owner,
                                          IExportHost*) override {
        return std::make_unique<CRun>(*this, owner);
    }

    std::function<bool(CRunCall&)> Script;
    std::vector<CExportOptions> Calls;
};

class CFakeTasks final : public IBackgroundTasks {
public:
    void AddTask(int32_t taskId) override {
        // Logged before OnAdd, so whatever the callback logs in turn comes after this entry.
        Log.push_back("Add " + std::to_string(taskId));
        if (OnAdd)
            OnAdd(taskId);
    }
    void CancelTask(int32_t taskId) override {
        // The attempt is logged even when CancelFails makes the call throw.
        Log.push_back("Cancel " + std::to_string(taskId));
        if (CancelFails)
            VObj::GenerateCheck(ERR_PL_PAPERLANE_BACKGROUND_NOT_FOUND, u"gone");
    }
    std::vector<std::string> Log;
    std::function<void(int32_t)> OnAdd;
    bool CancelFails = false;
};

class CFakeHost final : public IExportDriverHost {
public:
    explicit CFakeHost(IWorkspaceCallback& owner) : m_owner(owner) {}
    IWorkspaceCallback& GetExportOwner() override { return m_owner; }
    IExportHost* GetExportHost() override { return nullptr; }
    void PumpMessages() override {
        // Counted before the hook, so OnPump reads 1 during the first pump and can act on a chosen
        // round.
        ++Pumps;
        if (OnPump)
            OnPump();
    }
    bool AreViewsBusy() override { return ViewsBusy; }
    void RefreshBatchGeneralPage(CBatch& batch) override {
        Log.push_back("General " + batch.GetName().ToUtf8());
    }
    void RefreshBatchExportTask(CBatch& batch, int32_t taskId) override {
        Log.push_back("Task " + batch.GetName().ToUtf8() + " " + std::to_string(taskId));
    }
    void OnRescanTaskExportDone(int32_t captureServerTaskId, bool success) override {
        // Task 7 gives "Rescan 7 ok" or "Rescan 7 failed".
        Log.push_back("Rescan " + std::to_string(captureServerTaskId) +
                      (success ? " ok" : " failed"));
    }
    void InvalidateBatchTree() override {}
    bool IsRunBackgroundTasksOn() override { return Background; }
    bool IsDeleteBatchAfterExportOn() override { return DeleteAfterExport; }

    std::vector<std::string> Log;
    bool Background = false;
    bool DeleteAfterExport = false;
    bool ViewsBusy = false;
    int Pumps = 0;
    std::function<void()> OnPump;

private:
    IWorkspaceCallback& m_owner;
};

// The station's task files, remembering what was written for each task.
class CRecordingFiles final : public IExportTaskFiles {
public:
    void WritePendingTaskFile(int32_t taskId, CBatch& batch,
                              const CExportTaskFileContent& content) override {
        // Stored before the real write, so the content can be examined even if that write throws.
        // A second write for the same task replaces the first.
        Written[taskId] = content;
        m_files.WritePendingTaskFile(taskId, batch, content);
    }
    bool ReadTaskResultFile(int32_t taskId, CExportTaskFileContent& content) override {
        return m_files.ReadTaskResultFile(taskId, content);
    }
    std::map<int32_t, CExportTaskFileContent> Written;

private:
    CExportTaskFiles m_files;
};

class CFixedClock final : public IExportClock {
public:
    // Time stands still until a test assigns another value, which makes results that depend on it
    // repeatable.
    VObj::CTime Now() override { return Time; }
    VObj::CTime Time = VObj::CTime::CreateFromUnixSeconds(1700000000);
};

} // namespace ShellFakes

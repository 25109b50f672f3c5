#include "background/ExportTaskRunner.h"

#include "export/BatchExporter.h"
#include "export/ExportDestination.h"
#include "export/ExportHost.h"
#include "export/ExportTaskFile.h"
#include "export/ExportTaskJournal.h"
#include "foundation/SharedDefs.h"
#include "foundation/StationLog.h"
#include "foundation/XmlSerialization.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "platform/veltobj/Time.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/background.h"
#include "resources/messages/pdf.h"
#include "workspace/Batch.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceCallback.h"

#include <memory>

using VObj::CUnicodeString;

namespace {

// The owner of the task's workspace and exporter: nobody watches, and every
// question is answered with Abort, its text kept as the reason.
class CUnattendedOwner final : public IWorkspaceCallback {
public:
    void OnItemsRemoving(const CWorkspaceItemList&) override {}
    void OnItemsInserted(const CWorkspaceItemList&) override {}
    void OnItemsChanged(const CWorkspaceItemList&) override {}
    void OnSelectionChanged(const CWorkspaceItemList&) override {}
    void ShowPage(CPage&) override {}
    void OnCurrentBatchChanged() override {}
    bool IsItemExpanded(CWorkspaceItem&) override { return true; }
    bool IsBatchTypeFilterOn() override { return false; }
    void SetProgress(int, int, bool) override {}
    void SetProgressText(const CUnicodeString&) override {}
    void EndProgress() override {}
    int AskUser(const CUnicodeString& question) override {
        if (Reason.IsEmpty())
            Reason = question;
        return auAbort;
    }
    void UpdateViews() override {}
    bool IsBusy() override { return false; }
    void StopScanning() override {}

    CUnicodeString Reason; // the first question asked
};

// Hands a cancel request from the server's flag to the exporter at each
// of its checks, and the resume values reached to the task's journal. The
// exporter takes its host when it is made, so it is attached afterwards.
class CTaskHost final : public IExportHost {
public:
    CTaskHost(const std::atomic<bool>& cancel, CExportTaskJournal& journal)
        : m_cancel(cancel), m_journal(journal) {}
    void Attach(CBatchExporter& exporter) { m_exporter = &exporter; }
    void PumpMessagesAndIdle() override {
        if (m_cancel && m_exporter)
            m_exporter->Cancel();
    }
    void OnResumeValuesChanged(const CExportResumeValues& resume) override {
        m_journal.Record(resume);
    }

private:
    const std::atomic<bool>& m_cancel;
    CExportTaskJournal& m_journal;
    CBatchExporter* m_exporter = nullptr;
};

// The children and the pages of the batch in a task file, as written.
struct CItemCounts {
    int Children = 0;
    int Pages = 0;
    friend bool operator==(const CItemCounts&, const CItemCounts&) = default;
};

void CountItems(Xml::CElement element, bool top, CItemCounts& counts) {
    Xml::CElement items = FindChildElement(element, u"Items");
    if (!items)
        return;
    for (Xml::CElement item : items.ChildElements(u"Item")) {
        if (top)
            ++counts.Children;
        TItemKind kind = ikPage;
        SerializeAttributeValue(item, true, kind, u"Type", ItemKindNames);
        if (kind == ikPage)
            ++counts.Pages;
        else
            CountItems(item, false, counts);
    }
}

// A workspace with one empty batch for a task file to fill; never saved.
// The batch is state-locked, so that reading it does not tidy away its
// empty documents: the exported indices count them.
class CTaskWorkspace {
public:
    CTaskWorkspace()
        : m_workspace(&Owner), m_batch(m_workspace.AddFirst(std::make_unique<CBatch>(
                                   CUnicodeString(), CUnicodeString(), prNormal, -1))),
          m_lock(m_batch) {}

    // Reads the running task file (with what its journal recorded) or,
    // when there is none, consumes the task file; false when there is
    // neither (or it is no XML). Answers in `complete` whether every item
    // of the file was kept: the load drops pages whose files are gone,
    // which would shift the exported indices and export the batch without
    // them.
    bool ReadTask(int32_t taskId, CExportTaskFileContent& values, bool& complete) {
        const bool running = VObj::FileSystem::AccessFile(GetRunningTaskFilePath(taskId));
        CItemCounts written;
        bool counted = false;
        Xml::CDocument document;
        try {
            if (LoadXmlDocument(document, running ? GetRunningTaskFilePath(taskId)
                                                  : GetBatchXmlFilePath(taskId, true))) {
                if (Xml::CElement root = GetOrCreateRootElement(document, true, {})) {
                    CountItems(root, true, written);
                    counted = true;
                }
            }
        } catch (const VObj::CException&) {
            // A bad item kind: reading the task file below raises it and
            // deletes the file.
        }
        if (!(running ? ReadRunningTaskFile(taskId, &m_batch, values)
                      : ReadExportTaskFile(true, taskId, &m_batch, values)))
            return false;
        complete =
            !counted || written == CItemCounts{m_batch.GetChildCount(), m_batch.GetPageCount()};
        return true;
    }
    CBatch& GetBatch() { return m_batch; }

    CUnattendedOwner Owner;

private:
    CWorkspace m_workspace;
    CBatch& m_batch;
    CBatchStateLock m_lock;
};

// The result file, and then the task is done: its running file and
// journal go.
void WriteResult(int32_t taskId, CExportTaskFileContent& values) {
    values.Time = VObj::CTime::GetCurrentTime().UnicodeFormat(u"%c");
    WriteExportTaskFile(false, taskId, nullptr, values);
    RemoveRunningTaskFiles(taskId);
}

void LogFailure(const CUnicodeString& id, CBatch& batch, const CUnicodeString& notes) {
    WriteLog(VObj::GetMessageText(MSG_PL_LOG_BACKGROUND_EXPORT_FAILED, id, batch.GetDisplayName(),
                                  notes),
             {}, false, true);
}

} // namespace

bool CExportTaskRunner::RunTask(int32_t taskId, const std::atomic<bool>& cancel) {
    const CUnicodeString id = VObj::UnicodeStr(taskId);
    // The task file stays, renamed, until the result is written: a process
    // killed meanwhile leaves the task to the next run, which fails it with
    // what the journal says was delivered, so no batch waits for ever.
    if (!VObj::FileSystem::AccessFile(GetRunningTaskFilePath(taskId))) {
        try {
            VObj::FileSystem::Rename(GetBatchXmlFilePath(taskId, true),
                                     GetRunningTaskFilePath(taskId));
        } catch (const VObj::CFileException&) {
            WriteFailureResult(taskId, VObj::GetMessageText(ERR_PL_BACKGROUND_NO_TASK_FILE, id));
            return false;
        }
    }
    CTaskWorkspace workspace;
    CExportTaskFileContent values;
    bool complete = false;
    if (!workspace.ReadTask(taskId, values, complete)) {
        WriteFailureResult(taskId, VObj::GetMessageText(ERR_PL_BACKGROUND_NO_TASK_FILE, id));
        return false;
    }
    CBatch& batch = workspace.GetBatch();
    if (!complete) {
        values.Notes = VObj::GetMessageText(ERR_PL_PAGE_FILE_DELETED);
        WriteResult(taskId, values);
        LogFailure(id, batch, values.Notes);
        return false;
    }
    WriteLog(VObj::GetMessageText(MSG_PL_LOG_BACKGROUND_EXPORT_START, id, batch.GetDisplayName()));

    CExportTaskJournal journal(taskId, values);
    CTaskHost host(cancel, journal);
    CBatchExporter exporter(&batch, &workspace.Owner, &host);
    host.Attach(exporter);
    try {
        values.Success =
            exporter.Export(values.ExportType, values.ExportOptions, values.ResultPath,
                            values.ExportedItemIndices, values.ItemToRemove, values.DestID);
    } catch (...) {
        // Only an internal error gets here; the values reached still stand.
        VObj::WarningForCurrentException();
        workspace.Owner.Reason = VObj::GetExceptionText(std::current_exception());
        values.Success = false;
    }
    if (!values.Success) {
        // The failure that stopped the export says more than the cancel
        // that may have come after it.
        values.Notes = !workspace.Owner.Reason.IsEmpty() ? workspace.Owner.Reason
                       : cancel ? VObj::GetMessageText(MSG_PL_BACKGROUND_EXPORT_CANCELLED)
                                : VObj::GetMessageText(MSG_PL_BACKGROUND_EXPORT_INCOMPLETE);
    }
    WriteResult(taskId, values);
    if (values.Success)
        WriteLog(
            VObj::GetMessageText(MSG_PL_LOG_BACKGROUND_EXPORT_DONE, id, batch.GetDisplayName()));
    else
        LogFailure(id, batch, values.Notes);
    return values.Success;
}

void CExportTaskRunner::WriteFailureResult(int32_t taskId, const CUnicodeString& reason) {
    if (VObj::FileSystem::AccessFile(GetBatchXmlFilePath(taskId, false))) {
        RemoveRunningTaskFiles(taskId);
        return;
    }
    // A resumed task's file holds the values of the export so far, and the
    // journal of a task that was running what it delivered since; the
    // failure keeps them, so that the batch stays resumable.
    CTaskWorkspace workspace;
    CExportTaskFileContent values;
    try {
        bool complete = false;
        workspace.ReadTask(taskId, values, complete);
    } catch (const VObj::CException& error) {
        VObj::Warning(error);
    }
    values.Notes = reason;
    values.Success = false;
    WriteResult(taskId, values);
    WriteLog(
        VObj::GetMessageText(MSG_PL_LOG_BACKGROUND_TASK_NOT_RUN, VObj::UnicodeStr(taskId), reason),
        {}, false, true);
}

std::vector<int32_t> CExportTaskRunner::FindInterruptedTasks() {
    std::vector<int32_t> ids;
    for (const CUnicodeString& name : VObj::FileSystem::GetFilesInDir(GetDataFolder(), u"*p.xml")) {
        int32_t id = 0;
        if (name.Left(name.Length() - 5).Value(id) && id > 0 &&
            VObj::FileSystem::GetNameExt(GetRunningTaskFilePath(id)) == name)
            ids.push_back(id);
    }
    return ids;
}

// The batch record, its property edits and its export state.
#include "workspace/Batch.h"

#include "foundation/IndexSet.h"
#include "foundation/SharedDefs.h"
#include "foundation/StationLog.h"
#include "foundation/XmlSerialization.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/workspace.h"
#include "workspace/BatchType.h"
#include "workspace/Document.h"
#include "workspace/ExportTaskFiles.h"
#include "workspace/ItemNames.h"
#include "workspace/Page.h"
#include "workspace/PageFileListing.h"
#include "workspace/PropertyUndoEvents.h"
#include "workspace/Workspace.h"

#include <utility>

using VObj::CUnicodeString;
namespace FileSystem = VObj::FileSystem;

// These names are what the ExportStage attribute holds in the batch's XML, so a changed name no
// longer matches batches already saved. The null entry ends the table.
const VObj::CEnumItem ExportStageNames[] = {
    {esBefore, u"Before"},
    {esProcess, u"Process"},
    {esPartlyExported, u"PartlyExported"},
    {esComplete, u"Complete"},
    {0, nullptr},
};

CBatch::CBatch(CUnicodeString typeUID, CUnicodeString name, TPriority priority,
               int32_t captureServerTaskId)
    : m_typeUID(std::move(typeUID)), m_name(std::move(name)), m_priority(priority),
      m_captureServerTaskId(captureServerTaskId) {}

CBatch::~CBatch() {
    // The pages and documents go before the indexes that point at them.
    DeleteChildren();
}

// A batch stands at the top level, so the two inner positions are -1.
TItemPosition CBatch::GetPosition() const {
    return {GetIndex(), -1, -1};
}

std::unique_ptr<CWorkspaceItem> CBatch::CreateChild(TItemKind kind) {
    switch (kind) {
    case ikPage:
        return std::make_unique<CPage>(-1, 0, -1, 0, CPageSourceInfo());
    case ikDocument:
        // The serial is what GetExportState later records a document's export marks under, while a
        // page is recorded under its ID.
        return std::make_unique<CDocument>(GetWorkspaceRef().NextDocumentSerial());
    default:
        VObj::GenerateCheck(ERR_PL_WORKSPACE_CORRUPTED);
    }
}

// The property edits call this after their test for an unchanged value, so setting the same value
// again raises no error even during an export.
void CBatch::CheckNotExporting() const {
    if (m_exportStage == esProcess)
        VObj::GenerateCheck(ERR_PL_MODIFY_EXPORTING_BATCH);
}

// Without regardless, a UID whose type was not found reads as empty. The answer rests on
// m_typeKnown, which GetBatchType refreshes, so call that first after the UID or the list of types
// has changed.
CUnicodeString CBatch::GetTypeUID(bool regardless) const {
    return m_typeKnown || regardless ? m_typeUID : CUnicodeString();
}

// More than a getter: each call also brings m_typeKnown up to date, and some callers use it for
// that alone.
CBatchType* CBatch::GetBatchType() {
    CBatchType* type = GetWorkspaceRef().GetBatchTypes().FindByUID(m_typeUID);
    m_typeKnown = type != nullptr;
    return type;
}

CBatchType& CBatch::GetEffectiveBatchType() {
    if (CBatchType* type = GetBatchType())
        return *type;
    // Falls back to the type registered under the empty UID. The result is dereferenced at once,
    // so the list of types must hold one.
    return *GetWorkspaceRef().GetBatchTypes().FindByUID({});
}

void CBatch::SetPriority(TPriority priority) {
    if (priority == m_priority)
        return;
    CheckNotExporting();
    CWorkspace& workspace = GetWorkspaceRef();
    // The undo event takes the old value and is therefore made before the assignment. Rename keeps
    // the same order.
    workspace.GetUndoStack().Push(std::make_unique<CBatchChangePriorityEvent>(*this, m_priority));
    m_priority = priority;
    workspace.NotifyItemsChanged(*this);
}

void CBatch::Rename(const CUnicodeString& name) {
    if (name == m_name)
        return;
    CheckNotExporting();
    CWorkspace& workspace = GetWorkspaceRef();
    workspace.GetUndoStack().Push(std::make_unique<CBatchRenameEvent>(*this, m_name));
    m_name = name;
    workspace.NotifyItemsChanged(*this);
}

void CBatch::ChangeType(const CUnicodeString& typeUID, const CRegistrationParams* params) {
    if (typeUID == m_typeUID)
        return;
    CheckNotExporting();
    CWorkspace& workspace = GetWorkspaceRef();
    // This event gets the batch instead of a single old value, so it has to be made while the old
    // type and parameters are still in place.
    workspace.GetUndoStack().Push(std::make_unique<CBatchChangeTypeEvent>(*this));
    m_typeUID = typeUID;
    // Null parameters leave the present ones as they are.
    if (params)
        m_registrationParams = *params;
    // Called only to refresh m_typeKnown for the new UID; GetTypeUID(false) below would otherwise
    // answer from the old type's state.
    GetBatchType();
    if (workspace.GetCurrentBatch() == this)
        workspace.SetCurrentBatchTypeUID(GetTypeUID(false));
    workspace.NotifyItemsChanged(*this);
    CheckPagesSize();
}

// -1 stands for no task, so a second call does nothing. Dropping the task also makes all
// registration parameters editable again. Unlike the property edits, this pushes no undo event.
void CBatch::ResetCaptureServerTask() {
    if (m_captureServerTaskId == -1)
        return;
    for (CRegistrationParam& param : m_registrationParams)
        param.IsReadOnly = false;
    m_captureServerTaskId = -1;
    GetWorkspaceRef().NotifyItemsChanged(*this);
}

// While task IDs are pending, the stage stays at esProcess and a request to change it is silently
// dropped. With tasks 7 and 8 pending, the result of 7 removes its ID and asks for a new stage in
// vain; the result of 8 empties the list, and its request takes effect. Callers must therefore
// remove a task's ID before they set the stage.
void CBatch::SetExportStage(TExportStage stage) {
    if (!m_pendingTaskIds.IsEmpty()) {
        VOBJ_VERIFY(m_exportStage == esProcess);
        return;
    }
    if (stage == m_exportStage)
        return;
    m_exportStage = stage;
    GetWorkspaceRef().NotifySelectionChanged(*this);
}

// The stage must already be esProcess: once an ID is in the list, SetExportStage no longer changes
// it.
void CBatch::AddExportTaskID(int32_t taskId) {
    VOBJ_VERIFY(m_exportStage == esProcess);
    m_pendingTaskIds.Add(taskId);
}

// The ID must be pending; an unknown one fails the check.
void CBatch::RemoveExportTaskID(int32_t taskId) {
    int index = m_pendingTaskIds.Find(taskId);
    VOBJ_VERIFY(index >= 0);
    m_pendingTaskIds.DeleteAt(index);
}

void CBatch::AddPartlyExportTask(int32_t taskId, const CUnicodeString& resultPath,
                                 const CUnicodeString& itemToRemove, int32_t destId,
                                 const CUnicodeString& time, const CUnicodeString& reason,
                                 TExportType exportType, const CExportOptions& options) {
    CPartlyExportTask task;
    task.TaskID = taskId;
    task.ResultPath = resultPath;
    task.ItemToRemove = itemToRemove;
    task.DestID = destId;
    task.Time = time;
    task.Reason = reason;
    task.LastExportType = exportType;
    task.ExportOptions = options;
    m_partlyExportTasks.Add(std::move(task));
}

int CBatch::FindPartlyExportTask(int32_t taskId) const {
    for (int i = 0; i < m_partlyExportTasks.Size(); ++i)
        if (m_partlyExportTasks[i].TaskID == taskId)
            return i;
    return -1;
}

// Moves the record out before its slot is deleted, so the caller owns the only copy. The task must
// exist; FindPartlyExportTask answers -1 for one that does not.
CPartlyExportTask CBatch::TakePartlyExportTask(int32_t taskId) {
    int index = FindPartlyExportTask(taskId);
    VOBJ_VERIFY(index >= 0);
    CPartlyExportTask task = std::move(m_partlyExportTasks[index]);
    m_partlyExportTasks.DeleteAt(index);
    return task;
}

namespace {

// Every document and page of the batch, depth first.
template <typename TVisit>
void ForEachItem(CWorkspaceItem& parent, TVisit visit) {
    // The next item is read after the visit, so a visitor must not remove the item it is given.
    // The visitor is also passed on by value at each level, so results have to go through captured
    // references.
    for (CWorkspaceItem* item = parent.First(); item; item = item->Next()) {
        visit(*item);
        ForEachItem(*item, visit);
    }
}

// Anything that is not a document is cast to a page, so only these two kinds may be passed.
const VObj::CHashTable<int32_t>& ExportedByOf(const CWorkspaceItem& item) {
    return item.GetKind() == ikDocument ? static_cast<const CDocument&>(item).GetExportedBy()
                                        : static_cast<const CPage&>(item).GetExportedBy();
}

} // namespace

// Takes a copy of the export fields and of the marks on the items. Marks are kept by document
// serial or page ID, not by position, so RestoreExportState finds the items again after they were
// moved.
CBatchExportState CBatch::GetExportState() const {
    CBatchExportState state;
    state.Stage = m_exportStage;
    state.PendingTaskIds = m_pendingTaskIds;
    state.ExportResult = m_exportResult;
    state.ExportTime = m_exportTime;
    state.PartlyExportTasks = m_partlyExportTasks;
    // The const_cast only serves ForEachItem, which wants a mutable parent; the visitor does no
    // more than read.
    ForEachItem(const_cast<CBatch&>(*this), [&](CWorkspaceItem& item) {
        const VObj::CHashTable<int32_t>& tasks = ExportedByOf(item);
        if (tasks.IsEmpty())
            return;
        CExportMark mark;
        mark.IsDocument = item.GetKind() == ikDocument;
        mark.Key = mark.IsDocument ? static_cast<CDocument&>(item).GetSerial()
                                   : static_cast<CPage&>(item).GetId();
        for (int p = tasks.GetFirstPosition(); p >= 0; p = tasks.GetNextPosition(p))
            mark.TaskIds.Add(tasks.GetAt(p));
        state.Marks.Add(std::move(mark));
    });
    return state;
}

// Builds the full snapshot to answer, so its cost grows with the number of documents and pages.
bool CBatch::HasExportState() const {
    CBatchExportState state = GetExportState();
    return state.Stage != esBefore || !state.PendingTaskIds.IsEmpty() ||
           !state.ExportResult.IsEmpty() || !state.ExportTime.IsEmpty() ||
           !state.PartlyExportTasks.IsEmpty() || !state.Marks.IsEmpty();
}

void CBatch::RestoreExportState(const CBatchExportState& state) {
    // Assigned directly, because SetExportStage would refuse a change while tasks are pending and
    // would notify before the rest is restored.
    m_exportStage = state.Stage;
    m_pendingTaskIds = state.PendingTaskIds;
    m_exportResult = state.ExportResult;
    m_exportTime = state.ExportTime;
    m_partlyExportTasks = state.PartlyExportTasks;
    // All marks are cleared first, so an item the snapshot does not mention ends up with none.
    ForEachItem(*this, [](CWorkspaceItem& item) { item.ClearExportedBy(); });
    for (const CExportMark& mark : state.Marks) {
        CWorkspaceItem* item = mark.IsDocument
                                   ? static_cast<CWorkspaceItem*>(FindDocument(mark.Key))
                                   : FindPage(mark.Key);
        // An item that has left the batch since the snapshot was taken is passed over, and its
        // marks are dropped.
        if (!item)
            continue;
        for (int32_t taskId : mark.TaskIds)
            item->SetExportedBy(taskId, true);
    }
    GetWorkspaceRef().NotifySelectionChanged(*this);
}

void CBatch::CheckPagesSize() {
    for (CPage* page = GetFirstPage(); page; page = GetNextPage(*page))
        page->CheckPageSize();
}

// Reads or writes the batch with the same code. Writing leaves out most values that equal their
// default, while loading asks for every one. In template mode writing also omits the type, the
// selection, the registration parameters and the export state; loading ignores that restriction.
// The answer is false only when loading finds a completely exported batch that the host wants
// deleted, see TakeExportFiles.
bool CBatch::Serialize(Xml::CElement element, bool loading, bool templateMode) {
    bool full = loading || !templateMode;
    if (full && (loading || !m_typeUID.IsEmpty()))
        SerializeChildValue(element, loading, m_typeUID, u"TypeUID");
    SerializeChildValue(element, loading, m_name, u"Name");
    SerializePriorityAttribute(element, loading, m_priority);
    if (full) {
        if (loading || m_selected)
            SerializeAttributeValue(element, loading, m_selected, u"Selected");
        if (loading || m_exportStage != esBefore)
            SerializeAttributeValue(element, loading, m_exportStage, u"ExportStage",
                                    ExportStageNames);
        if (loading || !m_exportResult.IsEmpty())
            SerializeChildValue(element, loading, m_exportResult, u"ExportResult");
        if (loading || !m_exportTime.IsEmpty())
            SerializeChildValue(element, loading, m_exportTime, u"ExportTime");
        m_registrationParams.Serialize(element, loading, false, false);

        if (loading) {
            // Both task lists are emptied before they are read, so loading into a batch that
            // already has tasks replaces them instead of adding to them.
            m_partlyExportTasks.RemoveAll();
            if (Xml::CElement tasks = FindChildElement(element, u"PartlyExportTasks")) {
                for (Xml::CElement taskElement : tasks.ChildElements(u"PartlyExportTask")) {
                    CPartlyExportTask task;
                    task.Serialize(taskElement, true);
                    m_partlyExportTasks.Add(std::move(task));
                }
            }
            m_pendingTaskIds.RemoveAll();
            if (Xml::CElement tasks = FindChildElement(element, u"ExportTasks")) {
                for (Xml::CElement taskElement : tasks.ChildElements(u"ExportTask")) {
                    int32_t id = -1;
                    SerializeAttributeValue(taskElement, true, id, u"ID");
                    m_pendingTaskIds.Add(id);
                }
            }
        } else {
            if (!m_partlyExportTasks.IsEmpty()) {
                Xml::CElement tasks = CreateChildElement(element, u"PartlyExportTasks");
                for (CPartlyExportTask& task : m_partlyExportTasks)
                    task.Serialize(CreateChildElement(tasks, u"PartlyExportTask"), false);
            }
            if (!m_pendingTaskIds.IsEmpty()) {
                Xml::CElement tasks = CreateChildElement(element, u"ExportTasks");
                for (int32_t id : m_pendingTaskIds)
                    SerializeAttributeValue(CreateChildElement(tasks, u"ExportTask"), false, id,
                                            u"ID");
            }
        }
    }
    if (loading || m_captureServerTaskId != -1)
        SerializeAttributeValue(element, loading, m_captureServerTaskId, u"HLTaskID");
    SerializeChildren(element, loading, templateMode);
    if (loading) {
        // While the workspace reads its batches the after-load steps wait,
        // so that a file that fails further on has taken no result file.
        CWorkspace* workspace = GetWorkspace();
        if (workspace && workspace->IsReadingBatches())
            return true;
        AfterLoad();
        return TakeExportFiles();
    }
    // Runs after the children are written, and not for a template, which carries no export state.
    if (!templateMode && !m_partlyExportTasks.IsEmpty())
        WritePartlyExportTaskFiles();
    return true;
}

void CBatch::AfterLoad() {
    CWorkspace& workspace = GetWorkspaceRef();
    // Must come first: the name made further down uses GetTypeUID(false), which is empty until the
    // type has been looked up.
    GetBatchType();
    // Copied before the missing pages are removed, as a page whose files still lie only in the
    // previous installation would otherwise be dropped.
    if (workspace.IsImportingPreviousInstallation())
        CopyPreviousInstallationFiles();
    if (const CPageFileListing* listing = workspace.GetPageFileListing())
        RemoveMissingPages(true,
                           [listing](const CPage& page) { return listing->HasAnyImageFile(page); });
    else
        RemoveMissingPages(true);
    // Follows the removal of pages, which can leave a document empty. The numbering comes after
    // both, so that it runs over the items that stay.
    RemoveEmptyDocuments(true, false);
    RenumberPages(true);
    RenumberDocuments();
    CUnicodeString message;
    if (!CheckItemName(m_name, message))
        m_name = workspace.MakeBatchName(GetTypeUID(false), m_registrationParams);
    // Pending tasks are allowed only in esProcess, the rule SetExportStage and AddExportTaskID
    // check. A loaded batch that breaks it is rejected here, before any result is applied.
    if (!m_pendingTaskIds.IsEmpty() && m_exportStage != esProcess)
        VObj::GenerateCheck(ERR_PL_BATCH_WAITS_OUTSIDE_EXPORT, m_name);
}

// Reconciling goes first because it can add IDs to the pending list, whose results are then looked
// for in the same call. The answer is false when the batch is completely exported and the host has
// deletion after export switched on; without a host the batch is kept.
bool CBatch::TakeExportFiles() {
    if (FileSystem::AccessFile(GetBatchXmlFilePath(0, true)))
        ReconcilePartlyExportTasks();
    // The loop runs over a copy, since ApplyTaskResult removes IDs from the member list.
    VObj::CArray<int32_t> pending = m_pendingTaskIds;
    for (int32_t taskId : pending)
        ApplyTaskResult(taskId);
    IWorkspaceHost* host = GetWorkspaceRef().GetHost();
    return !(m_exportStage == esComplete && host && host->IsDeleteBatchAfterExportOn());
}

void CBatch::ReconcilePartlyExportTasks() {
    // The index advances only past records that stay. With tasks 4, 5 and 6, deleting 5 at index 1
    // moves 6 to index 1, where the next round looks at it.
    for (int i = 0; i < m_partlyExportTasks.Size();) {
        CUnicodeString taskFile = GetBatchXmlFilePath(m_partlyExportTasks[i].TaskID, true);
        if (FileSystem::AccessFile(taskFile)) {
            // The station wrote it at its last save and nothing took it
            // since: the record stands.
            FileSystem::RemoveIgnoreErrors(taskFile);
            ++i;
            continue;
        }
        // Nobody took the task file: the record stands, and the next save
        // writes its file again.
        if (!FileSystem::AccessFile(GetRunningTaskFilePath(m_partlyExportTasks[i].TaskID)) &&
            !FileSystem::AccessFile(GetBatchXmlFilePath(m_partlyExportTasks[i].TaskID, false))) {
            ++i;
            continue;
        }
        // The task file was handed on (a resumed export runs or ran): wait
        // for its result like for any pending task.
        m_exportStage = esProcess;
        // The ID is read from the record before the record is deleted; from here on the task is
        // known only as a pending one.
        m_pendingTaskIds.Add(m_partlyExportTasks[i].TaskID);
        m_partlyExportTasks.DeleteAt(i);
    }
}

// Looks for the result of one pending task and turns it into a new stage. If there is none yet,
// the task stays pending and nothing changes. In the other cases the ID is removed before
// SetExportStage is called, which would ignore the request if this very task were still pending.
void CBatch::ApplyTaskResult(int32_t taskId) {
    IExportTaskFiles* files = GetExportTaskFiles();
    // Without access to the task files the ID stays pending.
    if (!files)
        return;
    // The read deletes a result file it cannot read: waiting for that
    // result would keep the batch in Process for ever.
    bool present = FileSystem::AccessFile(GetBatchXmlFilePath(taskId, false));
    CExportTaskFileContent result;
    if (!files->ReadTaskResultFile(taskId, result)) {
        // A task whose file waits or runs reports later. One that has none
        // any more and no result was lost (its process was killed before
        // it kept its tasks): nobody will report it. The files are looked
        // at in the order a task passes them.
        if (!present && (FileSystem::AccessFile(GetBatchXmlFilePath(taskId, true)) ||
                         FileSystem::AccessFile(GetRunningTaskFilePath(taskId)) ||
                         FileSystem::AccessFile(GetBatchXmlFilePath(taskId, false))))
            return;
        RemoveExportTaskID(taskId);
        CUnicodeString reason = VObj::GetMessageText(present ? MSG_PL_EXPORT_RESULT_UNREADABLE
                                                             : MSG_PL_EXPORT_TASK_LOST,
                                                     VObj::UnicodeStr(taskId), m_name);
        WriteLog(reason, {}, false, true);
        VObj::Warning(reason);
        // Records of earlier partial exports outlast a lost task, so the batch returns to
        // esPartlyExported if it has such records.
        SetExportStage(m_partlyExportTasks.IsEmpty() ? esBefore : esPartlyExported);
        return;
    }
    RemoveExportTaskID(taskId);
    if (result.Success) {
        SetExportStage(esComplete);
        // Path and time are stored even when other pending tasks keep the stage at esProcess.
        m_exportResult = result.ResultPath;
        m_exportTime = result.Time;
    } else if (!result.ResultPath.IsEmpty()) {
        // A result path without success means that part of the batch was exported; the record
        // keeps what is needed to resume.
        AddPartlyExportTask(taskId, result.ResultPath, result.ItemToRemove, result.DestID,
                            result.Time, result.Notes, result.ExportType, result.ExportOptions);
        // The index counts the batch's direct children, and a document counts once however many
        // pages it has. For a page, a document of three pages and another page, the indices 0 and
        // 2 mark the two single pages. Children not listed have this task's mark cleared.
        int index = 0;
        for (CWorkspaceItem* child = First(); child; child = child->Next(), ++index)
            child->SetExportedBy(taskId, result.ExportedItemIndices.Has(index));
        SetExportStage(esPartlyExported);
    } else {
        SetExportStage(esBefore);
    }
}

void CBatch::WritePartlyExportTaskFiles() {
    IExportTaskFiles* files = GetExportTaskFiles();
    if (!files)
        return;
    for (const CPartlyExportTask& task : m_partlyExportTasks) {
        CExportTaskFileContent content;
        content.ExportType = task.LastExportType;
        content.ExportOptions = task.ExportOptions;
        content.ResultPath = task.ResultPath;
        content.ItemToRemove = task.ItemToRemove;
        content.DestID = task.DestID;
        // Counts the same way as ApplyTaskResult, but from the marks and the present order. If
        // items 0 and 2 are marked and item 1 has since been deleted, the file gets 0 and 1, so
        // the indices match the batch as it is now.
        int index = 0;
        for (CWorkspaceItem* child = First(); child; child = child->Next(), ++index)
            if (child->IsExportedBy(task.TaskID))
                content.ExportedItemIndices.Set(index);
        files->WritePendingTaskFile(task.TaskID, *this, content);
    }
}

void CBatch::CopyPreviousInstallationFiles() {
    // Answers whether the previous installation has the file, not whether the copy worked: a
    // failed copy gives a warning and still true. A target that already exists is not overwritten.
    auto copy = [](int32_t id, int kind) {
        CUnicodeString target = GetPageFilePath(id, kind);
        CUnicodeString source = GetPreviousInstallationPath(target);
        if (!FileSystem::AccessFile(source))
            return false;
        try {
            if (!FileSystem::AccessFile(target)) {
                MakeStationFolder(FileSystem::GetDir(target));
                FileSystem::Copy(source, target);
            }
        } catch (const VObj::CException& error) {
            // The page then counts as missing and goes; the other pages come.
            VObj::Warning(error);
        }
        return true;
    };
    for (CPage* page = GetFirstPage(); page; page = GetNextPage(*page)) {
        // One kind of file per page is enough: the raw or original file is tried only where the
        // old installation has no image.
        if (copy(page->GetId(), pfkImage))
            continue;
        // A raw file is stored under its own ID, with -1 for none; the original goes by the page's
        // ID.
        if (page->GetRawId() != -1)
            copy(page->GetRawId(), pfkRaw);
        else
            copy(page->GetId(), pfkOriginal);
    }
}

void CBatchStateLock::Attach(CBatch* batch) {
    // A batch takes one lock at a time and a lock holds one batch, so attaching twice without a
    // release fails on either side. The lock keeps a bare pointer, so the batch must live until it
    // is released.
    VOBJ_VERIFY(batch && !batch->m_stateLocked && !m_batch);
    batch->m_stateLocked = true;
    m_batch = batch;
}

void CBatchStateLock::Release() {
    // Releasing a lock that holds nothing is allowed, so a second call does no harm.
    if (!m_batch)
        return;
    VOBJ_VERIFY(m_batch->m_stateLocked);
    m_batch->m_stateLocked = false;
    m_batch = nullptr;
}

CBatchStateLock::~CBatchStateLock() {
    // Clears the flag without Release's check: a destructor is noexcept by default, and an
    // exception leaving it would end the program.
    if (m_batch)
        m_batch->m_stateLocked = false;
}

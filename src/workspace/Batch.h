#pragma once

#include "foundation/Array.h"
#include "foundation/Map.h"
#include "platform/veltobj/UnicodeString.h"
#include "workspace/BatchExportState.h"
#include "workspace/ExportOptions.h"
#include "workspace/ExportType.h"
#include "workspace/ItemInsertInfo.h"
#include "workspace/PartlyExportTask.h"
#include "workspace/Priority.h"
#include "workspace/RegistrationParam.h"
#include "workspace/WorkspaceCallback.h"
#include "workspace/WorkspaceItem.h"

#include <cstdint>
#include <functional>
#include <memory>

class CBatchType;
class CDocument;
class CPage;

// A batch of documents and loose pages that belongs to one batch type and
// is exported as a whole. It carries its name, priority, type, registration
// parameters, the capture-server task it came from, and its export state:
// the stage, the export tasks running for it, the records of tasks that
// exported it only partly, and the result and time of the last complete
// export. Every property edit and every structure change is undoable, is
// announced to the workspace's owner, and is refused with
// ERR_PL_MODIFY_EXPORTING_BATCH while the batch is in stage Process; a
// refused edit changes nothing and leaves no undo step. The batch keeps
// two indexes of its items (page image id to page, document serial to
// document) and the page ordinals and document indices up to date. Main
// thread only; a batch works only inside a workspace.
class CBatch : public CWorkspaceItem {
public:
    CBatch(VObj::CUnicodeString typeUID, VObj::CUnicodeString name, TPriority priority,
           int32_t captureServerTaskId);
    ~CBatch() override;

    TItemKind GetKind() const override { return ikBatch; }
    VObj::CUnicodeString GetDisplayName() const override { return m_name; }
    CBatch* GetBatch() const override { return const_cast<CBatch*>(this); }
    // The batch's element (template mode: the reduced copy of an export task
    // file); reading ends with the after-load step, whose answer it gives,
    // writing (not template mode) with the partly-export task files.
    bool Serialize(Xml::CElement element, bool loading, bool templateMode) override;
    // A new empty document or page; other kinds raise
    // ERR_PL_WORKSPACE_CORRUPTED.
    std::unique_ptr<CWorkspaceItem> CreateChild(TItemKind kind) override;
    bool IsSelected() const override { return m_selected; }
    void SetSelected(bool selected) override { m_selected = selected; }
    TItemPosition GetPosition() const override;

    // Properties.
    const VObj::CUnicodeString& GetName() const { return m_name; }
    TPriority GetPriority() const { return m_priority; }
    // The type UID; the empty text (the default batch type) when the last
    // lookup found no batch type with it, unless regardless is set.
    VObj::CUnicodeString GetTypeUID(bool regardless) const;
    // Looks the type UID up in the workspace's batch types and records
    // whether one was found; null when none.
    CBatchType* GetBatchType();
    // The batch type whose settings apply: the batch's own, or the default
    // batch type when its type is gone.
    CBatchType& GetEffectiveBatchType();
    void SetPriority(TPriority priority);
    // Texts compared exactly; the name rules are the caller's.
    void Rename(const VObj::CUnicodeString& name);
    // A new type UID, and a copy of the parameters when given; the same UID
    // does nothing. Re-checks the page sizes afterwards.
    void ChangeType(const VObj::CUnicodeString& typeUID, const CRegistrationParams* params);
    // Editors push a CBatchChangeRegParamsEvent first, then change the list.
    CRegistrationParams& GetRegistrationParams() { return m_registrationParams; }
    const CRegistrationParams& GetRegistrationParams() const { return m_registrationParams; }
    int32_t GetCaptureServerTaskID() const { return m_captureServerTaskId; }
    // Forgets the capture-server task: the parameters become editable, the id
    // -1, and the batch is announced as changed. Nothing without a task.
    void ResetCaptureServerTask();

    // Export state.
    TExportStage GetExportStage() const { return m_exportStage; }
    // While export tasks are pending the stage must already be Process
    // (internal error otherwise) and stays; otherwise a new stage is set and
    // announced as a selection change (the views repaint the batch).
    void SetExportStage(TExportStage stage);
    const VObj::CArray<int32_t>& GetExportTaskIDs() const { return m_pendingTaskIds; }
    // Requires stage Process.
    void AddExportTaskID(int32_t taskId);
    // The id must be pending.
    void RemoveExportTaskID(int32_t taskId);
    void AddPartlyExportTask(int32_t taskId, const VObj::CUnicodeString& resultPath,
                             const VObj::CUnicodeString& itemToRemove, int32_t destId,
                             const VObj::CUnicodeString& time, const VObj::CUnicodeString& reason,
                             TExportType exportType, const CExportOptions& options);
    bool HasPartlyExportTask(int32_t taskId) const { return FindPartlyExportTask(taskId) >= 0; }
    // Index of the first record with the task id, -1 when none.
    int FindPartlyExportTask(int32_t taskId) const;
    // Removes the record with the task id and answers it; an absent id is an
    // internal error.
    CPartlyExportTask TakePartlyExportTask(int32_t taskId);
    CPartlyExportTask GetPartlyExportTask(int32_t taskId) { return TakePartlyExportTask(taskId); }
    const VObj::CArray<CPartlyExportTask>& GetPartlyExportTasks() const {
        return m_partlyExportTasks;
    }
    const VObj::CUnicodeString& GetExportResult() const { return m_exportResult; }
    void SetExportResult(const VObj::CUnicodeString& result) { m_exportResult = result; }
    const VObj::CUnicodeString& GetExportTime() const { return m_exportTime; }
    void SetExportTime(const VObj::CUnicodeString& time) { m_exportTime = time; }
    // The export state with the exported-by marks of the documents and
    // pages, and its reinstatement into a batch with the same items (the
    // undo of a batch removal).
    CBatchExportState GetExportState() const;
    bool HasExportState() const;
    void RestoreExportState(const CBatchExportState& state);

    // Every page, in page order, rebuilds its size warning.
    void CheckPagesSize();
    // After the batch's element was read, in two steps. AfterLoad drops
    // pages whose files are gone and documents left empty, renumbers and
    // repairs an unusable name; a batch that waits for a task while it is
    // not being exported raises ERR_PL_BATCH_WAITS_OUTSIDE_EXPORT. Only once
    // every batch of the file passed it, TakeExportFiles picks up the
    // export task files while the save marker exists and applies (and so
    // consumes) the result files of pending tasks; it never raises. False
    // when the batch is to be dropped.
    void AfterLoad();
    bool TakeExportFiles();
    // Rewrites the task file of every partly-export record.
    void WritePartlyExportTaskFiles();
    // Set while a command changes the batch's items (CBatchStateLock).
    bool IsStateLocked() const { return m_stateLocked; }

    // Structure. Items are documents and pages of this batch. Insertions
    // append the new items to the out list, which must be empty, and leave
    // one CBatchItemsRemoveEvent; removals leave the restore events that
    // bring the items back. The quiet flag leaves current item and selection
    // alone.
    void InsertDocuments(const VObj::CArray<CDocumentInsertInfo>& records,
                         VObj::CArray<CDocument*>& inserted,
                         VObj::CArray<VObj::CUnicodeString>* reservedNames, bool quiet);
    // A new document after the target (or first in the batch when firstChild
    // is set) with a new serial; an empty name is built from the batch
    // type's document naming schema.
    CDocument& InsertDocument(CWorkspaceItem& target, bool firstChild, bool quiet,
                              const VObj::CUnicodeString& barcode, TPriority priority,
                              const CRegistrationParams& params, const VObj::CUnicodeString& name);
    void InsertPages(const VObj::CArray<CPageInsertInfo>& records, VObj::CArray<CPage*>& inserted,
                     bool quiet);
    // A new page after the target, or first in it (a batch or document)
    // when firstChild is set.
    CPage& InsertPage(CWorkspaceItem& target, bool firstChild, int32_t rawId, int32_t rawIndex,
                      int32_t imageId, const CPageSourceInfo& source);
    // Removes documents or pages (one kind) with undo. Refused for locked
    // items with ERR_PL_REMOVING_LOCKED_ITEMS. The page files stay while
    // the restore event lives.
    void RemoveItems(const CWorkspaceItemList& items, bool quiet);
    // Removes the documents without pages: at once without undo, or through
    // RemoveItems (quiet), clearing the undo history afterwards when asked.
    // Nothing while the state lock is set. Answers whether any went.
    bool RemoveEmptyDocuments(bool withoutUndo, bool clearUndo);
    // Removes the pages none of whose files exists: at once without undo
    // (with a document left empty by it), or through RemoveItems (quiet)
    // with the undo history cleared. Answers whether any went.
    bool RemoveMissingPages(bool withoutUndo);
    // The same with the question whether a page has a file put elsewhere.
    bool RemoveMissingPages(bool withoutUndo, const std::function<bool(const CPage&)>& hasFile);
    // The record that brings a page back to where it stands now (the place
    // is left empty, right after the previous record's page, when its
    // previous sibling is the item recorded just before).
    CPageInsertInfo RecordPage(const CPage& page, const CWorkspaceItem* recordedBefore) const;
    // Sorts documents or pages of this batch into tree order; an item of
    // another batch, or one given twice, is an internal error.
    void SortIntoTreeOrder(CWorkspaceItemList& items) const;
    // The two indexes; a document brings or takes its pages along.
    void RegisterItem(CWorkspaceItem& item);
    void UnregisterItem(CWorkspaceItem& item);
    CPage* FindPage(int32_t imageId) const;
    CDocument* FindDocument(int32_t serial) const;

    // Navigation over the batch's documents and pages.
    CDocument* GetFirstDocument() const;
    CDocument* GetLastDocument() const;
    CDocument* GetNextDocument(const CWorkspaceItem& item) const;
    CDocument* GetPreviousDocument(const CWorkspaceItem& item) const;
    CPage* GetFirstPage() const;
    CPage* GetLastPage() const;
    CPage* GetNextPage(const CWorkspaceItem& item) const;
    CPage* GetPreviousPage(const CWorkspaceItem& item) const;
    int GetDocumentCount() const;
    int GetPageCount() const;
    bool HasDocumentNamed(const VObj::CUnicodeString& name) const;
    // Page ordinals (announced as changed unless quiet) and document
    // indices from the tree order.
    void RenumberPages(bool quiet);
    void RenumberDocuments();

    // A name for a document inserted after the previous item (none: first
    // in the batch) from the requested name, or else from the batch type's
    // document naming schema; unique in the batch unless it is one of the
    // reserved names (which it is then taken out of).
    VObj::CUnicodeString MakeDocumentName(const CWorkspaceItem* previous,
                                          const VObj::CUnicodeString& barcode,
                                          const VObj::CUnicodeString& requested,
                                          VObj::CArray<VObj::CUnicodeString>* reservedNames);

private:
    friend class CBatchStateLock;

    void CheckNotExporting() const;
    // The item at a record's position: the previous record's item for batch
    // index -1, else the item found there, which must exist and lie in this
    // batch.
    CWorkspaceItem& FindInsertTarget(const TItemPosition& position,
                                     CWorkspaceItem* previousInserted) const;
    // The place an item stands, as a record's position and first-child flag.
    void RecordPlace(const CWorkspaceItem& item, const CWorkspaceItem* recordedBefore,
                     TItemPosition& position, bool& firstChild) const;
    CWorkspaceItem* PickFocusAfterRemoval(CWorkspaceItem* candidate, const CWorkspaceItem& item,
                                          bool pages) const;
    VObj::CUnicodeString BuildDocumentName(const CWorkspaceItem* previous,
                                           const VObj::CUnicodeString& barcode,
                                           const VObj::CUnicodeString& requested,
                                           const VObj::CArray<VObj::CUnicodeString>* reservedNames,
                                           const VObj::CUnicodeString& schema);
    void ApplyTaskResult(int32_t taskId);
    void ReconcilePartlyExportTasks();
    void CopyPreviousInstallationFiles();

    VObj::CUnicodeString m_typeUID;
    VObj::CUnicodeString m_name;
    TPriority m_priority;
    bool m_selected = false;
    VObj::CMap<int32_t, CPage*> m_pageIndex;
    VObj::CMap<int32_t, CDocument*> m_documentIndex;
    TExportStage m_exportStage = esBefore;
    VObj::CArray<int32_t> m_pendingTaskIds;
    bool m_stateLocked = false;
    VObj::CUnicodeString m_exportResult;
    VObj::CUnicodeString m_exportTime;
    VObj::CArray<CPartlyExportTask> m_partlyExportTasks;
    CRegistrationParams m_registrationParams;
    bool m_typeKnown = true;
    int32_t m_captureServerTaskId;
};

// -1 when the first document has the smaller index, else 1 (never 0).
int CompareDocumentsByIndex(CDocument* const& first, CDocument* const& second);

// Sets a batch's state lock for a command that changes its items, so that
// nothing tidies the batch behind the command's back. Attaching a second
// lock to a batch, or none, is an internal error; Release is harmless once
// the lock holds no batch.
class CBatchStateLock {
public:
    CBatchStateLock() = default;
    explicit CBatchStateLock(CBatch& batch) { Attach(&batch); }
    // Clears the flag it set, without the checks of Release.
    ~CBatchStateLock();
    CBatchStateLock(const CBatchStateLock&) = delete;
    CBatchStateLock& operator=(const CBatchStateLock&) = delete;

    void Attach(CBatch* batch);
    void Release();

private:
    CBatch* m_batch = nullptr;
};

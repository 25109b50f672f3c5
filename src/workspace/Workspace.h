#pragma once

#include "foundation/Array.h"
#include "foundation/HashTable.h"
#include "foundation/Map.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/UnicodeString.h"
#include "workspace/BatchTypeCollection.h"
#include "workspace/IdleSave.h"
#include "workspace/ItemInsertInfo.h"
#include "workspace/ItemMoveRecord.h"
#include "workspace/Priority.h"
#include "workspace/RegistrationParam.h"
#include "workspace/UndoStack.h"
#include "workspace/WorkspaceCallback.h"
#include "workspace/WorkspaceHost.h"
#include "workspace/WorkspaceItem.h"

#include <cstdint>
#include <memory>
#include <optional>

class CBatch;
class CPage;
class CPageFileListing;
class CPageSourceInfo;

// The root of the workspace tree and the one object through which the
// station reaches the workspace model: it owns the batches, the batch
// types, the undo history, the page-image id bookkeeping, the selection and
// the workspace clipboard, and tells its owner of every change through
// IWorkspaceCallback (every notice is skipped while there is no owner). Its
// default batch type (element 0 of the batch types, empty UID) exists from
// construction on. Main thread only.
class CWorkspace : public CWorkspaceItem {
public:
    // An empty workspace with a default batch type. The owner and the host
    // are not owned and may be null.
    explicit CWorkspace(IWorkspaceCallback* owner, IWorkspaceHost* host = nullptr);
    // Deletes the undo history (which releases the page files only it still
    // held), then the items.
    ~CWorkspace() override;

    TItemKind GetKind() const override { return ikWorkspace; }
    // MSG_PL_WORKSPACE_NAME.
    VObj::CUnicodeString GetDisplayName() const override;
    // Internal error: the workspace belongs to no batch.
    CBatch* GetBatch() const override;
    // Only batches: other kinds raise ERR_PL_WORKSPACE_CORRUPTED.
    std::unique_ptr<CWorkspaceItem> CreateChild(TItemKind kind) override;
    bool IsSelected() const override { return false; }
    // Internal error: the workspace is never selected.
    void SetSelected(bool selected) override;

    IWorkspaceCallback* GetOwner() const { return m_owner; }
    IWorkspaceHost* GetHost() const { return m_host; }
    CUndoStack& GetUndoStack() { return m_undoStack; }
    CBatchTypeCollection& GetBatchTypes() { return m_batchTypes; }
    const CBatchTypeCollection& GetBatchTypes() const { return m_batchTypes; }

    // Questions to the owner.
    // False without an owner.
    bool IsOwnerBusy();
    void StopScanning();
    void ShowPage(CPage& page);
    // auAbort without an owner.
    int AskUser(const VObj::CUnicodeString& question);

    // Notices; a list must not be empty (internal error).
    void NotifyItemsInserted(const CWorkspaceItemList& items);
    void NotifyItemsInserted(CBatch& batch);
    void NotifySelectionChanged(const CWorkspaceItemList& items);
    void NotifySelectionChanged(CWorkspaceItem& item);
    // Unless keepSelection is set, deselects the items (and what lies below
    // them) and clears their clipboard marks; forgets them as current and
    // clicked item; then tells the owner.
    void NotifyItemsRemoving(const CWorkspaceItemList& items, bool keepSelection);
    void NotifyItemsRemoving(CWorkspaceItem& item, bool keepSelection);
    // A changed batch in stage Complete goes back to Before; changed
    // documents and pages lose the exported-by marks of their export unit
    // (the documents and pages touched are announced after the items).
    void NotifyItemsChanged(const CWorkspaceItemList& items);
    void NotifyItemsChanged(CWorkspaceItem& item);

    // Current batch and lookups.
    CBatch* GetCurrentBatch() const { return m_currentBatch; }
    // Tidies the previous batch, tells the owner, and removes the previous
    // batch when it was exported completely and the shell setting
    // "DeleteBatchAfterExport" is on.
    void SetCurrentBatch(CBatch* batch);
    CBatch* GetFirstBatch() const;
    CBatch* GetLastBatch() const;
    CBatch* GetNextBatch(const CBatch& batch) const;
    CBatch* GetPreviousBatch(const CBatch& batch) const;
    bool HasBatchNamed(const VObj::CUnicodeString& name) const;
    // The first batch of that capture-server task (-1 is an internal error).
    CBatch* FindBatchByTaskID(int32_t captureServerTaskId) const;
    CBatch* FindBatchByPartlyExportTask(int32_t exportTaskId) const;
    // The item a position names; null when there is none.
    CWorkspaceItem* GetItemAt(const TItemPosition& position) const;

    // Counters.
    // 1..2147483646, then 1 again.
    int32_t NextTaskID();
    int32_t GetCurrentTaskID() const { return m_nextTaskId; }
    // The counter as the workspace file keeps it.
    void SetCurrentTaskID(int32_t nextTaskId) { m_nextTaskId = nextTaskId; }
    int32_t NextDocumentSerial() { return m_nextDocumentSerial++; }
    // Setting the flag twice, or clearing it when clear, is an internal error.
    void BeginInternalDrag();
    void EndInternalDrag();
    bool IsInternalDrag() const { return m_internalDrag; }
    // Set while a previous installation's workspace is read.
    bool IsImportingPreviousInstallation() const { return m_importingPreviousInstallation; }
    void SetImportingPreviousInstallation(bool importing) {
        m_importingPreviousInstallation = importing;
    }

    // Batch types.
    VObj::CUnicodeString GetCurrentBatchTypeUID() const { return m_currentBatchTypeUID; }
    // Stores a different UID and tells the host (the batch-type band).
    void SetCurrentBatchTypeUID(const VObj::CUnicodeString& uid);

    // Batches.
    // A batch name no batch bears yet, from the type's batch naming schema
    // or the numbered default name; the type must exist.
    VObj::CUnicodeString MakeBatchName(const VObj::CUnicodeString& typeUID,
                                       const CRegistrationParams& params);
    // A new batch after `after` (first when null): its parameters are a copy
    // of the given ones, or the type's batch parameters with their macros
    // filled in (the host's dialog asks for editable ones; Cancel answers
    // null and changes nothing); its priority the given one or the type's;
    // its name the given one or a new one; with the given documents. Leaves
    // a CBatchRemoveEvent and a log line; neither selects the batch nor
    // makes it current.
    CBatch* NewBatch(CBatch* after, const VObj::CUnicodeString& typeUID,
                     int32_t captureServerTaskId, const CRegistrationParams* params,
                     const VObj::CUnicodeString& name, std::optional<TPriority> priority,
                     const VObj::CArray<CDocumentInsertInfo>* documents, bool lookUpType);
    // Deletes a batch with undo (one CPagesRestoreEvent for its pages, one
    // CBatchRestoreEvent, and one event for its export state when it has
    // one); refused in stage Process and for a locked batch. Unless
    // withoutReselection is set a neighbour is selected in its place. The
    // caller opens the undo group.
    void RemoveBatch(CBatch& batch, bool withoutReselection);
    // Moves documents or pages (one kind) after the target, or into it as
    // first children; the caller opens the undo group.
    void MoveItems(const CWorkspaceItemList& items, CWorkspaceItem* target, bool into,
                   bool keepSelection);
    // The move itself, also the undo of a move. Every check runs before the
    // tree changes.
    void DoMoveItems(const VObj::CArray<TItemMoveRecord>& records, bool keepSelection);

    // Page-image ids (0..65535 in each of three spaces) and page files.
    // Each allocation raises ERR_PL_MAX_PAGE_COUNT_REACHED when every id is
    // in use; ids are handed out in rising order and wrap after 65535.
    int32_t AllocateImageId();
    // A raw id shared by pageCount pages.
    int32_t AllocateRawImageId(int32_t pageCount);
    int32_t AllocateBatchTypeFileId();
    // An id without an entry is an internal error.
    void AddRawImageReference(int32_t rawId);
    // One page less; the raw file goes with the last one (and for an id
    // without an entry).
    void ReleaseRawImageReference(int32_t rawId);
    // Frees the id and deletes its page files (errors ignored).
    void ReleaseImageId(int32_t imageId);
    void ReleaseBatchTypeFileId(int32_t id);
    bool IsImageIdInUse(int32_t imageId) const { return m_imageIds.Has(imageId); }
    // The number of pages sharing the raw id; 0 when it has no entry.
    int32_t GetRawImageReferenceCount(int32_t rawId) const;
    bool IsBatchTypeFileIdInUse(int32_t id) const { return m_batchTypeFileIds.Has(id); }
    // Rebuilds the image-id set and the raw-id counts from the pages. A page
    // whose image id another page already has gets a new id with a copy of
    // the files, so that no two pages share a page file.
    void RebuildPageIds();
    // Deletes the page files that no page refers to.
    void RemoveOrphanPageFiles();
    // Deletes the batch-type side files that no batch type refers to.
    void RemoveOrphanBatchTypeFiles();

    // Selection.
    int32_t GetSelectedCount() const { return m_selectedCount; }
    TItemKind GetSelectionKind() const { return m_selectionKind; }
    CWorkspaceItem* GetCurrentItem() const { return m_currentItem; }
    CWorkspaceItem* GetFirstSelectedItem() const;
    CWorkspaceItem* GetLastSelectedItem() const;
    // The selected items in depth-first order.
    void GetSelectedItems(CWorkspaceItemList& items) const;
    // Whether the item may join the current selection.
    bool CanSelectTogether(const CWorkspaceItem& item) const;
    // Sets one item's flag under the selection rules, without notices; an
    // item of another kind, or of another batch than the selected ones, is
    // an internal error.
    void SetItemSelected(CWorkspaceItem* item, bool select);
    // Clicks and keys: the item alone, added (add), or the range from the
    // current item (range); without range the item becomes the current
    // item first.
    void SelectItem(CWorkspaceItem* item, bool add, bool range);
    void ToggleItem(CWorkspaceItem* item);
    void DeselectItem(CWorkspaceItem* item);
    void ToggleSelection(const CWorkspaceItemList& items);
    void DeselectItems(const CWorkspaceItemList& items);
    void ClearSelection();
    // Recomputes count, kind and current batch from the items' flags (after
    // a file was read).
    void RecomputeSelection();
    // A mouse press remembers the item; the release or the start of a drag
    // applies it.
    void SetClickedItem(CWorkspaceItem* item, bool toggle);
    void ResetClickedItem() { m_clickedItem = nullptr; }
    CWorkspaceItem* GetClickedItem() const { return m_clickedItem; }
    void ApplyClickedItem(bool dragStarting);

    // Workspace clipboard: marks on documents or pages.
    int32_t GetClipboardCount() const { return m_clipboardCount; }
    TItemKind GetClipboardKind() const { return m_clipboardKind; }
    void CutItems();
    void CopyItems();
    void ClearClipboard();
    void GetClipboardItems(CWorkspaceItemList& items) const;

    // ---- Workspace file: start sequence, load and save, idle save, batch
    // types from outside (WorkspaceFile.cpp, WorkspaceLoadSave.cpp,
    // WorkspaceBatchTypes.cpp). Each needs the batch-type context
    // installed (the station's collection is this workspace's).

    // The root element "Workspace": the export-task counter, the current
    // batch-type UID, the default batch type, the batches and the
    // remembered batch-types password ("Tag"). Reading puts a default batch
    // type in front when there is none and runs every batch's after-load
    // step once all batches were read.
    bool Serialize(Xml::CElement element, bool loading, bool templateMode) override;
    // The start sequence of the station's workspace: the batch types of
    // the application's file (failures pass through), Open (a failure is a
    // warning and leaves an empty workspace; a damaged workspace file is
    // kept aside under a new name), the page ids, the removal of files
    // nothing refers to (never while a kept-aside workspace file lies in
    // the data folder), and the first batch. From then on the workspace
    // saves itself when it is destroyed and, through SaveWhenIdle, after
    // changes.
    void Start();
    // The workspace file, else (when the operator agrees) the previous
    // installation's; the defaults when nothing was loaded.
    void Open();
    // Reads one workspace file; ERR_PL_WORKSPACE_CORRUPTED when it does not
    // parse. Deletes the save marker.
    void Load(const VObj::CUnicodeString& path);
    // Writes the workspace file (atomically), then the batch types, then
    // the save marker.
    void Save();
    // "workspace.xml" in the data folder.
    static VObj::CUnicodeString GetWorkspaceFilePath();
    // Whether a workspace file that could not be read lies kept aside in the
    // data folder (no page file is then deleted as orphaned).
    static bool HasKeptAsideWorkspaceFile();

    // Idle save. Every notice counts as a change. The owner calls
    // SaveWhenIdle from its idle processing or a timer of a few hundred
    // milliseconds; it saves once changes have rested for the delay (or
    // have waited for the longest delay) while the owner is not busy, and
    // answers whether it saved. A failed save is shown once until a save
    // succeeds again.
    bool SaveWhenIdle();
    bool HasUnsavedChanges() const { return m_idleSave.IsModified(); }
    CIdleSave& GetIdleSave() { return m_idleSave; }

    // Batch-types passwords.
    // The password the operator has just given correctly: the batch types
    // count as unlocked for the rest of the run (and, with the standard
    // batch-types file, across runs through the workspace file).
    void SetBatchTypesPassword(const VObj::CUnicodeString& password);
    const VObj::CUnicodeString& GetBatchTypesPassword() const { return m_enteredPassword; }
    // The collection's password is neither the not-protected marker nor the
    // entered password.
    bool AreBatchTypesLocked() const;
    // The start-up refresh from the auto-import file (setting
    // "BatchTypesAutoImportPath") or the capture server (the shell settings
    // "UpdateBatchTypes" and "BatchTypesSource", asked of the host; never
    // without a host). Failures are shown as
    // MSG_PL_UPDATE_BATCH_TYPES_FAILED and leave the batch types as they
    // were. True when the batch types were replaced; the application then
    // takes GetBatchTypes().IsPasswordProtected() as its locked flag.
    bool RefreshBatchTypes();
    // Under the wait cursor every batch re-checks its page sizes.
    void CheckAllPagesSize();
    // Set while the batches are read: their after-load steps wait until all
    // of them were read.
    bool IsReadingBatches() const { return m_readingBatches; }
    // While the after-load steps of a whole workspace run: the page files on
    // disk, listed once; null otherwise.
    const CPageFileListing* GetPageFileListing() const { return m_pageFileListing; }
    // Editing: pasting items and adding image files as pages
    // (WorkspacePaste.cpp, WorkspaceAddImages.cpp).
    // Inserts copies of documents or pages (with copies of their image
    // files; pages sharing a raw file share one copy of it) after the
    // target, or first into it. One undo step; refused while the target's
    // batch is exported. A failing item is asked about (abort, retry,
    // ignore); a retry goes on where the item stopped, so nothing is pasted
    // twice.
    void PasteItems(const CWorkspaceItemList& items, CWorkspaceItem* target, bool into);
    // Adds image files as pages after place (first into it with into), one
    // page per image, A3 sheets split in two when the host says so; a
    // multi-page file is copied once as a raw file its pages share. One
    // undo step, progress in files, Escape between files asks whether to
    // stop; a failing file is asked about (abort, retry, ignore), and a
    // retry goes on with the pages not added yet.
    void AddImageFiles(const VObj::CArray<VObj::CUnicodeString>& files, CWorkspaceItem* place,
                       bool into);
    // One image as one page, or an A3 sheet as two (the halves as processed
    // files; the sheet's raw reference or file goes). All or nothing. place,
    // into and pageAdded move on as in AddPage.
    void AddPageWithA3Split(int32_t rawId, int32_t rawIndex, int32_t imageId,
                            const CPageSourceInfo& source, CWorkspaceItem*& place, bool& into,
                            bool& pageAdded);
    // Inserts one page after place (first into it with into); the page
    // becomes the place, into is cleared, the page is selected (alone for
    // the first page added) and pageAdded set.
    void AddPage(int32_t rawId, int32_t rawIndex, int32_t imageId, const CPageSourceInfo& source,
                 CWorkspaceItem*& place, bool& into, bool& pageAdded);

private:
    // A page just inserted becomes the place and is selected.
    void PlaceAddedPage(CPage& page, CWorkspaceItem*& place, bool& into, bool& pageAdded);

    void SelectInternal(CWorkspaceItem* item, bool add, bool range);
    void SelectExclusive(CWorkspaceItem* item);
    void SelectRange(CWorkspaceItem* item, bool add);
    // Selects the item (a notice, or the pending list while deferred).
    void AddToSelection(CWorkspaceItem* item);
    void MarkItems(TClipboardState state);
    // Clears the marks of the item and everything below it.
    void ClearClipboardMarks(CWorkspaceItem& item);
    // Deselects the item and everything below it into the list.
    void DeselectSubtree(CWorkspaceItem& item, CWorkspaceItemList& deselected);
    void TidyBatch(CBatch& batch);
    // SetCurrentBatch; answers whether it removed the previous batch.
    bool SwitchCurrentBatch(CBatch* batch);

    IWorkspaceCallback* m_owner;
    IWorkspaceHost* m_host;
    CBatch* m_currentBatch = nullptr;
    CBatchTypeCollection m_batchTypes;
    VObj::CUnicodeString m_currentBatchTypeUID;
    int32_t m_selectedCount = 0;
    TItemKind m_selectionKind = ikWorkspace;
    // The batch all selected items belong to; null when none is selected.
    CBatch* m_selectionBatch = nullptr;
    CWorkspaceItem* m_currentItem = nullptr;
    bool m_deferNotices = false;
    CWorkspaceItemList m_pendingSelected;
    CWorkspaceItemList m_pendingDeselected;
    CWorkspaceItem* m_clickedItem = nullptr;
    bool m_clickToggles = false;
    bool m_internalDrag = false;
    int32_t m_clipboardCount = 0;
    TItemKind m_clipboardKind = ikWorkspace;
    CUndoStack m_undoStack;
    int32_t m_nextTaskId = 1;
    int32_t m_nextDocumentSerial = 0;
    int32_t m_nextImageId = 0;
    int32_t m_nextRawImageId = 0;
    int32_t m_nextBatchTypeFileId = 0;
    VObj::CHashTable<int32_t> m_imageIds;
    VObj::CMap<int32_t, int32_t> m_rawImageReferences;
    VObj::CHashTable<int32_t> m_batchTypeFileIds;
    bool m_importingPreviousInstallation = false;

    // ---- Workspace file (see the public block of that name).
    void MarkModified();
    // The save of the destructor, once Start ran: a failure is a warning.
    void SaveAtShutDown();
    // After the load failed: the items go, the selection is empty.
    void ResetAfterFailedOpen();
    void EnsureDefaultBatchTypeInFront();
    void CreateFirstBatch();
    // Moves a workspace file that did not load aside and warns; answers
    // whether the file is safe from the next save.
    bool KeepAside(const VObj::CUnicodeString& path, const VObj::CException& error);
    void ImportLegacyBatchTypes(Xml::CElement root, const VObj::CUnicodeString& oldPath);
    void SerializePassword(Xml::CElement root, bool loading);

    bool m_started = false;
    bool m_readingBatches = false;
    const CPageFileListing* m_pageFileListing = nullptr;
    // The workspace file could not be kept aside: it must not be written
    // over in this run.
    bool m_saveBlocked = false;
    bool m_idleSaveFailed = false;
    CIdleSave m_idleSave;
    VObj::CUnicodeString m_enteredPassword{NotProtectedPassword};
    VObj::CUnicodeString m_filePassword{NotProtectedPassword};
};

// The batch to select after a removal: the next (forward) or previous
// sibling, skipping batches of another type when the filter is on.
CBatch* SelectBatchAfterRemoval(const CBatch& batch, bool filterOn, bool forward);

// The data folder of an installation without the edition tag (whose
// workspace a first start offers to import).
VObj::CUnicodeString GetPreviousInstallationPath(const VObj::CUnicodeString& path);

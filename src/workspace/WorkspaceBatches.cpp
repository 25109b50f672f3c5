// New, removed and moved batches and items of CWorkspace.
#include "workspace/Workspace.h"

#include "foundation/StationLog.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/workspace.h"
#include "workspace/Batch.h"
#include "workspace/BatchType.h"
#include "workspace/Document.h"
#include "workspace/ItemNames.h"
#include "workspace/Page.h"
#include "workspace/PropertyUndoEvents.h"
#include "workspace/StructureUndoEvents.h"
#include "workspace/WorkspaceUndoEvents.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using VObj::CUnicodeString;

namespace {

// Accepts null, so the result of Parent() can be passed without a test.
bool IsDocument(const CWorkspaceItem* item) {
    return item && item->GetKind() == ikDocument;
}

// The cast is unchecked: callers test with IsDocument first. A document that loses or gains
// several pages is listed once.
void AddOnce(VObj::CArray<CDocument*>& documents, CWorkspaceItem* document) {
    if (!documents.Contains(static_cast<CDocument*>(document)))
        documents.Add(static_cast<CDocument*>(document));
}

// Sends one notice in index order and empties the list, which lets DoMoveItems use the same list
// first for the documents that lost pages and then for those that gained some.
void NotifyDocumentsChanged(CWorkspace& workspace, VObj::CArray<CDocument*>& documents) {
    if (documents.IsEmpty())
        return;
    VObj::QuickSort(documents.GetBuffer(), documents.Size(), CompareDocumentsByIndex);
    CWorkspaceItemList items;
    for (CDocument* document : documents)
        items.Add(document);
    documents.RemoveAll();
    workspace.NotifyItemsChanged(items);
}

// Whether an item of that kind may stand after the place, or first in it.
bool IsAllowedPlace(TItemKind kind, const CWorkspaceItem& place, bool into) {
    // A document goes into a batch or after a direct child of one, be it a document or a loose
    // page. A page goes into a batch or a document, or after either a page or a document; after a
    // page inside a document it joins that document.
    TItemKind placeKind = place.GetKind();
    if (kind == ikDocument)
        return into ? placeKind == ikBatch : place.Parent() && place.Parent()->GetKind() == ikBatch;
    return into ? placeKind == ikBatch || placeKind == ikDocument
                : placeKind == ikPage || placeKind == ikDocument;
}

} // namespace

// Creates the batch after the given one, or as the first when that is null. Null is returned only
// before the tree changes, when the registration parameters could not be confirmed.
CBatch* CWorkspace::NewBatch(CBatch* after, const CUnicodeString& typeUID,
                             int32_t captureServerTaskId, const CRegistrationParams* params,
                             const CUnicodeString& name, std::optional<TPriority> priority,
                             const VObj::CArray<CDocumentInsertInfo>* documents, bool lookUpType) {
    VOBJ_VERIFY(!after || after->Parent() == this);
    CBatchType* type = m_batchTypes.FindByUID(typeUID);
    CRegistrationParams batchParams;
    // Parameters given by the caller are taken as they are, without macros or dialog. Otherwise
    // those of the type are copied and completed; with neither, the list stays as constructed.
    if (params) {
        batchParams = *params;
    } else if (type) {
        batchParams = type->RegistrationParameters;
        ApplyRegParamMacros(batchParams);
        // Editable parameters need the operator, so without a host such a type yields no batch.
        if (batchParams.HasEditableParams() &&
            (!m_host || !m_host->EditBatchRegParams(batchParams)))
            return nullptr;
    }
    TPriority batchPriority = priority ? *priority
                              : type   ? type->SeparationOptions.BatchPriority
                                       : prNormal;
    CUnicodeString batchName =
        !name.IsEmpty() ? name : MakeBatchName(type ? typeUID : CUnicodeString(), batchParams);

    auto created = std::make_unique<CBatch>(typeUID, batchName, batchPriority, captureServerTaskId);
    created->GetRegistrationParams() = std::move(batchParams);
    CBatch& batch = after ? after->InsertNext(std::move(created)) : AddFirst(std::move(created));
    if (lookUpType)
        batch.GetBatchType();
    // The documents are added, registered and numbered before the insertion notice, so the owner
    // hears of a complete batch.
    if (documents) {
        for (const CDocumentInsertInfo& record : *documents) {
            CDocument& document = batch.AddLast(
                std::make_unique<CDocument>(record.Serial, record.Name, record.Priority,
                                            record.Barcode, record.RegistrationParams));
            batch.RegisterItem(document);
        }
        batch.RenumberDocuments();
    }
    NotifyItemsInserted(batch);
    // The undo of a creation is a removal, hence the remove event.
    m_undoStack.Push(std::make_unique<CBatchRemoveEvent>(batch));
    WriteLog(VObj::GetMessageText(MSG_PL_LOG_CREATE_BATCH, batch.GetDisplayName()));
    return &batch;
}

// Answers true only when the previous batch was removed on the way; the caller must not touch that
// batch afterwards. RemoveBatch depends on this answer.
bool CWorkspace::SwitchCurrentBatch(CBatch* batch) {
    if (batch == m_currentBatch)
        return false;
    VOBJ_VERIFY(!batch || batch->Parent() == this);
    // Changed before any notice goes out, so whoever is called below already sees the new current
    // batch.
    CBatch* previous = std::exchange(m_currentBatch, batch);
    if (previous) {
        // Tidying waits for a moment when no undo or redo runs and no group is open.
        if (!m_undoStack.IsBusy() && !m_undoStack.IsGroupOpen())
            TidyBatch(*previous);
        NotifySelectionChanged(*previous);
    }
    if (m_owner)
        m_owner->OnCurrentBatchChanged();
    // A fully exported batch goes once it stops being current, if the host's setting asks for it.
    // The lock is tested here because RemoveBatch would raise an error for a locked batch.
    if (!previous || previous->GetExportStage() != esComplete || !m_host ||
        !m_host->IsDeleteBatchAfterExportOn() || IsItemLocked(*previous))
        return false;
    CUndoGroupScope group(m_undoStack);
    // The batch is no longer m_currentBatch, so RemoveBatch does not switch again and goes
    // straight to the removal.
    RemoveBatch(*previous, true);
    return true;
}

// Both refusals come before anything changes. Unless told otherwise, it selects another batch at
// the end.
void CWorkspace::RemoveBatch(CBatch& batch, bool withoutReselection) {
    VOBJ_VERIFY(batch.Parent() == this && batch.GetKind() == ikBatch);
    if (batch.GetExportStage() == esProcess)
        VObj::GenerateCheck(ERR_PL_MODIFY_EXPORTING_BATCH);
    if (IsItemLocked(batch))
        VObj::GenerateCheck(ERR_PL_REMOVING_LOCKED_ITEMS);
    // Chosen while the batch still stands in the tree, since its neighbours cannot be found from
    // it once it is detached.
    CBatch* select = nullptr;
    if (!withoutReselection) {
        bool filterOn = m_owner && m_owner->IsBatchTypeFilterOn();
        select = SelectBatchAfterRemoval(batch, filterOn, true);
        if (!select)
            select = SelectBatchAfterRemoval(batch, filterOn, false);
    }
    bool removed = false;
    // Leaving the current batch can itself remove it, when it is fully exported and the host
    // deletes such batches. Then all the work below is already done and the reference may no
    // longer be used.
    if (&batch == m_currentBatch) {
        ClearSelection();
        removed = SwitchCurrentBatch(nullptr);
    }
    if (!removed) {
        // One step even when no caller opened a group.
        CUndoGroupScope group(m_undoStack);
        NotifyItemsRemoving(batch, false);
        // Export state, pages and batch are pushed in this order so that an undo, running from
        // last to first, brings back the batch before the pages and the state that belong to it.
        if (batch.HasExportState())
            m_undoStack.Push(std::make_unique<CBatchExportStateEvent>(batch));
        if (batch.GetFirstPage()) {
            auto pages = std::make_unique<CPagesRestoreEvent>(*this, true);
            // Each record is made with the page recorded before it, null for the first one.
            const CPage* recorded = nullptr;
            for (CPage* page = batch.GetFirstPage(); page; page = batch.GetNextPage(*page)) {
                pages->AddRecord(batch.RecordPage(*page, recorded));
                recorded = page;
            }
            m_undoStack.Push(std::move(pages));
        }
        m_undoStack.Push(std::make_unique<CBatchRestoreEvent>(batch));
        // The text is built first because it needs the batch's display name; after Detach the
        // batch must not be used.
        CUnicodeString log = VObj::GetMessageText(MSG_PL_LOG_DELETE_BATCH, batch.GetDisplayName());
        batch.Detach();
        WriteLog(log);
    }
    if (select)
        SelectItem(select, false, false);
}

// Turns the items and the place into move records for DoMoveItems. All items must come from one
// batch, which DoMoveItems verifies.
void CWorkspace::MoveItems(const CWorkspaceItemList& givenItems, CWorkspaceItem* target, bool into,
                           bool keepSelection) {
    VOBJ_VERIFY(target);
    VOBJ_VERIFY(!givenItems.IsEmpty());
    // The undo of a move puts the items back one after the other, which
    // needs them in tree order.
    CWorkspaceItemList items = givenItems;
    items[0]->GetBatch()->SortIntoTreeOrder(items);
    // A place that is itself moved cannot serve, so the nearest earlier sibling that stays is
    // taken, or the front of the parent. With A B C D, moving B and C after C steps from C to B to
    // A, and both land after A again.
    while (items.Contains(target)) {
        VOBJ_VERIFY(!into);
        if (target->Prev()) {
            target = target->Prev();
        } else {
            target = target->Parent();
            into = true;
        }
    }
    VObj::CArray<TItemMoveRecord> records;
    for (int i = 0; i < items.Size(); ++i) {
        // Add gives the new size, so one less is the index of the new record.
        TItemMoveRecord& record = records[records.Add({}) - 1];
        record.Source = items[i]->GetPosition();
        // Only the first record names a place. The others keep the empty target, which DoMoveItems
        // reads as "after the item placed before".
        if (i == 0) {
            record.Target = target->GetPosition();
            record.Into = into;
        }
    }
    DoMoveItems(records, keepSelection);
}

// Works in phases: resolve and check all the records, detach the items, insert them at their
// places, then renumber, notify and record the undo. Positions are resolved to pointers first
// because they stop being valid as the tree changes.
void CWorkspace::DoMoveItems(const VObj::CArray<TItemMoveRecord>& records, bool keepSelection) {
    VOBJ_VERIFY(!records.IsEmpty());
    CWaitCursorScope wait(m_host);
    // Becomes the undo records: the old places are filled in during the checks, the new positions
    // only after each item is placed.
    VObj::CArray<TItemMoveRecord> inverse = records;
    CWorkspaceItemList items;
    std::vector<CWorkspaceItem*> targets;
    CBatch* sourceBatch = nullptr;
    CBatch* targetBatch = nullptr;
    TItemKind kind = ikWorkspace;
    bool clearClipboard = false;
    // Every check comes before the tree changes.
    for (int i = 0; i < records.Size(); ++i) {
        CWorkspaceItem* item = GetItemAt(records[i].Source);
        VOBJ_VERIFY(item && !items.Contains(item));
        if (IsItemLocked(*item))
            VObj::GenerateCheck(ERR_PL_REMOVING_LOCKED_ITEMS);
        clearClipboard = clearClipboard || item->GetClipboardState() != csNone;
        // For items 2 and 3 of a list, record 0 leads back after item 1, and record 1 gets the
        // empty target and so follows item 2.
        if (CWorkspaceItem* previous = item->Prev()) {
            // After the previous record's item the position would name the
            // batch it leaves: chain to it instead.
            inverse[i].Target =
                i > 0 && previous == items[i - 1] ? TItemPosition() : previous->GetPosition();
            inverse[i].Into = false;
        } else {
            inverse[i].Target = item->Parent()->GetPosition();
            inverse[i].Into = true;
        }
        CWorkspaceItem* target = nullptr;
        // A batch index of -1 marks the empty target; the null pointer kept for it means "after
        // the previous item". The first record has no previous item and must name a place.
        if (records[i].Target.BatchIndex != -1) {
            target = GetItemAt(records[i].Target);
            VOBJ_VERIFY(target && target->GetKind() != ikWorkspace);
        }
        if (i == 0) {
            VOBJ_VERIFY(target);
            targetBatch = target->GetBatch();
            sourceBatch = item->GetBatch();
            if (targetBatch->GetExportStage() == esProcess ||
                sourceBatch->GetExportStage() == esProcess)
                VObj::GenerateCheck(ERR_PL_MODIFY_EXPORTING_BATCH);
            kind = item->GetKind();
            VOBJ_VERIFY(kind == ikDocument || kind == ikPage);
        } else {
            // One move has one source batch, one target batch and one kind of item; the
            // renumbering and the casts below rely on it.
            VOBJ_VERIFY(!target || target->GetBatch() == targetBatch);
            VOBJ_VERIFY(item->GetBatch() == sourceBatch && item->GetKind() == kind);
        }
        items.Add(item);
        targets.push_back(target);
    }
    // A target that moves itself must have been placed by an earlier
    // record, and none may lie inside a moved item.
    for (int i = 0; i < items.Size(); ++i) {
        CWorkspaceItem* target = targets[static_cast<size_t>(i)];
        if (!target)
            continue;
        VOBJ_VERIFY(IsAllowedPlace(kind, *target, records[i].Into));
        // Record 2, for example, may name item 0 or 1 as its place, since both stand in the tree
        // again by then, but not item 2 or 3.
        for (int j = 0; j < items.Size(); ++j)
            VOBJ_VERIFY(!items[j]->Contains(target) || (items[j] == target && j < i));
    }

    if (clearClipboard)
        ClearClipboard();
    // The move with the parameter changes and renames it causes is one
    // step even when no caller opened a group.
    CUndoGroupScope group(m_undoStack);
    // Sent while the items still stand at their old places.
    NotifyItemsRemoving(items, keepSelection);

    VObj::CArray<CDocument*> touched;
    std::vector<std::unique_ptr<CWorkspaceItem>> detached;
    for (CWorkspaceItem* item : items) {
        // Noted before Detach, after which the old parent can no longer be reached from the item.
        if (IsDocument(item->Parent()))
            AddOnce(touched, item->Parent());
        // In another batch a document takes that batch's document parameters. The event is pushed
        // before they are overwritten so that it can hold the old ones. While an undo or redo
        // runs, none of this is done.
        if (kind == ikDocument && sourceBatch != targetBatch && !m_undoStack.IsBusy()) {
            CDocument& document = static_cast<CDocument&>(*item);
            m_undoStack.Push(std::make_unique<CDocumentChangeRegParamsEvent>(document));
            CRegistrationParams params =
                targetBatch->GetEffectiveBatchType().DocumentRegistrationParameters;
            ApplyRegParamMacros(params);
            document.GetRegistrationParams() = std::move(params);
        }
        sourceBatch->UnregisterItem(*item);
        // Owns the item until it is inserted again; the index matches that in items.
        detached.push_back(item->Detach());
    }
    NotifyDocumentsChanged(*this, touched);

    VObj::CArray<CUnicodeString> newNames;
    // The last item placed, from which records with an empty target go on: place T with items A, B
    // and C gives T A B C.
    CWorkspaceItem* place = nullptr;
    for (int k = 0; k < items.Size(); ++k) {
        bool into = records[k].Into;
        if (CWorkspaceItem* target = targets[static_cast<size_t>(k)]) {
            place = target;
        } else {
            VOBJ_VERIFY(place);
            into = false;
        }
        // The document that gains the page is either the place itself or the parent of the page it
        // is put after.
        if (IsDocument(place) && into)
            AddOnce(touched, place);
        else if (IsDocument(place->Parent()))
            AddOnce(touched, place->Parent());
        CWorkspaceItem* item = items[k];
        // The name is worked out before the document enters the batch and applied at the very end.
        // During an undo or redo the present name is kept, so no rename follows.
        if (kind == ikDocument) {
            const CUnicodeString& name = static_cast<CDocument*>(item)->GetName();
            newNames.Add(m_undoStack.IsBusy() ? name
                                              : targetBatch->MakeDocumentName(
                                                    into ? nullptr : place, {}, name, nullptr));
        }
        std::unique_ptr<CWorkspaceItem> owned = std::move(detached[static_cast<size_t>(k)]);
        CWorkspaceItem& placed =
            into ? place->AddFirst(std::move(owned)) : place->InsertNext(std::move(owned));
        targetBatch->RegisterItem(placed);
        inverse[k].Source = placed.GetPosition();
        place = &placed;
    }
    NotifyItemsInserted(items);
    NotifyDocumentsChanged(*this, touched);
    if (!keepSelection)
        ToggleSelection(items);
    bool documents = kind == ikDocument;
    // Within one batch a single renumbering, the one below, is enough.
    if (sourceBatch != targetBatch) {
        sourceBatch->RenumberPages(false);
        if (documents)
            sourceBatch->RenumberDocuments();
        NotifyItemsChanged(*sourceBatch);
    }
    targetBatch->RenumberPages(false);
    if (documents)
        targetBatch->RenumberDocuments();
    NotifyItemsChanged(*targetBatch);
    SetCurrentBatch(targetBatch);
    // The kept selection may have moved to another batch, so its batch is read anew from the first
    // selected item.
    if (keepSelection && m_selectedCount > 0)
        m_selectionBatch = GetFirstSelectedItem()->GetBatch();
    NotifySelectionChanged(items);
    // Pushed after the parameter events and before the renames, so an undo takes back the names
    // first, then the move, then the parameters.
    m_undoStack.Push(std::make_unique<CWorkspaceItemMoveEvent>(*this, std::move(inverse)));
    for (int k = 0; k < items.Size(); ++k) {
        if (documents) {
            CDocument* document = static_cast<CDocument*>(items[k]);
            // An empty or unchanged name causes no rename and thus no further change.
            if (!newNames[k].IsEmpty() && newNames[k] != document->GetName())
                document->Rename(newNames[k]);
        } else {
            static_cast<CPage*>(items[k])->CheckPageSize();
        }
    }
}

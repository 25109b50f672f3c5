/*
 * Reverses insertions and removals of documents and pages. Undoing an insertion looks the items up
 * by position and removes them; undoing a removal feeds the saved records back to the batch's
 * insert methods. The batch is taken from the first item or record, so everything in one event has
 * to belong to the same batch.
 */
#include "workspace/StructureUndoEvents.h"

#include "workspace/Batch.h"
#include "workspace/Document.h"
#include "workspace/Page.h"

#include <utility>

CBatchItemsRemoveEvent::CBatchItemsRemoveEvent(CWorkspace& workspace, bool quiet,
                                               VObj::CArray<TItemPosition> positions)
    : CItemEvent(workspace), m_quiet(quiet), m_positions(std::move(positions)) {
    VOBJ_VERIFY(!m_positions.IsEmpty());
}

void CBatchItemsRemoveEvent::Undo() {
    // All positions are resolved before the removal starts, so one that finds no document or page
    // stops the undo while the batch is still untouched.
    CWorkspaceItemList items;
    for (const TItemPosition& position : m_positions) {
        CWorkspaceItem* item = m_workspace.GetItemAt(position);
        VOBJ_VERIFY(item && (item->GetKind() == ikDocument || item->GetKind() == ikPage));
        items.Add(item);
    }
    items[0]->GetBatch()->RemoveItems(items, m_quiet);
}

bool CBatchItemsRemoveEvent::TryMerge(CUndoEvent& newer) {
    auto* other = dynamic_cast<CBatchItemsRemoveEvent*>(&newer);
    if (!other || other->m_quiet != m_quiet)
        return false;
    // The newer event's first position is compared with this event's last one. An event ending
    // with a page thus accepts one that starts with a page of the same batch, but not one that
    // starts with a document.
    const TItemPosition& first = other->m_positions[0];
    const TItemPosition& last = m_positions.Last();
    // One event removes items of one batch: insertions into another batch
    // stay an event of their own.
    if (first.GetKind() != last.GetKind() || first.BatchIndex != last.BatchIndex)
        return false;
    for (const TItemPosition& position : other->m_positions)
        m_positions.Add(position);
    return true;
}

CDocumentsRestoreEvent::CDocumentsRestoreEvent(CWorkspace& workspace, bool quiet)
    : CItemEvent(workspace), m_quiet(quiet) {}

void CDocumentsRestoreEvent::Undo() {
    VOBJ_VERIFY(!m_records.IsEmpty());
    VObj::CArray<CDocument*> documents;
    FindPlaceBatch(m_records[0].Position).InsertDocuments(m_records, documents, nullptr, m_quiet);
    CWorkspaceItemList items;
    for (CDocument* document : documents)
        items.Add(document);
    m_workspace.ToggleSelection(items);
}

CPagesRestoreEvent::CPagesRestoreEvent(CWorkspace& workspace, bool quiet)
    : CItemEvent(workspace), m_quiet(quiet) {}

CPagesRestoreEvent::~CPagesRestoreEvent() {
    // An id of -1 means the record holds nothing to release. After a successful Undo the list is
    // empty and this loop does nothing.
    for (const CPageInsertInfo& record : m_records) {
        if (record.ImageId != -1)
            m_workspace.ReleaseImageId(record.ImageId);
        if (record.RawId != -1)
            m_workspace.ReleaseRawImageReference(record.RawId);
    }
}

void CPagesRestoreEvent::Undo() {
    VOBJ_VERIFY(!m_records.IsEmpty());
    VObj::CArray<CPage*> pages;
    // The records are dropped only once the insertion has returned. If it throws, the event still
    // holds the ids; if they stayed after a success, the destructor would release ids that the
    // restored pages use.
    FindPlaceBatch(m_records[0].Position).InsertPages(m_records, pages, m_quiet);
    // The pages hold their ids again.
    m_records.RemoveAll();
    if (m_quiet)
        return;
    CWorkspaceItemList items;
    for (CPage* page : pages)
        items.Add(page);
    m_workspace.ToggleSelection(items);
}

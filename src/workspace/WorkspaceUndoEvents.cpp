/*
 * Records what is needed to reverse changes to batches and items, and carries out the reversal
 * through the workspace. The batch events copy values and positions when they are constructed and
 * look the batch up again by position in Undo, so they do not depend on a batch object that may
 * have been removed and made anew. They must therefore be constructed while the batch is still in
 * the state to be recorded.
 */
#include "workspace/WorkspaceUndoEvents.h"

#include "workspace/Batch.h"
#include "workspace/Document.h"

#include <memory>
#include <utility>

CBatchRemoveEvent::CBatchRemoveEvent(CBatch& batch)
    : CItemEvent(batch.GetWorkspaceRef()), m_position(batch.GetPosition()) {}

void CBatchRemoveEvent::Undo() {
    m_workspace.RemoveBatch(FindItem<CBatch>(m_position), false);
}

CBatchRestoreEvent::CBatchRestoreEvent(CBatch& batch)
    : CItemEvent(batch.GetWorkspaceRef()), m_typeUID(batch.GetTypeUID(true)),
      m_captureServerTaskId(batch.GetCaptureServerTaskID()),
      m_params(batch.GetRegistrationParams()), m_name(batch.GetDisplayName()),
      m_priority(batch.GetPriority()) {
    // For the first batch the position keeps its default, which Undo recognizes by a BatchIndex of
    // -1.
    if (CWorkspaceItem* previous = batch.Prev())
        m_previousPosition = previous->GetPosition();
    for (CDocument* document = batch.GetFirstDocument(); document;
         document = batch.GetNextDocument(*document)) {
        // Add gives the new size, so the first record is at 1 - 1 = 0.
        CDocumentInsertInfo& record = m_documents[m_documents.Add({}) - 1];
        record.Serial = document->GetSerial();
        record.Name = document->GetName();
        record.Priority = document->GetPriority();
        record.Barcode = document->GetBarcode();
        record.RegistrationParams = document->GetRegistrationParams();
    }
}

void CBatchRestoreEvent::Undo() {
    CBatch* after = nullptr;
    if (m_previousPosition.BatchIndex != -1)
        after = &FindItem<CBatch>(m_previousPosition);
    CBatch* batch = m_workspace.NewBatch(after, m_typeUID, m_captureServerTaskId, &m_params, m_name,
                                         m_priority, &m_documents, true);
    VOBJ_VERIFY(batch);
    m_workspace.SelectItem(batch, false, false);
}

CBatchExportStateEvent::CBatchExportStateEvent(CBatch& batch)
    : CItemEvent(batch.GetWorkspaceRef()), m_position(batch.GetPosition()),
      m_state(batch.GetExportState()) {}

void CBatchExportStateEvent::Undo() {
    CBatch& batch = FindItem<CBatch>(m_position);
    // Pushed before the state is replaced, because the event copies the state the batch has at
    // that moment.
    m_workspace.GetUndoStack().Push(std::make_unique<CBatchExportStateEvent>(batch));
    batch.RestoreExportState(m_state);
}

CWorkspaceItemMoveEvent::CWorkspaceItemMoveEvent(CWorkspace& workspace,
                                                 VObj::CArray<TItemMoveRecord> records)
    : CItemEvent(workspace), m_records(std::move(records)) {}

void CWorkspaceItemMoveEvent::Undo() {
    // An event without records would have nothing to move back.
    VOBJ_VERIFY(!m_records.IsEmpty());
    m_workspace.DoMoveItems(m_records, false);
}

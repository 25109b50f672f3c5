/*
 * Undoes a change of batch type by repeating it with the type and parameters captured when the
 * event was built.
 */
#include "workspace/PropertyUndoEvents.h"

CBatchChangeTypeEvent::CBatchChangeTypeEvent(CBatch& batch)
    : CItemEvent(batch.GetWorkspaceRef()), m_position(batch.GetPosition()),
      m_typeUID(batch.GetTypeUID(true)), m_params(batch.GetRegistrationParams()) {}

void CBatchChangeTypeEvent::Undo() {
    CBatch& batch = FindItem<CBatch>(m_position);
    batch.ChangeType(m_typeUID, &m_params);
    m_workspace.SelectItem(&batch, false, false);
}

#pragma once

#include "platform/veltobj/Exception.h"
#include "workspace/UndoEvent.h"
#include "workspace/Workspace.h"

// Base of the events about workspace items: the workspace they belong to,
// and the lookup of an item by its recorded position (a missing item, or
// one of another kind, is an internal error).
class CItemEvent : public CUndoEvent {
protected:
    explicit CItemEvent(CWorkspace& workspace) : m_workspace(workspace) {}

    template <typename TItem>
    TItem& FindItem(const TItemPosition& position) const {
        TItem* item = dynamic_cast<TItem*>(m_workspace.GetItemAt(position));
        VOBJ_VERIFY(item);
        return *item;
    }
    // The batch of the item a record's place names (which must exist).
    CBatch& FindPlaceBatch(const TItemPosition& position) const {
        VOBJ_VERIFY(position.BatchIndex != -1);
        CWorkspaceItem* place = m_workspace.GetItemAt(position);
        VOBJ_VERIFY(place && place->GetKind() != ikWorkspace);
        return *place->GetBatch();
    }

    CWorkspace& m_workspace;
};

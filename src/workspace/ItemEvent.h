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

    CWorkspace& m_workspace;
};

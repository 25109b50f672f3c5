#pragma once

#include "platform/veltobj/Tree.h"

// One undoable change, or a group of them. Events are nodes of an owning
// tree: a plain CUndoEvent with children is a group (its children are the
// events of one undo step, oldest first); a subclass that overrides Undo is
// an event and has no children. Events find their items again by
// TItemPosition, never by address, and re-apply the old state through the
// ordinary editing operation, which pushes the inverse event. An event that
// still holds page-image ids when it is deleted releases them (which
// deletes their files), so every event must go before its workspace's id
// bookkeeping does. Main thread only.
class CUndoEvent : public VObj::CTree<CUndoEvent> {
public:
    CUndoEvent() = default;
    ~CUndoEvent() override;

    // Undoes the children from the last to the first; each child is
    // detached and deleted right after its own Undo returned. An exception
    // leaves the failing child and those before it in place.
    virtual void Undo();
    // Whether the event takes over a newer event that was pushed right
    // after it inside an open group; on true the newer event is deleted.
    virtual bool TryMerge(CUndoEvent& newer);
};

/*
 * Supplies the default event behaviour: undo the children newest first, and refuse to merge.
 */
#include "workspace/UndoEvent.h"

CUndoEvent::~CUndoEvent() = default;

void CUndoEvent::Undo() {
    while (CUndoEvent* child = Last()) {
        child->Undo();
        child->Detach();
    }
}

bool CUndoEvent::TryMerge(CUndoEvent&) {
    return false;
}

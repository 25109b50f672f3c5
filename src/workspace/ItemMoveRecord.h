#pragma once

#include "workspace/WorkspaceItem.h"

// One item of a move: where it is, and the item it goes after (or, with
// Into, the item it goes into as first child). In every record but the
// first the target is all -1: right after the item the previous record
// moved.
struct TItemMoveRecord {
    TItemPosition Source;
    TItemPosition Target;
    bool Into = false;
};

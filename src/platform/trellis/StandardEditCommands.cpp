/*
 * Stateless rules for a one-line edit: one function recognises the standard commands, the other
 * decides from a state snapshot whether one can run.
 */
#include "platform/trellis/StandardEditCommands.h"

namespace Trellis {

bool IsStandardEditCommandEnabled(int command, const CEditState& state) {
    bool hasSelection = state.SelectionStart != state.SelectionEnd;
    switch (command) {
    case cmdEditUndo:
        return state.CanUndo;
    case cmdEditCut:
    case cmdEditCopy:
        return hasSelection;
    case cmdEditPaste:
        return state.ClipboardHasText;
    case cmdEditClear:
        // No selection is needed: a caret at 3 in a line of 5 enables it, a caret at 5 does not.
        return state.SelectionStart < state.LineLength;
    case cmdEditSelectAll:
        return state.LineLength > 0 &&
               (state.SelectionStart > 0 || state.SelectionEnd < state.LineLength);
    // cmdEditRedo ends here too, although IsStandardEditCommand accepts it.
    default:
        return false;
    }
}

bool IsStandardEditCommand(int command) {
    switch (command) {
    case cmdEditClear:
    case cmdEditCopy:
    case cmdEditCut:
    case cmdEditPaste:
    case cmdEditSelectAll:
    case cmdEditUndo:
    case cmdEditRedo:
        return true;
    default:
        return false;
    }
}

} // namespace Trellis

#pragma once

namespace Trellis {

// The window library's standard edit commands (menu and accelerator
// identifiers).
enum TStandardEditCommand : int {
    cmdEditClear = 57632,
    cmdEditCopy = 57634,
    cmdEditCut = 57635,
    cmdEditPaste = 57637,
    cmdEditSelectAll = 57642,
    cmdEditUndo = 57643,
    cmdEditRedo = 57644,
};

// What the enabling of the edit commands depends on: a one-line edit.
struct CEditState {
    bool CanUndo = false;
    int SelectionStart = 0;
    int SelectionEnd = 0; // the caret when nothing is selected
    int LineLength = 0;
    bool ClipboardHasText = false;
};

// Whether the command can run now: Undo when there is something to undo,
// Redo never, Cut and Copy with a selection, Paste with text on the
// clipboard, Delete when the selection starts before the end of the line,
// Select all when the line is not empty and not already selected whole.
// False for any other command.
bool IsStandardEditCommandEnabled(int command, const CEditState& state);
bool IsStandardEditCommand(int command);

} // namespace Trellis

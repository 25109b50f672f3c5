/*
 * Lets a line edit answer the standard edit commands. UpdateCommand takes a snapshot with
 * GetEditState and leaves the decision to the shared rules, while RunCommand calls the matching
 * QLineEdit operation. Both return false for a command they do not know, so the caller can tell
 * that it was not handled here.
 */
#include "platform/trellis/ui/StandardCommandProcessingEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Trellis {

CStandardCommandProcessingEdit::CStandardCommandProcessingEdit(QWidget* parent)
    : QLineEdit(parent) {}

CEditState CStandardCommandProcessingEdit::GetEditState() const {
    CEditState state;
    state.CanUndo = isUndoAvailable();
    if (hasSelectedText()) {
        state.SelectionStart = selectionStart();
        state.SelectionEnd = selectionEnd();
    } else {
        // Without a selection Qt reports -1 as its start, so the caret position stands for an
        // empty range.
        state.SelectionStart = state.SelectionEnd = cursorPosition();
    }
    state.LineLength = static_cast<int>(text().size());
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    state.ClipboardHasText = clipboard && clipboard->hasText();
    return state;
}

bool CStandardCommandProcessingEdit::UpdateCommand(int command, CCommandState& state) {
    if (!IsStandardEditCommand(command))
        return false;
    state.Enabled = IsStandardEditCommandEnabled(command, GetEditState());
    return true;
}

bool CStandardCommandProcessingEdit::RunCommand(int command) {
    switch (command) {
    case cmdEditUndo:
        undo();
        return true;
    case cmdEditRedo:
        return true;
    case cmdEditCut:
        cut();
        return true;
    case cmdEditCopy:
        copy();
        return true;
    case cmdEditPaste:
        paste();
        return true;
    case cmdEditClear:
        // With nothing selected, the character after the caret goes.
        if (!hasSelectedText())
            setSelection(cursorPosition(), 1);
        // Deletes the selection, including one just made above. With the caret at the end of the
        // text there is no character to select, and nothing is deleted.
        del();
        return true;
    case cmdEditSelectAll:
        selectAll();
        return true;
    default:
        return false;
    }
}

} // namespace Trellis

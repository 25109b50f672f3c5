/*
 * Checks when the standard edit commands are enabled, as a function of the command and a snapshot
 * of the edit control's state. No real control is needed, because the state is passed in as plain
 * values.
 */
#include "platform/trellis/StandardEditCommands.h"

#include <gtest/gtest.h>

namespace Trellis {
namespace {

TEST(StandardEditCommandsTest, State_EnablingOfEachCommand) {
    struct CCase {
        const char* Name;
        int Command;
        // In order: undo available, selection start, selection end, text length, text to paste.
        // Equal start and end mean a bare caret, so {false, 3, 3, 4, false} is a caret before the
        // last of four characters, where delete still has something to remove.
        CEditState State;
        bool Enabled;
    };
    // Text "abcd" unless the length says otherwise.
    const CCase cases[] = {
        {"undo available", cmdEditUndo, {true, 0, 0, 4, false}, true},
        {"nothing to undo", cmdEditUndo, {false, 0, 0, 4, false}, false},
        {"redo", cmdEditRedo, {true, 0, 4, 4, true}, false},
        {"cut with selection", cmdEditCut, {false, 1, 3, 4, false}, true},
        {"cut without", cmdEditCut, {false, 2, 2, 4, false}, false},
        {"copy with selection", cmdEditCopy, {false, 0, 1, 4, false}, true},
        {"copy without", cmdEditCopy, {false, 4, 4, 4, false}, false},
        {"paste text", cmdEditPaste, {false, 0, 0, 0, true}, true},
        {"paste nothing", cmdEditPaste, {false, 0, 0, 0, false}, false},
        {"delete before a character", cmdEditClear, {false, 3, 3, 4, false}, true},
        {"delete at the end", cmdEditClear, {false, 4, 4, 4, false}, false},
        {"delete selection", cmdEditClear, {false, 0, 4, 4, false}, true},
        {"select all, part selected", cmdEditSelectAll, {false, 1, 4, 4, false}, true},
        {"select all, caret only", cmdEditSelectAll, {false, 2, 2, 4, false}, true},
        {"select all, all selected", cmdEditSelectAll, {false, 0, 4, 4, false}, false},
        {"select all, empty line", cmdEditSelectAll, {false, 0, 0, 0, false}, false},
        {"another command", 40001, {true, 0, 4, 4, true}, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(IsStandardEditCommandEnabled(c.Command, c.State), c.Enabled);
    }
    // Redo counts as a standard command although it is disabled even when undo is available, so
    // recognising a command and enabling it are separate questions.
    EXPECT_TRUE(IsStandardEditCommand(cmdEditRedo));
    EXPECT_FALSE(IsStandardEditCommand(40001));
}

} // namespace
} // namespace Trellis

/*
 * Runs a table of command lines through FindCommandLineSwitch and compares the answers.
 */
#include "foundation/CommandLineSwitch.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLineSwitchTest, Line_HoldsTheWordAsASwitch) {
    struct CCase {
        const char16_t* Line;
        bool Expected;
    };
    // A hit needs '/', '-' or '\' right before the word, the line's start or white space before
    // that sign, and white space or the end after the word. Letter case does not count.
    const CCase cases[] = {
        {u"prog.exe /install", true},
        {u"-INSTALL", true},
        {u"prog.exe \\Install -x", true},
        {u"prog.exe\t-install\tmore", true},
        {u"prog.exe /installer", false},
        {u"prog.exe a/install", false},
        {u"prog.exe install", false},
        {u"prog.exe /instal", false},
        {u"prog.exe /", false},
        {u"", false},
        // The word must fit before the end with room for the switch sign.
        {u"/install", true},
        {u"install", false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(VObj::CUnicodeString(c.Line).ToUtf8());
        EXPECT_EQ(FindCommandLineSwitch(c.Line, u"Install"), c.Expected);
    }
}

} // namespace

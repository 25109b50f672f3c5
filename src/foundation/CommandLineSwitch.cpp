/*
 * Tries each position as the start of a switch and accepts the word only when it stands alone.
 */
#include "foundation/CommandLineSwitch.h"

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

bool IsSwitchCharacter(char16_t c) {
    return c == u'-' || c == u'/' || c == u'\\';
}

} // namespace

bool FindCommandLineSwitch(const VObj::CUnicodeString& commandLine,
                           const VObj::CUnicodeString& word) {
    const int length = commandLine.Length();
    const int wordLength = word.Length();
    // The bound leaves room for the switch character and the word: "prog /install" has 13
    // characters and Install 7, so the last start tried is 5.
    for (int i = 0; i < length - wordLength; ++i) {
        if (!IsSwitchCharacter(commandLine[i]) || (i > 0 && !IsBlank(commandLine[i - 1])))
            continue;
        if (!commandLine.Mid(i + 1, wordLength).EqualsNoCase(word))
            continue;
        int end = i + 1 + wordLength;
        if (end == length || IsBlank(commandLine[end]))
            return true;
    }
    return false;
}

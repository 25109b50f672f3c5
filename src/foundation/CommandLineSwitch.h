#pragma once

#include "platform/veltobj/UnicodeString.h"

// Whether the command line holds the word as a switch: '-', '/' or '\' at
// the start of the line or after a blank or tab, then the word (letter case
// ignored), then the end of the line, a blank or a tab. "prog /install"
// holds Install; "prog /installer" and "prog a/install" do not.
bool FindCommandLineSwitch(const VObj::CUnicodeString& commandLine,
                           const VObj::CUnicodeString& word);

#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <functional>

// The station's main routine: called once with the process arguments; its
// result becomes the exit code.
using TProgramMainFunction = std::function<int(int argc, char** argv)>;

// The body of main(): leaves the static part, and unless a failure outside
// the program's span has set the error flag, runs the main function. A
// VObj::CException (std::bad_alloc as the memory exception) escaping from it
// is shown with one warning and gives exit code -1, as does a set error
// flag; otherwise the exit code is the main function's. Other exceptions
// are not caught here. The static part is entered again before returning.
int RunProgramEntry(int argc, char** argv, const TProgramMainFunction& mainFunction);

// The running program's file, absolute (the folder it lies in holds the
// station's other programs). A system that cannot tell it is an internal
// error.
VObj::CUnicodeString GetProgramModulePath();

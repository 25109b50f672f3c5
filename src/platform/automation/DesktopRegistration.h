#pragma once

#include "platform/veltobj/UnicodeString.h"

namespace Automation {

// The station's per-user registration with the session bus and the
// desktop: the session service file that lets the bus start the station for
// a call to ServiceName when none runs, and the desktop entry that puts the
// station among the user's applications. Both name the program by its
// absolute path.

// "$XDG_DATA_HOME/dbus-1/services/org.tovin.Paperlane.Application.service".
VObj::CUnicodeString GetSessionServiceFilePath();
// "$XDG_DATA_HOME/applications/org.tovin.Paperlane.desktop".
VObj::CUnicodeString GetDesktopEntryFilePath();

// The files' contents: the program path quoted for the Exec line (double
// quotes; '"', '`', '$' and '\' escaped; in the desktop entry '%' doubled
// and the whole value escaped once more as a desktop-entry string).
std::string MakeSessionServiceFile(const VObj::CUnicodeString& programPath);
std::string MakeDesktopEntry(const VObj::CUnicodeString& programPath,
                             const VObj::CUnicodeString& title);

// Writes both files (atomically, their folders created when missing). A
// program path that is not absolute or holds a line break raises
// ERR_PL_REGISTRATION_BAD_PROGRAM_PATH; file failures raise.
void InstallDesktopRegistration(const VObj::CUnicodeString& programPath,
                                const VObj::CUnicodeString& title);
// Removes both files; absent files and failures are ignored.
void RemoveDesktopRegistration();

} // namespace Automation

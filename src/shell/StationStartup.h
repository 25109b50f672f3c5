#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <vector>

class CInstanceLock;
class CWorkspace;

// The GUI-free steps of the station's start and end, in the order the
// application calls them; the windows (splash, main window) are the
// application's own.

// The first step of every start: takes the instance lock. When another
// station of the user holds it, asks that one to bring its window forward
// (waiting up to the time for its answer) and answers false: the process
// then ends, having touched neither the data folder nor the log.
bool TakeSingleInstance(CInstanceLock& lock, int activationTimeoutMs = 5000);

// What the command line asks for.
struct CStationCommandLine {
    bool Install = false;   // "-Install": register and end
    bool Deinstall = false; // "-Deinstall": unregister and end
    // "-BatchTypes=<path>", "-BatchTypes:<path>" or "-BatchTypes <path>":
    // the batch-types file to use; empty for the data folder's.
    VObj::CUnicodeString BatchTypesFilePath;
};

// Whether an argument is the switch: '-', '/' or '\' and the word, without
// regard to case ("-install" is Install, "-installer" is not).
bool IsCommandLineSwitch(const VObj::CUnicodeString& argument, const VObj::CUnicodeString& word);
// The arguments after the program's own name.
CStationCommandLine ParseStationCommandLine(const std::vector<VObj::CUnicodeString>& arguments);

// The application's state that outlives every window: the batch-types file
// in use and whether the batch types are password-protected.
struct CStationState {
    VObj::CUnicodeString BatchTypesFilePath;
    bool BatchTypesLocked = false;
    // Locked, and read from another file than the data folder's
    // "BatchTypes.xml": the batch types are never written back.
    bool NonDefaultBatchTypesFile = false;

    bool AreBatchTypesLocked() const { return BatchTypesLocked; }
    // Clearing the lock also clears the non-default file flag.
    void SetBatchTypesLocked(bool locked) {
        BatchTypesLocked = locked;
        if (!locked)
            NonDefaultBatchTypesFile = false;
    }
};

// The data folder's "BatchTypes.xml".
VObj::CUnicodeString GetDefaultBatchTypesFilePath();

// "-Install": the session service file and the desktop entry for the
// program (the running one when empty). Failures raise.
void InstallStation(const VObj::CUnicodeString& programPath = {});
// "-Deinstall": removes both; failures are ignored.
void DeinstallStation();

// The first start after an installation: when the installation's time
// stamp ("InstallationInfo\DateTime", written by the installation) differs
// from the one seen at the last start
// ("Shell\StartUp\LastRunInstallationDateTime"), copies it there and makes
// the computer's name the station's identity ("Shell\StationID"). Answers
// whether this is such a first start.
bool ApplyInstallationTimeStamp();
// The interface language: the operator's ("Velt Objects\InterfaceLanguage"),
// or on a first start or when none is chosen yet the installation's, which
// then becomes the operator's; a code the station has no texts for gives 0
// (English). Answers the code.
int ChooseInterfaceLanguage(bool firstStart);

// Creates the data folders that are missing: the data folder, its page-file
// folders, the profiles folder of the batch-types file, "http" and
// "https". Failures raise.
void CreateDataFolders(const VObj::CUnicodeString& batchTypesFilePath);

// After the workspace was built: the batch types are locked when their
// password is set and was not entered yet; a locked set read from another
// file than the default marks the state's non-default flag.
void UpdateBatchTypesLock(CStationState& state, const CWorkspace& workspace);

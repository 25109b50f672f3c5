/*
 * Holds the steps a station takes around its start: reading the command line, letting only one
 * instance run, registering with the desktop, noticing a new installation, choosing the language
 * and creating the data folders. The functions are independent and keep no state in memory between
 * calls. What must last from one start to the next, such as the last seen installation stamp, lies
 * in the settings objects below.
 */
#include "shell/StationStartup.h"

#include "foundation/CommandLineSwitch.h"
#include "foundation/Setup.h"
#include "foundation/SharedDefs.h"
#include "platform/automation/AutomationClient.h"
#include "platform/automation/DesktopRegistration.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/shell.h"
#include "resources/messages/windows.h"
#include "shell/InstanceLock.h"
#include "workspace/BatchTypesFile.h"
#include "workspace/Workspace.h"

namespace FS = VObj::FileSystem;
using VObj::CUnicodeString;

namespace {

VObj::CSetup<CUnicodeString> installationTime(u"InstallationInfo", u"DateTime", u"Undefined",
                                              VObj::SetupInstallation);
VObj::CSetup<CUnicodeString> lastRunInstallationTime(u"Shell\\StartUp",
                                                     u"LastRunInstallationDateTime", u"");
VObj::CSetup<CUnicodeString> stationId(SettingSectionShell, SettingStationId, u"");
// The same section and name are read twice: here as the station's own value, below as the one the
// installation left. ChooseInterfaceLanguage copies the second into the first.
VObj::CSetup<int32_t> interfaceLanguage(u"Velt Objects", u"InterfaceLanguage", -1);
VObj::CSetup<int32_t> installationLanguage(u"Velt Objects", u"InterfaceLanguage", 0,
                                           VObj::SetupInstallation);

// The interface languages the station has texts for: English only.
bool IsKnownLanguage(int code) {
    return code == 0;
}

// The value of a switch with a value at index i, moving i past it; false
// when the argument is not that switch.
bool TakeSwitchValue(const std::vector<CUnicodeString>& arguments, size_t& i,
                     const CUnicodeString& word, CUnicodeString& value) {
    const CUnicodeString& argument = arguments[i];
    if (IsCommandLineSwitch(argument, word)) {
        // A switch at the very end has no value to take, so it is treated as if it were not that
        // switch and i stays where it is.
        if (i + 1 >= arguments.size())
            return false;
        value = arguments[++i];
        return true;
    }
    // The length covers the word and its one-character switch mark. For "/BatchTypes=a.xml" it is
    // 11, the separator is at index 11 and the value starts at 12. The length test keeps that
    // index inside the argument.
    const int length = word.Length() + 1;
    if (argument.Length() > length && IsCommandLineSwitch(argument.Left(length), word) &&
        (argument[length] == u'=' || argument[length] == u':')) {
        value = argument.Mid(length + 1);
        return true;
    }
    return false;
}

} // namespace

// On true the caller's lock object holds the claim and has to live as long as the program runs. On
// false the running instance has been asked to come forward, and the caller should end.
bool TakeSingleInstance(CInstanceLock& lock, int activationTimeoutMs) {
    if (lock.TryAcquire())
        return true;
    Automation::ActivateRunningInstance(activationTimeoutMs);
    return false;
}

bool IsCommandLineSwitch(const CUnicodeString& argument, const CUnicodeString& word) {
    // The whole argument, not a word inside a quoted one.
    return argument.Length() == word.Length() + 1 && FindCommandLineSwitch(argument, word);
}

// Arguments that match no switch are passed over without an error. The first BatchTypes value
// wins, yet a repeated switch still consumes its value, because TakeSwitchValue runs before
// batchTypesSeen is tested; that value is therefore not read as a switch itself.
CStationCommandLine ParseStationCommandLine(const std::vector<CUnicodeString>& arguments) {
    CStationCommandLine line;
    bool batchTypesSeen = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        CUnicodeString value;
        if (IsCommandLineSwitch(arguments[i], u"Install"))
            line.Install = true;
        else if (IsCommandLineSwitch(arguments[i], u"Deinstall"))
            line.Deinstall = true;
        else if (TakeSwitchValue(arguments, i, u"BatchTypes", value) && !batchTypesSeen) {
            line.BatchTypesFilePath = value;
            batchTypesSeen = true;
        }
    }
    return line;
}

CUnicodeString GetDefaultBatchTypesFilePath() {
    return FS::Merge(GetDataFolder(), BatchTypesFileName);
}

void InstallStation(const CUnicodeString& programPath) {
    // An empty path registers the program that is running now.
    Automation::InstallDesktopRegistration(programPath.IsEmpty() ? FS::GetProgramPath()
                                                                 : programPath,
                                           VObj::GetMessageText(MSG_PL_TITLE));
}

void DeinstallStation() {
    Automation::RemoveDesktopRegistration();
}

bool ApplyInstallationTimeStamp() {
    const CUnicodeString installed = installationTime.Get();
    // Equal stamps mean this installation has been started before. The comparison is for equality,
    // not for age, so going back to an older installation counts as a new one too.
    if (installed == lastRunInstallationTime.Get())
        return false;
    lastRunInstallationTime.Set(installed);
    // Each new installation resets the station id to the computer's name, replacing an id set
    // earlier.
    stationId.Set(FS::GetComputerName());
    return true;
}

int ChooseInterfaceLanguage(bool firstStart) {
    int code = interfaceLanguage.Get();
    // Here -1 stands for no language stored yet. A first start takes the installation's language
    // even over a stored one.
    if (code == -1 || firstStart) {
        code = installationLanguage.Get();
        interfaceLanguage.Set(code);
    }
    // Only the answer falls back to 0; the setting keeps the unknown code. An installation
    // language of 7 is stored as 7 and answered as 0.
    return IsKnownLanguage(code) ? code : 0;
}

void CreateDataFolders(const CUnicodeString& batchTypesFilePath) {
    const CUnicodeString data = GetDataFolder();
    // The data folder comes first because the page file folders and the last two lie inside it.
    MakeStationFolder(data);
    for (int kind = pfkRaw; kind < PageFileKindCount; ++kind)
        MakeStationFolder(FS::Merge(data, GetPageFileFolder(kind)));
    // The profiles folder follows the batch types file, so it may lie outside the data folder when
    // another file was named.
    MakeStationFolder(GetDefaultProfilesFolder(
        batchTypesFilePath.IsEmpty() ? GetDefaultBatchTypesFilePath() : batchTypesFilePath));
    MakeStationFolder(FS::Merge(data, u"http"));
    MakeStationFolder(FS::Merge(data, u"https"));
}

// Only ever sets the two flags: a workspace whose types are not locked leaves earlier values as
// they are.
void UpdateBatchTypesLock(CStationState& state, const CWorkspace& workspace) {
    if (!workspace.AreBatchTypesLocked())
        return;
    state.BatchTypesLocked = true;
    // An empty path stands for the default file. Paths are compared as text, so another spelling
    // of the default path counts as a different file.
    if (!state.BatchTypesFilePath.IsEmpty() &&
        state.BatchTypesFilePath != GetDefaultBatchTypesFilePath())
        state.NonDefaultBatchTypesFile = true;
}

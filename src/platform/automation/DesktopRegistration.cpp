/*
 * Builds and writes the two files that make the station known to the session bus and the desktop,
 * and removes them again. The path getters fix the locations, the Make functions produce the text,
 * and InstallDesktopRegistration checks the program path before it writes either file.
 */
#include "platform/automation/DesktopRegistration.h"

#include "platform/automation/AutomationNames.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/automation.h"

namespace FS = VObj::FileSystem;

namespace Automation {

namespace {

constexpr const char16_t* DesktopEntryName = u"org.tovin.Paperlane.desktop";

// One argument in double quotes, as the session bus and desktop entries
// split an Exec line.
std::string QuoteExecArgument(const std::string& text) {
    // For example, /opt/a$b becomes "/opt/a\$b", quotes included.
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// A desktop-entry string value: backslashes escaped (the value is read as a
// string before the Exec line is split).
std::string EscapeDesktopString(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// A line break in the path would end the Exec line and let the rest be read as another entry. The
// Make functions do not check this themselves.
void CheckProgramPath(const VObj::CUnicodeString& programPath) {
    if (!FS::IsAbsolute(programPath) || programPath.FindOneOf(u"\r\n") >= 0)
        VObj::GenerateCheck(ERR_PL_REGISTRATION_BAD_PROGRAM_PATH, programPath);
}

void WriteRegistrationFile(const VObj::CUnicodeString& path, const std::string& content) {
    // The folder must exist before the file can be written into it.
    FS::MakeDir(FS::GetDir(path));
    FS::WriteFileAtomic(path, content, 0644);
}

} // namespace

VObj::CUnicodeString GetSessionServiceFilePath() {
    return FS::Merge(FS::GetSpecialFolder(FS::sfDataHome),
                     VObj::CUnicodeString("dbus-1/services/") + ServiceName + ".service");
}

VObj::CUnicodeString GetDesktopEntryFilePath() {
    return FS::Merge(FS::Merge(FS::GetSpecialFolder(FS::sfDataHome), u"applications"),
                     DesktopEntryName);
}

std::string MakeSessionServiceFile(const VObj::CUnicodeString& programPath) {
    return std::string("[D-BUS Service]\nName=") + ServiceName +
           "\nExec=" + QuoteExecArgument(programPath.ToUtf8()) + "\n";
}

std::string MakeDesktopEntry(const VObj::CUnicodeString& programPath,
                             const VObj::CUnicodeString& title) {
    std::string exec;
    // A single '%' starts a field code in a desktop entry's Exec line, so it is doubled. The order
    // is quote, double, escape: /opt/a$b%c ends up as "/opt/a\\$b%%c".
    for (char c : QuoteExecArgument(programPath.ToUtf8())) {
        exec += c;
        if (c == '%')
            exec += '%';
    }
    VObj::CUnicodeString name = title;
    // The title is not checked like the path; its line breaks become spaces so that Name stays on
    // one line.
    name.Replace(u'\n', u' ');
    name.Replace(u'\r', u' ');
    return "[Desktop Entry]\nType=Application\nName=" + EscapeDesktopString(name.ToUtf8()) +
           "\nExec=" + EscapeDesktopString(exec) +
           "\nTerminal=false\nCategories=Office;Scanning;\n";
}

void InstallDesktopRegistration(const VObj::CUnicodeString& programPath,
                                const VObj::CUnicodeString& title) {
    CheckProgramPath(programPath);
    // The files are written one after the other; if the second write raises, the first file stays.
    WriteRegistrationFile(GetSessionServiceFilePath(), MakeSessionServiceFile(programPath));
    WriteRegistrationFile(GetDesktopEntryFilePath(), MakeDesktopEntry(programPath, title));
}

void RemoveDesktopRegistration() {
    FS::RemoveIgnoreErrors(GetSessionServiceFilePath());
    FS::RemoveIgnoreErrors(GetDesktopEntryFilePath());
}

} // namespace Automation

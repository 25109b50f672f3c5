/*
 * Checks the text made for the D-Bus service file and the desktop entry, then installs and removes
 * both files under the user's data folder and tries program paths that must be refused.
 */
#include "platform/automation/DesktopRegistration.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/automation.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace FS = VObj::FileSystem;

namespace {

class DesktopRegistrationTest : public TestSupport::CIsolatedEnvironment {};

TEST_F(DesktopRegistrationTest, Files_QuoteTheProgramPath) {
    EXPECT_EQ(Automation::MakeSessionServiceFile(u"/opt/paper lane/bin/paperlane"),
              "[D-BUS Service]\nName=org.tovin.Paperlane.Application\n"
              "Exec=\"/opt/paper lane/bin/paperlane\"\n");
    // Within the quotes, a dollar sign, double quote, backtick and backslash each get a backslash
    // in front.
    EXPECT_EQ(Automation::MakeSessionServiceFile(u"/opt/$a\"b`c\\d"),
              "[D-BUS Service]\nName=org.tovin.Paperlane.Application\n"
              "Exec=\"/opt/\\$a\\\"b\\`c\\\\d\"\n");
    const std::string entry = Automation::MakeDesktopEntry(u"/opt/100%/a\\b", u"Paperlane");
    EXPECT_NE(entry.find("\nName=Paperlane\n"), std::string::npos) << entry;
    // The desktop entry is escaped twice: quoting turns the one backslash into two, and the
    // entry's string escaping turns those into four. The percent sign is doubled because a single
    // one starts a field code.
    EXPECT_NE(entry.find("\nExec=\"/opt/100%%/a\\\\\\\\b\"\n"), std::string::npos) << entry;
}

TEST_F(DesktopRegistrationTest, InstallAndRemove_InTheUsersDataFolder) {
    const VObj::CUnicodeString data = FS::GetSpecialFolder(FS::sfDataHome);
    // Fatal on purpose: the steps below write and delete files, which must not happen outside the
    // data folder.
    ASSERT_TRUE(Automation::GetSessionServiceFilePath().StartsWith(data));
    Automation::InstallDesktopRegistration(u"/usr/bin/paperlane", u"Paperlane");
    EXPECT_EQ(FS::ReadFileBytes(Automation::GetSessionServiceFilePath()),
              Automation::MakeSessionServiceFile(u"/usr/bin/paperlane"));
    EXPECT_TRUE(FS::AccessFile(Automation::GetDesktopEntryFilePath()));

    Automation::RemoveDesktopRegistration();
    EXPECT_FALSE(FS::Exists(Automation::GetSessionServiceFilePath()));
    EXPECT_FALSE(FS::Exists(Automation::GetDesktopEntryFilePath()));
    // Nothing to remove is fine.
    Automation::RemoveDesktopRegistration();

    for (const char16_t* path : {u"paperlane", u"/usr/bin/paper\nlane"}) {
        try {
            Automation::InstallDesktopRegistration(path, u"Paperlane");
            ADD_FAILURE() << "accepted";
        } catch (const VObj::CCheckException& e) {
            EXPECT_EQ(e.GetErrorId(), Automation::ERR_PL_REGISTRATION_BAD_PROGRAM_PATH);
        }
    }
    // Both files were removed above, so a service file found here would come from a refused
    // install.
    EXPECT_FALSE(FS::Exists(Automation::GetSessionServiceFilePath()));
}

} // namespace

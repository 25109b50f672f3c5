/*
 * Checks how stored export addresses are taken apart and turned into text for display. One
 * function cuts an address down to its server, one splits a stored server project into address,
 * folder, user and password, and one builds the line that names a destination. Passwords are
 * stored in scrambled form behind the second semicolon, so the tests scramble them first and
 * expect plain text back.
 */
#include "workspace/ExportAddress.h"

#include "foundation/PasswordScrambling.h"
#include "platform/veltobj/Exception.h"

#include <gtest/gtest.h>

using VObj::CUnicodeString;

TEST(ExportAddressTest, ExtractServerAddress) {
    struct {
        const char* Address;
        const char* Server;
    } cases[] = {
        {"http://srv/Hollinder/x", "http://srv"},
        {"HTTPS://Srv.Example:8443\\proj", "https://Srv.Example:8443"},
        {"https://srv", "https://srv"},
        {"ftp://srv/x", ""},
        {"srv/x", ""},
        {"http://", ""},
        {"http:///x", ""},
        {"https://\\x", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractServerAddress(c.Address).ToUtf8(), c.Server) << c.Address;
}

TEST(ExportAddressTest, SplitServerProjectAddress) {
    // The blanks around the password must survive scrambling and splitting, so nothing on that
    // path may trim it.
    CUnicodeString protectedPassword = ScramblePassword(u" pw ", true);
    struct {
        CUnicodeString Stored;
        const char* Project;
        const char* Folder;
        const char* User;
        CUnicodeString Password;
    } cases[] = {
        {u"http://srv/guid/Name;bob;" + protectedPassword, "http://srv/guid/Name", "guid", "bob",
         u" pw "},
        {u"http://srv/guid/Name;bob;", "http://srv/guid/Name", "guid", "bob", u""},
        {u"http://srv/guid/Name;bob", "http://srv/guid/Name", "guid", "bob", u""},
        {u"http://srv/guid/Name;", "http://srv/guid/Name", "guid", "", u""},
        {u"http://srv/guid/Name;;" + protectedPassword, "http://srv/guid/Name", "guid", "",
         u" pw "},
        {u"http://srv/a/b/project.hlp/", "http://srv/a/b/project.hlp/", "a/b", "", u""},
        {u"https://srv\\a\\b", "https://srv\\a\\b", "a", "", u""},
        {u"http://srv/project.hlp", "http://srv/project.hlp", "", "", u""},
        {u"http://srv", "http://srv", "", "", u""},
        {u"c:\\projects\\p.hlp;u;x", "c:\\projects\\p.hlp", "", "u", u"x"},
    };
    for (const auto& c : cases) {
        // Filled beforehand to prove that the call overwrites all three outputs, even where the
        // result is empty.
        CUnicodeString folder = u"stale", user = u"stale", password = u"stale";
        CUnicodeString project = SplitServerProjectAddress(c.Stored, folder, user, password);
        SCOPED_TRACE(c.Stored.ToUtf8());
        EXPECT_EQ(project.ToUtf8(), c.Project);
        EXPECT_EQ(folder.ToUtf8(), c.Folder);
        EXPECT_EQ(user.ToUtf8(), c.User);
        EXPECT_EQ(password, c.Password);
    }
}

TEST(ExportAddressTest, GetExportDestinationText) {
    CExportOptions options;
    options.FolderOptions.Path = u"/srv/out";
    options.FTPOptions.URL = u"FTP://user:pw@host:2121/in/box?x";
    options.HLOptions.LocalProjectPath =
        u"http://srv/guid/Invoices.hlp;bob;" + ScramblePassword(u"pw", true);
    options.GWOptions.ServerLocation = u"gw";
    options.GWOptions.Workflow = u"Flow";
    // A text that is already stored wins over the options and is cut at its first bar, so the
    // options may even be null.
    EXPECT_EQ(GetExportDestinationText(u"x|y", &options, etFolder).ToUtf8(), "x");
    EXPECT_EQ(GetExportDestinationText(u"HL: a/b|0|3|9", nullptr, etHL).ToUtf8(), "HL: a/b");
    EXPECT_EQ(GetExportDestinationText(u"", nullptr, etFolder).ToUtf8(), "");
    EXPECT_EQ(GetExportDestinationText(u"", &options, etFolder).ToUtf8(), "/srv/out");
    // User, password, port and query are left out of the shown address, and the scheme is put in
    // lower case.
    EXPECT_EQ(GetExportDestinationText(u"", &options, etFTP).ToUtf8(), "ftp://host/in/box");
    // The folder "guid", the extension and the login are dropped from the display.
    EXPECT_EQ(GetExportDestinationText(u"", &options, etHL).ToUtf8(), "HL: http://srv/Invoices");
    EXPECT_EQ(GetExportDestinationText(u"", &options, etGW).ToUtf8(), "GW: gw/Flow");

    // Text that cannot be parsed as an address is shown unchanged.
    options.FTPOptions.URL = u"not a url";
    EXPECT_EQ(GetExportDestinationText(u"", &options, etFTP).ToUtf8(), "not a url");
    options.HLOptions.LocalProjectPath = u"http://srv;bob;" + ScramblePassword(u"pw", true);
    EXPECT_EQ(GetExportDestinationText(u"", &options, etHL).ToUtf8(), "HL: http://srv/");
    options.HLOptions.LocalProjectPath = u"/projects/local/p.hlp";
    EXPECT_EQ(GetExportDestinationText(u"", &options, etHL).ToUtf8(), "HL: /projects/local/");
    // The value 4 is none of the four destination kinds used above.
    EXPECT_THROW(GetExportDestinationText(u"", &options, static_cast<TExportType>(4)),
                 VObj::CInternalError);
}

/*
 * Checks settings kept as text in ini files, found through the XDG environment variables and the
 * setup root. Each setting is named by section, name and a type number that selects the file: 1
 * for the user's, 0 and 2 for the installation's. Files are looked up when a setting is used, so
 * changes of environment or by another process show at once. A value that is not found falls back
 * to the setting's own default. The fixture base isolates the environment, and tests redirect it
 * further with setenv.
 */
#include "platform/veltobj/SetupBase.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace FS = VObj::FileSystem;
using VObj::CUnicodeString;

namespace {

// The smallest concrete setting: it supplies only the default string, which lets a test tell a
// missing value from a stored one.
class CTextSetup : public VObj::CSetupBase {
public:
    CTextSetup(const CUnicodeString& section, const CUnicodeString& name, int type = 1,
               CUnicodeString fallback = u"default")
        : CSetupBase(section, name, type), m_fallback(std::move(fallback)) {}
    CUnicodeString GetDefaultString() const override { return m_fallback; }

private:
    CUnicodeString m_fallback;
};

class SetupBaseTest : public TestSupport::CIsolatedEnvironment {
protected:
    // The variable must be set, since a std::string cannot be built from the null that getenv
    // returns otherwise.
    std::string Env(const char* name) { return std::getenv(name); }
    // Returns the permission bits alone, without the file type. If stat fails, the test is marked
    // as failed and the zeroed structure yields 0.
    unsigned Mode(const CUnicodeString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.ToUtf8().c_str(), &st), 0) << path.ToUtf8();
        return st.st_mode & 0777;
    }
};

} // namespace

TEST_F(SetupBaseTest, ScopesMapToOneFileEach) {
    EXPECT_EQ(VObj::GetSetupFilePath(1).ToUtf8(),
              Env("XDG_CONFIG_HOME") + "/Tovin/PaperlaneHL/1.0.ini");
    ::setenv("XDG_CONFIG_DIRS", (Env("XDG_CONFIG_DIRS") + ":/etc/xdg").c_str(), 1);
    // XDG_CONFIG_DIRS now lists two folders separated by a colon; cutting at the first colon
    // leaves the one expected to be used.
    std::string installation = Env("XDG_CONFIG_DIRS");
    installation = installation.substr(0, installation.find(':')) + "/Tovin/PaperlaneHL/1.0.ini";
    EXPECT_EQ(VObj::GetSetupFilePath(0).ToUtf8(), installation);
    EXPECT_EQ(VObj::GetSetupFilePath(2).ToUtf8(), installation);

    CTextSetup user(u"Shell", u"Value", 1);
    CTextSetup machine(u"Shell", u"Value", 0);
    user.SetString(u"mine");
    // The user's value must not show through the installation setting, which still has nothing
    // stored.
    EXPECT_EQ(machine.GetString().ToUtf8(), "default");
    machine.SetString(u"installed");
    EXPECT_EQ(user.GetString().ToUtf8(), "mine");
    // Type 2 reads what type 0 wrote, because both map to the same file.
    EXPECT_EQ(CTextSetup(u"Shell", u"Value", 2).GetString().ToUtf8(), "installed");
    EXPECT_TRUE(FS::AccessFile(CUnicodeString::FromUtf8(installation)));
}

TEST_F(SetupBaseTest, UserFileIsPrivate) {
    CTextSetup(u"Shell", u"ServersAuth").SetString(u"user;secret");
    CUnicodeString path = VObj::GetSetupFilePath(1);
    // The file may hold credentials, so only its owner gets access; the folder needs the execute
    // bit as well, hence 0700.
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(Mode(FS::GetDir(path)), 0700u);
    CTextSetup(u"Shell", u"Other").SetString(u"x"); // a rewrite keeps the mode
    EXPECT_EQ(Mode(path), 0600u);
}

TEST_F(SetupBaseTest, TextsComeBackExactly) {
    const char* texts[] = {"",
                           "plain",
                           "a\\,b,c\\\\d,e",
                           "  blanks kept  ",
                           "@Variant(junk)",
                           "\"quoted\"",
                           "x=y;z#w",
                           "line\nbreak\ttab",
                           "[7 120 1 0],[9 80 0 1]",
                           "Grüße \xe2\x82\xac \xf0\x9f\x93\x84"};
    for (const char* text : texts) {
        // Every text goes under the same key, so a write that was lost would show up as the
        // previous text. The samples hold characters that ini files commonly treat specially, such
        // as quotes, separators, outer blanks and line breaks, and one character beyond U+FFFF.
        CTextSetup setup(u"Shell\\Frames", u"Text");
        setup.SetString(CUnicodeString::FromUtf8(text));
        EXPECT_EQ(setup.GetString().ToUtf8(), text);
    }
}

TEST_F(SetupBaseTest, SectionsAreRegistryPaths) {
    CTextSetup frames(u"Shell\\Frames", u"Width");
    CTextSetup shell(u"Shell", u"Width");
    // Slash and backslash separate sections alike, so this setting names the same value as frames
    // and reads "1".
    CTextSetup slashed(u"Shell/Frames", u"Width");
    frames.SetString(u"1");
    shell.SetString(u"2");
    EXPECT_EQ(frames.GetString().ToUtf8(), "1");
    EXPECT_EQ(slashed.GetString().ToUtf8(), "1");
    EXPECT_EQ(shell.GetString().ToUtf8(), "2");
    // A sibling section inherits nothing from "Shell", although that holds a Width of "2".
    EXPECT_EQ(CTextSetup(u"Shell\\Other", u"Width").GetString().ToUtf8(), "default");
}

TEST_F(SetupBaseTest, EnvironmentIsReadAtUse) {
    CTextSetup setup(u"Shell", u"Value");
    setup.SetString(u"first");
    TestSupport::CTempFolder other;
    ::setenv("XDG_CONFIG_HOME", other.PathUtf8().c_str(), 1);
    // The same object now looks in the empty folder, so a path remembered from the first write
    // would fail here.
    EXPECT_EQ(setup.GetString().ToUtf8(), "default");
    setup.SetString(u"second");
    EXPECT_TRUE(FS::AccessFile(other.File(u"Tovin/PaperlaneHL/1.0.ini")));
}

TEST_F(SetupBaseTest, RootNamesTheFile) {
    // The root is shared by the whole process and must be restored, or later tests would look for
    // the wrong file.
    CUnicodeString saved = VObj::GetSetupRoot();
    VObj::SetSetupRoot(u"Software\\Tovin\\PaperlaneXY\\2.0");
    // "Software" is dropped, the middle parts become folders, and the last part is the file name.
    // Its dot is kept: "2.0" becomes "2.0.ini".
    EXPECT_EQ(VObj::GetSetupFilePath(1).ToUtf8(),
              Env("XDG_CONFIG_HOME") + "/Tovin/PaperlaneXY/2.0.ini");
    VObj::SetSetupRoot(saved);
}

TEST_F(SetupBaseTest, WriteOfAnotherProcessIsSeenAtOnce) {
    CTextSetup setup(u"Shell", u"Value");
    setup.SetString(u"before");
    // Reading before the child writes gives any cached value a chance to form, which the last
    // check would then expose.
    EXPECT_EQ(setup.GetString().ToUtf8(), "before");
    EXPECT_EQ(TestSupport::RunInChildProcess(
                  [] { CTextSetup(u"Shell", u"Value").SetString(u"changed elsewhere"); }),
              0);
    EXPECT_EQ(setup.GetString().ToUtf8(), "changed elsewhere");
}

TEST_F(SetupBaseTest, StoreThatCannotBeWrittenRaises) {
    // A file where the store's folder should be.
    TestSupport::CTempFolder other;
    other.Write(u"Tovin", "not a folder");
    ::setenv("XDG_CONFIG_HOME", other.PathUtf8().c_str(), 1);
    CTextSetup setup(u"Shell", u"Value");
    // The folder cannot be created because a file has its name, so writing raises. Reading from
    // the same place does not raise and gives the default.
    EXPECT_THROW(setup.SetString(u"x"), VObj::CFileException);
    EXPECT_EQ(setup.GetString().ToUtf8(), "default");
}

/*
 * Checks the steps that bring the station up: command line switches, registration with the
 * desktop, data folders, the values taken over at a first start, and the objects that link the
 * shell with the workspace. The first tests run with StationStartupTest, which isolates the
 * environment and then sets the station's roots; the later ones need a workspace and take it from
 * the workspace fixture. Results are read back from files and settings or through the global
 * getters. The shell settings and the timer factory are process-wide, so a test that sets one
 * takes it back before it ends.
 */
#include "shell/StationStartup.h"

#include "foundation/Setup.h"
#include "foundation/SharedDefs.h"
#include "platform/automation/DesktopRegistration.h"
#include "platform/trellis/MessageBoxStyle.h"
#include "platform/trellis/Timer.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/workspace.h"
#include "shell/ShellSettings.h"
#include "shell/StartupSeams.h"
#include "shell/StationWorkspaceHost.h"
#include "workspace/WorkspaceFileFixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace FS = VObj::FileSystem;
using VObj::CUnicodeString;

namespace {

TEST(StationCommandLineTest, Parse_FindsTheSwitches) {
    struct CCase {
        std::vector<CUnicodeString> Arguments;
        bool Install;
        bool Deinstall;
        const char16_t* BatchTypes;
    };
    // A switch may start with a dash, a slash or a backslash and its case does not matter, but the
    // whole argument has to match: -installer and a/install are no switches. The path may follow
    // after an equals sign, after a colon or as the next argument. Of two -BatchTypes the first
    // wins, and one without a value leaves the path empty.
    const CCase cases[] = {
        {{}, false, false, u""},
        {{u"-Install"}, true, false, u""},
        {{u"/install"}, true, false, u""},
        {{u"\\DEINSTALL"}, false, true, u""},
        {{u"-installer"}, false, false, u""},
        {{u"a/install"}, false, false, u""},
        {{u"-BatchTypes=/etc/types.xml"}, false, false, u"/etc/types.xml"},
        {{u"-batchtypes:/a.xml", u"-BatchTypes=/b.xml"}, false, false, u"/a.xml"},
        {{u"-BatchTypes", u"/c.xml"}, false, false, u"/c.xml"},
        {{u"-BatchTypes"}, false, false, u""},
    };
    for (const CCase& c : cases) {
        const CStationCommandLine line = ParseStationCommandLine(c.Arguments);
        EXPECT_EQ(line.Install, c.Install);
        EXPECT_EQ(line.Deinstall, c.Deinstall);
        EXPECT_EQ(line.BatchTypesFilePath, CUnicodeString(c.BatchTypes));
    }
}

class StationStartupTest : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        // The base goes first, so the roots are set with the isolated environment already in
        // place.
        CIsolatedEnvironment::SetUp();
        SetStationRoots();
    }
};

TEST_F(StationStartupTest, InstallAndDeinstall_WriteAndRemoveTheRegistration) {
    InstallStation();
    const std::string service = FS::ReadFileBytes(Automation::GetSessionServiceFilePath());
    // The search text includes the quotes around the program path, so an entry without them fails
    // too; a failure prints the whole service file.
    EXPECT_NE(service.find("Exec=\"" + FS::GetProgramPath().ToUtf8() + "\""), std::string::npos)
        << service;
    EXPECT_TRUE(FS::AccessFile(Automation::GetDesktopEntryFilePath()));
    // No data folder, log or settings come of it.
    EXPECT_FALSE(FS::Exists(GetDataFolder()));
    EXPECT_FALSE(FS::Exists(GetLogFolder()));

    DeinstallStation();
    EXPECT_FALSE(FS::Exists(Automation::GetSessionServiceFilePath()));
    EXPECT_FALSE(FS::Exists(Automation::GetDesktopEntryFilePath()));
}

TEST_F(StationStartupTest, CreateDataFolders_MakesEveryFolderPrivate) {
    CreateDataFolders({});
    // The empty name stands for the data folder itself, so the root is checked along with its
    // subfolders.
    for (const char16_t* name :
         {u"", u"Raw", u"Image", u"Tiny", u"Small", u"BatchTypes.spr", u"http", u"https"}) {
        const CUnicodeString folder = FS::Merge(GetDataFolder(), name);
        struct stat info {};
        ASSERT_EQ(::stat(folder.ToUtf8().c_str(), &info), 0) << folder.ToUtf8();
        // st_mode also carries the file type, which the mask takes off. The comparison is exact: a
        // single bit for group or others fails it.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder.ToUtf8();
    }
}

TEST_F(StationStartupTest, FirstStartAfterInstallation_TakesItsStampIdentityAndLanguage) {
    VObj::CSetup<CUnicodeString> stamp(u"InstallationInfo", u"DateTime", u"Undefined",
                                       VObj::SetupInstallation);
    VObj::CSetup<CUnicodeString> stationId(SettingSectionShell, SettingStationId, u"");
    // This and installedLanguage have the same section and name but lie on different levels, so
    // the station's 3 and the installation's 0 can be stored side by side.
    VObj::CSetup<int32_t> language(u"Velt Objects", u"InterfaceLanguage", -1);
    VObj::CSetup<int32_t> installedLanguage(u"Velt Objects", u"InterfaceLanguage", 0,
                                            VObj::SetupInstallation);
    stamp.Set(u"2024-05-01");
    installedLanguage.Set(0);
    language.Set(3);

    // The stamp is new to the station, so the call answers true and fills the empty station id.
    // The second call below meets the same stamp, answers false and leaves the id "renamed" alone.
    EXPECT_TRUE(ApplyInstallationTimeStamp());
    EXPECT_EQ(stationId.Get(), FS::GetComputerName());
    // The installation's language wins at the first start.
    EXPECT_EQ(ChooseInterfaceLanguage(true), 0);
    // The choice is stored as well: the station's own 3 has been overwritten.
    EXPECT_EQ(language.Get(), 0);

    stationId.Set(u"renamed");
    EXPECT_FALSE(ApplyInstallationTimeStamp());
    EXPECT_EQ(stationId.Get(), u"renamed");
    // A language the station has no texts for falls back to English.
    language.Set(4);
    EXPECT_EQ(ChooseInterfaceLanguage(false), 0);
    // Here the fallback is in the answer alone; the stored 4 stays.
    EXPECT_EQ(language.Get(), 4);
}

class StationSeamsTest : public CWorkspaceFileFixture {};

TEST_F(StationSeamsTest, StationWorkspaceHost_AnswersFromTheShellSettings) {
    // The stubs fill in calls this test does not look at; the answers checked below come from
    // CStationWorkspaceHost itself.
    class CHost final : public CStationWorkspaceHost {
    public:
        void SetWaitCursor(bool) override {}
        bool PumpMessages() override { return false; }
        bool EditBatchRegParams(CRegistrationParams&) override { return false; }
        void OnCurrentBatchTypeChanged() override {}
    } host;
    CShellSettings settings;
    // The host reads through this global pointer, so later changes to the local object show at
    // once. It is cleared at the end because the object dies with the test.
    SetShellSettings(&settings);
    settings.DeleteBatchAfterExport = true;
    settings.EraserColor = 0x00FF00;
    EXPECT_TRUE(host.IsDeleteBatchAfterExportOn());
    EXPECT_EQ(host.GetEraserColor(), 0x00FF00u);
    EXPECT_FALSE(host.IsSplitA3PageOn());
    // This answer comes from the stored setup and not from the settings object, so writing the
    // setup is enough to turn it.
    VObj::CSetup<bool>(u"Shell\\Batch", u"SplitA3Page", false).Set(true);
    EXPECT_TRUE(host.IsSplitA3PageOn());
    settings.UpdateBatchTypes = true;
    settings.BatchTypesSource = u"https://types.example/Types.xml";
    EXPECT_TRUE(host.IsUpdateBatchTypesOn());
    EXPECT_EQ(host.GetBatchTypesSource(), settings.BatchTypesSource);
    Warnings.Answer = Trellis::idYes;
    EXPECT_TRUE(host.AskYesNo(u"Go on?"));
    Warnings.Answer = Trellis::idNo;
    EXPECT_FALSE(host.AskYesNo(u"Go on?"));
    SetShellSettings(nullptr);
}

TEST_F(StationSeamsTest, StartupSeams_InstallEveryImplementationForTheirLifetime) {
    // Kept because the seams have to put back what they found, not just clear it. The inner block
    // ends their life, so the checks after it see what their destructor leaves.
    IExportTaskFiles* before = GetExportTaskFiles();
    {
        CStartupSeams seams;
        EXPECT_EQ(GetExportTaskFiles(), &seams.GetExportTaskFiles());
        ASSERT_NE(GetBatchTypesDownloader(), nullptr);
        // An address without a server part is the operator's mistake.
        EXPECT_CHECK_ERROR(
            GetBatchTypesDownloader()->DownloadBatchTypesFromServer(u"BatchTypes.xml", u"/tmp/x"),
            MSG_PL_INVALID_SOURCE);
    }
    EXPECT_EQ(GetExportTaskFiles(), before);
    EXPECT_EQ(GetBatchTypesDownloader(), nullptr);
}

TEST_F(StationSeamsTest, IdleSaveDriver_SavesAtTheTimersTick) {
    // The window library's timers, fired by hand.
    class CTimers final : public Trellis::ITimerFactory {
    public:
        class CTimer final : public Trellis::ITimer {
        public:
            explicit CTimer(std::function<void()> tick) : Tick(std::move(tick)) {}
            void Start(int milliseconds) override { Interval = milliseconds; }
            void Stop() override { Interval = 0; }
            // An interval of 0 doubles as the stopped state, so no separate flag is needed.
            bool IsActive() const override { return Interval > 0; }
            int GetInterval() const override { return Interval; }
            std::function<void()> Tick;
            int Interval = 0;
        };
        // Installs itself on construction and puts the former factory back on destruction. The
        // driver is declared later, so it is created and destroyed while this factory is in place.
        CTimers() : m_previous(Trellis::SetTimerFactory(this)) {}
        ~CTimers() override { Trellis::SetTimerFactory(m_previous); }
        std::unique_ptr<Trellis::ITimer> CreateTimer(std::function<void()> tick) override {
            auto timer = std::make_unique<CTimer>(std::move(tick));
            Made = timer.get();
            return timer;
        }
        // Borrowed pointer to the timer made last; the caller of CreateTimer owns it, so it is
        // valid just as long as the driver keeps its timer.
        CTimer* Made = nullptr;

    private:
        Trellis::ITimerFactory* m_previous;
    } timers;

    Restart();
    // With both delays at zero a change is due at the very next tick, and the test need not wait.
    Ws().GetIdleSave().SetDelays(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    CIdleSaveDriver driver(Ws());
    driver.Start();
    ASSERT_NE(timers.Made, nullptr);
    EXPECT_EQ(timers.Made->Interval, CIdleSaveDriver::DefaultIntervalMs);
    AddBatch("Changed");
    ASSERT_TRUE(Ws().HasUnsavedChanges());
    // These timers never fire by themselves, so this call is the one moment at which the driver
    // can save.
    timers.Made->Tick();
    EXPECT_FALSE(Ws().HasUnsavedChanges());
    EXPECT_TRUE(FS::AccessFile(CWorkspace::GetWorkspaceFilePath()));
    driver.Stop();
    EXPECT_FALSE(timers.Made->IsActive());
}

} // namespace

#include "shell/StationStartup.h"

#include "foundation/Setup.h"
#include "foundation/SharedDefs.h"
#include "platform/automation/DesktopRegistration.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/workspace.h"
#include "shell/MessageBoxCodes.h"
#include "shell/ShellSettings.h"
#include "shell/StartupSeams.h"
#include "shell/StationWorkspaceHost.h"
#include "workspace/WorkspaceFileFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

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
        CIsolatedEnvironment::SetUp();
        SetStationRoots();
    }
};

TEST_F(StationStartupTest, InstallAndDeinstall_WriteAndRemoveTheRegistration) {
    InstallStation();
    const std::string service = FS::ReadFileBytes(Automation::GetSessionServiceFilePath());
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
    for (const char16_t* name :
         {u"", u"Raw", u"Image", u"Tiny", u"Small", u"BatchTypes.spr", u"http", u"https"}) {
        const CUnicodeString folder = FS::Merge(GetDataFolder(), name);
        struct stat info {};
        ASSERT_EQ(::stat(folder.ToUtf8().c_str(), &info), 0) << folder.ToUtf8();
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder.ToUtf8();
    }
}

TEST_F(StationStartupTest, FirstStartAfterInstallation_TakesItsStampIdentityAndLanguage) {
    VObj::CSetup<CUnicodeString> stamp(u"InstallationInfo", u"DateTime", u"Undefined",
                                       VObj::SetupInstallation);
    VObj::CSetup<CUnicodeString> stationId(SettingSectionShell, SettingStationId, u"");
    VObj::CSetup<int32_t> language(u"Velt Objects", u"InterfaceLanguage", -1);
    VObj::CSetup<int32_t> installedLanguage(u"Velt Objects", u"InterfaceLanguage", 0,
                                            VObj::SetupInstallation);
    stamp.Set(u"2024-05-01");
    installedLanguage.Set(0);
    language.Set(3);

    EXPECT_TRUE(ApplyInstallationTimeStamp());
    EXPECT_EQ(stationId.Get(), FS::GetComputerName());
    // The installation's language wins at the first start.
    EXPECT_EQ(ChooseInterfaceLanguage(true), 0);
    EXPECT_EQ(language.Get(), 0);

    stationId.Set(u"renamed");
    EXPECT_FALSE(ApplyInstallationTimeStamp());
    EXPECT_EQ(stationId.Get(), u"renamed");
    // A language the station has no texts for falls back to English.
    language.Set(4);
    EXPECT_EQ(ChooseInterfaceLanguage(false), 0);
    EXPECT_EQ(language.Get(), 4);
}

class StationSeamsTest : public CWorkspaceFileFixture {};

TEST_F(StationSeamsTest, StationWorkspaceHost_AnswersFromTheShellSettings) {
    class CHost final : public CStationWorkspaceHost {
    public:
        void SetWaitCursor(bool) override {}
        bool PumpMessages() override { return false; }
        bool EditBatchRegParams(CRegistrationParams&) override { return false; }
        void OnCurrentBatchTypeChanged() override {}
    } host;
    CShellSettings settings;
    SetShellSettings(&settings);
    settings.DeleteBatchAfterExport = true;
    settings.EraserColor = 0x00FF00;
    EXPECT_TRUE(host.IsDeleteBatchAfterExportOn());
    EXPECT_EQ(host.GetEraserColor(), 0x00FF00u);
    EXPECT_FALSE(host.IsSplitA3PageOn());
    VObj::CSetup<bool>(u"Shell\\Batch", u"SplitA3Page", false).Set(true);
    EXPECT_TRUE(host.IsSplitA3PageOn());
    Warnings.Answer = MessageBoxAnswerYes;
    EXPECT_TRUE(host.AskYesNo(u"Go on?"));
    Warnings.Answer = 7;
    EXPECT_FALSE(host.AskYesNo(u"Go on?"));
    SetShellSettings(nullptr);
}

TEST_F(StationSeamsTest, StartupSeams_InstallEveryImplementationForTheirLifetime) {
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

TEST_F(StationSeamsTest, IdleSaveDriver_SavesFromTheEventLoop) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    Restart();
    Ws().GetIdleSave().SetDelays(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    AddBatch("Changed");
    ASSERT_TRUE(Ws().HasUnsavedChanges());
    CIdleSaveDriver driver(Ws(), 10);
    driver.Start();
    QTimer::singleShot(2000, &application, &QCoreApplication::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!Ws().HasUnsavedChanges())
            application.quit();
    });
    poll.start(5);
    application.exec();
    EXPECT_FALSE(Ws().HasUnsavedChanges());
    EXPECT_TRUE(FS::AccessFile(CWorkspace::GetWorkspaceFilePath()));
}

} // namespace

// One station per user and the automation object, across processes: test
// stations (pl_test_station) on a private session bus of the test's own,
// whose service folder is the one -Install writes to.
#include "foundation/SharedDefs.h"
#include "platform/automation/AutomationClient.h"
#include "platform/automation/AutomationNames.h"
#include "platform/automation/DesktopRegistration.h"
#include "platform/veltobj/FileSystem.h"
#include "shell/InstanceLock.h"
#include "shell/StationStartup.h"
#include "support/SpawnedProgram.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace FS = VObj::FileSystem;
using TestSupport::CSpawnedProgram;

namespace {

const std::string TestStation = PAPERLANE_TEST_STATION;

// Gives each test its own data folders and its own session bus, whose address reaches the stations
// and gdbus through the environment. A bus that cannot be started is not a failure here: the
// reason is kept in m_busError, and the tests that need the bus skip themselves with it.
class StationInstanceTest : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        CIsolatedEnvironment::SetUp();
        SetStationRoots();
        m_services = FS::GetDir(Automation::GetSessionServiceFilePath()).ToUtf8();
        // Created before the bus starts, because the configuration below names it as the service
        // folder.
        std::filesystem::create_directories(m_services);
        const std::string config = m_root.File(u"bus.conf").ToUtf8();
        // The socket lies in the test's own folder, and the policy lets any program own any name
        // and send to any destination, so the stations need no further setup to claim their
        // service name.
        m_root.Write(u"bus.conf", "<busconfig><type>session</type>"
                                  "<listen>unix:tmpdir=" +
                                      m_root.PathUtf8() + "</listen><servicedir>" + m_services +
                                      "</servicedir><policy context=\"default\">"
                                      "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                      "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                                      "</policy></busconfig>");
        std::string address;
        // The option --print-address=1 makes the daemon write its address to standard output,
        // where it is read as the first line. If the start fails or no line comes within 5
        // seconds, the address stays empty.
        if (m_bus.Start(
                {"dbus-daemon", "--nofork", "--print-address=1", "--config-file=" + config}))
            m_bus.ReadLine(address, 5000);
        if (address.empty())
            m_busError = "no session bus can be started (dbus-daemon is missing or failed)";
        else
            ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        CIsolatedEnvironment::TearDown();
    }

    // Starts a test station and waits for its first line.
    std::string StartStation(CSpawnedProgram& station, std::vector<std::string> arguments = {}) {
        // The program itself goes first, so {"--scan", "true"} becomes the station's path followed
        // by these two arguments.
        arguments.insert(arguments.begin(), TestStation);
        std::string line;
        EXPECT_TRUE(station.Start(arguments));
        station.ReadLine(line);
        return line;
    }
    // gdbus's answer to ScanWithScanner, its output and error together.
    static int CallScan(const std::string& name, std::string& output) {
        return CSpawnedProgram::Run(
            {"gdbus", "call", "--session", "--dest", Automation::ServiceName, "--object-path",
             Automation::ObjectPath, "--method",
             std::string(Automation::ApplicationInterface) + ".ScanWithScanner", name},
            output);
    }
    // Maps each path below the folder, subfolders included, to its last write time. Two equal
    // listings mean that nothing was added, removed or rewritten in between.
    static std::map<std::string, std::filesystem::file_time_type> Listing(const std::string& path) {
        std::map<std::string, std::filesystem::file_time_type> listing;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            listing[entry.path().string()] = entry.last_write_time();
        return listing;
    }

    CSpawnedProgram m_bus;
    std::string m_busError;
    std::string m_services;
};

TEST_F(StationInstanceTest, SecondStart_ActivatesTheFirstOnceAndTouchesNothing) {
    if (!m_busError.empty())
        GTEST_SKIP() << m_busError;
    CSpawnedProgram first;
    ASSERT_EQ(StartStation(first), "ready");
    const std::string data = GetDataFolder().ToUtf8();
    // Taken once the first station is ready, so that what it writes while starting does not count
    // as a change.
    const auto before = Listing(data);

    CSpawnedProgram second;
    EXPECT_EQ(StartStation(second), "second");
    // The second station ends by itself, with exit code 3.
    EXPECT_EQ(second.Wait(), 3);
    std::string line;
    ASSERT_TRUE(first.ReadLine(line, 5000));
    EXPECT_EQ(line, "activated");
    // One start may activate the first station only once, so no further line may follow within 300
    // ms.
    EXPECT_FALSE(first.ReadLine(line, 300)) << line;
    EXPECT_EQ(Listing(data), before);
    EXPECT_FALSE(FS::Exists(GetLogFolder()));
}

TEST_F(StationInstanceTest, KilledStation_LeavesNoStaleLock) {
    CSpawnedProgram first;
    const std::string ready = StartStation(first);
    // Compares only the beginning of the line, as this test also runs when no bus could be
    // started. rfind with position 0 matches at the very start or not at all.
    ASSERT_EQ(ready.rfind("ready", 0), 0u) << ready;
    first.Kill(SIGKILL);
    // The kill takes effect asynchronously; waiting makes sure the process is gone before its lock
    // is tried.
    first.Wait();
    CInstanceLock lock;
    EXPECT_TRUE(lock.TryAcquire());
    // While this process holds it, a station started now is the second.
    CSpawnedProgram next;
    EXPECT_EQ(StartStation(next), "second");
    // Must come before the last start, or that station too would find the lock taken and report
    // "second".
    lock.Release();
    CSpawnedProgram after;
    EXPECT_EQ(StartStation(after).rfind("ready", 0), 0u);
}

TEST_F(StationInstanceTest, ScanWithScanner_AnswersOrMapsTheFailure) {
    if (!m_busError.empty())
        GTEST_SKIP() << m_busError;
    std::string output;
    // A negative result means that gdbus could not be run at all, as opposed to an exit code of
    // its own.
    if (CSpawnedProgram::Run({"gdbus", "help"}, output) < 0)
        GTEST_SKIP() << "gdbus is not installed";
    struct CCase {
        const char* Answer;
        int ExitCode;
        std::string Output;
    };
    const CCase cases[] = {
        {"true", 0, "(true,)"},
        {"false", 0, "(false,)"},
        {"fail", 1, "org.tovin.Paperlane.Error.Failed: The batch cannot be exported now"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Answer);
        // Lives for one pass only. A station left over from the previous case would make the next
        // one answer "second" instead of "ready".
        CSpawnedProgram station;
        ASSERT_EQ(StartStation(station, {"--scan", c.Answer}), "ready");
        EXPECT_EQ(CallScan("Flatbed", output), c.ExitCode);
        EXPECT_NE(output.find(c.Output), std::string::npos) << output;
        std::string line;
        // The station reports the scanner name it received in all three cases, so even the failing
        // call did reach it.
        ASSERT_TRUE(station.ReadLine(line));
        EXPECT_EQ(line, "scan Flatbed");
    }
    CSpawnedProgram station;
    ASSERT_EQ(StartStation(station), "ready");
    // One character over the limit must be refused as an invalid argument and not passed on as a
    // failed scan.
    EXPECT_NE(CallScan(std::string(Automation::MaxScannerNameLength + 1, 'x'), output), 0);
    EXPECT_NE(output.find(Automation::ErrorInvalidArgs), std::string::npos) << output;
}

TEST_F(StationInstanceTest, InstalledServiceFile_StartsTheStationForACallButNotForActivation) {
    if (!m_busError.empty())
        GTEST_SKIP() << m_busError;
    std::string output;
    if (CSpawnedProgram::Run({"gdbus", "help"}, output) < 0)
        GTEST_SKIP() << "gdbus is not installed";
    InstallStation(VObj::CUnicodeString::FromUtf8(TestStation));
    // The bus reads the service folder again before it starts a service.
    CSpawnedProgram::Run({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                          "--object-path", "/org/freedesktop/DBus", "--method",
                          "org.freedesktop.DBus.ReloadConfig"},
                         output);

    // No station is running yet, so there is nothing to activate, and the installed service file
    // must not cause the bus to start one.
    EXPECT_FALSE(Automation::ActivateRunningInstance(2000));
    CInstanceLock lock;
    // A running station would hold this lock, so getting it proves that none was started.
    ASSERT_TRUE(lock.TryAcquire()) << "the activation started a station";
    // Otherwise the station that the bus starts for the next call would find the lock held and
    // take itself for the second.
    lock.Release();

    // The same service file does start a station for an ordinary method call, and gdbus gets its
    // answer.
    EXPECT_EQ(CallScan("Flatbed", output), 0);
    EXPECT_NE(output.find("(true,)"), std::string::npos) << output;
    // This time failing to get the lock is the proof that a station is running.
    EXPECT_FALSE(lock.TryAcquire()) << "no station was started for the call";
    // The bus started this station, so no CSpawnedProgram can end it. Its process id comes from
    // the file it writes, and the test kills it so that it does not outlive the test.
    const std::string pid = FS::ReadFileBytes(FS::Merge(GetDataFolder(), u"test-station.pid"));
    ASSERT_FALSE(pid.empty());
    ::kill(std::stoi(pid), SIGKILL);
}

} // namespace

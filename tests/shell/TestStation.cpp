// A station stand-in for the tests of the single-instance rule and the
// automation object: it takes the instance lock as the station's start
// does, and serves the bus object with a fake scan.
//   pl_test_station [--scan true|false|fail]
// Output, one line each: "ready" once it serves (or "second" once a second
// start has asked the first to come forward, exit code 3), "activated" for
// each activation, "scan <name>" for each scan call. It leaves its process
// id in "test-station.pid" in the data folder.
#include "foundation/SharedDefs.h"
#include "platform/automation/AutomationServer.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/shell.h"
#include "shell/InstanceLock.h"
#include "shell/StationStartup.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

class CFakeStation final : public Automation::IAutomationApplication {
public:
    explicit CFakeStation(std::string answer) : m_answer(std::move(answer)) {}

    bool ScanWithScanner(const VObj::CUnicodeString& scannerName) override {
        std::printf("scan %s\n", scannerName.ToUtf8().c_str());
        std::fflush(stdout);
        if (m_answer == "fail")
            VObj::GenerateCheck(ERR_PL_EXPORT_LOCKED_BATCH);
        return m_answer == "true";
    }
    void Activate() override {
        std::printf("activated\n");
        std::fflush(stdout);
    }

private:
    std::string m_answer;
};

} // namespace

int main(int argc, char** argv) {
    SetStationRoots();
    QCoreApplication application(argc, argv);
    std::string answer = "true";
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--scan")
            answer = argv[i + 1];

    CInstanceLock lock;
    if (!TakeSingleInstance(lock)) {
        std::printf("second\n");
        return 3;
    }
    CFakeStation station(answer);
    Automation::CAutomationServer server(station);
    // A station the bus started has no parent that ends it: the test does,
    // by this file.
    VObj::FileSystem::WriteFileAtomic(VObj::FileSystem::Merge(GetDataFolder(), u"test-station.pid"),
                                      std::to_string(::getpid()));
    std::printf(server.Register() ? "ready\n" : "ready without bus\n");
    std::fflush(stdout);
    return application.exec();
}

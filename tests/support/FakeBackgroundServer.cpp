// A background export process for tests: the real server side with the
// fake task runner, started by the station's client like paperlane-br.
// Writes its process id to "fake-br.pid" in the data folder, so that a
// test can kill it.
#include "background/ExportTaskServer.h"
#include "foundation/SharedDefs.h"
#include "platform/veltobj/FileSystem.h"
#include "support/FakeTaskRunner.h"

#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    SetStationRoots();
    // The station passes its edition tag as the only argument.
    if (argc != 2 || GetEditionTag() != VObj::CUnicodeString(argv[1]))
        return 2;
    TestSupport::CFakeTaskRunner runner;
    CExportTaskServer server(runner);
    if (!server.Start())
        return 3;
    MakeStationFolder(GetDataFolder());
    VObj::FileSystem::WriteFileAtomic(VObj::FileSystem::Merge(GetDataFolder(), u"fake-br.pid"),
                                      std::to_string(::getpid()));
    server.Run();
    return 0;
}

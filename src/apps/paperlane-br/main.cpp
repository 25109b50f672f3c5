// paperlane-br: the background export process of one user and edition.
// The station starts it with its edition tag as the only argument when none
// answers; it serves the stations of its user until it has been idle for
// the delay of the setting PaperlaneBR\IdleExitDelay. Warnings go to the
// station log, as nobody watches this process.
#include "background/ExportTaskRunner.h"
#include "background/ExportTaskServer.h"
#include "foundation/ProgramEntry.h"
#include "foundation/SharedDefs.h"
#include "foundation/StationLog.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/recognition/GlyphworkServer.h"
#include "platform/veltobj/Message.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/background.h"
#include "server/ServerLogSender.h"

namespace {

class CLogWarningSink final : public VObj::IWarningSink {
public:
    // Quiet: a log that cannot be written has nobody else to tell.
    void ShowWarning(const VObj::CUnicodeString& text) override { WriteLog(text, {}, true, true); }
    int ShowMessageBox(const VObj::CUnicodeString& text, int) override {
        WriteLog(text, {}, true, true);
        return 1;
    }
};

// Removes the log's server sender before the clients go at exit.
class CLogServerSenderScope {
public:
    CLogServerSenderScope() { SetLogServerSender(&GetServerLogSender()); }
    ~CLogServerSenderScope() { SetLogServerSender(nullptr); }
    CLogServerSenderScope(const CLogServerSenderScope&) = delete;
    CLogServerSenderScope& operator=(const CLogServerSenderScope&) = delete;
};

int RunBackgroundExport(int argc, char** argv) {
    if (argc != 2 || GetEditionTag() != VObj::CUnicodeString(argv[1])) {
        VObj::Warning(VObj::GetMessageText(ERR_PL_BACKGROUND_BAD_ARGUMENTS, GetEditionTag()));
        return 2;
    }
    MakeStationFolder(GetDataFolder());
    Image::RegisterImagingObjects();
    Recognition::RegisterRecognitionObjects();
    CLogServerSenderScope sender;
    CExportTaskRunner runner;
    CExportTaskServer server(runner);
    // Another process serves this user and edition already: nothing to do.
    if (!server.Start())
        return 0;
    server.Run();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    SetStationRoots();
    CLogWarningSink sink;
    VObj::IWarningSink* previous = VObj::SetWarningSink(&sink);
    const int exitCode = RunProgramEntry(argc, argv, RunBackgroundExport);
    VObj::SetWarningSink(previous);
    return exitCode;
}

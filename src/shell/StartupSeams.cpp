/*
 * Connects the engine to the program around it. CStartupSeams installs the export task files, the
 * batch-types downloader and the log sender for its lifetime, and CIdleSaveDriver lets a timer
 * trigger the workspace's idle save.
 */
#include "shell/StartupSeams.h"

#include "foundation/StationLog.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/workspace.h"
#include "server/CustomFiles.h"
#include "server/ServerLogSender.h"
#include "workspace/BatchTypesFile.h"
#include "workspace/ExportAddress.h"
#include "workspace/Workspace.h"

#include "platform/trellis/Timer.h"

void CServerBatchTypesDownloader::DownloadBatchTypesFromServer(
    const VObj::CUnicodeString& remoteAddress, const VObj::CUnicodeString& localPath) {
    const VObj::CUnicodeString server = ExtractServerAddress(remoteAddress);
    // Skips the server part and the one separator after it: a server part of 10 characters makes
    // the file name start at index 11.
    const VObj::CUnicodeString fileName = remoteAddress.Mid(server.Length() + 1);
    if (server.IsEmpty() || fileName.IsEmpty())
        VObj::GenerateCheck(MSG_PL_INVALID_SOURCE);
    DownloadServerFileWithSideFiles(server, fileName, localPath,
                                    GetDefaultProfilesFolder(localPath));
}

CStartupSeams::CStartupSeams()
    : m_previousTaskFiles(SetExportTaskFiles(&m_taskFiles)),
      m_previousDownloader(SetBatchTypesDownloader(&m_downloader)) {
    SetLogServerSender(&GetServerLogSender());
}

CStartupSeams::~CStartupSeams() {
    SetLogServerSender(nullptr);
    SetBatchTypesDownloader(m_previousDownloader);
    SetExportTaskFiles(m_previousTaskFiles);
}

CIdleSaveDriver::CIdleSaveDriver(CWorkspace& workspace, int intervalMs)
    : m_workspace(workspace), m_intervalMs(intervalMs),
      m_timer(Trellis::CreateTimer([this] { Tick(); })) {}

// Defined here because the header only forward-declares ITimer, and unique_ptr needs the complete
// type to delete it.
CIdleSaveDriver::~CIdleSaveDriver() = default;

void CIdleSaveDriver::Start() {
    m_timer->Start(m_intervalMs);
}

void CIdleSaveDriver::Stop() {
    m_timer->Stop();
}

void CIdleSaveDriver::Tick() {
    try {
        m_workspace.SaveWhenIdle();
        // A tick without an exception re-arms the logging, so a later fault is written again.
        m_faultLogged = false;
    } catch (...) {
        // A timer never shows a box: it would come back every tick.
        if (!m_faultLogged)
            WriteLog(VObj::GetExceptionText(std::current_exception()), {}, true, true);
        m_faultLogged = true;
    }
}

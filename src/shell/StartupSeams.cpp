#include "shell/StartupSeams.h"

#include "foundation/StationLog.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/workspace.h"
#include "server/CustomFiles.h"
#include "server/ServerLogSender.h"
#include "workspace/BatchTypesFile.h"
#include "workspace/ExportAddress.h"
#include "workspace/Workspace.h"

#include <QtCore/QTimer>

void CServerBatchTypesDownloader::DownloadBatchTypesFromServer(
    const VObj::CUnicodeString& remoteAddress, const VObj::CUnicodeString& localPath) {
    const VObj::CUnicodeString server = ExtractServerAddress(remoteAddress);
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
    : m_workspace(workspace), m_timer(std::make_unique<QTimer>()) {
    m_timer->setInterval(intervalMs);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Tick(); });
}

CIdleSaveDriver::~CIdleSaveDriver() = default;

void CIdleSaveDriver::Start() {
    m_timer->start();
}

void CIdleSaveDriver::Stop() {
    m_timer->stop();
}

void CIdleSaveDriver::Tick() {
    try {
        m_workspace.SaveWhenIdle();
    } catch (...) {
        VObj::WarningForCurrentException();
    }
}

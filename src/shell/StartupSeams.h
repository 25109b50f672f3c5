#pragma once

#include "export/ExportTaskFile.h"
#include "workspace/BatchTypesDownload.h"

#include <memory>

class CWorkspace;

namespace Trellis {
class ITimer;
}

// Fetches the batch-types file and its side files from the capture server
// for the start-up refresh: the address's server part names the server,
// the rest after the following "/" the file of its custom-file store; side
// files go into the local file's profiles folder. An address without a
// server part or without a file name raises MSG_PL_INVALID_SOURCE's check
// error; the server's failures raise.
class CServerBatchTypesDownloader final : public IBatchTypesDownloader {
public:
    void DownloadBatchTypesFromServer(const VObj::CUnicodeString& remoteAddress,
                                      const VObj::CUnicodeString& localPath) override;
};

// The seams the engine leaves open for the program around it, installed
// for the object's lifetime and removed in reverse order: the export task
// files (the batches' and the export driver's), the station log's sender
// to the capture server, and the batch-types downloader. The application
// makes it before the workspace and deletes it after the workspace and
// before it releases the capture-server clients. Main thread only.
class CStartupSeams {
public:
    CStartupSeams();
    ~CStartupSeams();
    CStartupSeams(const CStartupSeams&) = delete;
    CStartupSeams& operator=(const CStartupSeams&) = delete;

    IExportTaskFiles& GetExportTaskFiles() { return m_taskFiles; }

private:
    CExportTaskFiles m_taskFiles;
    CServerBatchTypesDownloader m_downloader;
    IExportTaskFiles* m_previousTaskFiles;
    IBatchTypesDownloader* m_previousDownloader;
};

// Drives the workspace's idle save from a timer of the window library
// (CWorkspace::SaveWhenIdle decides when a save is due). The timer factory
// must be installed (the application object's) before the driver is made;
// the workspace must outlive the driver.
class CIdleSaveDriver {
public:
    static constexpr int DefaultIntervalMs = 500;

    explicit CIdleSaveDriver(CWorkspace& workspace, int intervalMs = DefaultIntervalMs);
    ~CIdleSaveDriver();
    CIdleSaveDriver(const CIdleSaveDriver&) = delete;
    CIdleSaveDriver& operator=(const CIdleSaveDriver&) = delete;

    void Start();
    void Stop();
    // One tick: the workspace saves when a save is due and shows its own
    // failures; anything else escaping goes to the station log, once until
    // a tick passes again.
    void Tick();

private:
    CWorkspace& m_workspace;
    int m_intervalMs;
    std::unique_ptr<Trellis::ITimer> m_timer;
    bool m_faultLogged = false;
};

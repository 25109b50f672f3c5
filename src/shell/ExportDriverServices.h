#pragma once

#include "foundation/HashTable.h"
#include "platform/veltobj/Time.h"
#include "platform/veltobj/UnicodeString.h"
#include "workspace/ExportOptions.h"
#include "workspace/ExportType.h"

#include <cstdint>
#include <memory>

class CBatch;
class CPaperlaneBRClient;
class IExportHost;
class IWorkspaceCallback;

// What the export driver (ExportDriver.h) needs of the world around it, one
// interface per service, so that tests can stand in for each. Main thread
// only.

// The main window's side of an export.
class IExportDriverHost {
public:
    virtual ~IExportDriverHost() = default;
    // Receives the in-station exporter's progress and error questions.
    virtual IWorkspaceCallback& GetExportOwner() = 0;
    // One pass of the message loop for the in-station exporter (null: none).
    virtual IExportHost* GetExportHost() = 0;
    // One round of pending messages right after a task was handed over.
    virtual void PumpMessages() = 0;
    // The page view or the batch tree is in the middle of something (a drag,
    // a tool), so no batch may be removed now.
    virtual bool AreViewsBusy() = 0;
    // An open batch properties sheet showing the batch refreshes its general
    // page (the result and time texts changed).
    virtual void RefreshBatchGeneralPage(CBatch& batch) = 0;
    // ... refreshes the row of that export task (added, changed or taken).
    virtual void RefreshBatchExportTask(CBatch& batch, int32_t taskId) = 0;
    // An open rescan task dialog hears that the export of a capture-server
    // task ended.
    virtual void OnRescanTaskExportDone(int32_t captureServerTaskId, bool success) = 0;
    // The batch tree repaints its batches (stages changed).
    virtual void InvalidateBatchTree() = 0;
    // The shell settings the driver reads at each export.
    virtual bool IsRunBackgroundTasksOn() = 0;
    virtual bool IsDeleteBatchAfterExportOn() = 0;
};

// The background export process.
class IBackgroundTasks {
public:
    virtual ~IBackgroundTasks() = default;
    // Hands over a task whose task file is written; failures raise.
    virtual void AddTask(int32_t taskId) = 0;
    virtual void CancelTask(int32_t taskId) = 0;
};

// One in-station export of one batch (CBatchExporter's contract).
class IExportRun {
public:
    virtual ~IExportRun() = default;
    virtual bool Export(TExportType type, const CExportOptions& options,
                        VObj::CUnicodeString& resultPath,
                        VObj::CHashTable<int32_t>& exportedItemIndices,
                        VObj::CUnicodeString& itemToRemove, int32_t& destinationId) = 0;
    // Stops the run at its next check; may come from the pumped messages.
    virtual void Cancel() = 0;
};

class IExportRunFactory {
public:
    virtual ~IExportRunFactory() = default;
    virtual std::unique_ptr<IExportRun> CreateRun(CBatch& batch, IWorkspaceCallback& owner,
                                                  IExportHost* host) = 0;
};

// The time an export starts, as recorded on the batch.
class IExportClock {
public:
    virtual ~IExportClock() = default;
    virtual VObj::CTime Now() = 0;
};

// The implementations the station uses.

// Over the application's background-process client.
class CBRClientBackgroundTasks final : public IBackgroundTasks {
public:
    explicit CBRClientBackgroundTasks(CPaperlaneBRClient& client) : m_client(client) {}
    void AddTask(int32_t taskId) override;
    void CancelTask(int32_t taskId) override;

private:
    CPaperlaneBRClient& m_client;
};

// Runs CBatchExporter.
class CBatchExporterRunFactory final : public IExportRunFactory {
public:
    std::unique_ptr<IExportRun> CreateRun(CBatch& batch, IWorkspaceCallback& owner,
                                          IExportHost* host) override;
};

class CSystemExportClock final : public IExportClock {
public:
    VObj::CTime Now() override { return VObj::CTime::GetCurrentTime(); }
};

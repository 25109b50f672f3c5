/*
 * Connects the export driver's service interfaces to the code that does the work: background tasks
 * are forwarded to the station's client, and an in-station run wraps one CBatchExporter. The
 * factory makes a new exporter for each run, and the caller owns it through the returned pointer.
 */
#include "shell/ExportDriverServices.h"

#include "export/BatchExporter.h"
#include "shell/PaperlaneBRClient.h"

void CBRClientBackgroundTasks::AddTask(int32_t taskId) {
    m_client.AddTask(taskId);
}

void CBRClientBackgroundTasks::CancelTask(int32_t taskId) {
    m_client.CancelTask(taskId);
}

namespace {

class CBatchExporterRun final : public IExportRun {
public:
    CBatchExporterRun(CBatch& batch, IWorkspaceCallback& owner, IExportHost* host)
        : m_exporter(&batch, &owner, host) {}

    bool Export(TExportType type, const CExportOptions& options, VObj::CUnicodeString& resultPath,
                VObj::CHashTable<int32_t>& exportedItemIndices, VObj::CUnicodeString& itemToRemove,
                int32_t& destinationId) override {
        return m_exporter.Export(type, options, resultPath, exportedItemIndices, itemToRemove,
                                 destinationId);
    }
    void Cancel() override { m_exporter.Cancel(); }

private:
    // Held by value, so Cancel reaches the same exporter that Export is running on; the run object
    // must outlive its Export call.
    CBatchExporter m_exporter;
};

} // namespace

std::unique_ptr<IExportRun>
CBatchExporterRunFactory::CreateRun(CBatch& batch, IWorkspaceCallback& owner, IExportHost* host) {
    return std::make_unique<CBatchExporterRun>(batch, owner, host);
}

#pragma once

#include "export/ExportDestination.h"
#include "foundation/Array.h"
#include "platform/veltobj/TempFile.h"
#include "server/ServerRecords.h"
#include "workspace/ExportOptions.h"
#include "workspace/Priority.h"

#include <memory>
#include <vector>

class CBatchExporter;
class CHollinderServicesProxy;
class CPage;
class CTiffPageSaver;

// Export to the capture server through the process-wide export client
// (GetExportServerProxy). A batch of its own becomes a new server batch in
// the project of the options' project address; a batch that came from a
// rescan task fills the task's server batch again, and the documents that
// batch held before are deleted once every item is delivered. Each
// document and each loose page becomes a server document whose pages are
// uploaded as TIFF files (TIFF page saver), written to temporary files in
// the data folder and removed after their upload.
//
// The result path names the server batch: "HL: <server>/<project>/<batch
// name>|0|<project id>|<batch id>" for a new batch, "HL: <server>/|<task
// id>|<project id>|<batch id>" for a rescan task; a resume reopens that
// batch. The item to remove is the decimal id of a half-delivered server
// document. The server batch is handed to processing (and the task closed)
// only when the export completes; any other end closes the server batch
// and postpones the task. The destination id is not used. Main thread.
class CHLExportDestination : public IExportDestination {
public:
    // The exporter and the options are not owned and must outlive the
    // destination.
    CHLExportDestination(CBatchExporter& exporter, const CHLExportOptions& options);
    ~CHLExportDestination() override;

    // The server is not asked to stop before the batch is open.
    bool PumpsBeforeOpening() const override { return false; }
    void Open(CExportResumeValues& resume) override;
    bool ExportItem(CWorkspaceItem& child, int32_t index) override;
    void RemovePartialItem(CExportResumeValues& resume) override;
    void Close(CExportResumeValues& resume) override;
    void End() override;

private:
    bool HasTask() const { return m_taskId != -1; }
    // Opens the task's server batch; answers the task's result path.
    VObj::CUnicodeString OpenTaskBatch(const VObj::CUnicodeString& server);
    // Creates the server batch in the open project; answers its result path.
    VObj::CUnicodeString AddServerBatch(const VObj::CUnicodeString& server,
                                        const VObj::CUnicodeString& projectName);
    void RemoveItemToRemove(CExportResumeValues& resume);
    // The documents of the task's server batch before this export.
    void TakeOldDocuments(bool newExport);
    // Deletes the old documents, asking about each failure; false when
    // the operator aborted. The ones deleted are forgotten.
    bool DeleteOldDocuments();
    void StoreOldDocuments() const;
    void DeleteItemFiles();

    CBatchExporter& m_exporter;
    const CHLExportOptions& m_options;
    CHollinderServicesProxy* m_client = nullptr; // not owned
    int32_t m_taskId = -1;
    int32_t m_batchId = 0;
    bool m_batchOpen = false;
    bool m_taskOpen = false;
    // Kept across the runs of one export, so that a retry never counts what
    // it delivered itself as old.
    bool m_oldDocumentsTaken = false;
    std::vector<int32_t> m_oldDocuments;
    std::unique_ptr<CTiffPageSaver> m_saver;
    // The item being delivered: its page files and records, and its server
    // document once it exists (0 before).
    std::vector<VObj::TempFile> m_pageFiles;
    VObj::CArray<CServerPage> m_pages;
    int32_t m_documentId = 0;
};

// The server's priority scale: Lowest -2 to Highest 2. Another value is an
// internal error.
int32_t ToServerPriority(TPriority priority);

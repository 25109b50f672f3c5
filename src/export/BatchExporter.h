#pragma once

#include "foundation/HashTable.h"
#include "platform/veltobj/UnicodeString.h"
#include "workspace/ExportOptions.h"
#include "workspace/ExportType.h"

#include <cstdint>
#include <memory>

class CBatch;
class CPage;
class CWorkspaceItem;
class IExportDestination;
class IExportHost;
class IWorkspaceCallback;
struct CExportResumeValues;

// Runs one export of one batch to one destination, item by item, so that
// it can stop at any item and be resumed later. The caller keeps the resume
// values (result path, delivered child positions, item to remove,
// destination id) and hands them to every Export by reference; whatever the
// outcome they hold the state reached, which the caller records in the
// batch when the export did not complete.
//
// Between pages and items the exporter pumps the host's messages and reads
// its cancel flag; progress goes to the owner's SetProgress in pages of the
// batch, and each failure is put to the owner's AskUser: Retry writes the
// item again, Ignore skips it (the export then ends partly exported, never
// complete, so the batch is not taken for delivered), Abort stops with the
// resume values kept. Without an owner nothing is shown and the first
// failure aborts.
//
// The batch, owner and host are not owned and must outlive the exporter;
// the owner and host may be null. Main thread only; one export at a time.
class CBatchExporter {
public:
    // A null batch is an internal error.
    CBatchExporter(CBatch* batch, IWorkspaceCallback* owner, IExportHost* host = nullptr);
    ~CBatchExporter();
    CBatchExporter(const CBatchExporter&) = delete;
    CBatchExporter& operator=(const CBatchExporter&) = delete;

    // Exports the batch to the destination of that type in the options,
    // skipping the children whose positions are in the set and adding the
    // position of each child it delivers. True when every child was
    // delivered and the destination finished; false when the export was
    // cancelled or aborted, or ended with an ignored item. Every failure of
    // the run is handled inside (asked, retried, or ending in false); only a
    // type outside Folder..GW raises, as an internal error. Every run ends
    // with the cancel flag cleared and the owner's EndProgress.
    bool Export(TExportType type, const CExportOptions& options, VObj::CUnicodeString& resultPath,
                VObj::CHashTable<int32_t>& exportedItemIndices, VObj::CUnicodeString& itemToRemove,
                int32_t& destinationId);

    // Stops the export at its next check (between pages and items, and
    // inside uploads). May be called from the pumped messages.
    void Cancel() { m_cancel = true; }
    bool IsCancelled() const { return m_cancel; }
    CBatch* GetBatch() const { return m_batch; }

    // For the destinations. One pass of the host's message pump (a failure
    // inside it becomes a warning); false when the export is to stop.
    bool PumpMessagesAndIdle();
    // Progress after the page was written: its place in the batch.
    void ReportPageProgress(const CPage& page);
    // The resume values changed: the host may keep them (IExportHost). A
    // destination calls it itself right before it makes its destination.
    void RecordResumeValues(const CExportResumeValues& resume);
    // The pages of the batch; -1 while no export runs.
    int32_t GetTotalPages() const { return m_totalPages; }
    // A destination's own question about a failure while it closes: the
    // owner's answer to the text on one line (Abort without an owner).
    int AskAboutFailure(const VObj::CUnicodeString& text) { return ReportError(text); }
    // The operator aborted the destination's closing: the run ends false.
    void AbortRun() { m_result = false; }

private:
    enum TItemOutcome { ioDelivered, ioSkipped, ioStopped };

    std::unique_ptr<IExportDestination> CreateDestination(TExportType type,
                                                          const CExportOptions& options);
    // One run of the shared steps; failures outside the items raise.
    bool RunDestination(IExportDestination& destination, TExportType type,
                        const CExportOptions& options, CExportResumeValues& resume);
    TItemOutcome ExportItem(IExportDestination& destination, CWorkspaceItem& child, int32_t index,
                            CExportResumeValues& resume);
    // The owner's answer to the failure's text on one line; Abort without
    // an owner.
    int ReportError(const VObj::CUnicodeString& text);
    // Pages of the delivered children done, the others remaining.
    void ReportProgress(const VObj::CHashTable<int32_t>& exported);
    void ReportProgressPast(const CWorkspaceItem& child);
    void SetProgress(int32_t done);
    void EndExport();

    CBatch* m_batch;
    IWorkspaceCallback* m_owner;
    IExportHost* m_host;
    int32_t m_totalPages = -1;
    // False once the run ended its items by Abort or cancel; a later
    // failure is then not asked about.
    bool m_result = true;
    bool m_cancel = false;
};

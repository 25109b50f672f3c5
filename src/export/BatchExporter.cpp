/*
 * Drives an export through a destination object and turns what goes wrong into questions, retries
 * or a false result. Export loops over whole runs, RunDestination opens the destination, walks the
 * batch's children and closes it, and ExportItem loops over the attempts at a single child.
 * Destinations can call back to pump messages and report pages; the cancel flag and m_result carry
 * a stop between these levels. The resume values are passed down by reference and recorded as the
 * run advances.
 */
#include "export/BatchExporter.h"

#include "export/ExportDestination.h"
#include "export/ExportHost.h"
#include "export/FolderExportDestination.h"
#include "export/FtpExportDestination.h"
#include "export/GWExportDestination.h"
#include "export/HLExportDestination.h"
#include "foundation/StationLog.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/export.h"
#include "workspace/Batch.h"
#include "workspace/Document.h"
#include "workspace/ExportAddress.h"
#include "workspace/Page.h"
#include "workspace/WorkspaceCallback.h"

using VObj::CUnicodeString;

namespace {

int32_t PageCountOf(const CWorkspaceItem& child) {
    return child.GetKind() == ikDocument ? static_cast<const CDocument&>(child).GetPageCount() : 1;
}

} // namespace

VObj::CArray<CPage*> GetItemPages(CWorkspaceItem& child) {
    VObj::CArray<CPage*> pages;
    if (child.GetKind() == ikPage) {
        pages.Add(static_cast<CPage*>(&child));
    } else {
        VOBJ_VERIFY(child.GetKind() == ikDocument);
        for (CWorkspaceItem* page = child.First(); page; page = page->Next())
            pages.Add(static_cast<CPage*>(page));
    }
    return pages;
}

CBatchExporter::CBatchExporter(CBatch* batch, IWorkspaceCallback* owner, IExportHost* host)
    : m_batch(batch), m_owner(owner), m_host(host) {
    VOBJ_VERIFY(m_batch != nullptr);
}

CBatchExporter::~CBatchExporter() = default;

std::unique_ptr<IExportDestination>
CBatchExporter::CreateDestination(TExportType type, const CExportOptions& options) {
    switch (type) {
    case etFolder:
        return std::make_unique<CFolderExportDestination>(*this, options.FolderOptions);
    case etFTP:
        return std::make_unique<CFtpExportDestination>(*this, options.FTPOptions);
    case etHL:
        return std::make_unique<CHLExportDestination>(*this, options.HLOptions);
    case etGW:
        return std::make_unique<CGWExportDestination>(*this, options.GWOptions);
    }
    VOBJ_INTERNAL_ERROR();
}

bool CBatchExporter::Export(TExportType type, const CExportOptions& options,
                            CUnicodeString& resultPath,
                            VObj::CHashTable<int32_t>& exportedItemIndices,
                            CUnicodeString& itemToRemove, int32_t& destinationId) {
    if (type < etFolder || type > etGW)
        VOBJ_INTERNAL_ERROR();
    CExportResumeValues resume{resultPath, exportedItemIndices, itemToRemove, destinationId};
    std::unique_ptr<IExportDestination> destination;
    // The destination object is made once, inside the try, and kept for later rounds, so a failure
    // to make it is asked about like others and a retry goes on with the same object.
    for (;;) {
        m_result = true;
        bool answerRetry = false;
        try {
            if (!destination)
                destination = CreateDestination(type, options);
            const bool result = RunDestination(*destination, type, options, resume);
            destination->End();
            EndExport();
            return result;
        } catch (const VObj::CUserException&) {
            // An upload stopped by the cancel.
            if (destination)
                destination->OnCancelled();
        } catch (...) {
            const CUnicodeString text = VObj::GetExceptionText(std::current_exception());
            // Once the operator has aborted, m_result is false, and a failure that follows, such
            // as one from End, finishes the export without a second question unless the
            // destination wants it asked.
            const bool ask = m_result || (destination && destination->AsksAfterAbort());
            answerRetry = (ask ? ReportError(text) : auAbort) == auRetry;
            if (destination)
                destination->OnRunFailed();
        }
        if (destination)
            destination->End();
        if (!answerRetry) {
            EndExport();
            return false;
        }
    }
}

bool CBatchExporter::RunDestination(IExportDestination& destination, TExportType type,
                                    const CExportOptions& options, CExportResumeValues& resume) {
    m_totalPages = m_batch->GetPageCount();
    // Membership is tested against the set as it came in; the caller's set
    // gets the items of this run.
    VObj::CHashTable<int32_t> delivered(31);
    // A repeated run copies a set that already holds what the earlier rounds delivered, so those
    // children are passed over.
    resume.ExportedItemIndices.CopyTo(delivered);
    m_cancel = false;
    if (destination.PumpsBeforeOpening() && !PumpMessagesAndIdle()) {
        destination.OnCancelled();
        return false;
    }
    destination.Open(resume);
    RecordResumeValues(resume);
    WriteLog(VObj::GetMessageText(MSG_PL_LOG_START_EXPORT, m_batch->GetDisplayName(),
                                  GetExportDestinationText(resume.ResultPath, &options, type)),
             resume.ResultPath);
    ReportProgress(resume.ExportedItemIndices);
    if (!PumpMessagesAndIdle()) {
        destination.OnCancelled();
        return false;
    }

    bool skipped = false;
    int32_t index = 0;
    for (CWorkspaceItem* child = m_batch->First(); child; child = child->Next(), ++index) {
        // The position counts delivered children too: with four children and 0 and 2 in the set, 1
        // and 3 are exported.
        if (delivered.Has(index))
            continue;
        const TItemOutcome outcome = ExportItem(destination, *child, index, resume);
        // Abort and cancel both end the walk here; the false m_result then keeps Close from
        // running on an incomplete batch.
        if (outcome == ioStopped) {
            m_result = false;
            break;
        }
        if (outcome == ioSkipped) {
            skipped = true;
        } else {
            // Recorded after each delivered child, so that an export broken off later does not
            // deliver this one again when resumed.
            resume.ExportedItemIndices.Set(index);
            RecordResumeValues(resume);
        }
    }
    // An ignored item leaves the batch partly exported: the destination is
    // not finished, and a resume delivers the item and then finishes it.
    if (m_result && !skipped)
        destination.Close(resume);
    ReportProgress(resume.ExportedItemIndices);
    return m_result && !skipped;
}

CBatchExporter::TItemOutcome CBatchExporter::ExportItem(IExportDestination& destination,
                                                        CWorkspaceItem& child, int32_t index,
                                                        CExportResumeValues& resume) {
    auto removePartialItem = [&] {
        destination.RemovePartialItem(resume);
        RecordResumeValues(resume);
    };
    for (;;) {
        int answer = auAbort;
        try {
            if (destination.ExportItem(child, index))
                return ioDelivered;
            removePartialItem();
            destination.OnCancelled();
            return ioStopped;
        } catch (const VObj::CUserException&) {
            removePartialItem();
            destination.OnCancelled();
            return ioStopped;
        } catch (...) {
            answer = ReportError(VObj::GetExceptionText(std::current_exception()));
        }
        // The removal comes before the answer is acted on, whichever it was: a retry must not
        // write onto the remains of the last attempt, and an abort or ignore must not leave half
        // an item behind. If the removal itself raises here, Export's handler deals with it.
        removePartialItem();
        if (answer == auAbort)
            return ioStopped;
        if (answer == auIgnore) {
            ReportProgressPast(child);
            return ioSkipped;
        }
    }
}

bool CBatchExporter::PumpMessagesAndIdle() {
    if (m_host) {
        try {
            m_host->PumpMessagesAndIdle();
        } catch (...) {
            VObj::WarningForCurrentException();
        }
    }
    // Read after the pump, since a pumped message may have called Cancel.
    return !m_cancel;
}

void CBatchExporter::RecordResumeValues(const CExportResumeValues& resume) {
    if (!m_host)
        return;
    try {
        m_host->OnResumeValuesChanged(resume);
    } catch (...) {
        VObj::WarningForCurrentException();
    }
}

int CBatchExporter::ReportError(const CUnicodeString& text) {
    if (!m_owner)
        return auAbort;
    CUnicodeString line = text;
    for (int i = 0; i < line.Length(); ++i) {
        // Control characters are replaced one for one, so a carriage return and line feed become
        // two spaces and the length stays the same.
        if (line[i] < u' ')
            line[i] = u' ';
    }
    return m_owner->AskUser(line);
}

// A delivered child counts with all its pages: for a three-page document, a loose page and a
// two-page document, a set of 0 and 2 gives 5 done and 1 remaining.
void CBatchExporter::ReportProgress(const VObj::CHashTable<int32_t>& exported) {
    int32_t done = 0, index = 0;
    for (const CWorkspaceItem* child = m_batch->First(); child; child = child->Next(), ++index) {
        if (exported.Has(index))
            done += PageCountOf(*child);
    }
    SetProgress(done);
}

void CBatchExporter::ReportPageProgress(const CPage& page) {
    SetProgress(page.GetOrdinal() + 1);
}

// Moves progress to the ignored child's last page as if it had been written; an empty document has
// no last page and changes nothing. The recount at the end of the run leaves the ignored pages out
// again.
void CBatchExporter::ReportProgressPast(const CWorkspaceItem& child) {
    const CWorkspaceItem* page = child.GetKind() == ikDocument ? child.Last() : &child;
    if (page)
        ReportPageProgress(static_cast<const CPage&>(*page));
}

void CBatchExporter::SetProgress(int32_t done) {
    if (m_owner)
        m_owner->SetProgress(done, m_totalPages - done, true);
}

// Called when Export is about to return and not between retries, so the owner's progress is not
// ended while the operator is being asked.
void CBatchExporter::EndExport() {
    m_totalPages = -1;
    m_cancel = false;
    if (m_owner)
        m_owner->EndProgress();
}

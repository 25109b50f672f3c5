/*
 * Uploads the items of a batch to a capture server as documents with one TIFF file for each page,
 * and can take up a half-done export again. Open goes one of two ways by the task id: it reopens
 * the task's server batch, or it adds a new batch or finds the one the result path names.
 * ExportItem then delivers one item at a time, RemovePartialItem undoes a broken one, and Close
 * finishes the server's side. m_batchOpen, m_taskOpen and m_documentId record what is open or half
 * delivered, and End and RemovePartialItem go by them.
 */
#include "export/HLExportDestination.h"

#include "export/BatchExporter.h"
#include "export/MessageException.h"
#include "export/TiffPageSaver.h"
#include "foundation/SharedDefs.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/export.h"
#include "server/HollinderServicesProxy.h"
#include "server/ServerProxies.h"
#include "server/ServerSettings.h"
#include "workspace/Batch.h"
#include "workspace/Document.h"
#include "workspace/ExportAddress.h"
#include "workspace/Page.h"
#include "workspace/WorkspaceCallback.h"

#include <cstddef>
#include <string>

using VObj::CUnicodeString;
namespace FS = VObj::FileSystem;

namespace {

// A non-negative decimal number; -1 for anything else.
int32_t ParseDecimal(const CUnicodeString& text) {
    // Nine digits at most keep the value within int32_t: 999999999 fits, while ten digits could
    // overflow.
    if (text.IsEmpty() || text.Length() > 9)
        return -1;
    int32_t value = 0;
    for (int i = 0; i < text.Length(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return -1;
        // "407" grows as 4, 40, 407.
        value = value * 10 + (text[i] - u'0');
    }
    return value;
}

[[noreturn]] void LostDestination() {
    VObj::GenerateCheck(ERR_PL_LOST_PREV_EXPORT_DESTINATION);
}

VObj::CArray<CNamedValue> NamedValuesOf(const CRegistrationParams& params) {
    VObj::CArray<CNamedValue> values;
    for (int i = 0; i < params.GetCount(); ++i)
        values.Add(CNamedValue{params[i].Name, params[i].Value});
    return values;
}

CServerPage ServerPageOf(const CPageSourceInfo& source) {
    CServerPage page;
    // Index -1 marks a page that has no page in a source file; it is described by its details
    // alone, without a file name.
    if (source.SourceFilePageIndex == -1) {
        page.SourceDetails = source.SourceDetails;
        page.SourcePageNumber = -1;
    } else {
        page.SourceFileName = FS::Merge(source.SourcePath, source.SourceFile);
        page.SourcePageNumber = source.SourceFilePageIndex;
    }
    return page;
}

// Where the old documents of a rescan export wait while it is partly
// exported: a resume must not take what its earlier runs delivered for old.
CUnicodeString OldDocumentsFile(int32_t taskId, int32_t batchId) {
    // Task 12 and batch 34 give "HLTask-12-34.old", so exports of different tasks or batches keep
    // separate lists.
    return FS::Merge(GetDataFolder(), u"HLTask-" + VObj::UnicodeStr(taskId) + u"-" +
                                          VObj::UnicodeStr(batchId) + u".old");
}

} // namespace

int32_t ToServerPriority(TPriority priority) {
    // There is no default case, so a value that is none of the five leaves the switch and ends in
    // the internal error.
    switch (priority) {
    case prLowest:
        return -2;
    case prLow:
        return -1;
    case prNormal:
        return 0;
    case prHigh:
        return 1;
    case prHighest:
        return 2;
    }
    VOBJ_INTERNAL_ERROR();
}

CHLExportDestination::CHLExportDestination(CBatchExporter& exporter,
                                           const CHLExportOptions& options)
    : m_exporter(exporter), m_options(options) {}

CHLExportDestination::~CHLExportDestination() {
    End();
}

void CHLExportDestination::Open(CExportResumeValues& resume) {
    CBatch& batch = *m_exporter.GetBatch();
    CUnicodeString projectFolder, login, password;
    // The call also fills the folder, login and password, which the code below uses.
    const CUnicodeString projectAddress =
        SplitServerProjectAddress(m_options.LocalProjectPath, projectFolder, login, password);
    const CUnicodeString server = ExtractServerAddress(projectAddress);
    m_taskId = batch.GetCaptureServerTaskID();
    // The project folder is needed only without a task, as only that way calls OpenProject.
    if (projectAddress.IsEmpty() || server.IsEmpty() || (!HasTask() && projectFolder.IsEmpty()))
        throw CMessageException(VObj::GetMessageText(MSG_PL_BAD_PROJECT_PATH));
    // A rescan task belongs to the server, not to the batch type's project
    // login.
    if (HasTask())
        ServerSettings::GetServersCredentials(login, password);
    m_client = GetExportServerProxy(server, login, password);
    VOBJ_VERIFY(m_client != nullptr);

    // An empty result path marks a first run. It must be read before the branches below fill the
    // path.
    const bool newExport = resume.ResultPath.IsEmpty();
    if (HasTask()) {
        const CUnicodeString resultPath = OpenTaskBatch(server);
        if (newExport)
            resume.ResultPath = resultPath;
    } else {
        m_client->OpenProject(projectFolder);
        if (newExport) {
            resume.ResultPath = AddServerBatch(server, FS::GetName(projectAddress));
        } else {
            const int bar = resume.ResultPath.ReverseFind(u'|');
            // The batch id stands after the last bar: "HL: srv/proj/Name|0|7|42" gives 42.
            // Searching from the end keeps a bar in the batch name from doing harm. A path without
            // a bar, or with something other than a number after it, counts as a lost destination.
            m_batchId = bar < 0 ? -1 : ParseDecimal(resume.ResultPath.Mid(bar + 1));
            if (m_batchId == -1 || m_client->GetBatch(m_batchId).Id == 0)
                LostDestination();
        }
    }

    // Close and End close the batch only if this answer was true.
    m_batchOpen = m_client->OpenBatch(m_batchId);
    // The half document of an earlier run goes first: it is never old.
    RemoveItemToRemove(resume);
    if (HasTask())
        TakeOldDocuments(newExport);
    m_saver = std::make_unique<CTiffPageSaver>();
}

CUnicodeString CHLExportDestination::OpenTaskBatch(const CUnicodeString& server) {
    // The batch id comes from the server by the task, on a resume too; the stored result path is
    // not read for it.
    m_batchId = m_client->GetTaskDocuments(m_taskId);
    if (m_batchId == 0 || m_client->GetBatch(m_batchId).Id == 0)
        LostDestination();
    if (!m_client->OpenTask(m_taskId))
        LostDestination();
    // Set only after the task was opened, so that End does not postpone a task this export never
    // held.
    m_taskOpen = true;
    return u"HL: " + server + u"/|" + VObj::UnicodeStr(m_taskId) + u"|" +
           VObj::UnicodeStr(m_client->GetTaskInfo(m_taskId).ProjectId) + u"|" +
           VObj::UnicodeStr(m_batchId);
}

CUnicodeString CHLExportDestination::AddServerBatch(const CUnicodeString& server,
                                                    const CUnicodeString& projectName) {
    CBatch& batch = *m_exporter.GetBatch();
    int32_t typeId = 0;
    // Without a configured type the record keeps type id 0.
    if (m_options.BatchTypeID != 0)
        typeId = m_client->GetBatchType(m_options.BatchTypeID).Id;
    CServerBatch record;
    record.Name = m_options.BatchName.IsEmpty() ? batch.GetDisplayName() : m_options.BatchName;
    record.BatchTypeId = typeId;
    record.Priority = ToServerPriority(batch.GetPriority());
    record.Description = m_options.BatchDescription;
    record.Properties = NamedValuesOf(m_options.RegistrationParameters);
    m_batchId = m_client->AddNewBatch(record);
    if (m_batchId == 0)
        LostDestination();
    // The batch is read back so that the result path carries the name the server holds for it, not
    // the one that was asked for.
    const CServerBatch created = m_client->GetBatch(m_batchId);
    return u"HL: " + FS::Merge(FS::Merge(server, projectName), created.Name) + u"|0|" +
           VObj::UnicodeStr(m_client->GetOpenProjectId()) + u"|" + VObj::UnicodeStr(m_batchId);
}

void CHLExportDestination::TakeOldDocuments(bool newExport) {
    // The list is taken once for each destination object. By a later run the server batch may hold
    // documents this export delivered, and a fresh query would count them as old.
    if (m_oldDocumentsTaken)
        return;
    const CUnicodeString file = OldDocumentsFile(m_taskId, m_batchId);
    m_oldDocuments.clear();
    if (!newExport && FS::AccessFile(file)) {
        const std::string text = FS::ReadFileBytes(file);
        size_t start = 0;
        // Only text ended by a line feed counts: "12\n15\n" gives 12 and 15, and a tail without
        // one is dropped. Lines that are not a positive number are passed over.
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            const int32_t id =
                ParseDecimal(CUnicodeString::FromUtf8(text.substr(start, end - start)));
            if (id > 0)
                m_oldDocuments.push_back(id);
        }
    } else {
        VObj::CArray<int32_t> ids;
        m_client->GetDocuments(m_batchId, ids);
        for (int i = 0; i < ids.GetCount(); ++i)
            m_oldDocuments.push_back(ids[i]);
        StoreOldDocuments();
    }
    // Set last: if reading or storing the list throws, the next Open starts over with a cleared
    // list.
    m_oldDocumentsTaken = true;
}

void CHLExportDestination::StoreOldDocuments() const {
    std::string text;
    for (int32_t id : m_oldDocuments)
        text += std::to_string(id) + "\n";
    MakeStationFolder(GetDataFolder());
    // Mode 0600 lets only the file's owner read and write it.
    FS::WriteFileAtomic(OldDocumentsFile(m_taskId, m_batchId), text, 0600);
}

void CHLExportDestination::RemoveItemToRemove(CExportResumeValues& resume) {
    // An empty value parses to -1 as well, so a resume with nothing to remove ends here.
    const int32_t document = ParseDecimal(resume.ItemToRemove);
    if (document == -1)
        return;
    try {
        if (m_client->GetDocument(m_batchId, document) &&
            m_client->DeleteDocument(m_batchId, document))
            resume.ItemToRemove.Empty();
    } catch (...) {
        // Tried again at the next start.
    }
}

bool CHLExportDestination::ExportItem(CWorkspaceItem& child, int32_t) {
    VOBJ_VERIFY(m_client != nullptr && m_saver != nullptr);
    DeleteItemFiles();
    m_pages.RemoveAll();
    // Zero means that the server has no document for this item yet, and RemovePartialItem then
    // leaves the server alone.
    m_documentId = 0;
    const VObj::CArray<CPage*> pages = GetItemPages(child);

    MakeStationFolder(GetDataFolder());
    // All pages are written to local files before the server document is created. A stop or a
    // failure in this loop therefore leaves nothing on the server to take back.
    for (CPage* page : pages) {
        VObj::TempFile file = VObj::TempFile::NewInDir(GetDataFolder(), u"tif");
        std::unique_ptr<CDocumentImageWriter> writer = m_saver->CreateWriter(file.GetPath());
        m_saver->AddPage(*writer, *page);
        writer->Finish();
        // The file is stored before the messages are pumped, so an early return leaves it where
        // DeleteItemFiles finds it. m_pageFiles and m_pages grow in step, and the upload below
        // relies on one index meaning the same page in both.
        m_pageFiles.push_back(std::move(file));
        if (!m_exporter.PumpMessagesAndIdle())
            return false;
        m_exporter.ReportPageProgress(*page);
        m_pages.Add(ServerPageOf(page->GetSource()));
    }
    // A document without pages creates nothing on the server.
    if (pages.IsEmpty())
        return true;

    CServerDocument document;
    // A loose page sends the record with its default values, as the name, priority and
    // registration parameters are read from documents only.
    if (child.GetKind() == ikDocument) {
        const CDocument& source = static_cast<const CDocument&>(child);
        document.ExternalId = source.GetDisplayName();
        document.Priority = ToServerPriority(source.GetPriority());
        document.ExcludeFromAutomaticAssembling = true;
        document.Properties = NamedValuesOf(source.GetRegistrationParams());
    }
    // From here until the id is set back to 0, a failure leaves a half document that
    // RemovePartialItem has to delete.
    m_documentId = m_client->AddNewDocumentEx(m_batchId, document);
    for (int i = 0; i < m_pages.GetCount(); ++i) {
        m_client->AddNewPageEx(m_batchId, m_documentId, m_pages[i], m_pageFiles[i].GetPath());
        // Each file goes right after its upload, so a long document frees its disk space page by
        // page.
        m_pageFiles[i].Delete();
    }
    // The document is complete now. With the id still set, a later RemovePartialItem would delete
    // a delivered document.
    m_documentId = 0;
    DeleteItemFiles();
    return true;
}

void CHLExportDestination::RemovePartialItem(CExportResumeValues& resume) {
    DeleteItemFiles();
    if (m_documentId == 0)
        return;
    // The id is noted before the attempt, so that an exception or a refusal leaves it in the
    // resume values for RemoveItemToRemove. Only a successful deletion clears it.
    resume.ItemToRemove = VObj::UnicodeStr(m_documentId);
    try {
        if (m_client->DeleteDocument(m_batchId, m_documentId))
            resume.ItemToRemove.Empty();
    } catch (...) {
        // The next start removes it.
    }
    m_documentId = 0;
}

void CHLExportDestination::Close(CExportResumeValues&) {
    // The old documents are deleted while the batch is still open. Without a task there are none,
    // and the step counts as done.
    const bool deleted = !HasTask() || DeleteOldDocuments();
    if (m_batchOpen) {
        // After a good run a failing close is passed on, and as m_batchOpen is still true End
        // tries once more. After an abort the failure is dropped.
        if (deleted) {
            m_client->CloseBatch(m_batchId);
        } else {
            try {
                m_client->CloseBatch(m_batchId);
            } catch (...) {
                // The export ends aborted anyway.
            }
        }
        m_batchOpen = false;
    }
    // An aborted run must not reach ProcessBatch or CloseTask. m_taskOpen stays true, so End
    // postpones the task and it can be resumed.
    if (!deleted) {
        m_exporter.AbortRun();
        return;
    }
    m_client->ProcessBatch(m_batchId);
    if (HasTask()) {
        m_client->CloseTask(m_taskId);
        m_taskOpen = false;
        // The list goes last. If processing the batch or closing the task fails, a resume still
        // finds which documents were old.
        FS::RemoveIgnoreErrors(OldDocumentsFile(m_taskId, m_batchId));
    }
}

bool CHLExportDestination::DeleteOldDocuments() {
    // The index moves only past ignored documents, since erasing one brings the next to the same
    // place. With 5, 6, 7 and 6 ignored: 5 is erased, i becomes 1 at 6, 7 is erased, and 6 alone
    // remains.
    for (size_t i = 0; i < m_oldDocuments.size();) {
        const int32_t id = m_oldDocuments[i];
        int answer = auRetry;
        try {
            // A refusal is turned into an exception inside the try block, so the operator is asked
            // about it just as about a thrown failure.
            if (!m_client->DeleteDocument(m_batchId, id))
                VObj::GenerateCheck(ERR_PL_DELETE_DOCUMENT_FAILED, VObj::UnicodeStr(id));
            m_oldDocuments.erase(m_oldDocuments.begin() + static_cast<ptrdiff_t>(i));
            continue;
        } catch (...) {
            answer = m_exporter.AskAboutFailure(VObj::GetExceptionText(std::current_exception()));
        }
        if (answer == auAbort) {
            // A resume deletes only those still there.
            try {
                StoreOldDocuments();
            } catch (...) {
            }
            return false;
        }
        // Any answer other than abort or ignore leaves the index alone, and the same document is
        // tried again.
        if (answer == auIgnore)
            ++i;
    }
    return true;
}

void CHLExportDestination::DeleteItemFiles() {
    m_pageFiles.clear();
}

void CHLExportDestination::End() {
    DeleteItemFiles();
    m_saver.reset();
    // There is no client if Open failed early or End has run before, as it does when the
    // destructor calls it a second time.
    if (!m_client)
        return;
    if (m_batchOpen) {
        // Each step has its own try block, so a batch that fails to close does not keep the task
        // from being postponed.
        try {
            m_client->CloseBatch(m_batchId);
        } catch (...) {
        }
        m_batchOpen = false;
    }
    if (m_taskOpen) {
        try {
            m_client->PostponeTask(m_taskId);
        } catch (...) {
        }
        m_taskOpen = false;
    }
    m_client->CloseOpenItems();
    // Only the pointer is dropped; the next Open asks for the client again.
    m_client = nullptr;
}

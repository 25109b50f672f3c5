/*
 * Delivers each item of a batch to a recognition server as one TIFF file in a server batch of its
 * own. Open connects and makes the page saver, and ExportItem needs both. ExportItem writes the
 * pages to a temporary file, gives it its final name and submits it. m_tempFile and m_pendingFile
 * follow the file through its two names, and DeleteItemFiles clears both before an item, after its
 * submission, on a failed item and in End.
 */
#include "export/GWExportDestination.h"

#include "export/BatchExporter.h"
#include "export/TiffPageSaver.h"
#include "foundation/SharedDefs.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/export.h"
#include "workspace/Batch.h"
#include "workspace/Page.h"

using VObj::CUnicodeString;
namespace FS = VObj::FileSystem;

namespace {

// The server's option for a batch made from a document.
constexpr int32_t DocumentBatchOption = 5;

} // namespace

CGWExportDestination::CGWExportDestination(CBatchExporter& exporter,
                                           const CGWExportOptions& options)
    : m_exporter(exporter), m_options(options) {}

CGWExportDestination::~CGWExportDestination() {
    End();
}

void CGWExportDestination::Open(CExportResumeValues& resume) {
    VOBJ_VERIFY(m_exporter.GetBatch()->GetPageCount() > 0);
    m_server = Recognition::CreateGlyphworkServer();
    VOBJ_VERIFY(m_server != nullptr);
    m_server->Connect(m_options.ServerLocation);
    resume.ResultPath = u"GW: " + FS::Merge(m_options.ServerLocation, m_options.Workflow);
    m_saver = std::make_unique<CTiffPageSaver>();
}

bool CGWExportDestination::ExportItem(CWorkspaceItem& child, int32_t) {
    VOBJ_VERIFY(m_server != nullptr && m_saver != nullptr);
    // An earlier item that stopped half way may still have its file here, and the members are
    // about to be used for a new one.
    DeleteItemFiles();
    const VObj::CArray<CPage*> pages = GetItemPages(child);
    const bool document = child.GetKind() == ikDocument;
    // An item without pages counts as delivered, and no server batch is made for it.
    if (pages.IsEmpty())
        return true;

    MakeStationFolder(GetDataFolder());
    m_tempFile = VObj::TempFile::NewInDir(GetDataFolder(), u"tif");
    std::unique_ptr<CDocumentImageWriter> writer = m_saver->CreateWriter(m_tempFile.GetPath());
    for (CPage* page : pages) {
        m_saver->AddPage(*writer, *page);
        // On a stop the unfinished file stays in m_tempFile until the next call of
        // DeleteItemFiles.
        if (!m_exporter.PumpMessagesAndIdle())
            return false;
        m_exporter.ReportPageProgress(*page);
    }
    // The file must be complete before it is renamed and handed over.
    writer->Finish();
    m_pendingFile = GiveHandOverName(child);

    VObj::CPtr<Recognition::IGlyphworkBatch> batch = m_server->CreateBatch(m_options.Workflow);
    VOBJ_VERIFY(batch != nullptr);
    if (document) {
        VObj::CPtr<Recognition::IGlyphworkBatchSettings> settings = batch->GetSettings();
        VOBJ_VERIFY(settings != nullptr);
        settings->SetOption(DocumentBatchOption);
    }
    batch->AddFile(m_pendingFile, {});
    m_server->SubmitBatch(batch.Get(), m_options.Workflow);
    // The server holds its own copy now.
    DeleteItemFiles();
    return true;
}

CUnicodeString CGWExportDestination::GiveHandOverName(const CWorkspaceItem& child) {
    const CUnicodeString stem =
        m_exporter.GetBatch()->GetDisplayName() + u" - " + child.GetDisplayName();
    if (!FS::CheckName(stem + u".tif"))
        VObj::GenerateCheck(ERR_PL_EXPORT_BAD_NAME, stem);
    // The first free name ends the loop: with "A - B.tif" and "A - B (2).tif" present, n reaches 3
    // and the file becomes "A - B (3).tif".
    for (int32_t n = 1;; ++n) {
        const CUnicodeString name = n == 1 ? stem : stem + u" (" + VObj::UnicodeStr(n) + u")";
        if (!FS::CheckName(name + u".tif"))
            VObj::GenerateCheck(ERR_PL_EXPORT_BAD_NAME, name);
        const CUnicodeString path = FS::Merge(GetDataFolder(), name, u"tif");
        if (!FS::Exists(path)) {
            m_tempFile.MakePermanent(path);
            return path;
        }
    }
}

void CGWExportDestination::RemovePartialItem(CExportResumeValues&) {
    DeleteItemFiles();
}

// ExportItem has submitted each item already, so nothing is left to complete.
void CGWExportDestination::Close(CExportResumeValues&) {}

void CGWExportDestination::DeleteItemFiles() {
    m_tempFile.Delete();
    // Set only once the file has its final name; an item that failed earlier has just the
    // temporary file to remove.
    if (!m_pendingFile.IsEmpty()) {
        FS::RemoveIgnoreErrors(m_pendingFile);
        m_pendingFile.Empty();
    }
}

void CGWExportDestination::End() {
    DeleteItemFiles();
    m_saver.reset();
    m_server = nullptr;
}

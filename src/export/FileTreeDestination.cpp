/*
 * Writes the items of a batch as image files and keeps track of the one entry that is still
 * incomplete. PrepareItems must run first, as ExportItem takes its names from the plan and
 * WriteFile its format objects from there. WriteFile fills a local file page by page and passes it
 * to the subclass for delivery. After a cancel or an exception the current entry stays set, which
 * is how RemovePartialItem knows what to take away.
 */
#include "export/FileTreeDestination.h"

#include "export/BatchExporter.h"
#include "export/DocumentImageWriter.h"
#include "platform/veltobj/Exception.h"
#include "workspace/Batch.h"
#include "workspace/Document.h"
#include "workspace/Page.h"

using VObj::CUnicodeString;

CFileTreeDestination::CFileTreeDestination(CBatchExporter& exporter,
                                           const CImageSavingOptions& options)
    : m_exporter(exporter), m_options(options) {}

CFileTreeDestination::~CFileTreeDestination() = default;

void CFileTreeDestination::PrepareItems() {
    m_plan = std::make_unique<CExportNamePlan>(*m_exporter.GetBatch(), m_options);
    m_fileFormat = nullptr;
    m_formatParams = nullptr;
    m_options.CreateImageSaver(m_fileFormat, m_formatParams);
}

bool CFileTreeDestination::ExportItem(CWorkspaceItem& child, int32_t index) {
    VOBJ_VERIFY(m_plan != nullptr);
    const CExportItemNames& names = m_plan->GetItem(index);
    const VObj::CArray<CPage*> pages = GetItemPages(child);
    // An item without pages counts as exported and leaves no entry. WriteFile relies on this: it
    // creates its writer at the first page and could not finish without one.
    if (pages.IsEmpty())
        return true;

    // Set before anything is written and emptied only after the last file, so that each early exit
    // below leaves the entry marked as partial.
    m_currentEntry = names.Entry;
    m_currentIsFolder = names.IsFolder;
    if (!names.IsFolder) {
        if (!WriteFile(pages, names.Entry))
            return false;
    } else {
        MakeFolder(names.Entry);
        for (int i = 0; i < pages.GetCount(); ++i) {
            VObj::CArray<CPage*> one;
            one.Add(pages[i]);
            if (!WriteFile(one, names.Entry + u"/" + names.PageFiles[i]))
                return false;
        }
    }
    m_currentEntry.Empty();
    return true;
}

bool CFileTreeDestination::WriteFile(const VObj::CArray<CPage*>& pages,
                                     const CUnicodeString& relative) {
    CUnicodeString local;
    std::unique_ptr<CDocumentImageWriter> writer;
    try {
        for (CPage* page : pages) {
            if (!m_exporter.PumpMessagesAndIdle()) {
                if (writer)
                    writer->Close();
                AbandonFile();
                return false;
            }
            // Created only after the cancel check has passed, so a cancel before the first page
            // begins no file.
            if (!writer) {
                local = BeginFile(relative);
                writer = std::make_unique<CDocumentImageWriter>(local, &m_options, m_fileFormat,
                                                                m_formatParams);
            }
            writer->AddPage(ConvertPageImageColor(page->LoadImage(), m_options.Color));
            m_exporter.ReportPageProgress(*page);
        }
        writer->Finish();
        DeliverFile(local, relative);
        writer->Close();
    } catch (...) {
        if (writer)
            writer->Close();
        AbandonFile();
        throw;
    }
    return true;
}

void CFileTreeDestination::RemovePartialItem(CExportResumeValues& resume) {
    if (m_currentEntry.IsEmpty())
        return;
    // Named before the removal is tried and emptied only when the entry is gone; otherwise the
    // resume values carry it on to a later run.
    resume.ItemToRemove = ItemToRemoveOf(m_currentEntry, m_currentIsFolder);
    if (RemoveEntry(m_currentEntry, m_currentIsFolder))
        resume.ItemToRemove.Empty();
    m_currentEntry.Empty();
}

void CFileTreeDestination::End() {
    AbandonFile();
    m_plan.reset();
    m_fileFormat = nullptr;
    m_formatParams = nullptr;
    m_currentEntry.Empty();
}

#pragma once

#include "export/FileTreeDestination.h"
#include "workspace/ExportOptions.h"

// Export to a folder: a new batch folder under the options' Path named
// after the batch (with 1, 2... appended while the name is taken by a
// folder, a file or a batch description), the image files of
// CFileTreeDestination in it, and at the end the batch description beside
// it (the batch folder's path with ".xml"). On resume the stored batch
// folder must lie inside Path and still exist; the stored item to remove
// must lie inside the batch folder. Nothing outside Path is created or
// removed. Main thread.
class CFolderExportDestination : public CFileTreeDestination {
public:
    // The options are not owned and must outlive the destination.
    CFolderExportDestination(CBatchExporter& exporter, const CFolderExportOptions& options);

    void Open(CExportResumeValues& resume) override;
    void Close(CExportResumeValues& resume) override;

protected:
    VObj::CUnicodeString BeginFile(const VObj::CUnicodeString& relative) override;
    void DeliverFile(const VObj::CUnicodeString& local,
                     const VObj::CUnicodeString& relative) override;
    void AbandonFile() override {}
    void MakeFolder(const VObj::CUnicodeString& relative) override;
    VObj::CUnicodeString ItemToRemoveOf(const VObj::CUnicodeString& relative,
                                        bool folder) const override;
    bool RemoveEntry(const VObj::CUnicodeString& relative, bool folder) override;

private:
    // Removes a file or a folder with its content; true when it is gone.
    static bool RemovePath(const VObj::CUnicodeString& path);

    const CFolderExportOptions& m_options;
    VObj::CUnicodeString m_batchFolder;
};

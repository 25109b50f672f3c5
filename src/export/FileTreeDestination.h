#pragma once

#include "export/ExportDestination.h"
#include "export/ExportNamePlan.h"
#include "platform/pixmere/ImageInterfaces.h"
#include "workspace/ImageSavingOptions.h"

#include <memory>

class CBatchExporter;
class CPage;

// What the folder and the FTP export share: the same tree of image files
// under a batch folder (CExportNamePlan), written page by page through
// CDocumentImageWriter in the format of the image-saving options, and the
// partial output of a failed or cancelled item removed again. A subclass
// supplies the place: where the batch folder is, how a finished file gets
// there, how folders are made and entries removed. Paths given to the
// subclass are relative to the batch folder ("Contract/Page 1.tif"), made
// only of names checked as one path component. Main thread.
class CFileTreeDestination : public IExportDestination {
public:
    // The exporter and the options are not owned and must outlive the
    // destination.
    CFileTreeDestination(CBatchExporter& exporter, const CImageSavingOptions& options);
    ~CFileTreeDestination() override;

    bool ExportItem(CWorkspaceItem& child, int32_t index) override;
    void RemovePartialItem(CExportResumeValues& resume) override;
    void End() override;

protected:
    // Opening: the names of the batch's children and the imaging objects of
    // the format.
    void PrepareItems();
    CBatchExporter& GetExporter() const { return m_exporter; }
    const CImageSavingOptions& GetSavingOptions() const { return m_options; }

    // The local file the writer fills for the entry.
    virtual VObj::CUnicodeString BeginFile(const VObj::CUnicodeString& relative) = 0;
    // The writer finished the local file: it becomes the entry.
    virtual void DeliverFile(const VObj::CUnicodeString& local,
                             const VObj::CUnicodeString& relative) = 0;
    // The local file of an entry that failed or was cancelled is dropped.
    // Never raises.
    virtual void AbandonFile() = 0;
    virtual void MakeFolder(const VObj::CUnicodeString& relative) = 0;
    // The item to remove that names the entry in the resume values.
    virtual VObj::CUnicodeString ItemToRemoveOf(const VObj::CUnicodeString& relative,
                                                bool folder) const = 0;
    // Removes the entry (a folder with everything in it); true when it is
    // gone or was never there. Never raises.
    virtual bool RemoveEntry(const VObj::CUnicodeString& relative, bool folder) = 0;

private:
    // One file of pages; false after a cancel between them.
    bool WriteFile(const VObj::CArray<CPage*>& pages, const VObj::CUnicodeString& relative);

    CBatchExporter& m_exporter;
    const CImageSavingOptions& m_options;
    std::unique_ptr<CExportNamePlan> m_plan;
    VObj::CPtr<Image::IImageFileFormat> m_fileFormat;
    VObj::CPtr<Image::IImageSaveParams> m_formatParams;
    // The entry being written, which a failure or cancel leaves to remove.
    VObj::CUnicodeString m_currentEntry;
    bool m_currentIsFolder = false;
};

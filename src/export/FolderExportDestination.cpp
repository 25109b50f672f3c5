#include "export/FolderExportDestination.h"

#include "export/BatchDescriptionFile.h"
#include "export/BatchExporter.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/TempFile.h"
#include "resources/messages/export.h"
#include "workspace/Batch.h"

using VObj::CUnicodeString;
namespace FS = VObj::FileSystem;

namespace {

// A path strictly inside the root, normalised; the check error otherwise.
CUnicodeString CheckInside(const CUnicodeString& root, const CUnicodeString& path) {
    const CUnicodeString normal = FS::NormalizePath(FS::MakeFullPath(path));
    if (!FS::IsInside(root, normal) || normal == FS::NormalizePath(FS::MakeFullPath(root)))
        VObj::GenerateCheck(ERR_PL_EXPORT_OUTSIDE_DESTINATION, path, root);
    return normal;
}

} // namespace

CFolderExportDestination::CFolderExportDestination(CBatchExporter& exporter,
                                                   const CFolderExportOptions& options)
    : CFileTreeDestination(exporter, options.ImageSavingOptions), m_options(options) {}

void CFolderExportDestination::Open(CExportResumeValues& resume) {
    if (m_options.Path.IsEmpty())
        VObj::GenerateCheck(ERR_PL_EXPORT_FOLDER_NOT_SET);
    const CUnicodeString root = FS::NormalizePath(FS::MakeFullPath(m_options.Path));
    if (!resume.ResultPath.IsEmpty()) {
        m_batchFolder = CheckInside(root, resume.ResultPath);
        // A run killed right after it named its folder delivered nothing:
        // the export starts again as a new one.
        if (!FS::AccessDir(m_batchFolder) && resume.ExportedItemIndices.IsEmpty() &&
            resume.ItemToRemove.IsEmpty())
            resume.ResultPath.Empty();
    }
    if (resume.ResultPath.IsEmpty()) {
        FS::MakeDir(root);
        const CUnicodeString batchName = GetExporter().GetBatch()->GetDisplayName();
        // The folder is made only under a free name, so two exports never
        // share one, and an old description is never replaced. Its name is
        // handed on first: a run killed after making it resumes there.
        for (int32_t attempt = 0;; ++attempt) {
            const CUnicodeString folder =
                FS::MergePath(root, MakeBatchFolderName(batchName, attempt));
            if (FS::Exists(folder + u".xml") || FS::Exists(folder))
                continue;
            resume.ResultPath = folder;
            GetExporter().RecordResumeValues(resume);
            if (FS::MakeNewDir(folder)) {
                m_batchFolder = folder;
                break;
            }
        }
    } else {
        if (!FS::AccessDir(m_batchFolder))
            VObj::GenerateCheck(ERR_PL_LOST_PREV_EXPORT_DESTINATION);
        // What a killed run left on its way into the folder.
        FS::RemoveTemporaryFiles(m_batchFolder, 1);
        if (!resume.ItemToRemove.IsEmpty() &&
            RemovePath(CheckInside(m_batchFolder, resume.ItemToRemove)))
            resume.ItemToRemove.Empty();
    }
    PrepareItems();
}

void CFolderExportDestination::Close(CExportResumeValues&) {
    // Written inside the batch folder and moved beside it, so that what a
    // kill leaves of it lies where a resume looks.
    VObj::TempFile description = VObj::TempFile::NewInDir(m_batchFolder, u"xml");
    WriteBatchDescriptionFile(*GetExporter().GetBatch(), description.GetPath(),
                              FS::GetNameExt(m_batchFolder), m_options.BatchTypeName,
                              m_options.RegistrationParams, m_options.ImageSavingOptions);
    description.MakePermanent(m_batchFolder + u".xml");
}

CUnicodeString CFolderExportDestination::BeginFile(const CUnicodeString& relative) {
    return FS::Merge(m_batchFolder, relative);
}

void CFolderExportDestination::DeliverFile(const CUnicodeString&, const CUnicodeString&) {
    // The writer wrote the file in its place.
}

void CFolderExportDestination::MakeFolder(const CUnicodeString& relative) {
    FS::MakeDir(FS::MergePath(m_batchFolder, relative));
}

CUnicodeString CFolderExportDestination::ItemToRemoveOf(const CUnicodeString& relative,
                                                        bool) const {
    return FS::Merge(m_batchFolder, relative);
}

bool CFolderExportDestination::RemoveEntry(const CUnicodeString& relative, bool) {
    return RemovePath(FS::Merge(m_batchFolder, relative));
}

bool CFolderExportDestination::RemovePath(const CUnicodeString& path) {
    if (FS::AccessDir(path))
        FS::DelTreeIgnoreErrors(path);
    else
        FS::RemoveIgnoreErrors(path);
    return !FS::Exists(path);
}

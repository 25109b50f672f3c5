#pragma once

#include "export/ExportDestination.h"
#include "platform/recognition/GlyphworkServer.h"
#include "platform/veltobj/TempFile.h"
#include "workspace/ExportOptions.h"

#include <memory>

class CBatchExporter;
class CTiffPageSaver;

// Export to the recognition server (Recognition::CreateGlyphworkServer),
// opened at the options' server location. Each document and each loose
// page becomes one TIFF file (a document's pages in one multipage file,
// TIFF page saver) handed over as a server batch of its own in the
// options' workflow; a document's batch gets the option 5. The file is
// written to a temporary file in the data folder and then named "<batch> -
// <item>.tif" there, numbered " (2)", " (3)"... when that name is taken, so
// two items of one name never share a file; the server keeps its own copy,
// and the station's file is removed once the batch is submitted (or when
// the item fails). A name that is not one path component raises
// ERR_PL_EXPORT_BAD_NAME.
//
// There is nothing to resume: the result path, "GW: <location>/<workflow>",
// is set at every start, the item to remove is not used, and a failure
// outside the items is always put to the operator. A batch without pages
// is an internal error. Main thread.
class CGWExportDestination : public IExportDestination {
public:
    // The exporter and the options are not owned and must outlive the
    // destination.
    CGWExportDestination(CBatchExporter& exporter, const CGWExportOptions& options);
    ~CGWExportDestination() override;

    void Open(CExportResumeValues& resume) override;
    bool ExportItem(CWorkspaceItem& child, int32_t index) override;
    void RemovePartialItem(CExportResumeValues& resume) override;
    void Close(CExportResumeValues& resume) override;
    void End() override;
    bool AsksAfterAbort() const override { return true; }

private:
    // Names the written file after the item; answers its path.
    VObj::CUnicodeString GiveHandOverName(const CWorkspaceItem& child);
    void DeleteItemFiles();

    CBatchExporter& m_exporter;
    const CGWExportOptions& m_options;
    VObj::CPtr<Recognition::IGlyphworkServer> m_server;
    std::unique_ptr<CTiffPageSaver> m_saver;
    // The item's file, first under its temporary name, then under its own.
    VObj::TempFile m_tempFile;
    VObj::CUnicodeString m_pendingFile;
};

#pragma once

#include "workspace/WorkspaceHost.h"

// The station's workspace host: the settings the workspace asks about come
// from the shell settings (the record and ShellSettings.h), each declared
// once there, and its yes-or-no questions go to the warning sink's message
// box. The main window derives from it for the rest (wait cursor, message
// pump, registration-parameter dialog, batch-type band). Main thread only.
class CStationWorkspaceHost : public IWorkspaceHost {
public:
    bool AskYesNo(const VObj::CUnicodeString& question) override;
    // The record's DeleteBatchAfterExport.
    bool IsDeleteBatchAfterExportOn() override;
    // The record's EraserColor.
    uint32_t GetEraserColor() override;
    // "Shell\Batch\SplitA3Page".
    bool IsSplitA3PageOn() override;
    // The record's UpdateBatchTypes and BatchTypesSource.
    bool IsUpdateBatchTypesOn() override;
    VObj::CUnicodeString GetBatchTypesSource() override;
};

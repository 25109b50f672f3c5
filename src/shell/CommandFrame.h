#pragma once

#include "foundation/Array.h"
#include "platform/veltobj/UnicodeString.h"
#include "server/ServerRecords.h"
#include "workspace/ExportType.h"

#include <cstdint>

class CBatchType;
class CEmptyPageDetectionOptions;
class CExportOptions;
class CFolderExportOptions;
class CFTPExportOptions;
class CGWExportOptions;
class CHLExportOptions;
class CRegistrationParams;
class CScanSourceOptions;
class CWorkspaceItem;
class IPageProcessCallback;

// The task the operator picked in the rescan task dialog.
struct CRescanTaskChoice {
    int32_t TaskId = -1;
    int32_t ServerPriority = 0; // the server's scale, -2 to 2
    VObj::CUnicodeString Name;
    VObj::CArray<CNamedValue> Values;
};

// What the main window's commands (MainFrameCommands.h) need of the
// windows: the state only the views know, what the views do, and the
// dialogs, each modal over the main window. The main window implements it.
// Main thread only.
class ICommandFrame {
public:
    virtual ~ICommandFrame() = default;

    // State of the views.
    virtual bool IsBatchListShown() = 0;
    virtual bool HasBatchTree() = 0;
    virtual bool IsBatchTreeFocused() = 0;
    virtual bool HasExpandedBatch() = 0;
    // The tree's selected node can be renamed in place.
    virtual bool CanRenameInTree() = 0;
    virtual bool IsBatchTypeFilterOn() = 0;
    virtual bool HasPageView() = 0;
    // The command of the page view's active tool; 0 for none.
    virtual int GetPageViewTool() = 0;
    // The band of a toolbar command (40090, 40092, 40093) is visible.
    virtual bool IsBandVisible(int command) = 0;
    // Another program offers a list of files on the system clipboard.
    virtual bool SystemClipboardHasFiles() = 0;
    virtual bool IsShiftDown() = 0;
    virtual bool IsModalWindowOpen() = 0;
    // The page view or the batch tree is in the middle of a drag or a tool.
    virtual bool AreViewsBusy() = 0;
    virtual IPageProcessCallback& GetPageProcessCallback() = 0;

    // What the views and the window do.
    virtual void ActivateFrame() = 0;
    // A modal window is brought to the foreground.
    virtual void BringModalWindowForward() = 0;
    virtual void RedrawAll() = 0;
    virtual void CollapseAll() = 0;
    virtual void BeginRename() = 0;
    virtual void ToggleBatchTypeFilter() = 0;
    virtual void ToggleBatchList() = 0;
    virtual void ToggleBand(int command) = 0;
    // Shows or hides the status bar as ShowStatusBar says.
    virtual void ShowStatusBar(bool show) = 0;
    virtual void Zoom(bool in) = 0;
    // The page view takes the scale of the shell settings.
    virtual void ApplyScale() = 0;
    virtual void SetPageViewTool(int command) = 0;
    virtual void UpdateBatchTypeBand() = 0;
    virtual void UpdateExportAccelerator() = 0;
    virtual void UpdateToolbarButtons() = 0;
    // Takes the system clipboard (emptied, the main window its owner), so
    // that the station hears when another program takes it.
    virtual void TakeSystemClipboard() = 0;
    // The files (no folders) another program put on the system clipboard;
    // false when it offers none.
    virtual bool GetSystemClipboardFiles(VObj::CArray<VObj::CUnicodeString>& files) = 0;

    // Dialogs; true for OK.
    virtual bool ChooseImageFiles(VObj::CArray<VObj::CUnicodeString>& files) = 0;
    virtual bool EditEmptyPageSettings(CEmptyPageDetectionOptions& options) = 0;
    // The resolution in dpi, -1 when none is proposed.
    virtual bool ChooseResolution(int32_t& dpi) = 0;
    virtual bool SelectScanSource(CScanSourceOptions& options,
                                  const VObj::CUnicodeString& preselected) = 0;
    virtual bool EditFolderExportOptions(CFolderExportOptions& options) = 0;
    virtual bool EditFtpExportOptions(CFTPExportOptions& options) = 0;
    virtual bool EditGWExportOptions(CGWExportOptions& options) = 0;
    // The capture-server sheet for one export of the batch of that name.
    virtual bool EditHLExportOptions(CHLExportOptions& options,
                                     const VObj::CUnicodeString& batchName) = 0;
    // The registration-parameter dialog, titled; documentParams for the
    // parameters of a document.
    virtual bool EditRegistrationParams(CRegistrationParams& params,
                                        const VObj::CUnicodeString& title, bool documentParams) = 0;
    // The export options sheet over the options, on the page of the type.
    virtual void EditExportOptions(CExportOptions& options, TExportType type) = 0;
    virtual void ShowBatchTypes() = 0;
    // True only after the right password was entered.
    virtual bool AskBatchTypesPassword(const VObj::CUnicodeString& expected) = 0;
    virtual bool EditBatchTypeProperties(CBatchType& batchType) = 0;
    virtual bool ChooseRescanTask(CRescanTaskChoice& choice) = 0;
    // The property sheet of a batch, document or page.
    virtual void ShowProperties(CWorkspaceItem& item) = 0;
    virtual bool ShowOptions() = 0;
};

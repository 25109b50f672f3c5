#pragma once

#include "foundation/Array.h"
#include "platform/veltobj/UnicodeString.h"
#include "workspace/EmptyPageDetectionOptions.h"
#include "workspace/ExportType.h"
#include "workspace/WorkspaceCallback.h"
#include "workspace/WorkspaceItem.h"

#include <cstdint>
#include <functional>
#include <optional>

class CBatch;
class CBatchType;
class CExportDriver;
class CPage;
class CRegistrationParams;
class CWorkspace;
class CWorkspaceItem;
class ICaptureServerQueries;
class ICommandFrame;
class IScanSupportLink;
struct CStationState;

// Whether a command is offered now, and whether it shows as checked.
struct CCommandState {
    bool Enabled = false;
    bool Checked = false;

    friend bool operator==(const CCommandState&, const CCommandState&) = default;
};

// The main window's command table: for every command of its menus,
// toolbars, accelerators and context menus the rule that decides whether
// it is offered (read at idle for the menus and buttons, and again right
// before the command runs, so that a command chosen on a stale state is
// dropped instead of failing), and the command itself as far as it needs
// no window: the windows come in through ICommandFrame, the scan support
// through IScanSupportLink, the capture server through
// ICaptureServerQueries, and every export goes through the export driver.
//
// Commands raise check errors for the operator (a locked or exporting
// batch, a missing scan support) before they change anything; the page
// loops put each page's failure to the operator instead. Every command
// that changes the workspace keeps the station busy (IsBusy) and makes
// its changes one undo step. Main thread only; everything given to the
// constructor must outlive the object.
class CMainFrameCommands {
public:
    CMainFrameCommands(CWorkspace& workspace, ICommandFrame& frame, CExportDriver& driver,
                       CStationState& station, ICaptureServerQueries& server);
    ~CMainFrameCommands();
    CMainFrameCommands(const CMainFrameCommands&) = delete;
    CMainFrameCommands& operator=(const CMainFrameCommands&) = delete;

    // The scan support once there is one (null: none).
    void SetScanSupport(IScanSupportLink* scanSupport) { m_scanSupport = scanSupport; }

    // Whether the table holds the command (others go to the application).
    static bool Handles(int command);
    // Whether the menus leave the command out (rescan tasks switched off).
    static bool IsCommandHidden(int command);
    // The command's state now; disabled for a command the table does not
    // hold. Never raises.
    CCommandState GetState(int command);
    // Runs the command when its rule lets it now; answers whether it ran.
    // Failures raise.
    bool Run(int command);
    // Run, a failure shown as a warning.
    bool Execute(int command);

    // The export of the batch of a capture-server rescan task (the rescan
    // task dialog calls it too). ERR_PL_TASK_BATCH_ABSENT when the workspace
    // holds no batch with pages for the task.
    void ExportTaskBatch(int32_t captureServerTaskId);
    // The automation call: scans with the named scanner into the current
    // batch type's batches; false when nothing started (busy, a modal
    // window open, locked batch types without a batch type chosen, the
    // source dialog cancelled, a failure shown as a warning).
    bool ScanWithScanner(const VObj::CUnicodeString& scannerName);
    // Another program took the system clipboard: cut and copy marks go.
    void OnDestroyClipboard();

    // A command that changes the workspace runs.
    bool IsBusy() const { return m_busy; }
    // The main window's answer to IWorkspaceCallback::IsBusy: a command,
    // a modal window, an undo step or group, a drag, or a view is busy.
    bool IsStationBusy();

private:
    struct CEntry;
    static const CEntry* FindEntry(int command);

    // Rules (CommandRules).
    bool IsScanRunning();
    bool PassesBatchTypesGate();
    bool IsSelectionOf(TItemKind kind);
    bool CurrentBatchHasPages();
    CBatchType* GetCurrentBatchType();
    CBatchType* GetDefaultBatchType();
    // The batch type whose export options an export uses; null when missing.
    CBatchType* GetDestinationBatchType();
    CCommandState Enabled(bool enabled, bool checked = false) { return {enabled, checked}; }
    CCommandState GateRule(int);
    CCommandState OneSelectedNoScanGateRule(int);
    CCommandState RegroupPagesRule(int);
    CCommandState DocumentsGateRule(int);
    CCommandState AnySelectedRule(int);
    CCommandState NoScanRule(int);
    CCommandState BatchTypePropertiesRule(int);
    CCommandState BatchTypeFilterRule(int);
    CCommandState RescanTaskRule(int);
    CCommandState ScanRule(int);
    CCommandState ScanWithSourceChoiceRule(int);
    CCommandState InsertScanRule(int);
    CCommandState StopScanningRule(int);
    CCommandState ExportOptionsRule(int);
    CCommandState ExportToRule(int command);
    CCommandState ExportRule(int);
    bool IsExportCommandEnabled(int command);
    CCommandState CancelExportRule(int);
    CCommandState SendBatchRule(int);
    CCommandState CurrentBatchPagesGateRule(int);
    CCommandState BatchListRule(int);
    CCommandState BandRule(int command);
    CCommandState StatusBarRule(int);
    CCommandState ZoomOutRule(int);
    CCommandState SetScaleRule(int command);
    CCommandState PreviousPageRule(int);
    CCommandState NextPageRule(int);
    CCommandState NeighbourPageRule(bool forward);
    CCommandState SelectAllRule(int);
    CCommandState CollapseAllRule(int);
    CCommandState PagesGateRule(int);
    CCommandState ToolRule(int command);
    CCommandState PropertiesRule(int);
    CCommandState RenameRule(int);
    CCommandState UndoRule(int);
    CCommandState RedoRule(int);
    CCommandState CutCopyRule(int);
    CCommandState PasteRule(int);
    CCommandState AlwaysRule(int) { return {true, false}; }

    // Item, view and tool commands (ItemCommands).
    void OnNewBatch(int);
    void OnPreviousPage(int);
    void OnNextPage(int);
    void SelectNeighbourPage(bool forward);
    void OnCollapseAll(int);
    void OnRename(int);
    void OnUndo(int);
    void OnRedo(int);
    // Undo or redo with the station busy and the selection cleared first.
    void RunUndoStep(bool redo);
    void OnCutCopy(int command);
    void OnNextScale(int);
    void OnZoom(int command);
    void OnSetScale(int command);
    void OnTool(int command);
    void OnBatchTypeFilter(int);
    void OnBatchList(int);
    void OnToggleBand(int command);
    void OnStatusBar(int);

    // Editing commands (EditCommands).
    void OnImportImages(int);
    void OnRegroupPages(int);
    void OnRegroupDocuments(int);
    void OnDelete(int);
    void OnRemoveEmptyPages(int);
    void OnSeparateDocuments(int);
    void OnSelectAll(int);
    void OnPageOperation(int command);
    void OnChangeResolution(int);
    void OnPaste(int);
    // The target of new items: the first selected item, as first children
    // of a batch or document (its last child when the tree shows it
    // collapsed), after a page.
    void GetInsertionTarget(CWorkspaceItem*& target, bool& into);
    // Runs one page's step until it succeeds or the operator gives up on
    // it; false when the operator aborted. retryOnRetry: the answer Retry
    // tries again and anything else skips; otherwise Ignore skips and
    // anything else tries again.
    bool RunPageStep(CPage& page, bool retryOnRetry, const std::function<void()>& step);
    // ERR_PL_MODIFY_EXPORTING_BATCH while the current batch is exported.
    void CheckCurrentBatchNotExporting();

    // Export and configuration commands (ExportCommands).
    void OnExportTo(int command);
    void OnExportToHollinder(int);
    void OnExport(int);
    void OnExportOptions(int);
    void OnBatchTypes(int);
    void OnBatchTypeProperties(int);
    void OnRescanTask(int);
    void OnProperties(int);
    void OnOptions(int);
    void OnCancelExport(int);
    void OnSendBatch(int);
    // Makes sure the required registration parameters have values: the
    // list's own (with the batch: the batch's, with undo) and, with a
    // batch, those of its documents. False when the operator cancelled.
    bool AskRegistrationParameters(CRegistrationParams& params, CBatch* batch);
    // The end of every export command: the type's last destination, the
    // toolbar, Ctrl+E, and no batch current any more.
    void FinishExportCommand(const VObj::CUnicodeString& destinationUID, TExportType type);
    CBatch& GetExportableCurrentBatch();

    // Scan commands (ScanCommands).
    void OnScan(int command);
    void OnInsertScan(int command);
    void OnStopScanning(int);
    IScanSupportLink& GetScanSupport();
    // The batch type's folder or scanner is asked for when it names none.
    bool AskForMissingSource(CBatchType& type);
    void CheckScanIntoExportingBatch();
    bool AcquirePages(int mode);

    CWorkspace& m_workspace;
    ICommandFrame& m_frame;
    CExportDriver& m_driver;
    CStationState& m_station;
    ICaptureServerQueries& m_server;
    IScanSupportLink* m_scanSupport = nullptr;
    bool m_busy = false;
    // The empty-page settings of the run, from the default batch type at
    // the first use.
    std::optional<CEmptyPageDetectionOptions> m_emptyPageOptions;
};

// The command table, and the running of one command.
#include "shell/MainFrameCommands.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Warning.h"
#include "resources/windows/CommandIds.h"
#include "shell/CommandFrame.h"
#include "shell/ShellSettings.h"
#include "workspace/Workspace.h"

// One row of the table. First and Last are both inclusive, and a row for a single command has them
// equal. Handler and Rule receive the actual command id, which lets one row serve a range, or
// several rows share a method that tells the commands apart by their id, as OnToggleBand does.
struct CMainFrameCommands::CEntry {
    int First;
    int Last;
    void (CMainFrameCommands::*Handler)(int command);
    CCommandState (CMainFrameCommands::*Rule)(int command);
};

namespace {

using C = CMainFrameCommands;

} // namespace

// In the order of the main window's message map; the first entry whose
// range holds the command wins.
const CMainFrameCommands::CEntry* CMainFrameCommands::FindEntry(int command) {
    // Rows that span a range, such as ID_PL_ROTATE_CLOCKWISE to ID_PL_MIRROR_VERTICALLY, depend on
    // the numeric order of the ids in CommandIds.h. An id numbered between the two ends gets that
    // row's handler and rule without an entry of its own, unless an earlier row already matches
    // it. Renumbering ids can therefore change what a command does. A new command needs both a
    // handler and a rule here, since GetState and Run call them without a null check.
    static const CEntry table[] = {
        {Resources::ID_PL_NEW_BATCH, Resources::ID_PL_NEW_BATCH, &C::OnNewBatch, &C::GateRule},
        {Resources::ID_PL_IMPORT_IMAGES, Resources::ID_PL_IMPORT_IMAGES, &C::OnImportImages,
         &C::OneSelectedNoScanGateRule},
        {Resources::ID_PL_REGROUP_PAGES, Resources::ID_PL_REGROUP_PAGES, &C::OnRegroupPages,
         &C::RegroupPagesRule},
        {Resources::ID_PL_REGROUP_DOCUMENTS, Resources::ID_PL_REGROUP_DOCUMENTS,
         &C::OnRegroupDocuments, &C::DocumentsGateRule},
        {Resources::ID_EDIT_CLEAR, Resources::ID_EDIT_CLEAR, &C::OnDelete, &C::AnySelectedRule},
        {Resources::ID_PL_BATCH_TYPES, Resources::ID_PL_BATCH_TYPES, &C::OnBatchTypes,
         &C::NoScanRule},
        {Resources::ID_PL_BATCH_TYPE_PROPERTIES, Resources::ID_PL_BATCH_TYPE_PROPERTIES,
         &C::OnBatchTypeProperties, &C::BatchTypePropertiesRule},
        {Resources::ID_PL_BATCH_TYPE_FILTER, Resources::ID_PL_BATCH_TYPE_FILTER,
         &C::OnBatchTypeFilter, &C::BatchTypeFilterRule},
        {Resources::ID_PL_RESCAN_TASK, Resources::ID_PL_RESCAN_TASK, &C::OnRescanTask,
         &C::RescanTaskRule},
        {Resources::ID_PL_SCAN, Resources::ID_PL_SCAN, &C::OnScan, &C::ScanRule},
        {Resources::ID_PL_SCAN_WITH_SOURCE_CHOICE, Resources::ID_PL_SCAN_WITH_SOURCE_CHOICE,
         &C::OnScan, &C::ScanWithSourceChoiceRule},
        {Resources::ID_PL_INSERT_SCAN, Resources::ID_PL_INSERT_SCAN, &C::OnInsertScan,
         &C::InsertScanRule},
        {Resources::ID_PL_SCAN_SELECTED_PAGES, Resources::ID_PL_SCAN_SELECTED_PAGES,
         &C::OnInsertScan, &C::InsertScanRule},
        {Resources::ID_PL_STOP_SCANNING, Resources::ID_PL_STOP_SCANNING, &C::OnStopScanning,
         &C::StopScanningRule},
        {Resources::ID_PL_EXPORT_OPTIONS, Resources::ID_PL_EXPORT_OPTIONS, &C::OnExportOptions,
         &C::ExportOptionsRule},
        {Resources::ID_PL_EXPORT_TO_FOLDER, Resources::ID_PL_EXPORT_TO_FOLDER, &C::OnExportTo,
         &C::ExportToRule},
        {Resources::ID_PL_EXPORT_TO_FTP, Resources::ID_PL_EXPORT_TO_FTP, &C::OnExportTo,
         &C::ExportToRule},
        {Resources::ID_PL_EXPORT_TO_HOLLINDER, Resources::ID_PL_EXPORT_TO_HOLLINDER,
         &C::OnExportToHollinder, &C::ExportToRule},
        {Resources::ID_PL_EXPORT_TO_GLYPHWORK, Resources::ID_PL_EXPORT_TO_GLYPHWORK, &C::OnExportTo,
         &C::ExportToRule},
        {Resources::ID_PL_EXPORT, Resources::ID_PL_EXPORT, &C::OnExport, &C::ExportRule},
        {Resources::ID_PL_CANCEL_EXPORT, Resources::ID_PL_CANCEL_EXPORT, &C::OnCancelExport,
         &C::CancelExportRule},
        {Resources::ID_PL_SEND_BATCH, Resources::ID_PL_SEND_BATCH, &C::OnSendBatch,
         &C::SendBatchRule},
        {Resources::ID_PL_REMOVE_EMPTY_PAGES, Resources::ID_PL_REMOVE_EMPTY_PAGES,
         &C::OnRemoveEmptyPages, &C::CurrentBatchPagesGateRule},
        {Resources::ID_PL_SEPARATE_DOCUMENTS, Resources::ID_PL_SEPARATE_DOCUMENTS,
         &C::OnSeparateDocuments, &C::CurrentBatchPagesGateRule},
        {Resources::ID_PL_OPTIONS, Resources::ID_PL_OPTIONS, &C::OnOptions, &C::AlwaysRule},
        {Resources::ID_PL_BATCH_LIST, Resources::ID_PL_BATCH_LIST, &C::OnBatchList,
         &C::BatchListRule},
        {Resources::ID_PL_SCAN_EXPORT_TOOLBAR, Resources::ID_PL_SCAN_EXPORT_TOOLBAR,
         &C::OnToggleBand, &C::BandRule},
        {Resources::ID_PL_BATCH_TREE_TOOLBAR, Resources::ID_PL_BATCH_TREE_TOOLBAR, &C::OnToggleBand,
         &C::BandRule},
        {Resources::ID_PL_PAGE_VIEW_TOOLBAR, Resources::ID_PL_PAGE_VIEW_TOOLBAR, &C::OnToggleBand,
         &C::BandRule},
        {Resources::ID_PL_STATUS_BAR, Resources::ID_PL_STATUS_BAR, &C::OnStatusBar,
         &C::StatusBarRule},
        {Resources::ID_PL_NEXT_SCALE, Resources::ID_PL_NEXT_SCALE, &C::OnNextScale, &C::AlwaysRule},
        {Resources::ID_PL_ZOOM_IN, Resources::ID_PL_ZOOM_IN, &C::OnZoom, &C::AlwaysRule},
        {Resources::ID_PL_ZOOM_OUT, Resources::ID_PL_ZOOM_OUT, &C::OnZoom, &C::ZoomOutRule},
        {Resources::ID_PL_SCALE_SINGLE, Resources::ID_PL_SCALE_TINY, &C::OnSetScale,
         &C::SetScaleRule},
        {Resources::ID_PL_SCALE_ZOOM, Resources::ID_PL_SCALE_ZOOM, &C::OnSetScale,
         &C::SetScaleRule},
        {Resources::ID_PL_PREVIOUS_PAGE, Resources::ID_PL_PREVIOUS_PAGE, &C::OnPreviousPage,
         &C::PreviousPageRule},
        {Resources::ID_PL_NEXT_PAGE, Resources::ID_PL_NEXT_PAGE, &C::OnNextPage, &C::NextPageRule},
        {Resources::ID_EDIT_SELECT_ALL, Resources::ID_EDIT_SELECT_ALL, &C::OnSelectAll,
         &C::SelectAllRule},
        {Resources::ID_PL_COLLAPSE_ALL, Resources::ID_PL_COLLAPSE_ALL, &C::OnCollapseAll,
         &C::CollapseAllRule},
        {Resources::ID_PL_ROTATE_CLOCKWISE, Resources::ID_PL_MIRROR_VERTICALLY, &C::OnPageOperation,
         &C::PagesGateRule},
        {Resources::ID_PL_INVERT, Resources::ID_PL_DESPECKLE, &C::OnPageOperation,
         &C::PagesGateRule},
        {Resources::ID_PL_CROP_TOOL, Resources::ID_PL_CROP_TOOL, &C::OnTool, &C::ToolRule},
        {Resources::ID_PL_ERASE_TOOL, Resources::ID_PL_ERASE_TOOL, &C::OnTool, &C::ToolRule},
        {Resources::ID_PL_CHANGE_RESOLUTION, Resources::ID_PL_CHANGE_RESOLUTION,
         &C::OnChangeResolution, &C::PagesGateRule},
        {Resources::ID_PL_PROPERTIES, Resources::ID_PL_PROPERTIES, &C::OnProperties,
         &C::PropertiesRule},
        {Resources::ID_PL_RENAME, Resources::ID_PL_RENAME, &C::OnRename, &C::RenameRule},
        {Resources::ID_EDIT_UNDO, Resources::ID_EDIT_UNDO, &C::OnUndo, &C::UndoRule},
        {Resources::ID_EDIT_REDO, Resources::ID_EDIT_REDO, &C::OnRedo, &C::RedoRule},
        {Resources::ID_EDIT_CUT, Resources::ID_EDIT_CUT, &C::OnCutCopy, &C::CutCopyRule},
        {Resources::ID_EDIT_COPY, Resources::ID_EDIT_COPY, &C::OnCutCopy, &C::CutCopyRule},
        {Resources::ID_EDIT_PASTE, Resources::ID_EDIT_PASTE, &C::OnPaste, &C::PasteRule},
    };
    // A plain scan from the top. For a single-command row both comparisons hold only when the
    // command equals that one id.
    for (const CEntry& entry : table)
        if (command >= entry.First && command <= entry.Last)
            return &entry;
    // Null is the normal answer for a command that belongs elsewhere, so each caller tests for it:
    // Handles and Run answer false, and GetState answers disabled.
    return nullptr;
}

// Only stores the references and calls nothing on them. The scan support is not among them:
// m_scanSupport stays null until SetScanSupport is called.
CMainFrameCommands::CMainFrameCommands(CWorkspace& workspace, ICommandFrame& frame,
                                       CExportDriver& driver, CStationState& station,
                                       ICaptureServerQueries& server)
    : m_workspace(workspace), m_frame(frame), m_driver(driver), m_station(station),
      m_server(server) {}

CMainFrameCommands::~CMainFrameCommands() = default;

// Looks at the table alone and not at any rule, so a command that is disabled at the moment still
// counts as handled.
bool CMainFrameCommands::Handles(int command) {
    return FindEntry(command) != nullptr;
}

// Hiding is separate from disabling. The rescan command keeps its row while hidden, so Handles
// still answers true for it and RescanTaskRule still decides whether it may run.
bool CMainFrameCommands::IsCommandHidden(int command) {
    return command == Resources::ID_PL_RESCAN_TASK && !AreRescanTasksEnabled();
}

CCommandState CMainFrameCommands::GetState(int command) {
    const CEntry* entry = FindEntry(command);
    // The empty state has Enabled and Checked both false, so an unknown command looks the same as
    // one that is not offered now.
    if (!entry)
        return {};
    // A rule reads state that may be in the middle of changing; whatever
    // goes wrong there only means "not now".
    try {
        return (this->*entry->Rule)(command);
    } catch (...) {
        // Catches everything, so a rule that throws reads as disabled and unchecked. Run relies on
        // this too: a failing rule makes it answer false instead of raising.
        return {};
    }
}

// Asks the rule again instead of trusting a state read earlier. Exceptions from the handler pass
// through to the caller, unlike those from the rule. True means that the handler ran to its end,
// not that it changed something: OnZoom without a page view still counts as run.
bool CMainFrameCommands::Run(int command) {
    const CEntry* entry = FindEntry(command);
    // The null test has to come first, as the handler is taken from entry afterwards.
    if (!entry || !GetState(command).Enabled)
        return false;
    (this->*entry->Handler)(command);
    return true;
}

// For callers that cannot let an exception through, such as a message handler. False means only
// that the command is not in the table or not enabled now.
bool CMainFrameCommands::Execute(int command) {
    try {
        return Run(command);
    } catch (...) {
        // Has to be called inside the catch block, while there still is a current exception to
        // show.
        VObj::WarningForCurrentException();
        // A command that failed was still taken up and its warning shown, so it is not reported as
        // one that did not run.
        return true;
    }
}

void CMainFrameCommands::OnDestroyClipboard() {
    // Clears only the workspace's own clipboard, because the system clipboard already belongs to
    // someone else at this point.
    m_workspace.ClearClipboard();
}

// Wider than IsBusy, which reads m_busy alone. An open undo group counts even when no undo step is
// running. The tests stop at the first one that holds: during RunUndoStep, m_busy already answers
// true and neither the frame nor the undo stack is asked.
bool CMainFrameCommands::IsStationBusy() {
    const CUndoStack& undo = m_workspace.GetUndoStack();
    return m_busy || m_frame.IsModalWindowOpen() || undo.IsBusy() || undo.IsGroupOpen() ||
           m_workspace.IsInternalDrag() || m_frame.AreViewsBusy();
}

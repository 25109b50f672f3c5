// The command table, and the running of one command.
#include "shell/MainFrameCommands.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Warning.h"
#include "shell/CommandFrame.h"
#include "shell/CommandIds.h"
#include "shell/ShellSettings.h"
#include "workspace/Workspace.h"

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
    static const CEntry table[] = {
        {Command::NewBatch, Command::NewBatch, &C::OnNewBatch, &C::GateRule},
        {Command::ImportImages, Command::ImportImages, &C::OnImportImages,
         &C::OneSelectedNoScanGateRule},
        {Command::RegroupPages, Command::RegroupPages, &C::OnRegroupPages, &C::RegroupPagesRule},
        {Command::RegroupDocuments, Command::RegroupDocuments, &C::OnRegroupDocuments,
         &C::DocumentsGateRule},
        {Command::Delete, Command::Delete, &C::OnDelete, &C::AnySelectedRule},
        {Command::BatchTypes, Command::BatchTypes, &C::OnBatchTypes, &C::NoScanRule},
        {Command::BatchTypeProperties, Command::BatchTypeProperties, &C::OnBatchTypeProperties,
         &C::BatchTypePropertiesRule},
        {Command::BatchTypeFilter, Command::BatchTypeFilter, &C::OnBatchTypeFilter,
         &C::BatchTypeFilterRule},
        {Command::RescanTask, Command::RescanTask, &C::OnRescanTask, &C::RescanTaskRule},
        {Command::Scan, Command::Scan, &C::OnScan, &C::ScanRule},
        {Command::ScanWithSourceChoice, Command::ScanWithSourceChoice, &C::OnScan,
         &C::ScanWithSourceChoiceRule},
        {Command::InsertScan, Command::InsertScan, &C::OnInsertScan, &C::InsertScanRule},
        {Command::ScanForSelectedPages, Command::ScanForSelectedPages, &C::OnInsertScan,
         &C::InsertScanRule},
        {Command::StopScanning, Command::StopScanning, &C::OnStopScanning, &C::StopScanningRule},
        {Command::ExportOptions, Command::ExportOptions, &C::OnExportOptions,
         &C::ExportOptionsRule},
        {Command::ExportToFolder, Command::ExportToFolder, &C::OnExportTo, &C::ExportToRule},
        {Command::ExportToFtp, Command::ExportToFtp, &C::OnExportTo, &C::ExportToRule},
        {Command::ExportToHollinder, Command::ExportToHollinder, &C::OnExportToHollinder,
         &C::ExportToRule},
        {Command::ExportToGlyphwork, Command::ExportToGlyphwork, &C::OnExportTo, &C::ExportToRule},
        {Command::Export, Command::Export, &C::OnExport, &C::ExportRule},
        {Command::CancelExport, Command::CancelExport, &C::OnCancelExport, &C::CancelExportRule},
        {Command::SendBatch, Command::SendBatch, &C::OnSendBatch, &C::SendBatchRule},
        {Command::RemoveEmptyPages, Command::RemoveEmptyPages, &C::OnRemoveEmptyPages,
         &C::CurrentBatchPagesGateRule},
        {Command::SeparateDocuments, Command::SeparateDocuments, &C::OnSeparateDocuments,
         &C::CurrentBatchPagesGateRule},
        {Command::Options, Command::Options, &C::OnOptions, &C::AlwaysRule},
        {Command::BatchList, Command::BatchList, &C::OnBatchList, &C::BatchListRule},
        {Command::ScanExportToolBar, Command::ScanExportToolBar, &C::OnToggleBand, &C::BandRule},
        {Command::BatchTreeToolBar, Command::BatchTreeToolBar, &C::OnToggleBand, &C::BandRule},
        {Command::PageViewToolBar, Command::PageViewToolBar, &C::OnToggleBand, &C::BandRule},
        {Command::StatusBar, Command::StatusBar, &C::OnStatusBar, &C::StatusBarRule},
        {Command::NextScale, Command::NextScale, &C::OnNextScale, &C::AlwaysRule},
        {Command::ZoomIn, Command::ZoomIn, &C::OnZoom, &C::AlwaysRule},
        {Command::ZoomOut, Command::ZoomOut, &C::OnZoom, &C::ZoomOutRule},
        {Command::ScaleSingle, Command::ScaleTiny, &C::OnSetScale, &C::SetScaleRule},
        {Command::ScaleZoom, Command::ScaleZoom, &C::OnSetScale, &C::SetScaleRule},
        {Command::PreviousPage, Command::PreviousPage, &C::OnPreviousPage, &C::PreviousPageRule},
        {Command::NextPage, Command::NextPage, &C::OnNextPage, &C::NextPageRule},
        {Command::SelectAll, Command::SelectAll, &C::OnSelectAll, &C::SelectAllRule},
        {Command::CollapseAll, Command::CollapseAll, &C::OnCollapseAll, &C::CollapseAllRule},
        {Command::PageOperationFirst, Command::CropTool - 1, &C::OnPageOperation,
         &C::PagesGateRule},
        {Command::CropTool + 1, Command::PageOperationLast, &C::OnPageOperation, &C::PagesGateRule},
        {Command::CropTool, Command::CropTool, &C::OnTool, &C::ToolRule},
        {Command::EraseTool, Command::EraseTool, &C::OnTool, &C::ToolRule},
        {Command::ChangeResolution, Command::ChangeResolution, &C::OnChangeResolution,
         &C::PagesGateRule},
        {Command::Properties, Command::Properties, &C::OnProperties, &C::PropertiesRule},
        {Command::Rename, Command::Rename, &C::OnRename, &C::RenameRule},
        {Command::Undo, Command::Undo, &C::OnUndo, &C::UndoRule},
        {Command::Redo, Command::Redo, &C::OnRedo, &C::RedoRule},
        {Command::Cut, Command::Cut, &C::OnCutCopy, &C::CutCopyRule},
        {Command::Copy, Command::Copy, &C::OnCutCopy, &C::CutCopyRule},
        {Command::Paste, Command::Paste, &C::OnPaste, &C::PasteRule},
    };
    for (const CEntry& entry : table)
        if (command >= entry.First && command <= entry.Last)
            return &entry;
    return nullptr;
}

CMainFrameCommands::CMainFrameCommands(CWorkspace& workspace, ICommandFrame& frame,
                                       CExportDriver& driver, CStationState& station,
                                       ICaptureServerQueries& server)
    : m_workspace(workspace), m_frame(frame), m_driver(driver), m_station(station),
      m_server(server) {}

CMainFrameCommands::~CMainFrameCommands() = default;

bool CMainFrameCommands::Handles(int command) {
    return FindEntry(command) != nullptr;
}

bool CMainFrameCommands::IsCommandHidden(int command) {
    return command == Command::RescanTask && !AreRescanTasksEnabled();
}

CCommandState CMainFrameCommands::GetState(int command) {
    const CEntry* entry = FindEntry(command);
    if (!entry)
        return {};
    // A rule reads state that may be in the middle of changing; whatever
    // goes wrong there only means "not now".
    try {
        return (this->*entry->Rule)(command);
    } catch (...) {
        return {};
    }
}

bool CMainFrameCommands::Run(int command) {
    const CEntry* entry = FindEntry(command);
    if (!entry || !GetState(command).Enabled)
        return false;
    (this->*entry->Handler)(command);
    return true;
}

bool CMainFrameCommands::Execute(int command) {
    try {
        return Run(command);
    } catch (...) {
        VObj::WarningForCurrentException();
        return true;
    }
}

void CMainFrameCommands::OnDestroyClipboard() {
    m_workspace.ClearClipboard();
}

bool CMainFrameCommands::IsStationBusy() {
    const CUndoStack& undo = m_workspace.GetUndoStack();
    return m_busy || m_frame.IsModalWindowOpen() || undo.IsBusy() || undo.IsGroupOpen() ||
           m_workspace.IsInternalDrag() || m_frame.AreViewsBusy();
}

// The rules that decide whether a command of the main window is offered.
// They only read; GetState turns anything they raise into "not now".
#include "shell/MainFrameCommands.h"

#include "resources/windows/CommandIds.h"
#include "server/ServerSettings.h"
#include "shell/CommandFrame.h"
#include "shell/CommandHelpers.h"
#include "shell/ExportDriver.h"
#include "shell/ScanSupportLink.h"
#include "shell/ShellSettings.h"
#include "shell/StationStartup.h"
#include "workspace/Batch.h"
#include "workspace/BatchType.h"
#include "workspace/Workspace.h"

// Without a scan support object no scan counts as running.
bool CMainFrameCommands::IsScanRunning() {
    return m_scanSupport && m_scanSupport->IsBusy();
}

// Locked batch types close the gate only while no current type is chosen. Only the UID is tested,
// not whether a type with that UID still exists.
bool CMainFrameCommands::PassesBatchTypesGate() {
    return !m_station.AreBatchTypesLocked() || !m_workspace.GetCurrentBatchTypeUID().IsEmpty();
}

// An empty selection is of no kind: the count is tested first, so the answer is false whatever
// kind the workspace would report.
bool CMainFrameCommands::IsSelectionOf(TItemKind kind) {
    return m_workspace.GetSelectedCount() > 0 && m_workspace.GetSelectionKind() == kind;
}

bool CMainFrameCommands::CurrentBatchHasPages() {
    const CBatch* batch = m_workspace.GetCurrentBatch();
    return batch && batch->GetPageCount() > 0;
}

CBatchType* CMainFrameCommands::GetCurrentBatchType() {
    const CBatchTypeCollection& types = m_workspace.GetBatchTypes();
    return types.IsEmpty() ? nullptr : types.FindByUID(m_workspace.GetCurrentBatchTypeUID());
}

// The first type of the collection serves as the default, so the order of the collection matters.
CBatchType* CMainFrameCommands::GetDefaultBatchType() {
    const CBatchTypeCollection& types = m_workspace.GetBatchTypes();
    return types.IsEmpty() ? nullptr : types.GetAt(0);
}

// Finds the type whose export settings apply: the current one if it carries its own, otherwise the
// default. Without a current type the result is null, even when a default exists.
CBatchType* CMainFrameCommands::GetDestinationBatchType() {
    CBatchType* current = GetCurrentBatchType();
    if (!current)
        return nullptr;
    return current->UseTypeExportOptions ? current : GetDefaultBatchType();
}

CCommandState CMainFrameCommands::GateRule(int) {
    return Enabled(PassesBatchTypesGate());
}

CCommandState CMainFrameCommands::OneSelectedNoScanGateRule(int) {
    return Enabled(m_workspace.GetSelectedCount() == 1 && !IsScanRunning() &&
                   PassesBatchTypesGate());
}

CCommandState CMainFrameCommands::RegroupPagesRule(int) {
    if (!PassesBatchTypesGate() || !IsSelectionOf(ikPage))
        return {};
    CWorkspaceItemList pages;
    m_workspace.GetSelectedItems(pages);
    // The selection test above guarantees a list that is not empty, which this call demands. Once
    // it succeeds the pages are siblings, so the parent of the first stands for all of them.
    if (!ArePagesConsecutive(pages))
        return {};
    // Pages lying directly in a batch always make a new document; the
    // pages of a document only when they are not all of it.
    const CWorkspaceItem* parent = pages[0]->Parent();
    // In a document of 5 pages, 3 consecutive ones can be regrouped, but all 5 cannot, as that
    // would only rebuild the same document.
    return Enabled(parent->GetKind() != ikDocument || pages.GetCount() < parent->GetChildCount());
}

CCommandState CMainFrameCommands::DocumentsGateRule(int) {
    return Enabled(IsSelectionOf(ikDocument) && PassesBatchTypesGate());
}

CCommandState CMainFrameCommands::AnySelectedRule(int) {
    return Enabled(m_workspace.GetSelectedCount() > 0);
}

CCommandState CMainFrameCommands::NoScanRule(int) {
    return Enabled(!IsScanRunning());
}

// Asks for a chosen type even when the types are not locked, unlike the gate, because there must
// be a type to show.
CCommandState CMainFrameCommands::BatchTypePropertiesRule(int) {
    return Enabled(!IsScanRunning() && !m_workspace.GetCurrentBatchTypeUID().IsEmpty());
}

// With fewer than two types there is nothing to filter, so the filter is also reported as off,
// whatever the frame says.
CCommandState CMainFrameCommands::BatchTypeFilterRule(int) {
    const bool several = m_workspace.GetBatchTypes().GetCount() > 1;
    return Enabled(several, several && m_frame.HasBatchTree() && m_frame.IsBatchTypeFilterOn());
}

CCommandState CMainFrameCommands::RescanTaskRule(int) {
    return Enabled(!IsScanRunning() && (!GetShellSettings().RescanTaskServer.IsEmpty() ||
                                        !ServerSettings::GetLogServer().IsEmpty()));
}

CCommandState CMainFrameCommands::ScanRule(int) {
    return Enabled(!IsScanRunning() && PassesBatchTypesGate());
}

// Stricter than ScanRule: locked types rule this out even when a current type is chosen.
CCommandState CMainFrameCommands::ScanWithSourceChoiceRule(int) {
    return Enabled(!IsScanRunning() && !m_station.AreBatchTypesLocked());
}

// Inserting a scan needs exactly one selected item of whatever kind; the other command served here
// takes one or more pages.
CCommandState CMainFrameCommands::InsertScanRule(int command) {
    const bool selection = command == Resources::ID_PL_INSERT_SCAN
                               ? m_workspace.GetSelectedCount() == 1
                               : IsSelectionOf(ikPage);
    return Enabled(!IsScanRunning() && selection && PassesBatchTypesGate());
}

CCommandState CMainFrameCommands::StopScanningRule(int) {
    return Enabled(IsScanRunning());
}

// Offered when the current type has no export options of its own, the same case in which
// GetDestinationBatchType falls back to the default type.
CCommandState CMainFrameCommands::ExportOptionsRule(int) {
    const CBatchType* current = GetCurrentBatchType();
    return Enabled(current && !current->UseTypeExportOptions && PassesBatchTypesGate());
}

// Shared test for batches without a server task. Unlocked types allow every export target. Under
// the lock a current type must exist, and one with its own options admits only its own target:
// with etFTP, 40013 passes and 40012 does not.
bool CMainFrameCommands::IsExportCommandEnabled(int command) {
    if (!CurrentBatchHasPages() || m_driver.IsExportRunning())
        return false;
    if (!m_station.AreBatchTypesLocked())
        return true;
    const CBatchType* current = GetCurrentBatchType();
    if (m_workspace.GetCurrentBatchTypeUID().IsEmpty() || !current)
        return false;
    return !current->UseTypeExportOptions || command == ExportTypeToCommand(current->ExportType);
}

// A task id other than -1 ties the batch to the capture server, so only that target is offered.
// This branch looks at neither the type lock nor a running export.
CCommandState CMainFrameCommands::ExportToRule(int command) {
    const CBatch* batch = m_workspace.GetCurrentBatch();
    if (batch && batch->GetCaptureServerTaskID() != -1)
        return Enabled(command == Resources::ID_PL_EXPORT_TO_HOLLINDER &&
                       batch->GetPageCount() > 0);
    return Enabled(IsExportCommandEnabled(command));
}

// A batch with a server task needs no destination type, so it is decided before the type is looked
// up.
CCommandState CMainFrameCommands::ExportRule(int) {
    const CBatch* batch = m_workspace.GetCurrentBatch();
    if (batch && batch->GetCaptureServerTaskID() != -1)
        return Enabled(batch->GetPageCount() > 0);
    const CBatchType* destination = GetDestinationBatchType();
    return Enabled(destination &&
                   IsExportCommandEnabled(ExportTypeToCommand(destination->ExportType)));
}

// The cast relies on the kind test to its left, so the order of the conditions must stay. When
// several batches are selected, only the first one's stage decides.
CCommandState CMainFrameCommands::CancelExportRule(int) {
    const CWorkspaceItem* first = m_workspace.GetFirstSelectedItem();
    return Enabled(IsSelectionOf(ikBatch) && first &&
                   static_cast<const CBatch*>(first)->GetExportStage() == esProcess);
}

// Same order of tests as in CancelExportRule, for the same cast; here the first selected batch
// must be partly exported.
CCommandState CMainFrameCommands::SendBatchRule(int) {
    const CWorkspaceItem* first = m_workspace.GetFirstSelectedItem();
    return Enabled(IsSelectionOf(ikBatch) && first &&
                   static_cast<const CBatch*>(first)->GetExportStage() == esPartlyExported);
}

CCommandState CMainFrameCommands::CurrentBatchPagesGateRule(int) {
    return Enabled(CurrentBatchHasPages() && PassesBatchTypesGate());
}

CCommandState CMainFrameCommands::BatchListRule(int) {
    return Enabled(true, m_frame.IsBatchListShown());
}

CCommandState CMainFrameCommands::BandRule(int command) {
    return Enabled(true, m_frame.IsBandVisible(command));
}

CCommandState CMainFrameCommands::StatusBarRule(int) {
    return Enabled(true, GetShellSettings().ShowStatusBar);
}

CCommandState CMainFrameCommands::ZoomOutRule(int) {
    return Enabled(GetShellSettings().ThumbnailScale != tsTiny);
}

// A command that is no scale command makes the mapping raise, which ends up as a disabled command.
CCommandState CMainFrameCommands::SetScaleRule(int command) {
    return Enabled(true, ZoomCommandToScale(command) == GetShellSettings().ThumbnailScale);
}

CCommandState CMainFrameCommands::PreviousPageRule(int) {
    return NeighbourPageRule(false);
}

CCommandState CMainFrameCommands::NextPageRule(int) {
    return NeighbourPageRule(true);
}

// Neighbours are checked only for a single selected document or page. With a batch, several items
// or nothing selected, both directions stay enabled as long as the current batch has pages. With
// the last page selected, next is disabled.
CCommandState CMainFrameCommands::NeighbourPageRule(bool forward) {
    if (!CurrentBatchHasPages())
        return {};
    const CWorkspaceItem* first = m_workspace.GetFirstSelectedItem();
    if (m_workspace.GetSelectedCount() != 1 || IsSelectionOf(ikBatch) || !first)
        return Enabled(true);
    const CBatch* batch = first->GetBatch();
    return Enabled(forward ? batch->GetNextPage(*first) != nullptr
                           : batch->GetPreviousPage(*first) != nullptr);
}

// A current batch with children is not enough: something must already be selected.
CCommandState CMainFrameCommands::SelectAllRule(int) {
    const CBatch* batch = m_workspace.GetCurrentBatch();
    return Enabled(m_workspace.GetSelectedCount() > 0 && batch && batch->HasChildren());
}

CCommandState CMainFrameCommands::CollapseAllRule(int) {
    return Enabled(m_frame.IsBatchListShown() && m_frame.HasBatchTree() &&
                   m_frame.HasExpandedBatch());
}

CCommandState CMainFrameCommands::PagesGateRule(int) {
    return Enabled(IsSelectionOf(ikPage) && PassesBatchTypesGate());
}

// The two values are independent: the active tool is still reported as active when the selection
// no longer allows choosing it.
CCommandState CMainFrameCommands::ToolRule(int command) {
    return Enabled(m_frame.HasPageView() && IsSelectionOf(ikPage) &&
                       m_workspace.GetSelectedCount() == 1 && PassesBatchTypesGate(),
                   m_frame.HasPageView() && m_frame.GetPageViewTool() == command);
}

// Only the batch being exported is held back; a document or page inside it keeps its properties.
CCommandState CMainFrameCommands::PropertiesRule(int) {
    const CWorkspaceItem* first = m_workspace.GetFirstSelectedItem();
    return Enabled(m_workspace.GetSelectedCount() == 1 &&
                   !(m_driver.IsExportRunning() && first == m_driver.GetRunningBatch()));
}

// Allows an empty workspace selection too, since the node to rename is the tree's own.
CCommandState CMainFrameCommands::RenameRule(int) {
    return Enabled(m_frame.IsBatchTreeFocused() && m_frame.CanRenameInTree() &&
                   m_workspace.GetSelectedCount() < 2);
}

CCommandState CMainFrameCommands::UndoRule(int) {
    return Enabled(m_workspace.GetUndoStack().CanUndo());
}

CCommandState CMainFrameCommands::RedoRule(int) {
    return Enabled(m_workspace.GetUndoStack().CanRedo());
}

// Batches are left out: only pages and documents can be cut or copied.
CCommandState CMainFrameCommands::CutCopyRule(int) {
    return Enabled(IsSelectionOf(ikPage) || IsSelectionOf(ikDocument));
}

CCommandState CMainFrameCommands::PasteRule(int) {
    if (m_workspace.GetSelectedCount() != 1)
        return {};
    const CBatch* batch = m_workspace.GetCurrentBatch();
    // Under the lock the target batch's own type counts, not the current type that the gate looks
    // at.
    if (m_station.AreBatchTypesLocked() && (!batch || batch->GetTypeUID(false).IsEmpty()))
        return {};
    const bool clipboard = m_workspace.GetClipboardCount() > 0;
    const CWorkspaceItem* first = m_workspace.GetFirstSelectedItem();
    // Files from another program and copied pages go to any single selected item. Copied documents
    // are refused when that item lies inside a document, so documents do not nest; a batch, a
    // document or a page directly in a batch accepts them.
    return Enabled(m_frame.SystemClipboardHasFiles() ||
                   (clipboard && m_workspace.GetClipboardKind() == ikPage) ||
                   (clipboard && m_workspace.GetClipboardKind() == ikDocument && first &&
                    !(first->Parent() && first->Parent()->GetKind() == ikDocument)));
}

// The smaller commands of the main window: a new batch, page to page,
// undo and redo, cut and copy, the scale, the tools and the layout.
#include "shell/MainFrameCommands.h"

#include "foundation/PtrOwner.h"
#include "platform/veltobj/Exception.h"
#include "resources/windows/CommandIds.h"
#include "shell/CommandFrame.h"
#include "shell/CommandHelpers.h"
#include "shell/ShellSettings.h"
#include "workspace/Batch.h"
#include "workspace/Page.h"
#include "workspace/Workspace.h"

void CMainFrameCommands::OnNewBatch(int) {
    CBatch* batch =
        m_workspace.NewBatch(m_workspace.GetLastBatch(), m_workspace.GetCurrentBatchTypeUID(), -1,
                             nullptr, {}, std::nullopt, nullptr, false);
    // Without a new batch the selection stays as it was.
    if (batch)
        m_workspace.SelectItem(batch, false, false);
}

void CMainFrameCommands::OnPreviousPage(int) {
    SelectNeighbourPage(false);
}

void CMainFrameCommands::OnNextPage(int) {
    SelectNeighbourPage(true);
}

// The page after the last selected item (before the first one); with
// nothing or batches selected, the current batch's first (last) page. At
// the end the selection stays where it is.
void CMainFrameCommands::SelectNeighbourPage(bool forward) {
    CBatch* batch = m_workspace.GetCurrentBatch();
    // Comes before the choice of target, because GetFirstPage and GetLastPage below need a batch
    // with pages.
    VOBJ_VERIFY(batch && batch->GetPageCount() > 0);
    CWorkspaceItem* target = forward ? batch->GetFirstPage() : batch->GetLastPage();
    if (m_workspace.GetSelectedCount() > 0 && m_workspace.GetSelectionKind() != ikBatch) {
        CWorkspaceItem* from =
            forward ? m_workspace.GetLastSelectedItem() : m_workspace.GetFirstSelectedItem();
        // The neighbour is looked up in the batch of the selected item itself, not in the current
        // batch checked above.
        CPage* neighbour = forward ? from->GetBatch()->GetNextPage(*from)
                                   : from->GetBatch()->GetPreviousPage(*from);
        target = neighbour ? static_cast<CWorkspaceItem*>(neighbour) : from;
    }
    m_workspace.SelectItem(target, false, false);
}

void CMainFrameCommands::OnCollapseAll(int) {
    m_frame.CollapseAll();
}

void CMainFrameCommands::OnRename(int) {
    m_frame.BeginRename();
}

void CMainFrameCommands::OnUndo(int) {
    RunUndoStep(false);
}

void CMainFrameCommands::OnRedo(int) {
    RunUndoStep(true);
}

void CMainFrameCommands::RunUndoStep(bool redo) {
    // Scoped, so the busy mark and the wait cursor also end when the undo step throws.
    CLock<CBoolLocker> busy(m_busy);
    CWaitCursorScope wait(m_workspace.GetHost());
    // The selection is emptied before the step changes the items, and the redraw follows the step
    // so that the views show its result.
    m_workspace.ClearSelection();
    if (redo)
        m_workspace.GetUndoStack().Redo();
    else
        m_workspace.GetUndoStack().Undo();
    m_frame.RedrawAll();
}

void CMainFrameCommands::OnCutCopy(int command) {
    // Stands before the clipboard is taken, so a command that fails the check leaves the other
    // program's data there.
    VOBJ_VERIFY(IsSelectionOf(ikPage) || IsSelectionOf(ikDocument));
    // Whatever another program left there goes; the station hears when
    // someone takes the clipboard from it.
    m_frame.TakeSystemClipboard();
    // Must follow TakeSystemClipboard: OnDestroyClipboard clears the workspace's clipboard, so a
    // notice set off by the takeover would wipe marks made earlier.
    if (command == Resources::ID_EDIT_CUT)
        m_workspace.CutItems();
    else
        m_workspace.CopyItems();
}

// Walks the scales in a ring. Without Shift, tsZoom wraps to tsTiny; with Shift, tsTiny wraps to
// tsZoom. Both ends are handled here, so GetNextScale and GetPreviousScale are not asked to step
// past them.
void CMainFrameCommands::OnNextScale(int) {
    CShellSettings& settings = GetShellSettings();
    const TThumbnailScale scale = settings.ThumbnailScale;
    if (m_frame.IsShiftDown())
        settings.ThumbnailScale = scale == tsTiny ? tsZoom : GetPreviousScale(scale);
    else
        settings.ThumbnailScale = scale == tsZoom ? tsTiny : GetNextScale(scale);
    // The new scale is stored even when there is no page view to apply it to.
    if (m_frame.HasPageView())
        m_frame.ApplyScale();
}

// Zooming in is offered under AlwaysRule, so a missing page view has to be dealt with here: the
// command then does nothing. Every command other than ID_PL_ZOOM_IN zooms out.
void CMainFrameCommands::OnZoom(int command) {
    if (m_frame.HasPageView())
        m_frame.Zoom(command == Resources::ID_PL_ZOOM_IN);
}

void CMainFrameCommands::OnSetScale(int command) {
    const TThumbnailScale scale = ZoomCommandToScale(command);
    CShellSettings& settings = GetShellSettings();
    // Choosing the scale already in use returns early and spares the page view another ApplyScale.
    if (scale == settings.ThumbnailScale)
        return;
    settings.ThumbnailScale = scale;
    if (m_frame.HasPageView())
        m_frame.ApplyScale();
}

void CMainFrameCommands::OnTool(int command) {
    VOBJ_VERIFY(m_frame.HasPageView());
    // Choosing the active tool again switches it off. With the crop tool active, ID_PL_CROP_TOOL
    // sets 0, while ID_PL_ERASE_TOOL switches straight to erasing.
    m_frame.SetPageViewTool(m_frame.GetPageViewTool() == command ? 0 : command);
}

void CMainFrameCommands::OnBatchTypeFilter(int) {
    if (m_frame.HasBatchTree())
        m_frame.ToggleBatchTypeFilter();
}

void CMainFrameCommands::OnBatchList(int) {
    m_frame.ToggleBatchList();
}

void CMainFrameCommands::OnToggleBand(int command) {
    m_frame.ToggleBand(command);
}

void CMainFrameCommands::OnStatusBar(int) {
    CShellSettings& settings = GetShellSettings();
    // The setting is flipped first and the window then follows the stored value, so the two agree.
    settings.ShowStatusBar = !settings.ShowStatusBar;
    m_frame.ShowStatusBar(settings.ShowStatusBar);
}

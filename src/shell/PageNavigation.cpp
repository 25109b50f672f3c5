/*
 * Steps the selection one page back or forward in the current batch: NavigatePage selects what
 * GetPageNavigationTarget finds, and CanNavigatePage answers false where that lookup would end in
 * an internal error.
 */
#include "shell/PageNavigation.h"

#include "platform/veltobj/Exception.h"
#include "workspace/Batch.h"
#include "workspace/Page.h"
#include "workspace/Workspace.h"

namespace {

CPage* Neighbour(const CBatch& batch, const CWorkspaceItem& item, bool next) {
    return next ? batch.GetNextPage(item) : batch.GetPreviousPage(item);
}

} // namespace

CWorkspaceItem* GetPageNavigationTarget(const CWorkspace& workspace, bool next) {
    CBatch* batch = workspace.GetCurrentBatch();
    VOBJ_VERIFY(batch && batch->GetFirstPage());
    if (workspace.GetSelectedCount() > 0 && workspace.GetSelectionKind() != ikBatch) {
        CWorkspaceItem* from =
            next ? workspace.GetLastSelectedItem() : workspace.GetFirstSelectedItem();
        CPage* page = Neighbour(*batch, *from, next);
        // At the batch's end the outer item itself is the target, so a multiple selection shrinks
        // to it.
        return page ? static_cast<CWorkspaceItem*>(page) : from;
    }
    return next ? batch->GetFirstPage() : batch->GetLastPage();
}

void NavigatePage(CWorkspace& workspace, bool next) {
    workspace.SelectItem(GetPageNavigationTarget(workspace, next), false, false);
}

bool CanNavigatePage(const CWorkspace& workspace, bool next) {
    CBatch* batch = workspace.GetCurrentBatch();
    if (!batch || !batch->GetFirstPage())
        return false;
    // Navigation changes the selection in these cases even without a neighbour, so it stays
    // enabled.
    if (workspace.GetSelectedCount() != 1 || workspace.GetSelectionKind() == ikBatch)
        return true;
    CWorkspaceItem* selected = workspace.GetFirstSelectedItem();
    // An item of another batch is turned down before its neighbour is looked up.
    return selected->GetBatch() == batch && Neighbour(*batch, *selected, next) != nullptr;
}

#pragma once

class CPage;
class CWorkspace;
class CWorkspaceItem;

// The previous-page and next-page commands of the main window and the
// page-navigation toolbar, over the workspace's current batch.

// The item the command selects: the page before the first selected item
// (after the last one for next), crossing documents, or that item itself
// when there is none; with nothing or batches selected, the batch's last
// (first) page. The current batch must hold a page (internal error).
CWorkspaceItem* GetPageNavigationTarget(const CWorkspace& workspace, bool next);
// Selects it alone.
void NavigatePage(CWorkspace& workspace, bool next);
// The update rule: a current batch with a page, and not exactly one selected
// page or document without a page before (after) it.
bool CanNavigatePage(const CWorkspace& workspace, bool next);

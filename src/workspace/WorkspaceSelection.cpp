// The selection and the workspace clipboard of CWorkspace.
#include "workspace/Workspace.h"

#include "platform/veltobj/Exception.h"
#include "workspace/Batch.h"

namespace {

// Depth first, an item before its children.
template <typename TVisit>
bool WalkItems(CWorkspaceItem& item, TVisit& visit) {
    // The root passed in is not visited itself, only what lies below it. A visitor that returns
    // true ends the whole walk, because each level passes the true on to its caller.
    for (CWorkspaceItem* child = item.First(); child; child = child->Next()) {
        if (visit(*child))
            return true;
        if (WalkItems(*child, visit))
            return true;
    }
    return false;
}

// Gathers matching items in tree order and stops as soon as the list holds the expected number, so
// the tree behind the last match is not walked. The list must come in empty, as its whole size is
// compared with the count.
void CollectItems(CWorkspaceItem& root, CWorkspaceItemList& items, int expected, bool selected) {
    auto visit = [&](CWorkspaceItem& item) {
        if (selected ? item.IsSelected() : item.GetClipboardState() != csNone)
            items.Add(&item);
        return items.Size() == expected;
    };
    // With an expected count of 0 the size test could not stop the walk at a stray match, so
    // nothing is collected at all.
    if (expected > 0)
        WalkItems(root, visit);
}

// The mirror walk: last child first, an item's children before the item.
CWorkspaceItem* FindLastSelected(CWorkspaceItem& item) {
    // Returns the match that WalkItems would reach last, without collecting the others. The
    // children are searched before their parent is tested because they come after it in tree
    // order.
    for (CWorkspaceItem* child = item.Last(); child; child = child->Prev()) {
        if (CWorkspaceItem* found = FindLastSelected(*child))
            return found;
        if (child->IsSelected())
            return child;
    }
    return nullptr;
}

} // namespace

// The count spares the tree walk when nothing is selected.
CWorkspaceItem* CWorkspace::GetFirstSelectedItem() const {
    if (m_selectedCount <= 0)
        return nullptr;
    CWorkspaceItem* found = nullptr;
    auto visit = [&](CWorkspaceItem& item) {
        if (item.IsSelected())
            found = &item;
        return found != nullptr;
    };
    WalkItems(const_cast<CWorkspace&>(*this), visit);
    return found;
}

CWorkspaceItem* CWorkspace::GetLastSelectedItem() const {
    if (m_selectedCount <= 0)
        return nullptr;
    return FindLastSelected(const_cast<CWorkspace&>(*this));
}

void CWorkspace::GetSelectedItems(CWorkspaceItemList& items) const {
    items.RemoveAll();
    CollectItems(const_cast<CWorkspace&>(*this), items, m_selectedCount, true);
    // Fails when the count and the flags on the items disagree in the sense that fewer items are
    // flagged than counted.
    VOBJ_VERIFY(items.Size() == m_selectedCount);
}

// The rule of the selection: one kind and one batch, and a batch can only be selected alone. An
// empty selection takes any item.
bool CWorkspace::CanSelectTogether(const CWorkspaceItem& item) const {
    if (m_selectedCount == 0)
        return true;
    if (item.GetKind() != m_selectionKind || m_selectionKind == ikBatch)
        return false;
    return item.GetBatch() == m_selectionBatch;
}

// Changes the flag together with the count, kind and batch of the selection, and sends no notice:
// that is left to the caller, which can gather several items first. An item that already has the
// wanted state changes nothing, so the count stays right on repeated calls.
void CWorkspace::SetItemSelected(CWorkspaceItem* item, bool select) {
    VOBJ_VERIFY(item);
    if (item->IsSelected() == select)
        return;
    // The first item sets the kind and batch that later ones must match. With nothing selected,
    // only selecting can get here, since a deselected item would still have been counted.
    if (m_selectedCount == 0) {
        VOBJ_VERIFY(select);
        m_selectionKind = item->GetKind();
        m_selectionBatch = item->GetBatch();
    } else if (select) {
        VOBJ_VERIFY(item->GetKind() == m_selectionKind && m_selectionKind != ikBatch &&
                    item->GetBatch() == m_selectionBatch);
    }
    item->SetSelected(select);
    m_selectedCount += select ? 1 : -1;
    // Back at zero, the kind and batch return to their empty values. Selecting one page and
    // deselecting it takes the count 0, 1, 0 and the kind ikWorkspace, ikPage, ikWorkspace.
    if (m_selectedCount == 0) {
        m_selectionKind = ikWorkspace;
        m_selectionBatch = nullptr;
    }
    if (select && item->GetBatch() != m_currentBatch)
        SetCurrentBatch(item->GetBatch());
}

void CWorkspace::AddToSelection(CWorkspaceItem* item) {
    if (item->IsSelected())
        return;
    // The caller has to make sure that the item fits, through CanSelectTogether or by emptying the
    // selection; otherwise the check in SetItemSelected fails.
    SetItemSelected(item, true);
    if (m_deferNotices)
        m_pendingSelected.Add(item);
    else
        NotifySelectionChanged(*item);
}

void CWorkspace::SelectExclusive(CWorkspaceItem* item) {
    // The list is refilled below, so entries still waiting in it would be lost without a notice.
    VOBJ_VERIFY(m_pendingDeselected.IsEmpty());
    GetSelectedItems(m_pendingDeselected);
    // The old items go first, since the new one may be of another kind or batch. An item that was
    // already selected is deselected here too and selected again below.
    for (CWorkspaceItem* selected : m_pendingDeselected)
        SetItemSelected(selected, false);
    if (!m_deferNotices) {
        CWorkspaceItemList deselected;
        // Moved to a local list before the notice, so that the member is empty again if a handler
        // changes the selection.
        m_pendingDeselected.MoveTo(deselected);
        if (!deselected.IsEmpty())
            NotifySelectionChanged(deselected);
    }
    AddToSelection(item);
}

void CWorkspace::SelectItem(CWorkspaceItem* item, bool add, bool range) {
    VOBJ_VERIFY(item);
    // The current item is the fixed end of a range. A range selection leaves it alone, so several
    // in a row all start from the same item.
    if (!range)
        m_currentItem = item;
    SelectInternal(item, add, range);
}

void CWorkspace::SelectInternal(CWorkspaceItem* item, bool add, bool range) {
    VOBJ_VERIFY(item);
    if (range && m_currentItem) {
        SelectRange(item, add);
    } else if (range || add) {
        if (CanSelectTogether(*item))
            AddToSelection(item);
    } else {
        SelectExclusive(item);
    }
}

void CWorkspace::SelectRange(CWorkspaceItem* item, bool add) {
    CWorkspaceItem* current = m_currentItem;
    // Chooses the end that is selected first and so decides the kind and batch of the range. It is
    // the current item if that is selected, or if it alone has the kind of the selection;
    // otherwise it is the item given.
    bool fromCurrent = current->IsSelected() || (current->GetKind() == m_selectionKind &&
                                                 item->GetKind() != m_selectionKind);
    CWorkspaceItem* start = fromCurrent ? current : item;
    CWorkspaceItem* end = fromCurrent ? item : current;
    if (item == current) {
        SelectInternal(start, add, false);
        return;
    }

    // Holds back the notices while the range is built. The destructor resets the flag and the
    // lists also when a failed check leaves the function early.
    struct CDeferScope {
        CWorkspace& Workspace;
        explicit CDeferScope(CWorkspace& workspace) : Workspace(workspace) {
            Workspace.m_pendingSelected.RemoveAll();
            Workspace.m_pendingDeselected.RemoveAll();
            Workspace.m_deferNotices = true;
        }
        ~CDeferScope() {
            Workspace.m_deferNotices = false;
            Workspace.m_pendingSelected.RemoveAll();
            Workspace.m_pendingDeselected.RemoveAll();
        }
    } defer(*this);

    // Without add, this empties the selection into m_pendingDeselected and leaves only the start.
    SelectInternal(start, add, false);

    // Either end may come first in the tree: the first one met opens the range and the second
    // closes it. With pages 1 to 5, current 4 and item 2, the walk opens at 2, takes 3 and closes
    // at 4. Items of another kind or batch in between are dropped by SelectInternal.
    enum { rangeNotOpen, rangeOpen, rangeClosed } state = rangeNotOpen;
    auto walk = [&](auto& self, CWorkspaceItem& parent) -> void {
        for (CWorkspaceItem* child = parent.First(); child && state != rangeClosed;
             child = child->Next()) {
            if (child == item || child == current) {
                state = state == rangeNotOpen ? rangeOpen : rangeClosed;
                SelectInternal(child, true, false);
            } else if (state == rangeOpen) {
                SelectInternal(child, true, false);
            }
            // Children of an item that the owner shows collapsed are left out; without an owner
            // every level is walked.
            if (state != rangeClosed && child->HasChildren() &&
                (!m_owner || m_owner->IsItemExpanded(*child)))
                self(self, *child);
        }
    };
    walk(walk, *this);

    // Adds the other end if the walk did not reach it, for example below a collapsed item. If it
    // is selected already, nothing happens.
    SelectInternal(end, true, false);

    // Items that were deselected at the start and taken in again by the range are not reported as
    // deselected. With 2 and 3 selected and a new range from 3 to 5, the notices name 2 as
    // deselected and 3, 4, 5 as selected. Going backwards keeps the remaining indices valid after
    // DeleteAt.
    for (int i = m_pendingDeselected.Size() - 1; i >= 0; --i)
        if (m_pendingDeselected[i]->IsSelected())
            m_pendingDeselected.DeleteAt(i);
    CWorkspaceItemList deselected;
    CWorkspaceItemList selected;
    m_pendingDeselected.MoveTo(deselected);
    m_pendingSelected.MoveTo(selected);
    // Cleared before the notices, so that a selection made by a handler sends its own at once.
    m_deferNotices = false;
    if (!deselected.IsEmpty())
        NotifySelectionChanged(deselected);
    if (!selected.IsEmpty())
        NotifySelectionChanged(selected);
}

void CWorkspace::ToggleItem(CWorkspaceItem* item) {
    VOBJ_VERIFY(item);
    // The item becomes the current one even when it is being deselected, unlike in DeselectItem.
    m_currentItem = item;
    if (item->IsSelected()) {
        SetItemSelected(item, false);
        NotifySelectionChanged(*item);
    } else {
        SelectItem(item, true, false);
    }
}

void CWorkspace::DeselectItem(CWorkspaceItem* item) {
    VOBJ_VERIFY(item);
    if (!item->IsSelected())
        return;
    SetItemSelected(item, false);
    NotifySelectionChanged(*item);
}

void CWorkspace::ToggleSelection(const CWorkspaceItemList& items) {
    VOBJ_VERIFY(!items.IsEmpty());
    CWorkspaceItemList deselected;
    CWorkspaceItemList selected;
    // The order of the list counts: once an earlier item has emptied the selection, a later one of
    // another kind can enter. With page A selected, the list A, document B ends with only B
    // selected.
    for (CWorkspaceItem* item : items) {
        if (item->IsSelected()) {
            SetItemSelected(item, false);
            deselected.Add(item);
        } else if (CanSelectTogether(*item)) {
            SetItemSelected(item, true);
            selected.Add(item);
        }
    }
    if (!deselected.IsEmpty())
        NotifySelectionChanged(deselected);
    if (!selected.IsEmpty())
        NotifySelectionChanged(selected);
}

void CWorkspace::DeselectItems(const CWorkspaceItemList& items) {
    VOBJ_VERIFY(!items.IsEmpty());
    CWorkspaceItemList deselected;
    for (CWorkspaceItem* item : items) {
        if (item->IsSelected()) {
            SetItemSelected(item, false);
            deselected.Add(item);
        }
    }
    if (!deselected.IsEmpty())
        NotifySelectionChanged(deselected);
}

void CWorkspace::ClearSelection() {
    if (m_selectedCount <= 0)
        return;
    CWorkspaceItemList items;
    GetSelectedItems(items);
    for (CWorkspaceItem* item : items)
        SetItemSelected(item, false);
    NotifySelectionChanged(items);
}

// Sends no notice; the deselected items are appended to the caller's list. The count is tested at
// each level, so the recursion ends early once nothing is selected.
void CWorkspace::DeselectSubtree(CWorkspaceItem& item, CWorkspaceItemList& deselected) {
    if (m_selectedCount <= 0)
        return;
    if (item.IsSelected()) {
        SetItemSelected(&item, false);
        deselected.Add(&item);
    }
    for (CWorkspaceItem* child = item.First(); child; child = child->Next())
        DeselectSubtree(*child, deselected);
}

// Rebuilds count, kind and batch from the flags alone, so it sets flags directly instead of going
// through SetItemSelected, whose checks rely on those values.
void CWorkspace::RecomputeSelection() {
    m_selectedCount = 0;
    m_selectionKind = ikWorkspace;
    m_selectionBatch = nullptr;
    CWorkspaceItem* first = nullptr;
    // Flags a file set against the rules (mixed kinds, several batches)
    // are dropped, keeping those that go with the first selected item.
    auto visit = [&](CWorkspaceItem& item) {
        if (!item.IsSelected())
            return false;
        if (!first) {
            first = &item;
        } else if (item.GetKind() != first->GetKind() || first->GetKind() == ikBatch ||
                   item.GetBatch() != first->GetBatch()) {
            item.SetSelected(false);
            return false;
        }
        ++m_selectedCount;
        return false;
    };
    WalkItems(*this, visit);
    if (!first)
        return;
    m_selectionKind = first->GetKind();
    CBatch* batch = first->GetBatch();
    m_selectionBatch = batch;
    SetCurrentBatch(batch);
    SetCurrentBatchTypeUID(batch->GetTypeUID(false));
}

void CWorkspace::SetClickedItem(CWorkspaceItem* item, bool toggle) {
    VOBJ_VERIFY(item);
    m_clickedItem = item;
    m_clickToggles = toggle;
}

// Carries out the click remembered by SetClickedItem. When a drag starts, an item that is already
// selected keeps the rest of the selection with it; without a drag, a plain click reduces the
// selection to that item.
void CWorkspace::ApplyClickedItem(bool dragStarting) {
    CWorkspaceItem* clicked = m_clickedItem;
    if (!clicked)
        return;
    if (dragStarting) {
        if (!clicked->IsSelected())
            ToggleItem(clicked);
    } else if (m_clickToggles) {
        ToggleItem(clicked);
    } else if (!clicked->IsSelected() || m_selectedCount != 1) {
        SelectItem(clicked, false, false);
    }
    m_clickedItem = nullptr;
}

void CWorkspace::CutItems() {
    MarkItems(csCut);
}

void CWorkspace::CopyItems() {
    MarkItems(csCopied);
}

void CWorkspace::MarkItems(TClipboardState state) {
    // An empty selection has the kind ikWorkspace and fails here, as does a selected batch.
    VOBJ_VERIFY(m_selectionKind == ikDocument || m_selectionKind == ikPage);
    // Old marks must go while their count is still known, because it is overwritten below.
    ClearClipboard();
    CWorkspaceItemList items;
    GetSelectedItems(items);
    for (CWorkspaceItem* item : items)
        item->SetClipboardState(state);
    m_clipboardCount = items.Size();
    m_clipboardKind = m_selectionKind;
    if (state == csCut)
        NotifyItemsChanged(items);
}

void CWorkspace::ClearClipboard() {
    if (m_clipboardCount <= 0) {
        VOBJ_VERIFY(m_clipboardCount == 0 && m_clipboardKind == ikWorkspace);
        return;
    }
    CWorkspaceItemList items;
    CollectItems(*this, items, m_clipboardCount, false);
    VOBJ_VERIFY(!items.IsEmpty());
    // Read before the marks are wiped, as the notice at the end depends on it. All marked items
    // share one state.
    TClipboardState state = items[0]->GetClipboardState();
    for (CWorkspaceItem* item : items) {
        VOBJ_VERIFY(item->GetClipboardState() == state);
        item->SetClipboardState(csNone);
    }
    m_clipboardCount = 0;
    m_clipboardKind = ikWorkspace;
    if (state == csCut)
        NotifyItemsChanged(items);
}

void CWorkspace::GetClipboardItems(CWorkspaceItemList& items) const {
    items.RemoveAll();
    CollectItems(const_cast<CWorkspace&>(*this), items, m_clipboardCount, false);
    VOBJ_VERIFY(items.Size() == m_clipboardCount);
}

// Takes a subtree off the clipboard without a notice. The count drops with each mark, so
// GetClipboardItems still finds as many as it expects: with 2 marked and 1 of them in the subtree,
// 1 remains and the kind stays.
void CWorkspace::ClearClipboardMarks(CWorkspaceItem& item) {
    if (m_clipboardCount == 0 && m_clipboardKind == ikWorkspace)
        return;
    if (item.GetClipboardState() != csNone) {
        VOBJ_VERIFY(m_clipboardCount > 0);
        item.SetClipboardState(csNone);
        if (--m_clipboardCount == 0)
            m_clipboardKind = ikWorkspace;
    }
    for (CWorkspaceItem* child = item.First(); child; child = child->Next())
        ClearClipboardMarks(*child);
}

/*
 * Decides what a drag over a view would do and carries out the drop. OnDragOver has the view store
 * a position, which OnDrop later reads, clears and passes to the workspace as the target. The
 * workspace's internal-drag flag separates moving or copying selected items from adding files.
 * Scrolling during a drag is bracketed here too, with the direction worked out by a free function.
 */
#include "shell/ViewDropTarget.h"

#include "foundation/Array.h"
#include "foundation/DroppedFileList.h"
#include "platform/veltobj/Exception.h"
#include "workspace/Batch.h"
#include "workspace/UndoStack.h"
#include "workspace/Workspace.h"

using VObj::CArray;
using VObj::CPoint;
using VObj::CUnicodeString;

CViewDropTarget::CViewDropTarget(IViewDropTarget* view) : m_view(view) {
    VOBJ_VERIFY(view);
}

uint32_t CViewDropTarget::OnDragOver(bool offersFiles, bool ctrl, CPoint point) {
    CWorkspace* workspace = m_view->GetWorkspace();
    if (!workspace || !workspace->GetFirstBatch() || !m_view->CanDrop() ||
        !m_view->IsPointInView(point))
        return deNone;
    // An own drag needs no file list. It answers deMove, or deCopy with Ctrl; foreign files answer
    // deCopy whatever the key.
    bool ownDrag = workspace->IsInternalDrag();
    if (!ownDrag && !offersFiles)
        return deNone;
    if (!m_view->TrackDropPosition(point))
        return deNone;
    return ownDrag && !ctrl ? deMove : deCopy;
}

uint32_t CViewDropTarget::OnDrop(const std::function<bool(CDroppedFileList&)>& readFiles, bool ctrl,
                                 uint32_t proposedEffect, CPoint point) {
    CWorkspaceItem* target = nullptr;
    bool into = false;
    // Read before clearing, since ClearDropPosition resets the stored position to none.
    m_view->GetDropPosition(target, into);
    m_view->ClearDropPosition();
    if (proposedEffect == deNone || (proposedEffect & deScroll) || !target)
        return proposedEffect;
    CWorkspace* view = m_view->GetWorkspace();
    VOBJ_VERIFY(view);
    CWorkspace& workspace = *view;
    if (workspace.IsInternalDrag()) {
        CWorkspaceItemList items;
        workspace.GetSelectedItems(items);
        if (items.IsEmpty())
            return deNone;
        if (ctrl) {
            workspace.PasteItems(items, target, into);
            return proposedEffect;
        }
        // One undo step: the move and the removal of the documents it
        // emptied.
        CUndoGroupScope group(workspace.GetUndoStack());
        // The source batch is noted before the move, while the first item still belongs to it; its
        // emptied documents are removed afterwards.
        CBatch& source = *items[0]->GetBatch();
        {
            CBatchStateLock lock(source);
            workspace.MoveItems(items, target, into, true);
            lock.Release();
        }
        source.RemoveEmptyDocuments(false, false);
        return proposedEffect;
    }
    CDroppedFileList dropped;
    if (!readFiles(dropped))
        VOBJ_INTERNAL_ERROR();
    if (!dropped.HasFiles())
        return deNone;
    CArray<CUnicodeString> files;
    dropped.GetFiles(files);
    VObj::QuickSort(files.GetBuffer(), files.Size(),
                    [](const CUnicodeString& a, const CUnicodeString& b) { return a.Compare(b); });
    workspace.AddImageFiles(files, target, into);
    return proposedEffect;
}

void CViewDropTarget::OnDragLeave() {
    m_view->ClearDropPosition();
}

uint32_t CViewDropTarget::DragScrollStep(CPoint point, const std::function<uint32_t()>& step) {
    m_view->BeginDragScroll();
    uint32_t effect;
    // The catch runs EndDragScroll when the step throws, so the view is not left in its scrolling
    // state, and passes the exception on.
    try {
        effect = step();
    } catch (...) {
        m_view->EndDragScroll();
        throw;
    }
    m_view->EndDragScroll();
    // Only the flag is removed: 0x80000001 becomes 1, deCopy.
    if ((effect & deScroll) && m_view->IsPointInView(point))
        effect &= ~static_cast<uint32_t>(deScroll);
    return effect;
}

CPoint GetDragScrollDirection(VObj::CSize client, CPoint point) {
    // For a size of 100, values 0 to 10 give -1, 89 to 99 give 1, and 100 is already outside. For
    // a size of 15 the zones overlap from 4 to 10, where the first test wins with -1.
    auto axis = [](int32_t value, int32_t size) {
        if (value < 0 || value >= size)
            return 0;
        if (value < DragScrollInset)
            return -1;
        return value >= size - DragScrollInset ? 1 : 0;
    };
    return {axis(point.x, client.cx), axis(point.y, client.cy)};
}

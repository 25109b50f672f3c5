// Where a drop onto the page view goes, and its mark.
#include "shell/PageViewModel.h"

#include "platform/veltobj/Exception.h"
#include "shell/PageViewWindow.h"
#include "workspace/Batch.h"
#include "workspace/Document.h"
#include "workspace/Page.h"
#include "workspace/Workspace.h"

#include <algorithm>

using VObj::CPoint;
using VObj::CRect;

namespace {

// Within this distance of a cell's outer edge a drop goes beside the
// document, not into it.
constexpr int32_t DocumentEdge = 10;

// A placeholder counts as both the first and the last page of its document.
bool IsFirstOfDocument(const CPageThumbnail& cell) {
    return cell.IsPlaceholder() || !cell.GetItem().Prev();
}

bool IsLastOfDocument(const CPageThumbnail& cell) {
    return cell.IsPlaceholder() || !cell.GetItem().Next();
}

} // namespace

CWorkspace* CPageViewModel::GetWorkspace() {
    return m_batch ? m_batch->GetWorkspace() : nullptr;
}

bool CPageViewModel::CanDrop() {
    if (!m_batch)
        return false;
    // While batch types are locked, only a batch with a type UID takes drops.
    if (Workspace().AreBatchTypesLocked())
        return !m_batch->GetTypeUID(false).IsEmpty();
    return true;
}

bool CPageViewModel::IsPointInView(CPoint point) {
    return CRect(0, 0, m_client.cx, m_client.cy).Contains(point);
}

bool CPageViewModel::TrackDropPosition(CPoint point) {
    CPoint view = ClientToView(point);
    CPageThumbnail* cell = ThumbnailAt(view);
    CPageThumbnail* mark = nullptr;
    // The modes are 1 before the marked cell, 2 after it, 3 into its document at the front, 4 into
    // its document at the end, and 0 for no drop. With no cells the mark stays null in mode 2,
    // which GetDropPosition turns into the first place in the batch.
    int32_t mode = 2;
    if (cell) {
        mark = cell;
        const CRect& rect = cell->GetCellRect();
        bool left = view.x < (rect.left + rect.right) / 2;
        mode = left ? 1 : 2;
        if (cell->GetDocument()) {
            // For a document's first page in a cell from 100 to 220, x from 100 to 110 keeps mode
            // 1, beside the document, and 111 to 159 gives mode 3, inside it.
            if (left && IsFirstOfDocument(*cell) && view.x - rect.left > DocumentEdge)
                mode = 3;
            else if (!left && IsLastOfDocument(*cell) && rect.right - view.x > DocumentEdge)
                mode = 4;
        }
    } else if (!m_cells.IsEmpty()) {
        // Beside the cells: after the last cell of the row at the point.
        int32_t columns = m_cells.GetColumns();
        int32_t height = std::max(1, m_cells.GetCellSize().cy);
        if (view.y >= m_total.cy || view.y < 0) {
            mark = m_cells.Last();
        } else {
            // With 4 columns and 10 cells, a point in row 1 marks cell 7; in row 2 the 12 is cut
            // to 10 and cell 9 is marked.
            int64_t nextRow = int64_t{view.y / height + 1} * columns;
            mark = m_cells.At(static_cast<int32_t>(std::min<int64_t>(nextRow, m_cells.Size())) - 1);
        }
    }
    CWorkspace* workspace = GetWorkspace();
    if (mark && mark->GetDocument() && workspace && workspace->IsInternalDrag() &&
        workspace->GetSelectionKind() == ikDocument) {
        // Documents never go into a document.
        bool besideFirst = mode == 1 && IsFirstOfDocument(*mark);
        bool besideLast = mode == 2 && IsLastOfDocument(*mark);
        if (!besideFirst && !besideLast) {
            mark = nullptr;
            mode = 0;
        }
    }
    SetDropMark(mark, mode);
    return mode != 0;
}

void CPageViewModel::SetDropMark(CPageThumbnail* cell, int32_t mode) {
    if (cell == m_markCell && mode == m_markMode)
        return;
    // Reads the members when called, so the call before the assignment covers the old mark and the
    // one after it the new mark. Mode 0 must not get here, as GetDropMarkRect treats it as an
    // internal error. The old cell must still exist at the first call.
    auto repaint = [this] {
        CRect rect = GetDropMarkRect();
        rect.Inflate(2, 2);
        m_window.InvalidateView(rect);
    };
    if (m_markMode != 0)
        repaint();
    m_markCell = cell;
    m_markMode = mode;
    if (m_markMode != 0)
        repaint();
}

void CPageViewModel::ClearDropPosition() {
    if (m_markMode != 0)
        SetDropMark(nullptr, 0);
}

void CPageViewModel::GetDropPosition(CWorkspaceItem*& target, bool& into) {
    target = nullptr;
    into = false;
    if (m_markMode == 0 || !m_batch)
        return;
    CPageThumbnail* cell = m_markCell;
    // There is no item to drop after at the front, so the batch itself becomes the target with
    // into set.
    auto firstInBatch = [&] {
        target = m_batch;
        into = true;
    };
    switch (m_markMode) {
    case 1: {
        if (!cell) {
            firstInBatch();
            return;
        }
        CWorkspaceItem* thing = &cell->GetItem();
        // Before a document's first page means before the document, so the document's own
        // predecessor is taken. For a later page it is the previous page of the same document.
        if (cell->GetDocument() && IsFirstOfDocument(*cell))
            thing = cell->GetDocument();
        target = thing->Prev();
        if (!target)
            firstInBatch();
        return;
    }
    case 2:
        if (!cell) {
            firstInBatch();
            return;
        }
        target = &cell->GetItem();
        // After the last page in mode 2 means after the whole document; mode 4 is the one that
        // stays inside.
        if (cell->GetDocument() && IsLastOfDocument(*cell))
            target = cell->GetDocument();
        return;
    case 3:
        VOBJ_VERIFY(cell && cell->GetDocument());
        target = cell->GetDocument();
        into = true;
        return;
    case 4:
        VOBJ_VERIFY(cell && cell->GetDocument());
        target = &cell->GetItem();
        // A placeholder's item is the document itself, so the drop goes into it; otherwise it goes
        // after the last page.
        into = cell->IsPlaceholder();
        return;
    default:
        VOBJ_INTERNAL_ERROR();
    }
}

CRect CPageViewModel::GetDropMarkRect() const {
    // Without a cell, mode 2 draws its mark from x 1 to 7 at the view's left edge.
    CRect base(-6, 0, -6, GetCellSize().cy);
    if (m_markCell) {
        base = m_markCell->GetCellRect();
        // For a cell from 100 to 220 this leaves 110 to 210. Modes 1 and 2 then give 97 to 103 and
        // 217 to 223, centred on the cell's edges, while modes 3 and 4 give 110 to 114 and 206 to
        // 210, inside the document.
        base.Inflate(-DocumentEdge, -20);
    }
    int32_t l = base.left;
    int32_t r = base.right;
    switch (m_markMode) {
    case 1:
        return {l - 13, base.top, l - 7, base.bottom};
    case 2:
        return {r + 7, base.top, r + 13, base.bottom};
    case 3:
        return {l, base.top, l + 4, base.bottom};
    case 4:
        return {r - 4, base.top, r, base.bottom};
    default:
        VOBJ_INTERNAL_ERROR();
    }
}

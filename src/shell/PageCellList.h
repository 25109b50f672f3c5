#pragma once

#include "platform/veltobj/Geometry.h"
#include "shell/PageThumbnail.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CDocument;
class CThumbnailImageStorage;
class CWorkspaceItem;

// One row's part of a document's caption strip.
struct CCaptionSegment {
    VObj::CRect Rect;
    // The document's first row: no "<< " in front.
    bool First = false;
    // Not its last row: " >>" behind.
    bool Leading = false;
};

// The cells of the page view in display order, the index from page (or
// empty document) to cell, and the flow grid they are laid out in: every
// cell has the same size, rows fill the client width (at least one cell a
// row), so a cell's place follows from its position. Main thread only.
class CPageCellList {
public:
    explicit CPageCellList(CThumbnailImageStorage& storage);
    ~CPageCellList();
    CPageCellList(const CPageCellList&) = delete;
    CPageCellList& operator=(const CPageCellList&) = delete;

    int32_t Size() const { return static_cast<int32_t>(m_cells.size()); }
    bool IsEmpty() const { return m_cells.empty(); }
    // Null outside 0 .. Size() - 1.
    CPageThumbnail* At(int32_t index) const;
    CPageThumbnail* First() const { return At(0); }
    CPageThumbnail* Last() const { return At(Size() - 1); }
    // The cell of a page, or the placeholder of an empty document.
    CPageThumbnail* Find(const CWorkspaceItem* item) const;
    void Clear();

    // What the view shows of a batch's children in order: loose pages, the
    // pages of each document, an empty document for its placeholder.
    static void AppendDisplayItems(CWorkspaceItem& batch, std::vector<CWorkspaceItem*>& items);
    // The item shown after an item (a page or an empty document), none at
    // the end of the batch.
    static CWorkspaceItem* NextDisplayItem(CWorkspaceItem& item);

    // Cells for new items in display order, each put before the cell of the
    // item shown after it; answers the first new cell.
    CPageThumbnail* CreateThumbnails(const std::vector<CWorkspaceItem*>& items);
    // Deletes the cells (their nodes go with them).
    void Remove(const std::vector<CPageThumbnail*>& cells);

    // The grid: the cell size and the client width it flows in.
    void SetGrid(VObj::CSize cell, int32_t clientWidth);
    VObj::CSize GetCellSize() const { return m_cell; }
    int32_t GetColumns() const { return m_columns; }
    // Lays the cells out from the start of the row before the given cell's
    // (every cell when none is given, or when the grid changed).
    void LayoutFrom(const CPageThumbnail* cell);
    // (0, 0) without cells; else full rows wide and down to the last cell.
    VObj::CSize GetTotalSize() const;
    // The cell under a point (view coordinates); none between or outside
    // the cells.
    CPageThumbnail* ThumbnailAt(VObj::CPoint point) const;
    // Calls f for every cell that intersects the rectangle, in order.
    template <typename F>
    void ForEachCellIn(const VObj::CRect& rect, F&& f) const;
    // The caption segments of a document shown here, one per row its cells
    // take, only the rows the rectangle meets.
    std::vector<CCaptionSegment> GetCaptionSegments(const CDocument& document,
                                                    const VObj::CRect& rows) const;

private:
    void Renumber(int32_t from);
    VObj::CRect CellRectAt(int32_t index) const;

    CThumbnailImageStorage& m_storage;
    std::vector<std::unique_ptr<CPageThumbnail>> m_cells;
    std::unordered_map<const CWorkspaceItem*, CPageThumbnail*> m_index;
    VObj::CSize m_cell;
    int32_t m_clientWidth = 0;
    int32_t m_columns = 1;
    // The grid the cells were last laid out in.
    VObj::CSize m_laidOutCell;
    int32_t m_laidOutColumns = 0;
};

template <typename F>
void CPageCellList::ForEachCellIn(const VObj::CRect& rect, F&& f) const {
    if (m_cells.empty() || m_cell.cx <= 0 || m_cell.cy <= 0)
        return;
    VObj::CRect area =
        rect.Intersected(VObj::CRect(0, 0, m_columns * m_cell.cx, Last()->GetCellRect().bottom));
    if (area.IsEmpty())
        return;
    int32_t firstColumn = area.left / m_cell.cx;
    int32_t lastColumn = std::min(m_columns - 1, (area.right - 1) / m_cell.cx);
    for (int32_t row = area.top / m_cell.cy; row <= (area.bottom - 1) / m_cell.cy; ++row)
        for (int32_t column = firstColumn; column <= lastColumn; ++column) {
            CPageThumbnail* cell = At(row * m_columns + column);
            if (!cell)
                return;
            f(*cell);
        }
}

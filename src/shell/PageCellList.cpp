/*
 * Keeps three things in step as items come and go: the cell vector, the map from item to cell, and
 * the list and position each cell stores for itself. CreateThumbnails and Remove change the order
 * and renumber but move no rectangles, so LayoutFrom has to run after them, and SetGrid before it.
 * ThumbnailAt works from the grid alone, while GetTotalSize and GetCaptionSegments read rectangles
 * stored by the last layout.
 */
#include "shell/PageCellList.h"

#include "platform/veltobj/Exception.h"
#include "shell/PageViewGeometry.h"
#include "shell/ThumbnailImageStorage.h"
#include "workspace/Document.h"
#include "workspace/Page.h"

#include <algorithm>
#include <unordered_set>

using VObj::CPoint;
using VObj::CRect;
using VObj::CSize;

CPageCellList::CPageCellList(CThumbnailImageStorage& storage) : m_storage(storage) {}

CPageCellList::~CPageCellList() {
    Clear();
}

CPageThumbnail* CPageCellList::At(int32_t index) const {
    if (index < 0 || index >= Size())
        return nullptr;
    return m_cells[static_cast<size_t>(index)].get();
}

CPageThumbnail* CPageCellList::Find(const CWorkspaceItem* item) const {
    auto found = m_index.find(item);
    return found == m_index.end() ? nullptr : found->second;
}

void CPageCellList::Clear() {
    // The index holds bare pointers to the cells, so it is emptied before they are deleted. A cell
    // with a node calls the storage from its destructor, so the storage must outlive the list.
    m_index.clear();
    m_cells.clear();
}

void CPageCellList::AppendDisplayItems(CWorkspaceItem& batch, std::vector<CWorkspaceItem*>& items) {
    for (CWorkspaceItem* child = batch.First(); child; child = child->Next()) {
        // Loose page A, document {B, C} and empty document D come out as A, B, C, D; a document
        // with pages is not listed itself.
        if (child->GetKind() == ikPage || !child->HasChildren()) {
            VOBJ_VERIFY(child->GetKind() == ikPage || child->GetKind() == ikDocument);
            items.push_back(child);
            continue;
        }
        VOBJ_VERIFY(child->GetKind() == ikDocument);
        for (CWorkspaceItem* page = child->First(); page; page = page->Next())
            items.push_back(page);
    }
}

CWorkspaceItem* CPageCellList::NextDisplayItem(CWorkspaceItem& item) {
    CWorkspaceItem* current = &item;
    // The last page of a document climbs to the document, so the search goes on among the batch's
    // children: with document {B, C} before loose page E, B gives C and C gives E.
    if (current->GetKind() == ikDocument ||
        (current->Parent() && current->Parent()->GetKind() == ikDocument && !current->Next()))
        current = current->GetKind() == ikDocument ? current : current->Parent();
    CWorkspaceItem* sibling = current->Next();
    if (!sibling || !sibling->HasChildren())
        return sibling;
    VOBJ_VERIFY(sibling->GetKind() == ikDocument);
    return sibling->First();
}

CPageThumbnail* CPageCellList::CreateThumbnails(const std::vector<CWorkspaceItem*>& items) {
    if (items.empty())
        return nullptr;
    // Runs of items that follow each other on screen go in one piece before
    // the cell shown after the run (at the end when it has none).
    std::unordered_map<const CPageThumbnail*, std::vector<std::unique_ptr<CPageThumbnail>>> before;
    std::vector<std::unique_ptr<CPageThumbnail>> atEnd;
    std::vector<std::unique_ptr<CPageThumbnail>> run;
    for (size_t i = 0; i < items.size(); ++i) {
        auto cell = std::make_unique<CPageThumbnail>(*items[i], m_storage);
        // A second cell for the same item is an internal error.
        VOBJ_VERIFY(m_index.emplace(items[i], cell.get()).second);
        run.push_back(std::move(cell));
        // With P3 on screen, new P1 and P2 before it form one run that lands in before[P3]; new P2
        // and P4 around it form two runs, as P2 is followed by P3 and not by the next new item.
        CWorkspaceItem* follower = NextDisplayItem(*items[i]);
        if (i + 1 < items.size() && follower == items[i + 1])
            continue;
        CPageThumbnail* place = Find(follower);
        std::vector<std::unique_ptr<CPageThumbnail>>& target = place ? before[place] : atEnd;
        for (auto& made : run)
            target.push_back(std::move(made));
        run.clear();
    }
    CPageThumbnail* first = Find(items.front());
    std::vector<std::unique_ptr<CPageThumbnail>> cells;
    cells.reserve(m_cells.size() + items.size());
    for (auto& cell : m_cells) {
        // Looked up while the vector still owns the cell; after the move below, get() would be
        // null.
        auto found = before.find(cell.get());
        if (found != before.end())
            for (auto& made : found->second)
                cells.push_back(std::move(made));
        cells.push_back(std::move(cell));
    }
    for (auto& made : atEnd)
        cells.push_back(std::move(made));
    m_cells = std::move(cells);
    // New cells receive their m_list here; until then their GetPrevious and GetNext answer null.
    Renumber(0);
    return first;
}

void CPageCellList::Remove(const std::vector<CPageThumbnail*>& cells) {
    if (cells.empty())
        return;
    std::unordered_set<const CPageThumbnail*> gone(cells.begin(), cells.end());
    int32_t from = Size();
    for (const CPageThumbnail* cell : cells) {
        VOBJ_VERIFY(cell->m_list == this);
        from = std::min(from, cell->m_index);
        // The key is read from the cell, so this has to come before erase_if deletes it.
        m_index.erase(&cell->GetItem());
    }
    std::erase_if(m_cells, [&](const std::unique_ptr<CPageThumbnail>& cell) {
        return gone.count(cell.get()) != 0;
    });
    // Cells before the first removed one keep their numbers: removing 3 and 7 out of ten renumbers
    // from 3 on.
    Renumber(from);
}

void CPageCellList::Renumber(int32_t from) {
    for (int32_t i = std::max(0, from); i < Size(); ++i) {
        m_cells[static_cast<size_t>(i)]->m_list = this;
        m_cells[static_cast<size_t>(i)]->m_index = i;
    }
}

void CPageCellList::SetGrid(CSize cell, int32_t clientWidth) {
    m_cell = cell;
    m_clientWidth = clientWidth;
    // A 450 wide client with 100 wide cells gets 4 columns, an 80 wide one still gets 1, so
    // m_columns can be divided by.
    m_columns = cell.cx > 0 ? std::max(1, clientWidth / cell.cx) : 1;
}

CRect CPageCellList::CellRectAt(int32_t index) const {
    // With 4 columns of 100 x 150 cells, index 6 is column 2 of row 1, at (200, 150).
    int32_t x = (index % m_columns) * m_cell.cx;
    int32_t y = (index / m_columns) * m_cell.cy;
    return {x, y, x + m_cell.cx, y + m_cell.cy};
}

void CPageCellList::LayoutFrom(const CPageThumbnail* cell) {
    int32_t start = 0;
    if (cell && m_laidOutCell == m_cell && m_laidOutColumns == m_columns) {
        VOBJ_VERIFY(cell->m_list == this);
        // From the start of the row that holds the cell before it.
        start = std::max(0, cell->m_index - 1);
        // With 4 columns and cell 8, start goes from 7 to 4. Earlier cells keep their rectangles,
        // since those depend only on position and grid.
        start -= start % m_columns;
    }
    m_laidOutCell = m_cell;
    m_laidOutColumns = m_columns;
    for (int32_t i = start; i < Size(); ++i)
        m_cells[static_cast<size_t>(i)]->SetCellRect(CellRectAt(i));
}

CSize CPageCellList::GetTotalSize() const {
    if (m_cells.empty())
        return {};
    VOBJ_VERIFY(m_cell.cx > 0);
    return {m_cell.cx * m_columns, Last()->GetCellRect().bottom};
}

CPageThumbnail* CPageCellList::ThumbnailAt(CPoint point) const {
    if (point.x < 0 || point.y < 0 || m_cell.cx <= 0 || m_cell.cy <= 0)
        return nullptr;
    int32_t column = point.x / m_cell.cx;
    // Without this check a point right of the last column would hit a cell of the next row.
    if (column >= m_columns)
        return nullptr;
    // Computed in 64 bits, as a far-off point could overflow. Free places in the last row give an
    // index past the end and so null.
    int64_t index = int64_t{point.y / m_cell.cy} * m_columns + column;
    return index < Size() ? At(static_cast<int32_t>(index)) : nullptr;
}

std::vector<CCaptionSegment> CPageCellList::GetCaptionSegments(const CDocument& document,
                                                               const CRect& rows) const {
    std::vector<CCaptionSegment> segments;
    // An empty document is its own key in the index, through its placeholder.
    const CWorkspaceItem* firstItem = document.HasChildren() ? document.First() : &document;
    const CWorkspaceItem* lastItem = document.HasChildren() ? document.Last() : &document;
    CPageThumbnail* first = Find(firstItem);
    CPageThumbnail* last = Find(lastItem);
    VOBJ_VERIFY(first && last && m_cell.cy > 0);
    int32_t firstRow = first->m_index / m_columns;
    int32_t lastRow = last->m_index / m_columns;
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        int32_t top = row * m_cell.cy;
        if (top >= rows.bottom || top + m_cell.cy <= rows.top)
            continue;
        // With 4 columns, a document in cells 2 to 9 gives the segments 2 to 3, 4 to 7 and 8 to 9.
        int32_t from = std::max(first->m_index, row * m_columns);
        int32_t to = std::min(last->m_index, row * m_columns + m_columns - 1);
        CRect rect(At(from)->GetCellRect().left, top, At(to)->GetCellRect().right,
                   top + DocumentStripHeight);
        segments.push_back({rect, row == firstRow, row != lastRow});
    }
    return segments;
}

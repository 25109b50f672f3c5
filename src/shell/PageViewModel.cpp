/*
 * Shows a batch as a grid of page cells and turns changes of scale, client size, scroll position
 * and content into layout, loading and redrawing. m_cells holds the cells, m_storage loads their
 * images and m_window is told what to redraw. Changes to the cells run in a fixed order: create or
 * remove them, let Layout place them and set m_total, let UpdateScrollSizes clamp m_scroll to it,
 * then invalidate. m_focused, m_markCell and the tool refer to cells and must be let go before
 * those cells are removed. View coordinates are client coordinates plus m_scroll.
 */
#include "shell/PageViewModel.h"

#include "platform/veltobj/Exception.h"
#include "shell/PageViewWindow.h"
#include "shell/ShellSettings.h"
#include "workspace/Batch.h"
#include "workspace/Document.h"
#include "workspace/Page.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <unordered_set>

using VObj::CPoint;
using VObj::CRect;
using VObj::CSize;

CPageViewModel::CPageViewModel(IPageViewWindow& window, IThumbnailLoader& loader)
    : m_window(window), m_storage(*this, loader), m_cells(m_storage) {}

CPageViewModel::~CPageViewModel() = default;

CWorkspace& CPageViewModel::Workspace() const {
    // Calling this without a shown batch is an internal error, so callers that can run without one
    // test m_batch first.
    VOBJ_VERIFY(m_batch);
    return m_batch->GetWorkspaceRef();
}

// ---- Scale and geometry.

TThumbnailScale CPageViewModel::GetScale() const {
    // The scale is read from the shell settings on each call. After it changes, Relayout or
    // ApplyScale has to run, or GetCellSize no longer matches the cells as they were placed.
    return GetShellSettings().ThumbnailScale;
}

void CPageViewModel::SetScale(TThumbnailScale scale) {
    GetShellSettings().ThumbnailScale = scale;
}

CSize CPageViewModel::GetCellSize() const {
    TThumbnailScale scale = GetScale();
    return scale == tsZoom ? m_zoomCell : CalculateCellSize(m_client, scale);
}

CRect CPageViewModel::GetClientRectInView() const {
    return {m_scroll.x, m_scroll.y, m_scroll.x + m_client.cx, m_scroll.y + m_client.cy};
}

CPoint CPageViewModel::ClientToView(CPoint point) const {
    return {point.x + m_scroll.x, point.y + m_scroll.y};
}

CRect CPageViewModel::ViewToClient(const CRect& rect) const {
    CRect client = rect;
    client.Offset(-m_scroll.x, -m_scroll.y);
    return client;
}

CPageThumbnail* CPageViewModel::ThumbnailAt(CPoint viewPoint) const {
    return m_cells.ThumbnailAt(viewPoint);
}

CRect CPageViewModel::GetFocusRect(const CPageThumbnail& cell) {
    CRect focus = cell.GetImageRect();
    focus.Inflate(5, 5);
    return focus;
}

void CPageViewModel::InvalidateCell(const CPageThumbnail& cell) {
    m_window.InvalidateView(cell.GetCellRect());
}

CPageThumbnail& CPageViewModel::CellOf(const CWorkspaceItem* item) const {
    CPageThumbnail* cell = m_cells.Find(item);
    VOBJ_VERIFY(cell);
    return *cell;
}

void CPageViewModel::SetFocused(CPageThumbnail* cell) {
    if (cell == m_focused)
        return;
    // Both the cell losing the focus and the one gaining it are redrawn. Null is allowed and
    // clears the focus.
    if (m_focused)
        InvalidateCell(*m_focused);
    m_focused = cell;
    if (m_focused)
        InvalidateCell(*m_focused);
}

// ---- Layout.

void CPageViewModel::Layout(const CPageThumbnail* from) {
    // Started at Zoom (the scale is a setting, the zoom cell is not): one
    // step above the one-page cell, as when Zoom is chosen.
    if (GetScale() == tsZoom && (m_zoomCell.cx <= 0 || m_zoomCell.cy <= 0))
        m_zoomCell = CalculateZoomCell(CalculateCellSize(m_client, tsZoom), m_client, true);
    // The grid must be set before the cells are placed, and the total read after. Until
    // UpdateScrollSizes runs, m_scroll may lie beyond the new total.
    m_cells.SetGrid(GetCellSize(), m_client.cx);
    m_cells.LayoutFrom(from);
    m_total = m_cells.GetTotalSize();
}

void CPageViewModel::UpdateScrollSizes() {
    CSize cell = GetCellSize();
    int32_t across = std::max(1, m_client.cx / 10);
    // If a whole cell fits the client height, a line is one row of cells; otherwise it is a tenth
    // of the client. Cells of 300 in a client of 900 give 300, cells of 1200 give 90. The lower
    // bound of 1 keeps a tiny client scrollable.
    m_line = m_client.cy >= cell.cy ? CSize{across, std::max(1, cell.cy)}
                                    : CSize{across, std::max(1, m_client.cy / 10)};
    m_scroll.x = std::clamp(m_scroll.x, 0, std::max(0, m_total.cx - m_client.cx));
    m_scroll.y = std::clamp(m_scroll.y, 0, std::max(0, m_total.cy - m_client.cy));
    m_window.OnScrollChanged();
}

void CPageViewModel::Clear() {
    // The tool is cancelled while its cell still exists, and the pointers below are emptied before
    // the cells go. The band flag is dropped directly, because EndRubberBand would move the focus
    // and could select the batch being left.
    CancelTool();
    m_bandActive = false;
    m_pressSet = false;
    m_focused = nullptr;
    m_markCell = nullptr;
    m_markMode = 0;
    m_cells.Clear();
    m_total = {};
}

void CPageViewModel::Fill() {
    std::vector<CWorkspaceItem*> items;
    CPageCellList::AppendDisplayItems(*m_batch, items);
    m_cells.CreateThumbnails(items);
    Layout(nullptr);
    // Loading starts with the visible screen and the one below it. m_batch must be set and
    // m_scroll final by now, since both decide which cells are queued.
    m_loadDownward = true;
    QueueVisibleThumbnails();
}

void CPageViewModel::SetShownBatch(CBatch* batch) {
    if (batch == m_batch)
        return;
    // The order matters: the old cells go while the old batch is still set, and the scroll
    // position returns to the origin before Fill queues the images visible there.
    Clear();
    m_batch = batch;
    m_scroll = {};
    if (m_batch)
        Fill();
    UpdateScrollSizes();
    m_window.InvalidateAll();
}

CPageThumbnail* CPageViewModel::FindAnchor() const {
    CRect client = GetClientRectInView();
    auto visible = [&](const CPageThumbnail* cell) {
        return !cell->GetCellRect().Intersected(client).IsEmpty();
    };
    // The cell to keep in sight is the focused one if any part of it shows, else the first
    // selected one from the top left on, else the top left cell. The walk stops at the first cell
    // outside the client. The result is null when no cell lies at the corner.
    if (m_focused && visible(m_focused))
        return m_focused;
    CPageThumbnail* topLeft = ThumbnailAt(client.TopLeft());
    for (CPageThumbnail* cell = topLeft; cell && visible(cell); cell = cell->GetNext())
        if (cell->GetItem().IsSelected())
            return cell;
    return topLeft;
}

void CPageViewModel::LayoutAroundTop(const CPageThumbnail* anchor) {
    m_window.SetRedraw(false);
    Layout(nullptr);
    UpdateScrollSizes();
    m_storage.Restart();
    // The anchor's top is read only now, after the layout has moved it. ScrollTo clamps, so an
    // anchor near the end may come to rest below the top edge.
    if (anchor)
        ScrollTo({m_scroll.x, anchor->GetCellRect().top});
    m_window.SetRedraw(true);
    m_window.InvalidateAll();
}

void CPageViewModel::Relayout() {
    // Ending the band can scroll and move the focus, so it comes before a reference point or
    // anchor is chosen.
    EndRubberBand();
    TThumbnailScale scale = GetScale();
    if (scale == tsZoom && !m_cells.IsEmpty()) {
        // The page point under the pointer (or the centre) stays where it is.
        CPoint reference;
        if (!m_window.GetCursorPoint(reference))
            reference = {m_client.cx / 2, m_client.cy / 2};
        CPoint view = ClientToView(reference);
        CPageThumbnail* anchor = ThumbnailAt(view);
        CPoint pagePoint;
        if (anchor) {
            CRect image = anchor->GetImageRect();
            // A pointer in a cell's margin is moved to the nearest image pixel, and the reference
            // moves with it: at client x 10 and view x 110, an image starting at 115 gives inside
            // 115 and reference 15. The upper bound is kept from falling below the lower one for
            // an empty image.
            CPoint inside{std::clamp(view.x, image.left, std::max(image.left, image.right - 1)),
                          std::clamp(view.y, image.top, std::max(image.top, image.bottom - 1))};
            reference.x += inside.x - view.x;
            reference.y += inside.y - view.y;
            // The page point is taken with the old image rectangle; after the layout the same
            // point is converted back through the new one.
            pagePoint = anchor->ViewToPage(inside);
        }
        m_window.SetRedraw(false);
        Layout(nullptr);
        UpdateScrollSizes();
        m_storage.Restart();
        if (anchor) {
            CPoint moved = anchor->PageToView(pagePoint);
            // If the page point is now at view x 400 and belongs at client x 150, the view scrolls
            // to 250, within the limits of ScrollTo.
            ScrollTo({moved.x - reference.x, moved.y - reference.y});
        }
        m_window.SetRedraw(true);
        m_window.InvalidateAll();
    } else {
        LayoutAroundTop(FindAnchor());
    }
    // The tool was made for the old geometry, so it is created again with the same command; at the
    // grid scales it ends instead.
    RemakeTool(scale == tsSingle || scale == tsZoom);
    m_window.OnScaleChanged();
}

void CPageViewModel::ShowPage(CPage& page) {
    VOBJ_VERIFY(page.GetBatch() == m_batch);
    // The page is selected before the layout, so a tool that Relayout creates again works on this
    // page. At Single the selection is enough; from Zoom the view goes back to Single.
    Workspace().SelectItem(&page, false, false);
    if (GetScale() == tsSingle)
        return;
    SetScale(tsSingle);
    Relayout();
}

void CPageViewModel::Zoom(bool in) {
    TThumbnailScale scale = GetScale();
    // This branch changes the zoom cell: either direction at Zoom, and the step in from Single.
    // The other cases only move along the list of scales.
    if ((in && scale == tsSingle) || scale == tsZoom) {
        if (scale == tsZoom && in && m_total.cy > ZoomTotalHeightLimit)
            return;
        CSize grid = CalculateCellSize(m_client, scale);
        if (scale == tsSingle) {
            // Coming from Single, the zoom cell starts as the one-page cell, so the step below
            // enlarges exactly what is on the screen.
            m_zoomCell = grid;
            SetScale(tsZoom);
        }
        CSize next = CalculateZoomCell(m_zoomCell, m_client, in);
        if (!in) {
            // The step out stays at Zoom while the cell exceeds the one-page cell in at least one
            // direction. Once it does not, there is nothing left to scroll within a page and the
            // scale becomes Single.
            if (grid.cx < next.cx || grid.cy < next.cy)
                m_zoomCell = next;
            else
                SetScale(tsSingle);
        } else if (next.cx > ZoomCellLimit || next.cy > ZoomCellLimit) {
            // The scale was already set to Zoom when coming from Single, so it is put back before
            // leaving without a layout.
            SetScale(scale);
            return;
        } else {
            m_zoomCell = next;
        }
    } else if (in) {
        SetScale(GetNextScale(scale));
    } else if (scale == tsTiny) {
        return;
    } else {
        SetScale(GetPreviousScale(scale));
    }
    Relayout();
}

void CPageViewModel::ApplyScale() {
    // Called once the setting has changed: choosing Zoom always starts one step above the one-page
    // cell, whatever zoom cell was used before.
    if (GetScale() == tsZoom)
        m_zoomCell = CalculateZoomCell(CalculateCellSize(m_client, tsZoom), m_client, true);
    Relayout();
}

void CPageViewModel::SetClientSize(CSize size) {
    if (size == m_client)
        return;
    m_client = size;
    CPageThumbnail* anchor = nullptr;
    if (GetScale() == tsZoom) {
        CSize grid = CalculateCellSize(size, tsZoom);
        // While the zoom cell is larger than the one-page cell of the new client in some
        // direction, the cells keep their places and only the scroll range changes. Otherwise Zoom
        // would show no more than Single, and the view falls back to it.
        if (m_zoomCell.cx > grid.cx || m_zoomCell.cy > grid.cy) {
            UpdateScrollSizes();
            return;
        }
        // The cell in the middle of the client is preferred, as it is the page being looked at;
        // FindAnchor serves when the middle lies between or beyond cells.
        anchor = ThumbnailAt(ClientToView({size.cx / 2, size.cy / 2}));
        if (!anchor)
            anchor = FindAnchor();
        SetScale(tsSingle);
    } else {
        anchor = FindAnchor();
    }
    LayoutAroundTop(anchor);
    RemakeTool(GetScale() == tsSingle);
    m_window.OnScaleChanged();
}

void CPageViewModel::SetDeviceScale(CDeviceScale scale) {
    if (scale == m_deviceScale)
        return;
    m_deviceScale = scale;
    // Every bitmap was made for the other density.
    m_storage.Restart();
    m_window.InvalidateAll();
}

// ---- Scrolling.

void CPageViewModel::ScrollTo(CPoint position) {
    CPoint target{std::clamp(position.x, 0, std::max(0, m_total.cx - m_client.cx)),
                  std::clamp(position.y, 0, std::max(0, m_total.cy - m_client.cy))};
    // A scroll that changes nothing after clamping ends here, without notices or new loading.
    if (target == m_scroll)
        return;
    int32_t dy = target.y - m_scroll.y;
    m_scroll = target;
    m_window.OnScrollChanged();
    m_window.InvalidateAll();
    // Only vertical movement queues images, and its direction decides on which side GetLoadRect
    // looks a screen ahead.
    if (dy != 0) {
        m_loadDownward = dy > 0;
        QueueVisibleThumbnails();
    }
}

int32_t CPageViewModel::OnScroll(bool vertical, TScrollRequest request, int32_t position) {
    int32_t current = vertical ? m_scroll.y : m_scroll.x;
    int32_t line = vertical ? m_line.cy : m_line.cx;
    int32_t page = vertical ? m_client.cy : m_client.cx;
    int32_t cellHeight = GetCellSize().cy;
    bool rows = vertical && cellHeight > 0 && cellHeight <= m_client.cy;
    if (rows && (request == srThumbTrack || request == srThumbPosition)) {
        // Snap to a row, never past the top of the last row.
        int64_t e = cellHeight;
        int64_t lastRow = m_cells.IsEmpty() ? 0 : m_cells.Last()->GetCellRect().top / e;
        // With rows of 200, position 290 gives (290 + 100) / 200 = 1 and snaps to 200, while 310
        // snaps to 400. The 64-bit sum cannot overflow for a position near the limit.
        position = static_cast<int32_t>(
            e * std::min(lastRow, (static_cast<int64_t>(std::max(0, position)) + e / 2) / e));
    }
    if (rows && request == srPageDown)
        request = srLineDown;
    int32_t target = current;
    switch (request) {
    case srLineUp:
        target = current - line;
        break;
    case srLineDown:
        target = current + line;
        break;
    case srPageUp:
        target = current - page;
        break;
    case srPageDown:
        target = current + page;
        break;
    case srThumbTrack:
    case srThumbPosition:
        target = position;
        break;
    case srTop:
        target = 0;
        break;
    case srBottom:
        // This lies past the last valid position on purpose; ScrollTo clamps it to the end.
        target = vertical ? m_total.cy : m_total.cx;
        break;
    }
    if (vertical)
        ScrollTo({m_scroll.x, target});
    else
        ScrollTo({target, m_scroll.y});
    // The position reached is returned, not the one asked for, so the caller can place the thumb
    // where the view really is.
    return vertical ? m_scroll.y : m_scroll.x;
}

void CPageViewModel::EnsureVisible(const CPageThumbnail& cell) {
    CRect rect = cell.GetCellRect();
    CRect client = GetClientRectInView();
    // Only the vertical position is adjusted, and by the least distance that brings the edge in.
    // The top is tested first, so a cell reaching out on both sides is aligned at its top.
    if (rect.top < client.top)
        ScrollBy(0, rect.top - client.top);
    else if (rect.bottom > client.bottom)
        ScrollBy(0, rect.bottom - client.bottom);
}

// ---- Painting.

std::vector<CPageThumbnail*> CPageViewModel::GetCellsToPaint(const CRect& clip) const {
    std::vector<CPageThumbnail*> cells;
    CRect client = GetClientRectInView();
    CSize cell = GetCellSize();
    // Half-visible cells stay empty, so they never start loading.
    bool wholeOnly =
        GetScale() != tsZoom && client.Height() >= cell.cy && client.Width() >= cell.cx;
    m_cells.ForEachCellIn(clip, [&](CPageThumbnail& c) {
        const CRect& r = c.GetCellRect();
        // The cell's centre decides. Where a cell is larger than the client, or at Zoom, the test
        // is skipped, as a page could otherwise fill the screen with its centre outside and not be
        // painted.
        if (wholeOnly && !client.Contains({(r.left + r.right) / 2, (r.top + r.bottom) / 2}))
            return;
        cells.push_back(&c);
    });
    return cells;
}

std::vector<CDocument*> CPageViewModel::GetDocumentsInClient() const {
    std::vector<CDocument*> documents;
    m_cells.ForEachCellIn(GetClientRectInView(), [&](CPageThumbnail& cell) {
        CDocument* document = cell.GetDocument();
        // Neighbouring cells of one document are caught here; the sort and unique below catch the
        // rest. The result is therefore ordered by address, not by position on the screen.
        if (document && (documents.empty() || documents.back() != document))
            documents.push_back(document);
    });
    std::sort(documents.begin(), documents.end());
    documents.erase(std::unique(documents.begin(), documents.end()), documents.end());
    return documents;
}

// ---- Loading.

CRect CPageViewModel::GetLoadRect() const {
    CRect load = GetClientRectInView();
    // One more screen is added in the direction of the last vertical scroll: at scroll position
    // 600 with a client of 400, downward gives 600 to 1400, upward 200 to 1000. The cut with the
    // total drops what lies outside the content.
    if (m_loadDownward)
        load.bottom += m_client.cy;
    else
        load.top -= m_client.cy;
    return load.Intersected(CRect(0, 0, m_total.cx, m_total.cy));
}

int32_t CPageViewModel::GetMostCellsInLoadRect() const {
    CSize cell = GetCellSize();
    if (cell.cx <= 0 || cell.cy <= 0)
        return 1;
    int64_t columns = std::max(1, m_client.cx / cell.cx);
    int64_t span = std::max(1, 2 * m_client.cy);
    // The rectangle may begin in the middle of a row. With a client of 400 and cells of 200 the
    // span of 800 can touch five rows, not four: (800 + 198) / 200 + 1.
    int64_t rows = (span + cell.cy - 2) / cell.cy + 1;
    return static_cast<int32_t>(std::min<int64_t>(columns * rows, INT32_MAX - 1));
}

void CPageViewModel::InvalidateThumbnail(CPageThumbnail& cell) {
    InvalidateCell(cell);
}

void CPageViewModel::StartLoading() {
    // Loading runs off a window timer: this starts it, and OnLoadingTimer passes each call on to
    // m_storage.
    m_window.StartLoadingTimer();
}

bool CPageViewModel::OnLoadingTimer() {
    return m_storage.LoadNext();
}

void CPageViewModel::QueueVisibleThumbnails() {
    m_cells.ForEachCellIn(GetLoadRect(), [](CPageThumbnail& cell) { cell.EnsureImage(); });
}

// ---- Notices.

void CPageViewModel::CheckNotice(const CWorkspaceItemList& items) const {
    VOBJ_VERIFY(!items.IsEmpty() && m_batch && items[0]->GetBatch() == m_batch);
}

void CPageViewModel::InsertCells(const std::vector<CWorkspaceItem*>& items) {
    VOBJ_VERIFY(!items.empty());
    CPageThumbnail* first = m_cells.CreateThumbnails(items);
    // Cells before the first new one keep their places, so the layout starts there.
    Layout(first);
    UpdateScrollSizes();
    m_window.InvalidateAll();
}

void CPageViewModel::OnPagesInserted(const CWorkspaceItemList& pages) {
    CheckNotice(pages);
    InsertCells({pages.begin(), pages.end()});
}

void CPageViewModel::OnDocumentsInserted(const CWorkspaceItemList& documents) {
    CheckNotice(documents);
    std::vector<CWorkspaceItem*> items;
    for (CWorkspaceItem* document : documents) {
        // A document without pages is shown by a placeholder cell of its own, one with pages only
        // by their cells.
        if (!document->HasChildren())
            items.push_back(document);
        for (CWorkspaceItem* page = document->First(); page; page = page->Next())
            items.push_back(page);
    }
    InsertCells(items);
}

void CPageViewModel::RemoveCells(std::vector<CPageThumbnail*> cells) {
    int32_t lowest = m_cells.Size();
    for (CPageThumbnail* cell : cells) {
        lowest = std::min(lowest, cell->GetIndex());
        if (cell == m_focused)
            m_focused = nullptr;
        if (cell == m_markCell) {
            m_markCell = nullptr;
            m_markMode = 0;
        }
        // The tool holds a reference to its cell, so it has to end before that cell is removed.
        if (m_tool && &m_tool->GetCell() == cell)
            CancelTool();
        if (CPage* page = cell->GetPage())
            m_storage.DropZoomBitmap(page->GetId());
    }
    // The cell before the lowest removed one survives and marks where to go on. Removing 3 and 5
    // of eight remembers 2, whose next cell is then the old 4. With nothing remembered everything
    // is laid out again; with nothing after it only the total changes.
    CPageThumbnail* remembered = m_cells.At(lowest - 1);
    m_cells.Remove(cells);
    if (!remembered)
        Layout(nullptr);
    else if (remembered->GetNext())
        Layout(remembered->GetNext());
    else
        m_total = m_cells.GetTotalSize();
    UpdateScrollSizes();
    m_window.InvalidateAll();
}

void CPageViewModel::OnPagesRemoving(const CWorkspaceItemList& pages) {
    CheckNotice(pages);
    std::vector<CPageThumbnail*> cells;
    for (CWorkspaceItem* page : pages)
        cells.push_back(&CellOf(page));
    RemoveCells(std::move(cells));
}

void CPageViewModel::OnDocumentsRemoving(const CWorkspaceItemList& documents) {
    CheckNotice(documents);
    std::vector<CPageThumbnail*> cells;
    // The pages are still attached to their documents at this point, so the walk over the children
    // finds each cell to remove.
    for (CWorkspaceItem* document : documents) {
        if (!document->HasChildren())
            cells.push_back(&CellOf(document));
        for (CWorkspaceItem* page = document->First(); page; page = page->Next())
            cells.push_back(&CellOf(page));
    }
    RemoveCells(std::move(cells));
}

void CPageViewModel::OnPagesChanged(const CWorkspaceItemList& items) {
    CheckNotice(items);
    for (CWorkspaceItem* item : items) {
        VOBJ_VERIFY(item->GetKind() == ikPage);
        CPage& page = static_cast<CPage&>(*item);
        CPageThumbnail& cell = CellOf(&page);
        // With the same image version only the cell is redrawn, for instance after a change that
        // did not touch the image. A missing image is always refreshed.
        if (!page.IsImageMissing() && cell.GetImageVersion() == page.GetImageVersion()) {
            InvalidateCell(cell);
        } else {
            cell.RefreshImage();
            if (GetScale() == tsZoom)
                m_storage.DropZoomBitmap(page.GetId());
            InvalidateCell(cell);
            // The cell is painted right away, so in a long list each page shows its change before
            // the next one is handled.
            m_window.UpdateNow();
        }
        // The page image changed under the tool: its limit follows.
        if (m_tool && page.IsSelected() && Workspace().GetSelectedCount() == 1)
            RemakeTool(true);
    }
    UpdateScrollSizes();
    m_window.InvalidateAll();
}

void CPageViewModel::OnDocumentsChanged(const CWorkspaceItemList& documents) {
    CheckNotice(documents);
    int32_t restart = m_cells.Size();
    bool relayout = false;
    for (int i = documents.Size(); i-- > 0;) {
        CWorkspaceItem* document = documents[i];
        CPageThumbnail* placeholder = m_cells.Find(document);
        if (!placeholder && !document->HasChildren()) {
            // A document left without pages gets a placeholder here, and the next branch takes the
            // placeholder away once it has pages. Both record the lowest index touched, from which
            // one layout at the end puts everything in place.
            restart = std::min(restart, m_cells.CreateThumbnails({document})->GetIndex());
            relayout = true;
        } else if (placeholder && document->HasChildren()) {
            int32_t index = placeholder->GetIndex();
            if (placeholder == m_focused)
                m_focused = nullptr;
            if (placeholder == m_markCell) {
                m_markCell = nullptr;
                m_markMode = 0;
            }
            InvalidateCell(*placeholder);
            m_cells.Remove({placeholder});
            restart = std::min(restart, index);
            relayout = true;
        } else {
            // The set of cells is unchanged, so a redraw of the document's pages is enough; each
            // of them must already have a cell.
            for (CWorkspaceItem* page = document->First(); page; page = page->Next())
                InvalidateCell(CellOf(page));
        }
    }
    // When the removed placeholder was the last cell, restart equals the new size and there is
    // nothing to place, only the total to read again.
    if (relayout && restart < m_cells.Size())
        Layout(m_cells.At(restart));
    else
        m_total = m_cells.GetTotalSize();
    UpdateScrollSizes();
    m_window.InvalidateAll();
}

void CPageViewModel::OnPagesSelectionChanged(const CWorkspaceItemList& pages) {
    CheckNotice(pages);
    std::vector<CPageThumbnail*> cells;
    for (CWorkspaceItem* page : pages)
        cells.push_back(&CellOf(page));
    // During a rubber band the pointer controls scrolling and EndRubberBand sets the focus, so
    // both are left alone here.
    if (!m_bandActive) {
        if (pages[0]->IsSelected())
            EnsureVisible(*cells.front());
        // The last page is handled after the first, so when both do not fit the last one ends up
        // visible, and it takes the focus.
        if (pages.Last()->IsSelected()) {
            EnsureVisible(*cells.back());
            SetFocused(cells.back());
        }
    }
    for (CPageThumbnail* cell : cells)
        InvalidateCell(*cell);
    // The tool moves on to the newly selected page, or ends when the selection is not a single
    // page. While nothing is selected it is left as it is.
    if (m_tool && Workspace().GetSelectedCount() > 0)
        RemakeTool(true);
}

void CPageViewModel::OnDocumentsSelectionChanged(const CWorkspaceItemList& documents) {
    CheckNotice(documents);
    // A tool works on a single selected page, so a change in the selection of documents ends it.
    CancelTool();
    std::vector<CPageThumbnail*> cells;
    for (CWorkspaceItem* document : documents) {
        if (!document->HasChildren()) {
            CPageThumbnail& placeholder = CellOf(document);
            cells.push_back(&placeholder);
            if (document->IsSelected()) {
                EnsureVisible(placeholder);
                SetFocused(&placeholder);
            }
            continue;
        }
        for (CWorkspaceItem* page = document->Last(); page; page = page->Prev())
            cells.push_back(&CellOf(page));
        if (document->IsSelected()) {
            CPageThumbnail& first = CellOf(document->First());
            // The last page is brought in first and the first page after it, so in a document
            // longer than the screen the beginning is what stays visible.
            EnsureVisible(CellOf(document->Last()));
            EnsureVisible(first);
            SetFocused(&first);
        }
    }
    for (CPageThumbnail* cell : cells)
        InvalidateCell(*cell);
}

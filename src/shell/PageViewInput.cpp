// The page view's answers to the operator: mouse, rubber band, keyboard,
// wheel and the hosting of the page tools.
#include "shell/PageViewModel.h"

#include "platform/veltobj/Exception.h"
#include "shell/PageViewWindow.h"
#include "workspace/Batch.h"
#include "workspace/Document.h"
#include "workspace/Page.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <cstdlib>

using VObj::CPoint;
using VObj::CRect;
using VObj::CSize;

namespace {

// A wheel notch, in the units of the wheel's delta.
constexpr int32_t WheelNotch = 120;

// Whether a rectangle reaches an image rectangle: they overlap, or one of
// them is empty and its top-left point lies in the other.
bool Touches(const CRect& rect, const CRect& image) {
    VOBJ_VERIFY(!rect.IsNull() && !image.IsNull());
    if (rect.IsEmpty())
        return image.Contains(rect.TopLeft());
    if (image.IsEmpty())
        return rect.Contains(image.TopLeft());
    return !rect.Intersected(image).IsEmpty();
}

} // namespace

// ---- Tools.

template <typename F>
auto CPageViewModel::WithTool(F&& f) {
    // Counts the calls in progress, nested ones included, so that a tool retired by its own
    // callback lives until the outermost call returns. The count also drops when f throws. The
    // caller must have checked that m_tool is set.
    struct CCallScope {
        CPageViewModel& Model;
        explicit CCallScope(CPageViewModel& model) : Model(model) { ++Model.m_toolCalls; }
        ~CCallScope() {
            if (--Model.m_toolCalls == 0)
                Model.m_retiredTools.clear();
        }
    } scope(*this);
    return f(*m_tool);
}

void CPageViewModel::RetireTool() {
    // Inside a WithTool call the tool is parked, because the running code still holds a reference
    // to it; outside one, the reset destroys it at once. Either way m_tool is empty afterwards.
    if (m_toolCalls > 0)
        m_retiredTools.push_back(std::move(m_tool));
    m_tool.reset();
}

CPageThumbnail* CPageViewModel::SelectedPageCell() const {
    if (!m_batch)
        return nullptr;
    CWorkspace& workspace = Workspace();
    // Anything but exactly one selected page gives null, which callers read as having nothing for
    // a tool to work on.
    if (workspace.GetSelectedCount() != 1 || workspace.GetSelectionKind() != ikPage)
        return nullptr;
    return m_cells.Find(workspace.GetFirstSelectedItem());
}

void CPageViewModel::MakeTool(int32_t command) {
    // The tool works on the selected page, wherever the focus is.
    CPageThumbnail* cell = SelectedPageCell();
    VOBJ_VERIFY(cell);
    // The mouse handlers look at m_tool before the band, so a band left active here would no
    // longer follow the pointer.
    EndRubberBand();
    m_tool = CreateDragTool(command, *cell, &m_window);
}

void CPageViewModel::RemakeTool(bool allowed) {
    if (!m_tool)
        return;
    // The command is read first because CancelTool empties m_tool. When tools are not allowed, or
    // the selection is no longer a single page, the tool simply ends.
    int32_t command = m_tool->GetCommand();
    CancelTool();
    if (allowed && SelectedPageCell())
        MakeTool(command);
}

void CPageViewModel::SetTool(int32_t command) {
    CancelTool();
    if (command == 0)
        return;
    VOBJ_VERIFY(command == CropToolCommand || command == EraseToolCommand);
    CPageThumbnail* cell = SelectedPageCell();
    VOBJ_VERIFY(cell);
    // A tool works at Single or Zoom, so a grid scale switches to Single first. The old tool is
    // already gone, so the RemakeTool at the end of Relayout does nothing and MakeTool looks up
    // the cell after the new layout.
    if (GetScale() != tsZoom)
        ShowPage(*cell->GetPage());
    MakeTool(command);
}

void CPageViewModel::CancelTool() {
    if (!m_tool)
        return;
    // A finished tool has nothing left to cancel and is only retired.
    if (m_tool->GetState() != CDragTool::tsFinished)
        m_tool->CancelDrag();
    RetireTool();
}

const char* CPageViewModel::GetCursorName(CPoint client) const {
    if (!m_tool || !CRect(0, 0, m_client.cx, m_client.cy).Contains(client))
        return "";
    return m_tool->GetCursorName();
}

bool CPageViewModel::IsBusy() const {
    return m_tool || m_captured || m_markMode != 0;
}

// ---- Mouse.

CWorkspaceItem* CPageViewModel::ItemAt(const CPageThumbnail* cell, CPoint view) const {
    if (!cell)
        return nullptr;
    // A placeholder answers over its whole cell, a page only over its image, and a caption stands
    // for the document. Null means free space, where a press starts a rubber band.
    if (cell->IsPlaceholder())
        return &cell->GetItem();
    if (cell->GetImageRect().Contains(view))
        return &cell->GetItem();
    if (cell->HitCaption(view))
        return cell->GetDocument();
    return nullptr;
}

void CPageViewModel::StartRubberBand(CPoint view, const CPageThumbnail* hit, CInputState keys) {
    // The flag is raised before the selection changes, because while it is set
    // OnPagesSelectionChanged neither scrolls nor moves the focus.
    m_bandActive = true;
    m_bandStart = m_bandCurrent = view;
    CWorkspace& workspace = Workspace();
    if (!keys.Shift && !keys.Ctrl)
        workspace.ClearSelection();
    // A press in the free space of a page's cell takes that page at once. Without Ctrl it stays
    // selected when the band then reaches its image, since ToggleCrossedItems adds only unselected
    // items on entry.
    if (hit && !hit->IsPlaceholder()) {
        SetFocused(m_cells.Find(&hit->GetItem()));
        if (keys.Ctrl)
            workspace.ToggleItem(&hit->GetItem());
        else
            workspace.SelectItem(&hit->GetItem(), true, false);
    }
    m_window.InvalidateView(GetRubberBand());
}

void CPageViewModel::OnLeftButtonDown(CPoint client, CInputState keys) {
    EndRubberBand();
    m_pressSet = false;
    m_captured = true;
    if (!m_batch)
        return;
    CPoint view = ClientToView(client);
    if (m_tool) {
        // The tool learns the pointer position before it is asked to begin a drag there. The
        // branches below may retire the tool while this lambda still runs on it, which WithTool
        // allows for.
        WithTool([&](CDragTool& tool) {
            tool.Track(view);
            if (tool.BeginDrag())
                return;
            // A click outside every operation (after a crop applied): a
            // fresh tool, or none once the tool is done.
            if (tool.GetState() == CDragTool::tsFinished) {
                // The call to BeginDrag may have put another tool in m_tool; only the one that
                // finished is cancelled.
                if (m_tool.get() == &tool)
                    CancelTool();
            } else {
                RemakeTool(true);
            }
        });
        return;
    }
    CPageThumbnail* cell = ThumbnailAt(view);
    CWorkspaceItem* item = ItemAt(cell, view);
    if (!item) {
        StartRubberBand(view, cell, keys);
        return;
    }
    CWorkspace& workspace = Workspace();
    // Ctrl alone, or a press on an item already selected, does not select here. The item goes to
    // SetClickedItem, and ApplyClickedItem follows on release or when a drag starts; OnFocusLost
    // drops it through ResetClickedItem.
    if (keys.Ctrl && !keys.Shift)
        workspace.SetClickedItem(item, true);
    else if (keys.Shift)
        workspace.SelectItem(item, keys.Ctrl, true);
    else if (item->IsSelected())
        workspace.SetClickedItem(item, false);
    else
        workspace.SelectItem(item, false, false);
    SetFocused(cell);
    // A drag is armed only when the selection is of the pressed item's kind. A page pressed while
    // documents are selected, for example, leaves m_pressSet false and moving the mouse starts
    // nothing.
    if (workspace.GetSelectionKind() == item->GetKind()) {
        m_press = view;
        m_pressSet = true;
    }
}

void CPageViewModel::OnLeftButtonUp(CPoint, CInputState keys) {
    // While the other button is still down the capture goes on; its own release ends it.
    if (!keys.RightButton)
        m_captured = false;
    m_pressSet = false;
    if (m_batch)
        Workspace().ApplyClickedItem(false);
    if (m_tool) {
        WithTool([&](CDragTool& tool) {
            if (tool.GetState() == CDragTool::tsDragging)
                tool.EndDrag();
        });
        // m_tool is tested again because ending the drag may have retired it. A tool that is not
        // finished stays for the next press.
        if (m_tool && m_tool->GetState() == CDragTool::tsFinished)
            CancelTool();
        return;
    }
    EndRubberBand();
}

void CPageViewModel::OnLeftButtonDoubleClick(CPoint client) {
    if (!m_batch)
        return;
    if (m_tool) {
        // The tool is cancelled only if Apply returns true, and only after the WithTool call has
        // ended.
        if (WithTool([](CDragTool& tool) { return tool.Apply(); }))
            CancelTool();
        return;
    }
    CPageThumbnail* cell = ThumbnailAt(ClientToView(client));
    if (cell && !cell->IsPlaceholder())
        Workspace().ShowPage(*cell->GetPage());
}

void CPageViewModel::OnRightButtonDown(CPoint client, CInputState keys) {
    if (m_tool) {
        // With a tool active, the right button only breaks off its drag; the tool stays and the
        // selection is not touched.
        if (m_tool->GetState() == CDragTool::tsDragging)
            m_tool->CancelDrag();
        return;
    }
    EndRubberBand();
    m_captured = true;
    if (!m_batch)
        return;
    CWorkspace& workspace = Workspace();
    // A click still pending from the left button is settled before this press reads or changes the
    // selection.
    workspace.ApplyClickedItem(false);
    CPoint view = ClientToView(client);
    CPageThumbnail* cell = ThumbnailAt(view);
    CWorkspaceItem* item = ItemAt(cell, view);
    if (!item) {
        StartRubberBand(view, cell, keys);
        return;
    }
    // These presses leave the selection as it is, and GetContextMenuKind takes the menu's kind
    // from it.
    if (keys.Shift || keys.Ctrl || item->IsSelected())
        return;
    workspace.SelectItem(item, false, false);
    SetFocused(cell);
}

void CPageViewModel::OnRightButtonUp(CPoint, CInputState keys) {
    if (!keys.LeftButton)
        m_captured = false;
    if (m_tool && m_tool->GetState() == CDragTool::tsDragging)
        return;
    EndRubberBand();
}

TItemKind CPageViewModel::GetContextMenuKind() const {
    if (!m_batch || Workspace().GetSelectedCount() == 0)
        return ikWorkspace;
    return Workspace().GetSelectionKind();
}

void CPageViewModel::OnMouseMove(CPoint client, CInputState keys) {
    CPoint view = ClientToView(client);
    if (m_tool) {
        WithTool([&](CDragTool& tool) { tool.Track(view); });
        return;
    }
    if (!m_batch || !(keys.LeftButton || keys.RightButton) || !m_captured)
        return;
    if (m_bandActive) {
        TrackRubberBand(client, keys);
        return;
    }
    if (!keys.LeftButton || !m_pressSet)
        return;
    // Both distances must be within the limit to hold the drag back: with a limit of 4, a move of
    // 4 pixels does nothing and one of 5 on either axis starts the drag.
    CSize distance = m_window.GetDragDistance();
    if (std::abs(view.x - m_press.x) <= distance.cx && std::abs(view.y - m_press.y) <= distance.cy)
        return;
    CWorkspace& workspace = Workspace();
    // The pending click is applied before the drag starts, so the check below and the drag source
    // see the settled selection.
    workspace.ApplyClickedItem(true);
    m_pressSet = false;
    VOBJ_VERIFY(workspace.GetSelectionKind() == ikPage ||
                workspace.GetSelectionKind() == ikDocument);
    // EndInternalDrag must follow on both ways out, so the catch block calls it and clears the
    // capture before passing the exception on.
    workspace.BeginInternalDrag();
    try {
        m_window.RunDragSource();
    } catch (...) {
        workspace.EndInternalDrag();
        m_captured = false;
        throw;
    }
    workspace.EndInternalDrag();
    // The drag loop took the button's release.
    m_captured = false;
}

// ---- Rubber band.

CRect CPageViewModel::GetRubberBand() const {
    if (!m_bandActive)
        return {};
    // The corners are swapped into order whichever way the pointer went. Growing by one pixel
    // keeps the band from being empty: a press at (10, 10) gives (9, 9, 11, 11).
    CRect band(m_bandStart.x, m_bandStart.y, m_bandCurrent.x, m_bandCurrent.y);
    band.Normalize();
    band.Inflate(1, 1);
    return band;
}

void CPageViewModel::TrackRubberBand(CPoint client, CInputState keys) {
    // Scrolling comes before the conversion to view coordinates, so the band reaches into the rows
    // just brought in. With a client height of 600, cells of 200 and enough content below, a
    // pointer at 650 scrolls from 0 to 200, is clamped to 599 and lands at view position 799. Each
    // move scrolls by at most one cell.
    int32_t cellHeight = GetCellSize().cy;
    if (client.y < 0)
        ScrollBy(0, -std::min(m_scroll.y, cellHeight));
    else if (client.y >= m_client.cy)
        ScrollBy(0, std::min(std::max(0, m_total.cy - (m_scroll.y + m_client.cy)), cellHeight));
    client.x = std::clamp(client.x, 0, std::max(0, m_client.cx - 1));
    client.y = std::clamp(client.y, 0, std::max(0, m_client.cy - 1));
    CRect before = GetRubberBand();
    m_window.InvalidateView(before);
    m_bandCurrent = ClientToView(client);
    CRect after = GetRubberBand();
    m_window.InvalidateView(after);
    ToggleCrossedItems(before, after, keys.Ctrl);
}

void CPageViewModel::ToggleCrossedItems(const CRect& before, const CRect& after, bool ctrl) {
    CWorkspaceItemList toggled;
    CRect reach = before.United(after);
    reach.Inflate(1, 1);
    m_cells.ForEachCellIn(reach, [&](CPageThumbnail& cell) {
        if (cell.IsPlaceholder())
            return;
        const CRect& image = cell.GetImageRect();
        bool was = Touches(before, image);
        bool is = Touches(after, image);
        bool selected = cell.GetItem().IsSelected();
        // Without Ctrl the band selects what it enters and deselects what it leaves. With Ctrl
        // each crossing flips the item, so leaving it again restores its earlier state. An item
        // inside both bands, or outside both, is not touched.
        if ((was && !is && (selected || ctrl)) || (!was && is && (!selected || ctrl)))
            toggled.Add(&cell.GetItem());
    });
    if (!toggled.IsEmpty())
        Workspace().ToggleSelection(toggled);
}

void CPageViewModel::EndRubberBand() {
    if (!m_bandActive)
        return;
    // This must come while the flag is still set, since GetRubberBand is empty without it and the
    // drawn band would stay on the screen.
    m_window.InvalidateView(GetRubberBand());
    if (CPageThumbnail* cell = ThumbnailAt(m_bandCurrent)) {
        EnsureVisible(*cell);
        SetFocused(cell);
    }
    m_bandActive = false;
    // An empty selection falls back to the batch itself. The flag is already down, so the notices
    // this causes are handled as usual.
    if (m_batch && Workspace().GetSelectedCount() == 0)
        Workspace().SelectItem(m_batch, false, false);
    if (m_focused)
        InvalidateCell(*m_focused);
}

// ---- Keyboard and wheel.

CPageThumbnail* CPageViewModel::NavigateTarget(TPageViewKey key) const {
    if (m_cells.IsEmpty())
        return nullptr;
    CPageThumbnail* first = m_cells.First();
    CPageThumbnail* last = m_cells.Last();
    // With no focus, the forward keys and Home enter at the first cell, the backward keys and End
    // at the last.
    if (!m_focused) {
        bool fromStart = key == pvkRight || key == pvkDown || key == pvkPageDown || key == pvkHome;
        return fromStart ? first : last;
    }
    const CRect& f = m_focused->GetCellRect();
    // A page is at least one cell high, so Page Up and Page Down leave the current row even when
    // the client is lower than a cell.
    int32_t h = std::max(m_client.cy, f.Height());
    auto up = [&](CPageThumbnail* found) {
        return found ? found : (first->GetCellRect().top < f.top ? first : nullptr);
    };
    // In a short last row there may be no cell straight below; the last cell is taken then,
    // provided it lies lower than the focused one. The up helper does the same with the first
    // cell.
    auto down = [&](CPageThumbnail* found) {
        return found ? found : (f.bottom < last->GetCellRect().bottom ? last : nullptr);
    };
    switch (key) {
    case pvkLeft:
        return m_focused->GetPrevious();
    case pvkRight:
        return m_focused->GetNext();
    case pvkUp:
        return up(ThumbnailAt({f.left + 5, f.top - 5}));
    case pvkDown:
        return down(ThumbnailAt({f.left + 5, f.bottom + 5}));
    // Both page probes move by h: with h of 600 and a cell from 800 to 1000, Page Up probes 399
    // and finds the row at 200, Page Down probes 1400 and finds the row there.
    case pvkPageUp:
        return up(ThumbnailAt({f.left + 5, f.bottom - h - 1}));
    case pvkPageDown:
        return down(ThumbnailAt({f.left + 5, f.top + h}));
    case pvkHome:
        return ThumbnailAt({5, f.top + 5});
    case pvkEnd: {
        // The end of a row is the cell before the first one of the next row; without a next row it
        // is the last cell.
        CPageThumbnail* nextRow = ThumbnailAt({5, f.bottom + 5});
        return nextRow ? nextRow->GetPrevious() : last;
    }
    default:
        return nullptr;
    }
}

bool CPageViewModel::OnKeyDown(TPageViewKey key, CInputState keys) {
    if (key == pvkEscape && m_bandActive) {
        EndRubberBand();
        return true;
    }
    if (!m_batch || m_bandActive)
        return false;
    // While a tool is active only Enter and Escape get through, so the selection and focus under
    // it cannot be moved from the keyboard.
    if (m_tool && key != pvkEnter && key != pvkEscape)
        return false;
    CWorkspace& workspace = Workspace();
    switch (key) {
    case pvkEnter:
        if (!m_tool)
            return false;
        if (WithTool([](CDragTool& tool) { return tool.Apply(); }))
            CancelTool();
        return true;
    // False is returned even when a tool was cancelled, so the caller still sees the key as not
    // handled.
    case pvkEscape:
        CancelTool();
        return false;
    case pvkSpace:
        // Plain Space selects an unselected item and leaves a selected one alone; Ctrl flips it
        // either way.
        if (m_focused) {
            CWorkspaceItem* item = &m_focused->GetItem();
            if (keys.Shift)
                workspace.SelectItem(item, keys.Ctrl, true);
            else if (keys.Ctrl || !item->IsSelected())
                workspace.ToggleItem(item);
        }
        return true;
    case pvkPageUp:
    case pvkPageDown:
    case pvkEnd:
    case pvkHome:
    case pvkLeft:
    case pvkUp:
    case pvkRight:
    case pvkDown: {
        CPageThumbnail* target = NavigateTarget(key);
        if (target && target != m_focused) {
            // Ctrl alone moves the focus without touching the selection, so that Space can then
            // pick single items.
            if (!(keys.Ctrl && !keys.Shift))
                workspace.SelectItem(&target->GetItem(), keys.Ctrl, keys.Shift);
            SetFocused(target);
            EnsureVisible(*target);
        }
        return true;
    }
    case pvkOther:
        break;
    }
    return false;
}

void CPageViewModel::OnWheel(int32_t delta, int32_t wheelLines, CInputState keys) {
    TThumbnailScale scale = GetScale();
    if (keys.Ctrl) {
        // A zoom step for each whole notch, fine wheels adding up to one.
        m_zoomRemainder += delta;
        while (m_zoomRemainder >= WheelNotch) {
            m_zoomRemainder -= WheelNotch;
            Zoom(true);
        }
        while (m_zoomRemainder <= -WheelNotch) {
            m_zoomRemainder += WheelNotch;
            Zoom(false);
        }
        return;
    }
    // During a tool's drag the wheel still scrolls at Zoom but not at the other scales.
    if (scale != tsZoom && m_tool && m_tool->GetState() == CDragTool::tsDragging)
        return;
    WheelScroll(delta, wheelLines, keys.Shift && scale == tsZoom);
}

void CPageViewModel::WheelScroll(int32_t delta, int32_t wheelLines, bool horizontal) {
    int64_t line = horizontal ? m_line.cx : m_line.cy;
    // Lines per notch; page scrolling moves one line a notch as well.
    int64_t lines = wheelLines == -1 ? 1 : wheelLines;
    // In proportion to the delta, the part of a pixel carried to the next
    // turn; one notch moves at most one line (a row of cells).
    int64_t total = line * lines * -int64_t{delta} + m_wheelRemainder;
    // A positive delta scrolls towards the start. With a line of 50, one line a notch and a delta
    // of -30 the total is 1500, which moves 12 pixels and carries 60.
    int64_t amount = total / WheelNotch;
    m_wheelRemainder = static_cast<int32_t>(total % WheelNotch);
    // A line of 200 at three lines a notch asks for 600 pixels and gets 200. The carried part is
    // dropped, or the cut movement would partly come back on the next turn.
    if (amount < -line || amount > line) {
        amount = std::clamp(amount, -line, line);
        m_wheelRemainder = 0;
    }
    if (horizontal)
        ScrollBy(static_cast<int32_t>(amount), 0);
    else
        ScrollBy(0, static_cast<int32_t>(amount));
}

void CPageViewModel::OnFocusLost() {
    // Without the focus the release may not arrive, so the pending click is dropped, not applied.
    // A tool's drag is broken off, but the tool itself stays.
    if (m_batch)
        Workspace().ResetClickedItem();
    if (m_tool && m_tool->GetState() == CDragTool::tsDragging)
        m_tool->CancelDrag();
    if (m_focused)
        InvalidateCell(*m_focused);
    EndRubberBand();
}

void CPageViewModel::OnAltDown() {
    EndRubberBand();
    if (m_tool && m_tool->GetState() == CDragTool::tsDragging)
        m_tool->CancelDrag();
}

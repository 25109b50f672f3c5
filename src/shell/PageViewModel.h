#pragma once

#include "platform/veltobj/Geometry.h"
#include "shell/DragTool.h"
#include "shell/PageCellList.h"
#include "shell/PageViewGeometry.h"
#include "shell/ThumbnailImageStorage.h"
#include "shell/ViewDropTarget.h"
#include "workspace/WorkspaceCallback.h"
#include "workspace/WorkspaceItem.h"

#include <cstdint>
#include <memory>
#include <vector>

class CBatch;
class CDocument;
class IPageViewWindow;

// The keys and buttons held during an input event.
struct CInputState {
    bool Shift = false;
    bool Ctrl = false;
    bool LeftButton = false;
    bool RightButton = false;
};

// The keys the page view answers.
enum TPageViewKey {
    pvkOther,
    pvkEnter,
    pvkEscape,
    pvkSpace,
    pvkPageUp,
    pvkPageDown,
    pvkEnd,
    pvkHome,
    pvkLeft,
    pvkUp,
    pvkRight,
    pvkDown,
};

// Scroll bar requests.
enum TScrollRequest {
    srLineUp,
    srLineDown,
    srPageUp,
    srPageDown,
    srThumbTrack,
    srThumbPosition,
    srTop,
    srBottom,
};

// The page view's rules without a window: the pages of the shown batch (the
// workspace's current batch, set by the main window) as a flow grid of cells
// at six scales, from 24 pages a screen to one page at a free zoom; the
// scroll position; how it follows the workspace's notices; the thumbnail
// loading; selection by mouse, keyboard and rubber band; the page tools;
// where a drop goes. It never changes the selection itself: it asks the
// workspace, whose notices come back through the main window. The window
// paints from its state and forwards input. Points of input are client
// coordinates; cells are in view coordinates (client plus scroll position).
// The scale lives in the shell settings (GetShellSettings). Main thread only.
class CPageViewModel : public IThumbnailStorageOwner, public IViewDropTarget {
public:
    // The window and the loader must outlive the model.
    CPageViewModel(IPageViewWindow& window, IThumbnailLoader& loader);
    ~CPageViewModel() override;
    CPageViewModel(const CPageViewModel&) = delete;
    CPageViewModel& operator=(const CPageViewModel&) = delete;

    // ---- The shown batch and the workspace's notices (PageViewModel.cpp).
    // Nothing when it is already shown; otherwise the view is emptied and
    // filled from the batch, scrolled to the top.
    void SetShownBatch(CBatch* batch);
    CBatch* GetShownBatch() const { return m_batch; }
    // Notices of items of the shown batch (an internal error for an empty
    // list or another batch's items).
    void OnPagesRemoving(const CWorkspaceItemList& pages);
    void OnDocumentsRemoving(const CWorkspaceItemList& documents);
    void OnPagesInserted(const CWorkspaceItemList& pages);
    void OnDocumentsInserted(const CWorkspaceItemList& documents);
    void OnPagesChanged(const CWorkspaceItemList& pages);
    void OnDocumentsChanged(const CWorkspaceItemList& documents);
    void OnPagesSelectionChanged(const CWorkspaceItemList& pages);
    void OnDocumentsSelectionChanged(const CWorkspaceItemList& documents);

    // ---- Scales, zoom and scrolling.
    TThumbnailScale GetScale() const override;
    // Selects the page alone and shows it at scale Single.
    void ShowPage(CPage& page);
    // One zoom step: through the grid scales to Single, then the free zoom.
    void Zoom(bool in);
    // After the main window stored a new scale in the settings.
    void ApplyScale();
    VObj::CSize GetZoomCell() const { return m_zoomCell; }
    // The zoom cell at Zoom, else the grid cell of the client area.
    VObj::CSize GetCellSize() const;
    // The window's new client size.
    void SetClientSize(VObj::CSize size);
    VObj::CSize GetClientSize() const { return m_client; }
    void SetDeviceScale(CDeviceScale scale);
    CDeviceScale GetDeviceScale() const override { return m_deviceScale; }
    VObj::CSize GetTotalSize() const { return m_total; }
    VObj::CSize GetLineSize() const { return m_line; }
    VObj::CPoint GetScrollPosition() const { return m_scroll; }
    // Scrolls to the position, kept inside the scroll range.
    void ScrollTo(VObj::CPoint position);
    void ScrollBy(int32_t dx, int32_t dy) { ScrollTo({m_scroll.x + dx, m_scroll.y + dy}); }
    // A scroll bar request: thumb positions snap to whole rows and page down
    // moves one row whenever a row fits. Answers the new position on that
    // axis.
    int32_t OnScroll(bool vertical, TScrollRequest request, int32_t position);
    VObj::CRect GetClientRectInView() const;
    VObj::CPoint ClientToView(VObj::CPoint point) const;
    VObj::CRect ViewToClient(const VObj::CRect& rect) const;
    // Scrolls so that the cell is wholly visible vertically.
    void EnsureVisible(const CPageThumbnail& cell);

    // ---- Cells.
    const CPageCellList& GetCells() const { return m_cells; }
    CPageThumbnail* ThumbnailAt(VObj::CPoint viewPoint) const;
    CPageThumbnail* GetFocused() const { return m_focused; }
    // The focus rectangle of a cell: its image rectangle enlarged by 5.
    static VObj::CRect GetFocusRect(const CPageThumbnail& cell);
    // The cells a paint of the clip box draws: those inside it, at the grid
    // scales without those whose centre lies outside the client area.
    std::vector<CPageThumbnail*> GetCellsToPaint(const VObj::CRect& clip) const;
    // The documents of the cells in the client area, for their captions.
    std::vector<CDocument*> GetDocumentsInClient() const;
    CThumbnailImageStorage& GetStorage() { return m_storage; }

    // ---- Loading (IThumbnailStorageOwner).
    VObj::CRect GetLoadRect() const override;
    int32_t GetMostCellsInLoadRect() const override;
    void InvalidateThumbnail(CPageThumbnail& cell) override;
    void StartLoading() override;
    // One tick of the loading timer; true when nothing is left to load.
    bool OnLoadingTimer();

    // ---- Page tools (PageViewInput.cpp).
    // 0 cancels the tool; another command needs exactly one selected page,
    // which is shown at scale Single (unless at Zoom) and gets the tool.
    void SetTool(int32_t command);
    int32_t GetToolCommand() const { return m_tool ? m_tool->GetCommand() : 0; }
    const CDragTool* GetTool() const { return m_tool.get(); }
    void CancelTool();
    // The cursor over the client point: the tool's, or empty (the arrow).
    const char* GetCursorName(VObj::CPoint client) const;
    // A tool is active, the mouse is held or a drop mark is shown.
    bool IsBusy() const;

    // ---- Mouse and keyboard (PageViewInput.cpp).
    void OnLeftButtonDown(VObj::CPoint client, CInputState keys);
    void OnLeftButtonUp(VObj::CPoint client, CInputState keys);
    void OnLeftButtonDoubleClick(VObj::CPoint client);
    void OnRightButtonDown(VObj::CPoint client, CInputState keys);
    void OnRightButtonUp(VObj::CPoint client, CInputState keys);
    void OnMouseMove(VObj::CPoint client, CInputState keys);
    // A wheel turn: delta in 1/120 of a notch (less from fine wheels and
    // touchpads, which scroll and zoom in proportion); wheelLines the
    // system's lines per notch, -1 for a page.
    void OnWheel(int32_t delta, int32_t wheelLines, CInputState keys);
    // Answers whether the key was taken; other keys go to the window.
    bool OnKeyDown(TPageViewKey key, CInputState keys);
    void OnFocusLost();
    // Alt was pressed: the rubber band ends, a tool's drag is cancelled.
    void OnAltDown();
    // Whether the mouse is held by the view (a click, band or tool drag).
    bool HasCapture() const { return m_captured; }
    bool IsRubberBandActive() const { return m_bandActive; }
    // The normalised band.
    VObj::CRect GetRubberBand() const;
    void EndRubberBand();
    // The kind of the context menu at a point (ikWorkspace: none).
    TItemKind GetContextMenuKind() const;
    // The target of the page navigation and the keys.
    CPageThumbnail* NavigateTarget(TPageViewKey key) const;

    // ---- Drops (IViewDropTarget, PageViewDrop.cpp).
    CWorkspace* GetWorkspace() override;
    bool CanDrop() override;
    bool IsPointInView(VObj::CPoint point) override;
    bool TrackDropPosition(VObj::CPoint point) override;
    void ClearDropPosition() override;
    void GetDropPosition(CWorkspaceItem*& target, bool& into) override;
    void BeginDragScroll() override {}
    void EndDragScroll() override {}
    // The mark: 0 none, 1 before the mark cell, 2 after it (or at the very
    // beginning without a cell), 3 inside its document before the first
    // page, 4 inside after the last page (or into an empty document).
    int32_t GetDropMarkMode() const { return m_markMode; }
    CPageThumbnail* GetDropMarkCell() const { return m_markCell; }
    // Where the mark is drawn (view coordinates); an internal error without
    // a mark.
    VObj::CRect GetDropMarkRect() const;

private:
    // Layout.
    void Clear();
    void Fill();
    void Layout(const CPageThumbnail* from);
    void UpdateScrollSizes();
    void Relayout();
    void LayoutAroundTop(const CPageThumbnail* anchor);
    CPageThumbnail* FindAnchor() const;
    void SetScale(TThumbnailScale scale);
    void QueueVisibleThumbnails();
    void CheckNotice(const CWorkspaceItemList& items) const;
    void RemoveCells(std::vector<CPageThumbnail*> cells);
    void InsertCells(const std::vector<CWorkspaceItem*>& items);
    void InvalidateCell(const CPageThumbnail& cell);
    CPageThumbnail& CellOf(const CWorkspaceItem* item) const;
    CWorkspace& Workspace() const;

    // Tools.
    // The single selected page's cell, none unless exactly one page is
    // selected.
    CPageThumbnail* SelectedPageCell() const;
    void MakeTool(int32_t command);
    // Makes the tool again for its command on the selected page when that
    // is allowed, else cancels it.
    void RemakeTool(bool allowed);
    void RetireTool();
    // Calls into the tool keep it alive while the workspace's notices may
    // make it again underneath.
    template <typename F>
    auto WithTool(F&& f);

    // Input.
    CWorkspaceItem* ItemAt(const CPageThumbnail* cell, VObj::CPoint view) const;
    void StartRubberBand(VObj::CPoint view, const CPageThumbnail* hit, CInputState keys);
    void TrackRubberBand(VObj::CPoint client, CInputState keys);
    void ToggleCrossedItems(const VObj::CRect& oldBand, const VObj::CRect& newBand, bool ctrl);
    void WheelScroll(int32_t delta, int32_t wheelLines, bool horizontal);
    void SetFocused(CPageThumbnail* cell);
    void Activate();

    // Drops.
    void SetDropMark(CPageThumbnail* cell, int32_t mode);

    IPageViewWindow& m_window;
    CThumbnailImageStorage m_storage;
    CPageCellList m_cells;
    CBatch* m_batch = nullptr;
    CPageThumbnail* m_focused = nullptr;
    VObj::CSize m_client;
    VObj::CSize m_total;
    VObj::CSize m_line{1, 1};
    VObj::CPoint m_scroll;
    CDeviceScale m_deviceScale;
    bool m_loadDownward = true;
    VObj::CSize m_zoomCell;
    std::unique_ptr<CDragTool> m_tool;
    std::vector<std::unique_ptr<CDragTool>> m_retiredTools;
    int32_t m_toolCalls = 0;
    bool m_captured = false;
    bool m_bandActive = false;
    VObj::CPoint m_bandStart;
    VObj::CPoint m_bandCurrent;
    bool m_pressSet = false;
    VObj::CPoint m_press;
    int32_t m_wheelRemainder = 0;
    int32_t m_zoomRemainder = 0;
    CPageThumbnail* m_markCell = nullptr;
    int32_t m_markMode = 0;
};

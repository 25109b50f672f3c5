#pragma once

#include "platform/trellis/Timer.h"
#include "shell/PageViewModel.h"
#include "shell/PageViewWindow.h"
#include "shell/ui/PageThumbnailPainter.h"
#include "shell/ui/ThumbnailBitmaps.h"

#include <QCursor>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CViewDropHandler;

// The page view: the right-hand pane of the main window, the pages of the
// shown batch as a grid of thumbnails at the scale of the shell setting
// "ThumbnailScale". The rules live in CPageViewModel; this window paints
// its state and forwards the input. The main window hands it the current
// batch and forwards the workspace's notices of that batch's items; the
// commands of the command table call Zoom, ApplyScale and SetTool. The
// view never changes the selection itself: it asks the workspace. Main
// thread only.
class CPageView : public QWidget, private IPageViewWindow {
    Q_OBJECT

public:
    explicit CPageView(QWidget* parent = nullptr);
    ~CPageView() override;

    // The batch to show (the workspace's current batch), none for nothing.
    void SetShownBatch(CBatch* batch);
    CBatch* GetShownBatch() const { return m_model.GetShownBatch(); }

    // The workspace's notices, only for items of the shown batch (an
    // internal error otherwise): the main window picks the call by the
    // first item's kind.
    void OnPagesRemoving(const CWorkspaceItemList& pages);
    void OnDocumentsRemoving(const CWorkspaceItemList& documents);
    void OnPagesInserted(const CWorkspaceItemList& pages);
    void OnDocumentsInserted(const CWorkspaceItemList& documents);
    void OnPagesChanged(const CWorkspaceItemList& pages);
    void OnDocumentsChanged(const CWorkspaceItemList& documents);
    void OnPagesSelectionChanged(const CWorkspaceItemList& pages);
    void OnDocumentsSelectionChanged(const CWorkspaceItemList& documents);
    // IWorkspaceCallback::ShowPage: the page alone at scale Single.
    void ShowPage(CPage& page);
    // Paints what is pending at once (IWorkspaceCallback::UpdateViews).
    void PaintNow();

    // The zoom commands (40023, 40024) and Ctrl with the wheel.
    void Zoom(bool in);
    // After the main window stored a new scale in the shell settings
    // (40039-40043, 40069, 40076).
    void ApplyScale();
    TThumbnailScale GetScale() const { return m_model.GetScale(); }
    // The page tools: 40049 crop, 40055 erase, 0 none. The main window
    // passes 0 when the active tool's command is chosen again.
    void SetTool(int command);
    int GetToolCommand() const { return m_model.GetToolCommand(); }
    // A tool is active, the mouse is held or a drop mark shows: the station
    // counts as busy.
    bool IsBusy() const { return m_model.IsBusy(); }

    // The scroll bars the frame keeps for the view (null: none).
    void SetScrollBars(QScrollBar* horizontal, QScrollBar* vertical);
    // The view's side of drops, for the main window's paste rules.
    IViewDropTarget& GetDropTarget() { return m_model; }
    CPageViewModel& GetModel() { return m_model; }
    const CPageViewModel& GetModel() const { return m_model; }
    // The drag of the selected items out of the view; by default Qt's drag
    // loop with the station's own drag data. Tests put their drop in here.
    void SetDragRunner(std::function<void()> runner) { m_dragRunner = std::move(runner); }

    // The context menu of a selection kind (TItemKind), none for
    // ikWorkspace: "IDR_PL_BATCH_LOCAL", "IDR_PL_DOCUMENT_LOCAL",
    // "IDR_PL_PAGE_LOCAL".
    static const char* GetContextMenuName(int kind);

signals:
    // The scale changed: the main window refreshes its scale display.
    void scaleChanged();
    // The operator asks for the context menu of the selection (a TItemKind)
    // at a screen point; the main window shows it, so that its commands
    // reach the main window.
    void contextMenuRequested(int kind, const QPoint& globalPos);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // IPageViewWindow.
    void InvalidateView(const VObj::CRect& rect) override;
    void InvalidateAll() override;
    void UpdateNow() override;
    void SetRedraw(bool redraw) override;
    void OnScrollChanged() override;
    void StartLoadingTimer() override;
    void OnScaleChanged() override;
    bool GetCursorPoint(VObj::CPoint& point) override;
    bool HasFocus() override;
    void RunDragSource() override;
    VObj::CSize GetDragDistance() override;
    void SetWaitCursor(bool wait) override;

    // Runs an input handler of the rules inside the error guard and sets
    // the cursor for what is under the pointer afterwards.
    template <typename F>
    void Forward(F&& handler);
    void UpdateCursor();
    void UpdateDeviceScale();
    void OnLoadingTimer();
    void OnScrollBarAction(QScrollBar* bar, bool vertical, int action);
    bool ScrollLines(int dx, int dy);
    void RequestContextMenu(const QPoint& globalPos);

    // Painting (PageViewPainting.cpp).
    void PaintCaptions(QPainter& painter, const VObj::CRect& clip);
    void PaintTool(QPainter& painter);
    void PaintDropMark(QPainter& painter);

    // Declared before the model, which holds bitmaps it made.
    CQtThumbnailLoader m_loader;
    CPageViewModel m_model;
    CPageThumbnailPainter m_painter;
    std::unique_ptr<Trellis::ITimer> m_loadingTimer;
    CViewDropHandler* m_dropHandler = nullptr;
    // The frame's; it may destroy them before the view.
    QPointer<QScrollBar> m_horizontal;
    QPointer<QScrollBar> m_vertical;
    bool m_syncingBars = false;
    std::function<void()> m_dragRunner;
    std::map<std::string, QCursor> m_cursors;
    int m_waitDepth = 0;
    // The names that do not fit their caption strips, for the tooltips
    // (client coordinates), made again at every paint.
    struct CCaptionTip {
        QRect Rect;
        QString Text;
    };
    std::vector<CCaptionTip> m_captionTips;
};

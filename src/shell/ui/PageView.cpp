/*
 * Joins the page view's rules to Qt: Qt events are turned into the model's own points, keys and
 * scroll requests, and the model answers through the IPageViewWindow methods, which repaint,
 * scroll, start the loading timer or run a drag. Input handlers go through Forward, which guards
 * them against errors and then refreshes the cursor. The model owns the scroll position; the
 * scroll bars mirror it, with m_syncingBars breaking the loop between the two. The device scale is
 * passed on before a batch or a new size, so the model works with the current ratio.
 */
#include "shell/ui/PageView.h"

#include "platform/trellis/ui/ErrorGuard.h"
#include "platform/trellis/ui/FileDrop.h"
#include "platform/trellis/ui/Geometry.h"
#include "platform/trellis/ui/ResourceLoading.h"
#include "shell/ui/ViewDropHandler.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

using VObj::CPoint;
using VObj::CRect;

namespace {

// Qt gives the position as floating point; toPoint rounds it to the nearest client pixel.
CPoint PointOf(const QMouseEvent& event) {
    QPoint point = event.position().toPoint();
    return {point.x(), point.y()};
}

// The fields are filled by position: Shift, Ctrl, left button, right button. For a press the
// buttons include the one just pressed, for a release they no longer include the one let go.
CInputState KeysOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
            buttons.testFlag(Qt::LeftButton), buttons.testFlag(Qt::RightButton)};
}

// Both Enter keys count as one. A key without a match becomes pvkOther and still reaches the
// model.
TPageViewKey KeyOf(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return pvkEnter;
    case Qt::Key_Escape:
        return pvkEscape;
    case Qt::Key_Space:
        return pvkSpace;
    case Qt::Key_PageUp:
        return pvkPageUp;
    case Qt::Key_PageDown:
        return pvkPageDown;
    case Qt::Key_End:
        return pvkEnd;
    case Qt::Key_Home:
        return pvkHome;
    case Qt::Key_Left:
        return pvkLeft;
    case Qt::Key_Up:
        return pvkUp;
    case Qt::Key_Right:
        return pvkRight;
    case Qt::Key_Down:
        return pvkDown;
    default:
        return pvkOther;
    }
}

// When known comes back false the returned request has no meaning and the caller must drop it.
TScrollRequest RequestOf(int action, bool& known) {
    known = true;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return srLineDown;
    case QAbstractSlider::SliderSingleStepSub:
        return srLineUp;
    case QAbstractSlider::SliderPageStepAdd:
        return srPageDown;
    case QAbstractSlider::SliderPageStepSub:
        return srPageUp;
    case QAbstractSlider::SliderToMinimum:
        return srTop;
    case QAbstractSlider::SliderToMaximum:
        return srBottom;
    case QAbstractSlider::SliderMove:
        return srThumbTrack;
    default:
        known = false;
        return srThumbPosition;
    }
}

} // namespace

CPageView::CPageView(QWidget* parent) : QWidget(parent), m_model(*this, m_loader) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive just while a button is held, and the cursor would not follow
    // what is under the pointer.
    setMouseTracking(true);
    // Qt does not clear the background for this widget, so painting has to cover the whole area it
    // is asked for.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    m_loadingTimer = Trellis::CreateTimer([this] { OnLoadingTimer(); });
    m_dropHandler = new CViewDropHandler(*this, m_model,
                                         [this](int dx, int dy) { return ScrollLines(dx, dy); });
    m_model.SetClientSize({width(), height()});
}

CPageView::~CPageView() {
    // The cells and the tool go while the window they repaint still stands.
    m_model.SetShownBatch(nullptr);
    // Override cursors are a stack of the whole application: one left behind would keep the wait
    // cursor on every window after the view is gone. Each call lowers m_waitDepth, so the loop
    // ends.
    while (m_waitDepth > 0)
        SetWaitCursor(false);
}

// The null for other kinds also serves RequestContextMenu as the test that there is no menu to ask
// for.
const char* CPageView::GetContextMenuName(int kind) {
    switch (kind) {
    case ikBatch:
        return "IDR_PL_BATCH_LOCAL";
    case ikDocument:
        return "IDR_PL_DOCUMENT_LOCAL";
    case ikPage:
        return "IDR_PL_PAGE_LOCAL";
    default:
        return nullptr;
    }
}

// ---- The main window's calls.

void CPageView::SetShownBatch(CBatch* batch) {
    UpdateDeviceScale();
    m_model.SetShownBatch(batch);
}

// This and the notices below bypass Forward: an error goes on to the caller, and the cursor is not
// refreshed.
void CPageView::OnPagesRemoving(const CWorkspaceItemList& pages) {
    m_model.OnPagesRemoving(pages);
}

void CPageView::OnDocumentsRemoving(const CWorkspaceItemList& documents) {
    m_model.OnDocumentsRemoving(documents);
}

void CPageView::OnPagesInserted(const CWorkspaceItemList& pages) {
    m_model.OnPagesInserted(pages);
}

void CPageView::OnDocumentsInserted(const CWorkspaceItemList& documents) {
    m_model.OnDocumentsInserted(documents);
}

void CPageView::OnPagesChanged(const CWorkspaceItemList& pages) {
    m_model.OnPagesChanged(pages);
}

void CPageView::OnDocumentsChanged(const CWorkspaceItemList& documents) {
    m_model.OnDocumentsChanged(documents);
}

void CPageView::OnPagesSelectionChanged(const CWorkspaceItemList& pages) {
    m_model.OnPagesSelectionChanged(pages);
}

void CPageView::OnDocumentsSelectionChanged(const CWorkspaceItemList& documents) {
    m_model.OnDocumentsSelectionChanged(documents);
}

void CPageView::ShowPage(CPage& page) {
    m_model.ShowPage(page);
}

// repaint draws before it returns, while update would wait for the event loop.
void CPageView::PaintNow() {
    repaint();
}

void CPageView::Zoom(bool in) {
    m_model.Zoom(in);
    // The content moves under a resting pointer, and no mouse event would come to correct the
    // cursor.
    UpdateCursor();
}

void CPageView::ApplyScale() {
    m_model.ApplyScale();
}

void CPageView::SetTool(int command) {
    m_model.SetTool(command);
    UpdateCursor();
}

// ---- Scroll bars.

void CPageView::SetScrollBars(QScrollBar* horizontal, QScrollBar* vertical) {
    m_horizontal = horizontal;
    m_vertical = vertical;
    for (QScrollBar* bar : {horizontal, vertical}) {
        if (!bar)
            continue;
        bool isVertical = bar == vertical;
        // actionTriggered comes before the bar takes its new value, so the model can still decide
        // where the step ends. Value changes from other causes arrive through valueChanged below.
        Trellis::Connect(
            bar, &QScrollBar::actionTriggered, this,
            [this, bar, isVertical](int action) { OnScrollBarAction(bar, isVertical, action); });
        Trellis::Connect(bar, &QScrollBar::valueChanged, this, [this, isVertical](int value) {
            // OnScrollChanged is writing the model's state into the bars; passing that back would
            // scroll the model to a half-updated position.
            if (m_syncingBars)
                return;
            // The other axis keeps the model's position, as this bar knows just its own.
            CPoint position = m_model.GetScrollPosition();
            (isVertical ? position.y : position.x) = value;
            m_model.ScrollTo(position);
        });
    }
    OnScrollChanged();
}

void CPageView::OnScrollBarAction(QScrollBar* bar, bool vertical, int action) {
    bool known = false;
    TScrollRequest request = RequestOf(action, known);
    if (!known)
        return;
    // The model's answer replaces the position Qt worked out, so the bar steps by the model's
    // rules.
    bar->setSliderPosition(m_model.OnScroll(vertical, request, bar->sliderPosition()));
}

void CPageView::OnScrollChanged() {
    m_syncingBars = true;
    VObj::CSize total = m_model.GetTotalSize();
    VObj::CSize client = m_model.GetClientSize();
    VObj::CSize line = m_model.GetLineSize();
    CPoint position = m_model.GetScrollPosition();
    // The range goes before the value, because setValue is limited to the range in force. A total
    // of 1000 with 300 visible gives 0 to 700; a total of 200 gives 0 to 0 and a disabled bar. The
    // steps are kept at 1 or more for an empty view.
    auto sync = [](QScrollBar* bar, int32_t total, int32_t page, int32_t step, int32_t value) {
        if (!bar)
            return;
        bar->setRange(0, std::max(0, total - page));
        bar->setPageStep(std::max(1, page));
        bar->setSingleStep(std::max(1, step));
        bar->setValue(value);
        bar->setEnabled(total > page);
    };
    sync(m_horizontal.data(), total.cx, client.cx, line.cx, position.x);
    sync(m_vertical.data(), total.cy, client.cy, line.cy, position.y);
    m_syncingBars = false;
}

bool CPageView::ScrollLines(int dx, int dy) {
    CPoint before = m_model.GetScrollPosition();
    VObj::CSize line = m_model.GetLineSize();
    m_model.ScrollBy(dx * line.cx, dy * line.cy);
    return m_model.GetScrollPosition() != before;
}

// ---- IPageViewWindow.

void CPageView::InvalidateView(const CRect& rect) {
    // The model speaks in view coordinates, which move with scrolling, so they are mapped to the
    // client area first. A rectangle scrolled out of sight causes no paint.
    QRect client = Trellis::ToQRect(m_model.ViewToClient(rect)).intersected(this->rect());
    if (!client.isEmpty())
        update(client);
}

void CPageView::InvalidateAll() {
    update();
}

void CPageView::UpdateNow() {
    repaint();
}

void CPageView::SetRedraw(bool redraw) {
    // Switching updates back on makes Qt schedule a paint of the widget, so changes made meanwhile
    // do show.
    setUpdatesEnabled(redraw);
}

void CPageView::StartLoadingTimer() {
    m_loadingTimer->Stop();
    m_loadingTimer->Start(1);
}

// One step of loading per tick: the timer rests during the step and is started again while the
// model returns false, meaning more is left. Input and painting get their turn between the steps.
void CPageView::OnLoadingTimer() {
    m_loadingTimer->Stop();
    if (!m_model.OnLoadingTimer())
        m_loadingTimer->Start(1);
}

void CPageView::OnScaleChanged() {
    emit scaleChanged();
}

// The point is filled in even when the pointer is outside; the result tells whether it is inside.
bool CPageView::GetCursorPoint(CPoint& point) {
    QPoint local = mapFromGlobal(QCursor::pos());
    point = {local.x(), local.y()};
    return rect().contains(local);
}

bool CPageView::HasFocus() {
    return hasFocus();
}

void CPageView::RunDragSource() {
    if (m_dragRunner) {
        m_dragRunner();
        return;
    }
    // The drag object belongs to the view, as Qt's drag loop wants it.
    auto* drag = new QDrag(this);
    // setMimeData takes over the data, hence the release.
    drag->setMimeData(Trellis::CreateOwnDragData().release());
    // exec returns once the drag has ended, so the model's call lasts through the whole drag and
    // drop.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

VObj::CSize CPageView::GetDragDistance() {
    int distance = QApplication::startDragDistance();
    return {distance, distance};
}

// Calls nest, and each true needs its own false. A surplus false is ignored, so it cannot remove
// an override cursor that somebody else set.
void CPageView::SetWaitCursor(bool wait) {
    if (wait) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_waitDepth;
    } else if (m_waitDepth > 0) {
        QGuiApplication::restoreOverrideCursor();
        --m_waitDepth;
    }
}

// ---- Input.

template <typename F>
void CPageView::Forward(F&& handler) {
    // The handler has finished when Guard returns, so the lambdas may capture the event and local
    // variables by reference. The cursor is refreshed after a failed handler too.
    Trellis::Guard(std::forward<F>(handler), this);
    UpdateCursor();
}

void CPageView::UpdateCursor() {
    QPoint local = mapFromGlobal(QCursor::pos());
    std::string name = m_model.GetCursorName({local.x(), local.y()});
    // No name means no cursor of the view's own: the widget goes back to the one it inherits from
    // its parent.
    if (name.empty()) {
        unsetCursor();
        return;
    }
    auto found = m_cursors.find(name);
    if (found == m_cursors.end()) {
        QCursor cursor;
        // A cursor that fails to load is not stored: the widget keeps its present one and the next
        // call tries again.
        if (!Trellis::Guard([&] { cursor = Trellis::LoadCursor(name); }, this))
            return;
        found = m_cursors.emplace(name, cursor).first;
    }
    setCursor(found->second);
}

void CPageView::UpdateDeviceScale() {
    // The ratio is passed as whole thousandths: 1.25 becomes 1250. The lower limit of 1 keeps a
    // zero from reaching the model.
    int32_t perMille = static_cast<int32_t>(std::lround(devicePixelRatioF() * 1000));
    m_model.SetDeviceScale({std::max(1, perMille)});
}

bool CPageView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // No accelerators while a rubber band is drawn.
        if (m_model.IsRubberBandActive()) {
            // Accepting the override makes Qt send the key as a normal key press, so it reaches
            // keyPressEvent and the model instead of a shortcut.
            event->accept();
            return true;
        }
        break;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        // The rectangles come from the last paint. Giving the rectangle to showText also hides the
        // tip when the pointer leaves that caption.
        for (const CCaptionTip& tip : m_captionTips)
            if (tip.Rect.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), tip.Text, this, tip.Rect);
                return true;
            }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void CPageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateDeviceScale();
    Forward([&] { m_model.SetClientSize({width(), height()}); });
}

void CPageView::mousePressEvent(QMouseEvent* event) {
    CInputState keys = KeysOf(event->modifiers(), event->buttons());
    if (event->button() == Qt::LeftButton)
        Forward([&] { m_model.OnLeftButtonDown(PointOf(*event), keys); });
    else if (event->button() == Qt::RightButton)
        Forward([&] { m_model.OnRightButtonDown(PointOf(*event), keys); });
    event->accept();
}

void CPageView::mouseReleaseEvent(QMouseEvent* event) {
    CInputState keys = KeysOf(event->modifiers(), event->buttons());
    if (event->button() == Qt::LeftButton) {
        Forward([&] { m_model.OnLeftButtonUp(PointOf(*event), keys); });
    } else if (event->button() == Qt::RightButton) {
        const CDragTool* tool = m_model.GetTool();
        // Asked before the release is forwarded, since the model may end the drag in it. A release
        // that belongs to a tool's drag brings no menu; otherwise the menu is requested after the
        // model has dealt with the click, so it fits the selection as it then stands.
        bool toolDragging = tool && tool->GetState() == CDragTool::tsDragging;
        Forward([&] { m_model.OnRightButtonUp(PointOf(*event), keys); });
        if (!toolDragging)
            RequestContextMenu(event->globalPosition().toPoint());
    }
    event->accept();
}

// Qt sends this in place of the second press, so OnLeftButtonDown is not called for it.
void CPageView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Forward([&] { m_model.OnLeftButtonDoubleClick(PointOf(*event)); });
    event->accept();
}

void CPageView::mouseMoveEvent(QMouseEvent* event) {
    CInputState keys = KeysOf(event->modifiers(), event->buttons());
    Forward([&] { m_model.OnMouseMove(PointOf(*event), keys); });
    event->accept();
}

void CPageView::wheelEvent(QWheelEvent* event) {
    QPoint angle = event->angleDelta();
    // The vertical turn wins; the horizontal one counts when there is no vertical part. One notch
    // of a common wheel is 120.
    int delta = angle.y() != 0 ? angle.y() : angle.x();
    CInputState keys = KeysOf(event->modifiers(), event->buttons());
    Forward([&] { m_model.OnWheel(delta, QApplication::wheelScrollLines(), keys); });
    event->accept();
}

void CPageView::keyPressEvent(QKeyEvent* event) {
    // Alt goes to the model and also to the base class, so it is left unaccepted and travels on to
    // the parent.
    if (event->key() == Qt::Key_Alt) {
        Forward([&] { m_model.OnAltDown(); });
        QWidget::keyPressEvent(event);
        return;
    }
    // Stays false when the handler fails, and the key then goes to the base class like one the
    // model did not want.
    bool handled = false;
    CInputState keys = KeysOf(event->modifiers(), Qt::NoButton);
    Forward([&] { handled = m_model.OnKeyDown(KeyOf(event->key()), keys); });
    if (handled)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void CPageView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focused cell looks different with and without the window's focus, so it is painted
    // again.
    if (CPageThumbnail* focused = m_model.GetFocused())
        InvalidateView(focused->GetCellRect());
}

void CPageView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    Forward([&] { m_model.OnFocusLost(); });
}

void CPageView::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse's menu comes with the right button's release.
    if (event->reason() != QContextMenuEvent::Mouse)
        RequestContextMenu(QCursor::pos());
    event->accept();
}

void CPageView::RequestContextMenu(const QPoint& globalPos) {
    // The kind follows the model's current selection; a kind without a menu name emits nothing.
    int kind = m_model.GetContextMenuKind();
    if (GetContextMenuName(kind))
        emit contextMenuRequested(kind, globalPos);
}

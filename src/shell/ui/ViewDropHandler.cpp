/*
 * Translates a widget's Qt drag events into calls on the drop rules, and the effect they answer
 * into a Qt drop action. Each move stores the pointer, the Ctrl key and whether files are offered,
 * then starts or stops the scroll timer. The timer's ticks have no event of their own and work
 * from these stored values. A leave, a drop or a pointer away from the edges stops the timer.
 */
#include "shell/ui/ViewDropHandler.h"

#include "foundation/DroppedFileList.h"
#include "platform/trellis/ui/ErrorGuard.h"
#include "platform/trellis/ui/FileDrop.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

namespace {

VObj::CPoint PointOf(const QDropEvent& event) {
    QPoint point = event.position().toPoint();
    return {point.x(), point.y()};
}

bool IsCtrl(const QDropEvent& event) {
    return event.modifiers().testFlag(Qt::ControlModifier);
}

// Move wins when an effect carries both bits.
Qt::DropAction ActionOf(uint32_t effect) {
    if (effect & deMove)
        return Qt::MoveAction;
    return effect & deCopy ? Qt::CopyAction : Qt::IgnoreAction;
}

uint32_t EffectOf(Qt::DropAction action) {
    switch (action) {
    case Qt::MoveAction:
        return deMove;
    case Qt::CopyAction:
        return deCopy;
    default:
        return deNone;
    }
}

} // namespace

CViewDropHandler::CViewDropHandler(QWidget& widget, IViewDropTarget& view, TScroll scroll)
    : QObject(&widget), m_widget(widget), m_rules(&view), m_scroll(std::move(scroll)) {
    m_widget.setAcceptDrops(true);
    m_widget.installEventFilter(this);
    m_scrollTimer = Trellis::CreateTimer([this] { OnScrollTimer(); });
}

CViewDropHandler::~CViewDropHandler() = default;

bool CViewDropHandler::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_widget)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        OnDragMove(static_cast<QDragMoveEvent&>(*event));
        // True ends the event here: the widget's own drag handlers do not see it.
        return true;
    case QEvent::DragLeave:
        StopScrolling();
        Trellis::Guard([&] { m_rules.OnDragLeave(); }, &m_widget);
        return true;
    case QEvent::Drop:
        OnDrop(static_cast<QDropEvent&>(*event));
        return true;
    default:
        return false;
    }
}

void CViewDropHandler::OnDragMove(QDragMoveEvent& event) {
    m_point = PointOf(event);
    m_offersFiles = Trellis::OffersFiles(event.mimeData());
    m_ctrl = IsCtrl(event);
    uint32_t effect = deNone;
    // The effect stays deNone when the guard catches an exception, so the move is then refused
    // below.
    Trellis::Guard([&] { effect = m_rules.OnDragOver(m_offersFiles, m_ctrl, m_point); }, &m_widget);
    VObj::CPoint direction = GetDragScrollDirection({m_widget.width(), m_widget.height()}, m_point);
    if (direction.x != 0 || direction.y != 0) {
        // A running timer is left alone, so moves that come faster than ScrollInterval cannot put
        // off its next step.
        if (!m_scrollTimer->IsActive())
            m_scrollTimer->Start(ScrollInterval);
    } else {
        StopScrolling();
    }
    bool accepted = false;
    // Copying files is settled by AcceptAsCopy; any other effect counts only if the source offers
    // the matching action.
    if (effect == deCopy && m_offersFiles) {
        accepted = Trellis::AcceptAsCopy(&event);
    } else if (effect != deNone && event.possibleActions().testFlag(ActionOf(effect))) {
        event.setDropAction(ActionOf(effect));
        event.accept();
        accepted = true;
    }
    if (!accepted) {
        event.ignore();
        // The mark goes with a refusal the source decided.
        if (effect != deNone)
            Trellis::Guard([&] { m_rules.OnDragLeave(); }, &m_widget);
    }
}

void CViewDropHandler::OnDrop(QDropEvent& event) {
    StopScrolling();
    uint32_t done = deNone;
    const QMimeData* data = event.mimeData();
    Trellis::Guard(
        [&] {
            done = m_rules.OnDrop(
                [data](CDroppedFileList& files) { return Trellis::ReadDroppedFiles(data, files); },
                IsCtrl(event), EffectOf(event.dropAction()), PointOf(event));
        },
        &m_widget);
    // A refusal by the rules and an exception caught by the guard both end here, as both leave
    // done at deNone.
    if (done == deNone) {
        event.ignore();
        return;
    }
    // The source learns the outcome from this action, so it is set from what was done, not from
    // what the event proposed.
    event.setDropAction(ActionOf(done));
    event.accept();
}

void CViewDropHandler::OnScrollTimer() {
    // Worked out anew at each tick, since the widget's size may have changed under a resting
    // pointer.
    VObj::CPoint direction = GetDragScrollDirection({m_widget.width(), m_widget.height()}, m_point);
    if (direction.x == 0 && direction.y == 0) {
        StopScrolling();
        return;
    }
    m_rules.DragScrollStep(m_point, [&]() -> uint32_t {
        // Without a scroll function, or at the end of the range, the step answers that nothing
        // moved.
        if (!m_scroll || !m_scroll(direction.x, direction.y))
            return deNone;
        return deScroll;
    });
    // The mark follows what now lies under the resting pointer.
    m_rules.OnDragOver(m_offersFiles, m_ctrl, m_point);
}

void CViewDropHandler::StopScrolling() {
    m_scrollTimer->Stop();
}

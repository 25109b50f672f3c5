#pragma once

#include "platform/trellis/Timer.h"
#include "platform/veltobj/Geometry.h"
#include "shell/ViewDropTarget.h"

#include <QObject>

#include <functional>
#include <memory>

class QDragMoveEvent;
class QDropEvent;
class QWidget;

// The window side of the drop rules (CViewDropTarget) for one view: it
// takes the view widget's drag events (as an event filter, with drops
// switched on), answers the rules' effect to the drag source, carries out
// the drop inside the error guard, and scrolls the view while the pointer
// rests near an edge. The batch tree and the page view each make one for
// their widget.
class CViewDropHandler : public QObject {
public:
    // Scrolls the view by (dx, dy) lines (each -1, 0 or 1); answers whether
    // it moved.
    using TScroll = std::function<bool(int dx, int dy)>;

    // The handler is a child of the widget; the view must outlive it.
    CViewDropHandler(QWidget& widget, IViewDropTarget& view, TScroll scroll);
    ~CViewDropHandler() override;

    CViewDropTarget& GetRules() { return m_rules; }
    // The pause between automatic scroll steps, in milliseconds.
    static constexpr int ScrollInterval = 50;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnDragMove(QDragMoveEvent& event);
    void OnDrop(QDropEvent& event);
    void OnScrollTimer();
    void StopScrolling();

    QWidget& m_widget;
    CViewDropTarget m_rules;
    TScroll m_scroll;
    std::unique_ptr<Trellis::ITimer> m_scrollTimer;
    // The drag as it was last seen, for the scroll steps.
    VObj::CPoint m_point;
    bool m_offersFiles = false;
    bool m_ctrl = false;
};

/*
 * Turns the start and current points of a drag into a rectangle by spanning them, shifting an
 * initial rectangle or moving its edges. GetRect works from the start point afresh at each call
 * and changes no state, so clamping never builds up: moving the pointer back gives the earlier
 * rectangle again.
 */
#include "shell/RectDragOperation.h"

#include <algorithm>

using VObj::CPoint;
using VObj::CRect;

namespace {

// Within this distance of an edge a point resizes by it.
constexpr int32_t EdgeGrip = 3;

} // namespace

CRectDragOperation::CRectDragOperation(CPoint start, const CRect& limit)
    : m_start(start), m_current(start), m_limit(limit) {}

CRect CRectDragOperation::GetRect() const {
    CRect rect(m_start.x, m_start.y, m_current.x, m_current.y);
    // A click without movement at (10, 10) still gives a rectangle, 10 to 11 both ways, before the
    // limit cuts it. Normalize then orders the edges of a drag to the left or upwards.
    if (rect.left == rect.right)
        rect.right += 1;
    if (rect.top == rect.bottom)
        rect.bottom += 1;
    rect.Normalize();
    return rect.Intersected(m_limit);
}

const char* CRectDragOperation::GetCursorName() const {
    return ToolCursor::DrawRect;
}

CRectMoveOperation::CRectMoveOperation(CPoint start, const CRect& limit, const CRect& initial)
    : CRectDragOperation(start, limit), m_initial(initial) {}

CRect CRectMoveOperation::GetRect() const {
    int32_t dx = m_current.x - m_start.x;
    int32_t dy = m_current.y - m_start.y;
    // With a limit of 0 to 100 and an initial 20 to 50, a dx of 70 is cut to 50, giving 70 to 100.
    // The left bound is applied last, so it wins when both cannot hold.
    dx = std::max(std::min(dx, m_limit.right - m_initial.right), m_limit.left - m_initial.left);
    dy = std::max(std::min(dy, m_limit.bottom - m_initial.bottom), m_limit.top - m_initial.top);
    CRect rect = m_initial;
    rect.Offset(dx, dy);
    return rect;
}

const char* CRectMoveOperation::GetCursorName() const {
    return ToolCursor::Move;
}

CRectResizeOperation::CRectResizeOperation(CPoint start, const CRect& limit, const CRect& initial)
    : CRectDragOperation(start, limit), m_initial(initial) {
    // For edges 100 and 200, x up to 102 grips the left edge and x from 197 the right one. The low
    // edge is tested first and wins on a rectangle too narrow for both grips.
    m_horizontal = start.x < initial.left + EdgeGrip     ? eLow
                   : start.x >= initial.right - EdgeGrip ? eHigh
                                                         : eNone;
    m_vertical = start.y < initial.top + EdgeGrip       ? eLow
                 : start.y >= initial.bottom - EdgeGrip ? eHigh
                                                        : eNone;
}

CRect CRectResizeOperation::GetRect() const {
    int32_t dx = m_current.x - m_start.x;
    int32_t dy = m_current.y - m_start.y;
    CRect rect = m_initial;
    // The opposite edge is applied last: with edges 20 and 50, a dx of 40 puts the left edge at
    // 50, not 60.
    if (m_horizontal == eLow)
        rect.left = std::min(std::max(rect.left + dx, m_limit.left), rect.right);
    else if (m_horizontal == eHigh)
        rect.right = std::max(std::min(rect.right + dx, m_limit.right), rect.left);
    if (m_vertical == eLow)
        rect.top = std::min(std::max(rect.top + dy, m_limit.top), rect.bottom);
    else if (m_vertical == eHigh)
        rect.bottom = std::max(std::min(rect.bottom + dy, m_limit.bottom), rect.top);
    return rect;
}

const char* CRectResizeOperation::GetCursorName() const {
    if (m_horizontal == eNone)
        return ToolCursor::ResizeNS;
    if (m_vertical == eNone)
        return ToolCursor::ResizeWE;
    // Both edges are set here, so equal values mean top left or bottom right, which share one
    // diagonal cursor.
    return m_horizontal == m_vertical ? ToolCursor::ResizeNW : ToolCursor::ResizeNE;
}

#pragma once

#include "platform/veltobj/Geometry.h"

#include <memory>

// A rectangle the operator drags on a page image with a page tool: drawing a
// new one, moving one or resizing one by an edge or corner. Built from the
// point where the drag starts and the limit no rectangle may leave (the
// page image); the current point starts there. Points and rectangles are in
// view coordinates.
class CRectDragOperation {
public:
    CRectDragOperation(VObj::CPoint start, const VObj::CRect& limit);
    virtual ~CRectDragOperation() = default;

    // The rectangle the operation describes now.
    virtual VObj::CRect GetRect() const;
    virtual const char* GetCursorName() const;

    void SetCurrentPoint(VObj::CPoint point) { m_current = point; }
    VObj::CPoint GetStartPoint() const { return m_start; }
    VObj::CPoint GetCurrentPoint() const { return m_current; }
    const VObj::CRect& GetLimit() const { return m_limit; }

protected:
    VObj::CPoint m_start;
    VObj::CPoint m_current;
    VObj::CRect m_limit;
};

// Moves a rectangle, never out of the limit (its left and top edges win
// when it is larger).
class CRectMoveOperation : public CRectDragOperation {
public:
    CRectMoveOperation(VObj::CPoint start, const VObj::CRect& limit, const VObj::CRect& initial);
    VObj::CRect GetRect() const override;
    const char* GetCursorName() const override;

private:
    VObj::CRect m_initial;
};

// Resizes a rectangle by the edges near the start point; an edge stops at
// the limit and at the opposite edge (the rectangle then becomes empty in
// that direction instead of flipping).
class CRectResizeOperation : public CRectDragOperation {
public:
    enum TEdge { eNone = 0, eLow = 1, eHigh = 2 }; // left/top, right/bottom

    CRectResizeOperation(VObj::CPoint start, const VObj::CRect& limit, const VObj::CRect& initial);
    VObj::CRect GetRect() const override;
    const char* GetCursorName() const override;

    TEdge GetHorizontalEdge() const { return m_horizontal; }
    TEdge GetVerticalEdge() const { return m_vertical; }

private:
    VObj::CRect m_initial;
    TEdge m_horizontal;
    TEdge m_vertical;
};

// The cursors of the page tools, by resource name.
namespace ToolCursor {
inline constexpr const char* DrawRect = "IDC_PL_DRAW_RECT";
inline constexpr const char* Move = "IDC_PL_MOVE";
inline constexpr const char* ResizeNS = "IDC_PL_RESIZE_NS";
inline constexpr const char* ResizeWE = "IDC_PL_RESIZE_WE";
inline constexpr const char* ResizeNW = "IDC_PL_RESIZE_NW";
inline constexpr const char* ResizeNE = "IDC_PL_RESIZE_NE";
inline constexpr const char* Stop = "IDC_PL_STOP";
inline constexpr const char* Crop = "IDC_PL_CROP";
} // namespace ToolCursor

#pragma once

#include "platform/veltobj/Geometry.h"

#include <cstdint>

// The selection frame of the scan preview as pure geometry: fractions of
// the page, the picture's place in the window, hit tests and the arithmetic
// of dragging the frame and its handles. The preview window comes later;
// it keeps one CSelectionPosition and calls these.

// A selection as four fractions of the page (left, top, and the margins
// right and bottom; all 0 is the whole page) with its pixel frame.
struct CSelectionPosition {
    double Left = 0;
    double Top = 0;
    double RightMargin = 0;
    double BottomMargin = 0;
    VObj::CRect PixelRect;

    // The pixel frame for the picture's rectangle; negative fractions are
    // an internal error.
    void Layout(const VObj::CRect& imageRect);
    // Takes the frame and computes the fractions from it. A picture
    // rectangle without width or height gives fractions of 0 on that axis.
    void SetPixelRect(const VObj::CRect& frame, const VObj::CRect& imageRect);
    // The fractions of a page rectangle (1/1000 inch) within the largest
    // page: left and top at most 1, margins at least 0; all 0 when the
    // largest page has no size.
    static CSelectionPosition FromPageRect(const VObj::CRect& rect, VObj::CSize maxPage);
    // The page rectangle (1/1000 inch) the fractions select, truncated.
    VObj::CRect ToPageRect(VObj::CSize maxPage) const;

    friend bool operator==(const CSelectionPosition&, const CSelectionPosition&) = default;
};

// Where the picture goes in the window: the client rectangle less a margin
// of 20 pixels, the picture scaled to fit with its aspect kept and
// centred. A picture without pixels, or no room, keeps the previous
// rectangle.
VObj::CRect LayoutPreviewImage(const VObj::CRect& client, VObj::CSize picture,
                               const VObj::CRect& previous);
inline constexpr int32_t PreviewMargin = 20;

// The parts of the frame a point can hit (3 by 3), -1 for none.
enum TSelectionHit : int32_t {
    shNone = -1,
    shTopLeft = 0,
    shTop = 1,
    shTopRight = 2,
    shLeft = 3,
    shInside = 4,
    shRight = 5,
    shBottomLeft = 6,
    shBottom = 7,
    shBottomRight = 8,
};
inline constexpr int32_t SelectionHandleSize = 4;

// The frame's handles: four corner squares and four edge strips inside it.
struct CSelectionHandles {
    CSelectionHandles(const VObj::CRect& frame, int32_t handleSize);

    VObj::CRect Frame;
    VObj::CRect TopLeft, TopRight, BottomLeft, BottomRight;
    VObj::CRect Left, Right, Top, Bottom;
};

// In the order left, right, top, bottom strip, the four corners, inside.
int32_t HitTestSelection(const VObj::CRect& frame, VObj::CPoint point);
// The distance from the mouse to the edges the hit grabs.
VObj::CSize GetDragOffset(int32_t hit, const VObj::CRect& frame, VObj::CPoint point);
// The tracking rectangle after the mouse moved to the point: the grabbed
// edges follow (inside moves the whole frame, which is then shifted into
// the picture; an edge is limited to the picture on its own). `moved` is
// true for a move of the whole frame, false for a resize.
VObj::CRect TrackSelection(int32_t hit, const VObj::CRect& frame, VObj::CPoint point,
                           VObj::CSize offset, const VObj::CRect& imageRect, bool& moved);
// An arrow key: the frame moved by the step and shifted into the picture.
VObj::CRect MoveSelectionByKey(const VObj::CRect& frame, int32_t dx, int32_t dy,
                               const VObj::CRect& imageRect);

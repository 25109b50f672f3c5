/*
 * Converts a selection between page fractions, screen pixels and page units, and works out how the
 * mouse and the arrow keys change its frame. LayoutPreviewImage yields the picture's rectangle,
 * Layout places the fractions on it, and SetPixelRect turns an edited frame back into fractions. A
 * drag passes the hit code from HitTestSelection to GetDragOffset and then, with the offset
 * measured at the start, to TrackSelection. Between calls only CSelectionPosition holds state.
 */
#include "intake/SelectionPosition.h"

#include "intake/PaperSizes.h"
#include "platform/veltobj/Exception.h"

#include <algorithm>

namespace {

int32_t Truncate(double v) {
    return static_cast<int32_t>(v);
}

// A zero extent yields 0 instead of a division by zero; the cast keeps the quotient from being an
// integer division.
double Fraction(int32_t part, int32_t whole) {
    return whole == 0 ? 0.0 : static_cast<double>(part) / whole;
}

VObj::CRect Normalized(VObj::CRect r) {
    r.Normalize();
    return r;
}

} // namespace

void CSelectionPosition::Layout(const VObj::CRect& imageRect) {
    VOBJ_VERIFY(Left >= 0 && Top >= 0 && RightMargin >= 0 && BottomMargin >= 0);
    const int32_t w = imageRect.Width();
    const int32_t h = imageRect.Height();
    // Each side is an inset from its own picture edge, rounded toward zero. On a picture from 0 to
    // 200, Left 0.25 and RightMargin 0.125 give 50 and 200 - 25 = 175.
    PixelRect = VObj::CRect(imageRect.left + Truncate(w * Left), imageRect.top + Truncate(h * Top),
                            imageRect.right - Truncate(w * RightMargin),
                            imageRect.bottom - Truncate(h * BottomMargin));
}

// Inverse of Layout. The frame has to lie within the picture: an edge outside it gives a negative
// fraction, which Layout does not accept.
void CSelectionPosition::SetPixelRect(const VObj::CRect& frame, const VObj::CRect& imageRect) {
    const int32_t w = imageRect.Width();
    const int32_t h = imageRect.Height();
    Left = Fraction(frame.left - imageRect.left, w);
    Top = Fraction(frame.top - imageRect.top, h);
    RightMargin = Fraction(imageRect.right - frame.right, w);
    BottomMargin = Fraction(imageRect.bottom - frame.bottom, h);
    // Stores the frame as given, since a trip through the fractions and Layout could lose a pixel
    // to truncation.
    PixelRect = frame;
}

CSelectionPosition CSelectionPosition::FromPageRect(const VObj::CRect& rect, VObj::CSize maxPage) {
    CSelectionPosition s;
    if (maxPage.cx == 0 || maxPage.cy == 0)
        return s;
    // With a page 8500 wide, a rectangle from 2125 to 6375 gives Left 0.25 and RightMargin 1 -
    // 0.75 = 0.25. PixelRect stays at its default until Layout runs.
    s.Left = std::min(1.0, static_cast<double>(rect.left) / maxPage.cx);
    s.Top = std::min(1.0, static_cast<double>(rect.top) / maxPage.cy);
    s.RightMargin = std::max(0.0, 1.0 - static_cast<double>(rect.right) / maxPage.cx);
    s.BottomMargin = std::max(0.0, 1.0 - static_cast<double>(rect.bottom) / maxPage.cy);
    // A page rectangle left or above the page gives no negative fraction.
    s.Left = std::max(0.0, s.Left);
    s.Top = std::max(0.0, s.Top);
    return s;
}

VObj::CRect CSelectionPosition::ToPageRect(VObj::CSize maxPage) const {
    // Right and bottom are measured from the page origin, so truncation moves them inward, whereas
    // Layout truncates the margin itself.
    return VObj::CRect(Truncate(maxPage.cx * Left), Truncate(maxPage.cy * Top),
                       Truncate(maxPage.cx * (1 - RightMargin)),
                       Truncate(maxPage.cy * (1 - BottomMargin)));
}

VObj::CRect LayoutPreviewImage(const VObj::CRect& client, VObj::CSize picture,
                               const VObj::CRect& previous) {
    VObj::CRect area = client;
    area.Inflate(-PreviewMargin, -PreviewMargin);
    if (picture.cx <= 0 || picture.cy <= 0 || area.IsEmpty())
        return previous;
    // The smaller ratio makes both sides fit. A client of 440 by 340 leaves 400 by 300; an 800 by
    // 400 picture then scales by min(0.5, 0.75) to 400 by 200 and lands at (20, 70). Small
    // pictures are enlarged, as the scale has no upper limit.
    const double scale = std::min(static_cast<double>(area.Width()) / picture.cx,
                                  static_cast<double>(area.Height()) / picture.cy);
    const int32_t w = Truncate(picture.cx * scale);
    const int32_t h = Truncate(picture.cy * scale);
    const int32_t x = area.left + std::max(0, area.Width() - w) / 2;
    const int32_t y = area.top + std::max(0, area.Height() - h) / 2;
    return VObj::CRect(x, y, x + w, y + h);
}

// Expects left <= right and top <= bottom. The strips stop short of the corners: for a frame 0, 0,
// 100, 50 and size 4 the left strip runs from y 4 to 46.
CSelectionHandles::CSelectionHandles(const VObj::CRect& frame, int32_t s) : Frame(frame) {
    const VObj::CRect& f = frame;
    TopLeft = VObj::CRect(f.left, f.top, f.left + s, f.top + s);
    TopRight = VObj::CRect(f.right - s, f.top, f.right, f.top + s);
    BottomLeft = VObj::CRect(f.left, f.bottom - s, f.left + s, f.bottom);
    BottomRight = VObj::CRect(f.right - s, f.bottom - s, f.right, f.bottom);
    Left = VObj::CRect(f.left, f.top + s, f.left + s, f.bottom - s);
    Right = VObj::CRect(f.right - s, f.top + s, f.right, f.bottom - s);
    Top = VObj::CRect(f.left + s, f.top, f.right - s, f.top + s);
    Bottom = VObj::CRect(f.left + s, f.bottom - s, f.right - s, f.bottom);
}

int32_t HitTestSelection(const VObj::CRect& frame, VObj::CPoint p) {
    // A drag past the opposite edge leaves a reversed frame, so the edges are put in order before
    // the handles are built.
    const CSelectionHandles h(Normalized(frame), SelectionHandleSize);
    const struct {
        const VObj::CRect& Rect;
        int32_t Hit;
    } order[] = {{h.Left, shLeft},
                 {h.Right, shRight},
                 {h.Top, shTop},
                 {h.Bottom, shBottom},
                 {h.TopLeft, shTopLeft},
                 {h.TopRight, shTopRight},
                 {h.BottomLeft, shBottomLeft},
                 {h.BottomRight, shBottomRight},
                 {h.Frame, shInside}};
    // The first match wins. Frame covers every handle and therefore has to stay last, or each hit
    // would report shInside.
    for (const auto& o : order)
        if (o.Rect.Contains(p))
            return o.Hit;
    return shNone;
}

// TrackSelection adds this offset back, so the edge does not jump to the pointer: an edge at 100
// grabbed at 103 gives -3, and a move to 150 puts it at 147. An axis the hit does not change gets
// 0.
VObj::CSize GetDragOffset(int32_t hit, const VObj::CRect& f, VObj::CPoint p) {
    switch (hit) {
    case shTopLeft:
    case shInside:
        return {f.left - p.x, f.top - p.y};
    case shTop:
        return {0, f.top - p.y};
    case shTopRight:
        return {f.right - p.x, f.top - p.y};
    case shLeft:
        return {f.left - p.x, 0};
    case shRight:
        return {f.right - p.x, 0};
    case shBottomLeft:
        return {f.left - p.x, f.bottom - p.y};
    case shBottom:
        return {0, f.bottom - p.y};
    case shBottomRight:
        return {f.right - p.x, f.bottom - p.y};
    default:
        return {};
    }
}

VObj::CRect TrackSelection(int32_t hit, const VObj::CRect& frame, VObj::CPoint point,
                           VObj::CSize offset, const VObj::CRect& imageRect, bool& moved) {
    const int32_t x = point.x + offset.cx;
    const int32_t y = point.y + offset.cy;
    VObj::CRect r = frame;
    // Set before the switch, so it is also false when the hit is none of the parts.
    moved = hit == shInside;
    switch (hit) {
    case shTopLeft:
        r.left = x, r.top = y;
        break;
    case shTop:
        r.top = y;
        break;
    case shTopRight:
        r.right = x, r.top = y;
        break;
    case shLeft:
        r.left = x;
        break;
    case shRight:
        r.right = x;
        break;
    case shBottomLeft:
        r.left = x, r.bottom = y;
        break;
    case shBottom:
        r.bottom = y;
        break;
    case shBottomRight:
        r.right = x, r.bottom = y;
        break;
    case shInside:
        r = VObj::CRect(x, y, x + frame.Width(), y + frame.Height());
        // Returns before the edge limits below, which would shrink a frame pushed over the border
        // instead of shifting it.
        return AdjustRectToRect(r, imageRect);
    default:
        return frame;
    }
    // Each edge is limited alone, so left may end up beyond right; callers get that reversed frame
    // as it is. std::clamp needs an imageRect with ordered edges.
    r.left = std::clamp(r.left, imageRect.left, imageRect.right);
    r.right = std::clamp(r.right, imageRect.left, imageRect.right);
    r.top = std::clamp(r.top, imageRect.top, imageRect.bottom);
    r.bottom = std::clamp(r.bottom, imageRect.top, imageRect.bottom);
    return r;
}

VObj::CRect MoveSelectionByKey(const VObj::CRect& frame, int32_t dx, int32_t dy,
                               const VObj::CRect& imageRect) {
    VObj::CRect r = Normalized(frame);
    r.Offset(dx, dy);
    return AdjustRectToRect(r, imageRect);
}

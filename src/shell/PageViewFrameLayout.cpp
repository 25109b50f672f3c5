/*
 * Divides a work rectangle among two scroll bars, a toolbar and a view, keeping no state.
 */
#include "shell/PageViewFrameLayout.h"

#include <algorithm>

using VObj::CRect;

CPageViewFrameLayout LayOutPageViewFrame(const CRect& work, int32_t barHeight, int32_t barWidth,
                                         VObj::CSize toolbar) {
    int32_t a = barHeight;
    int32_t b = barWidth;
    CPageViewFrameLayout layout;
    int32_t top = std::max(work.top, work.bottom - a);
    layout.HorizontalBar = {work.left, top, work.left + std::max(0, work.Width() - b), top + a};
    int32_t column = std::max(work.left, work.right - b);
    // Two bar heights stay free at the column's foot: with a height of 600 and a bar of 17 the bar
    // is 566 high and the toolbar starts there.
    int32_t d = std::max(0, work.Height() - 2 * a);
    layout.VerticalBar = {column, work.top, column + b, work.top + d};
    layout.Toolbar = {column, work.top + d, column + toolbar.cx, work.top + d + toolbar.cy};
    layout.View = {work.left, work.top, std::max(work.left, work.right - b),
                   std::max(work.top, work.bottom - a)};
    return layout;
}

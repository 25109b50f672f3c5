#pragma once

#include "platform/veltobj/Geometry.h"

// Where the page view frame puts its controls in the work area below its
// caption: the horizontal scroll bar along the bottom, the vertical one down
// the right, the page-navigation toolbar in the rest of that column (the
// corner below the vertical bar included), the view in what is left.
struct CPageViewFrameLayout {
    VObj::CRect HorizontalBar;
    VObj::CRect VerticalBar;
    VObj::CRect Toolbar;
    VObj::CRect View;
};

// barHeight: a horizontal scroll bar's height; barWidth: a vertical one's
// width; toolbar: the size the toolbar asks for.
CPageViewFrameLayout LayOutPageViewFrame(const VObj::CRect& work, int32_t barHeight,
                                         int32_t barWidth, VObj::CSize toolbar);

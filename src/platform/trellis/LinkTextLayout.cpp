/*
 * Pure rectangle arithmetic: one function places text of a measured size, the other turns a text
 * rectangle into a focus rectangle.
 */
#include "platform/trellis/LinkTextLayout.h"

namespace Trellis {

VObj::CRect PlaceLinkText(const VObj::CRect& item, VObj::CSize text, THorizontalPlace horizontal,
                          TVerticalPlace vertical) {
    int32_t left = item.left;
    if (horizontal == hpCenter)
        left += (item.Width() - text.cx) / 2;
    else if (horizontal == hpRight)
        left = item.right - text.cx;
    int32_t top = item.top;
    if (vertical == vpCenter)
        top += (item.Height() - text.cy) / 2;
    else if (vertical == vpBottom)
        top = item.bottom - text.cy;
    // Text wider than the item is cut here: 14 centred in 0 to 10 starts at -2, ends at 12 and
    // comes back as 0 to 10.
    return VObj::CRect(left, top, left + text.cx, top + text.cy).Intersected(item);
}

VObj::CRect GetLinkFocusRect(const VObj::CRect& item, const VObj::CRect& text, bool hasText) {
    if (!hasText)
        return item;
    VObj::CRect focus = text;
    focus.Inflate(2, 2);
    return focus.Intersected(item);
}

} // namespace Trellis

#pragma once

#include "platform/veltobj/Geometry.h"

namespace Trellis {

enum THorizontalPlace { hpLeft, hpCenter, hpRight };
enum TVerticalPlace { vpTop, vpCenter, vpBottom };

// Where a link button's text goes: a rectangle of the measured size placed
// in the item by the alignment, clipped to the item.
VObj::CRect PlaceLinkText(const VObj::CRect& item, VObj::CSize text, THorizontalPlace horizontal,
                          TVerticalPlace vertical);
// The focus rectangle: the text's grown by 2 pixels on each side, the whole
// item when there is no text; clipped to the item.
VObj::CRect GetLinkFocusRect(const VObj::CRect& item, const VObj::CRect& text, bool hasText);

} // namespace Trellis

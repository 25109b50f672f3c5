#pragma once

#include "foundation/EnumItem.h"

// The page view's scale.
enum TThumbnailScale {
    tsTiny = 0,
    tsSmall = 1,
    tsMedium = 2,
    tsLarge = 3,
    tsSingle = 4,
    tsZoom = 5,
};

// The names the scale is stored under ("Tiny" .. "Zoom").
extern const VObj::CEnumItem ThumbnailScaleNames[];

// The next larger scale (Tiny to Small ... Single to Zoom) and the next
// smaller one; Zoom has no next and Tiny no previous (internal errors).
TThumbnailScale GetNextScale(TThumbnailScale scale);
TThumbnailScale GetPreviousScale(TThumbnailScale scale);

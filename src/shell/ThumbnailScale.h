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

#include "shell/ThumbnailScale.h"

const VObj::CEnumItem ThumbnailScaleNames[] = {
    {tsTiny, u"Tiny"},     {tsSmall, u"Small"}, {tsMedium, u"Medium"}, {tsLarge, u"Large"},
    {tsSingle, u"Single"}, {tsZoom, u"Zoom"},   {0, nullptr},
};

/*
 * Holds the scales' names and steps between neighbours by adding or subtracting one, which needs
 * consecutive enum values.
 */
#include "shell/ThumbnailScale.h"

#include "platform/veltobj/Exception.h"

// The null name ends the table; its value 0 equals tsTiny and cannot mark the end.
const VObj::CEnumItem ThumbnailScaleNames[] = {
    {tsTiny, u"Tiny"},     {tsSmall, u"Small"}, {tsMedium, u"Medium"}, {tsLarge, u"Large"},
    {tsSingle, u"Single"}, {tsZoom, u"Zoom"},   {0, nullptr},
};

TThumbnailScale GetNextScale(TThumbnailScale scale) {
    VOBJ_VERIFY(scale >= tsTiny && scale < tsZoom);
    return static_cast<TThumbnailScale>(scale + 1);
}

TThumbnailScale GetPreviousScale(TThumbnailScale scale) {
    VOBJ_VERIFY(scale > tsTiny && scale <= tsZoom);
    return static_cast<TThumbnailScale>(scale - 1);
}

/*
 * Converts a band position to and from text through a rectangle, whose left, top, right and bottom
 * carry id, width, visibility and line break.
 */
#include "foundation/ReBarBandPosition.h"

#include "platform/veltobj/Geometry.h"

// The four numbers have the rectangle's text form.
VObj::CUnicodeString UnicodeStr(const CReBarBandPosition& position) {
    return VObj::UnicodeStr(VObj::CRect(position.BandId, position.Width, position.Visible ? 1 : 0,
                                        position.LineBreak ? 1 : 0));
}

bool Value(const VObj::CUnicodeString& text, CReBarBandPosition& position) {
    // Parsing into a local keeps the caller's position intact on failure.
    VObj::CRect numbers;
    if (!VObj::Value(text, numbers))
        return false;
    position.BandId = numbers.left;
    position.Width = numbers.top;
    position.Visible = numbers.right != 0;
    position.LineBreak = numbers.bottom != 0;
    return true;
}

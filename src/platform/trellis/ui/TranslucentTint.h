#pragma once

#include "foundation/TranslucentColor.h"
#include "platform/veltobj/Geometry.h"

class QImage;

namespace Trellis {

// Tints the rectangle of a picture (the part inside it) with a translucent
// colour: alpha 0 changes nothing, 255 fills with the colour, any other
// alpha moves each colour channel towards the colour
// (BlendTranslucentChannel). The picture is a 32-bit image (RGB32 or
// ARGB32); its own alpha is left as it is. Another format is an internal
// error.
void AlphaBlendRect(QImage& image, const VObj::CRect& rect, TTranslucentColor color);

} // namespace Trellis

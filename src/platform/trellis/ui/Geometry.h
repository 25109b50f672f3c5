#pragma once

#include "platform/veltobj/Geometry.h"

#include <QPoint>
#include <QRect>

namespace Trellis {

// The station keeps its own rectangles (right and bottom outside, a null
// rectangle apart from an empty one); Qt's only where painting needs them.
// Both conversions are exact, so a rectangle survives the round trip.
inline QRect ToQRect(const VObj::CRect& rect) {
    return QRect(QPoint(rect.left, rect.top), QSize(rect.Width(), rect.Height()));
}
inline VObj::CRect FromQRect(const QRect& rect) {
    return VObj::CRect(rect.left(), rect.top(), rect.left() + rect.width(),
                       rect.top() + rect.height());
}
inline QPoint ToQPoint(const VObj::CPoint& point) {
    return QPoint(point.x, point.y);
}
inline VObj::CPoint FromQPoint(const QPoint& point) {
    return {point.x(), point.y()};
}

} // namespace Trellis

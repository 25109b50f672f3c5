#pragma once

#include "platform/veltobj/Geometry.h"

class QPainter;

namespace Trellis {

// The scope in which rubber-band shapes (selection and drag rectangles of
// the batch tree and the page view) are drawn: a one-pixel dotted pen in
// the light 3-D colour, no fill, combined with the picture by exclusive or,
// so the band shows on light and dark pages alike and a shape drawn twice
// leaves the picture as it was. Windows keep the band as state and draw it
// last in their paintEvent. Restores the painter on leaving.
class CRubberBandScope {
public:
    explicit CRubberBandScope(QPainter& painter);
    ~CRubberBandScope();
    CRubberBandScope(const CRubberBandScope&) = delete;
    CRubberBandScope& operator=(const CRubberBandScope&) = delete;

    void DrawRect(const VObj::CRect& rect);

private:
    QPainter& m_painter;
};

} // namespace Trellis

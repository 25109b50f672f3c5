/*
 * Puts a painter into exclusive-or outline drawing for the life of a scope object. The save and
 * restore calls pair up, so the painter must outlive the scope.
 */
#include "platform/trellis/ui/RubberBand.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPen>

namespace Trellis {

CRubberBandScope::CRubberBandScope(QPainter& painter) : m_painter(painter) {
    m_painter.save();
    QPen pen(QApplication::palette().color(QPalette::Midlight), 0);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({1, 1});
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
}

CRubberBandScope::~CRubberBandScope() {
    m_painter.restore();
}

// QPainter's outline covers one pixel more than the given width and height: for left 0 and right
// 10, width 9 covers pixels 0 to 9.
void CRubberBandScope::DrawRect(const VObj::CRect& rect) {
    if (rect.IsEmpty())
        return;
    // The outline runs on the rectangle's outermost pixels.
    m_painter.drawRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1);
}

} // namespace Trellis

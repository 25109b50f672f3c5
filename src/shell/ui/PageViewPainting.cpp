// How the page view paints: the background, the cells, the veil over cut
// pages, the focus, the documents' names, the tool, the drop mark and the
// rubber band, each only inside the update rectangle.
#include "shell/ui/PageView.h"

#include "platform/trellis/ui/ErrorGuard.h"
#include "platform/trellis/ui/Geometry.h"
#include "platform/trellis/ui/QtText.h"
#include "platform/trellis/ui/RubberBand.h"
#include "shell/ShellSettings.h"
#include "workspace/Document.h"

#include <QPaintEvent>
#include <QPainter>

using Trellis::ToQRect;
using VObj::CRect;

namespace {

// The caption strip's text stays this far from the band's ends.
constexpr int32_t CaptionInset = 5;

// Drawn before the name in a segment whose First flag is off; LeadingMarker is drawn after the
// name where the Leading flag is on.
const QString FirstMarker = QStringLiteral("<< ");
const QString LeadingMarker = QStringLiteral(" >>");

// Draws the frame inside the rectangle. QRect's right() and bottom() name the last pixel covered,
// hence the + 1: for left 10, rect width 20 and line width 2, right() is 29 and the strip covers
// columns 28 and 29.
void FillFrame(QPainter& painter, const QRect& rect, int width, const QColor& colour) {
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), width), colour);
    painter.fillRect(QRect(rect.left(), rect.bottom() - width + 1, rect.width(), width), colour);
    painter.fillRect(QRect(rect.left(), rect.top(), width, rect.height()), colour);
    painter.fillRect(QRect(rect.right() - width + 1, rect.top(), width, rect.height()), colour);
}

} // namespace

void CPageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    VObj::CPoint scroll = m_model.GetScrollPosition();
    CRect clip = Trellis::FromQRect(event->rect());
    // From here on the clip is in view coordinates, like the cells. Scrolled down by 100, an
    // update rectangle with top 20 becomes a clip with top 120, and the translated painter puts it
    // back at 20.
    clip.Offset(scroll.x, scroll.y);
    painter.translate(-scroll.x, -scroll.y);
    // The background is filled outside the guard, so it is there even when an exception ends the
    // painting of the cells early.
    painter.fillRect(ToQRect(clip), CPageThumbnailPainter::Rgb(PageViewBackground));
    Trellis::GuardQuiet("paint", [&] {
        bool zoom = m_model.GetScale() == tsZoom;
        for (CPageThumbnail* cell : m_model.GetCellsToPaint(clip)) {
            m_painter.Paint(painter, *cell, m_model.GetStorage(), zoom, clip);
            if (cell->GetItem().GetClipboardState() == csCut)
                m_painter.PaintCutVeil(painter, *cell, clip);
        }
        CPageThumbnail* focused = m_model.GetFocused();
        if (!m_model.IsRubberBandActive() && hasFocus() && focused &&
            !focused->GetCellRect().Intersected(clip).IsEmpty()) {
            painter.save();
            // Width 0 is Qt's cosmetic pen: one pixel, whatever the painter's transformation.
            painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
            QRect focus = ToQRect(CPageViewModel::GetFocusRect(*focused));
            // drawRect with a one-pixel pen reaches one pixel further right and down than the
            // rectangle's size, so the size is cut by one to stay inside the focus rectangle.
            painter.drawRect(focus.adjusted(0, 0, -1, -1));
            painter.restore();
        }
        // What is painted later lies on top: names over the cells, then the tool, the drop mark
        // and last the rubber band.
        PaintCaptions(painter, clip);
        PaintTool(painter);
        PaintDropMark(painter);
        if (m_model.IsRubberBandActive()) {
            CRect band = m_model.GetRubberBand();
            if (!band.Intersected(clip).IsEmpty())
                Trellis::CRubberBandScope(painter).DrawRect(band);
        }
    });
}

void CPageView::PaintCaptions(QPainter& painter, const CRect& clip) {
    // The tips are rebuilt for the whole client area at each paint, however small the update
    // rectangle. That is why the loop records a tip before it tests the segment against the clip;
    // the other way round, a partial paint would lose the tips outside it.
    m_captionTips.clear();
    painter.save();
    painter.setFont(m_painter.GetCaptionFont());
    QFontMetrics metrics = painter.fontMetrics();
    int first = metrics.horizontalAdvance(FirstMarker);
    int leading = metrics.horizontalAdvance(LeadingMarker);
    CRect client = m_model.GetClientRectInView();
    for (CDocument* document : m_model.GetDocumentsInClient()) {
        painter.setPen(document->IsSelected() ? Qt::black : Qt::white);
        QString name = Trellis::ToQString(document->GetDisplayName());
        for (const CCaptionSegment& segment :
             m_model.GetCells().GetCaptionSegments(*document, client)) {
            QRect r = ToQRect(segment.Rect).adjusted(CaptionInset, 0, -CaptionInset, 0);
            // With a name 60 wide and markers of 12 each, a segment with First off and Leading on
            // needs 84, and one with First on and Leading off needs 60.
            int needed = metrics.horizontalAdvance(name) + (segment.First ? 0 : first) +
                         (segment.Leading ? leading : 0);
            bool fits = r.width() >= needed;
            if (!fits) {
                // The tip is kept in client coordinates, so it holds only for the scroll position
                // of this paint.
                QRect tip = ToQRect(m_model.ViewToClient(Trellis::FromQRect(r)));
                m_captionTips.push_back({tip, name});
            } else {
                // Shrinks the rectangle to exactly the needed width, so that the markers stay next
                // to the name and the group is centred. At width 100 and 85 needed, 15 are spare:
                // 7 go on the left and 8 on the right.
                int spare = r.width() - needed;
                r.adjust(spare / 2, 0, -(spare - spare / 2), 0);
            }
            if (!r.intersects(ToQRect(clip)))
                continue;
            int flags = Qt::TextSingleLine | Qt::AlignBottom | Qt::AlignHCenter;
            if (!segment.First) {
                painter.drawText(QRect(r.left(), r.top(), first, r.height()), flags, FirstMarker);
                r.setLeft(r.left() + first);
            }
            QRect marker;
            if (segment.Leading) {
                // For r covering columns 0 to 99 and a marker 12 wide, the marker takes 88 to 99
                // and the name ends at 87.
                marker = QRect(r.right() - leading + 1, r.top(), leading, r.height());
                r.setRight(r.right() - leading);
            }
            // By now r has lost the markers' widths, so the name is shortened to what they leave.
            painter.drawText(r, flags,
                             fits ? name : metrics.elidedText(name, Qt::ElideRight, r.width()));
            if (segment.Leading)
                painter.drawText(marker, flags, LeadingMarker);
        }
    }
    painter.restore();
}

void CPageView::PaintTool(QPainter& painter) {
    const CDragTool* tool = m_model.GetTool();
    if (!tool)
        return;
    if (auto* crop = dynamic_cast<const CCropTool*>(tool); crop && !crop->GetFrame().IsNull()) {
        QColor line = CPageThumbnailPainter::FromColorRef(GetShellSettings().CropLineColor);
        // The line lies around the frame and overlaps its edge by a pixel at the left and top. For
        // a QRect with left 10 and width 10 it covers columns 9 and 10 on the left, 20 and 21 on
        // the right.
        QRect frame = ToQRect(crop->GetFrame()).adjusted(-1, -1, 2, 2);
        FillFrame(painter, frame, 2, line);
        QRect corners = ToQRect(crop->GetFrame()).adjusted(-1, -1, 1, 1);
        // The handles are centred on the line's outermost pixels, columns 9 and 21 in the same
        // example, and are drawn after the line so that they cover it.
        int half = CCropTool::HandleSize / 2;
        for (QPoint corner : {corners.topLeft(), QPoint(corners.right() + 1, corners.top()),
                              QPoint(corners.right() + 1, corners.bottom() + 1),
                              QPoint(corners.left(), corners.bottom() + 1)}) {
            QRect handle(corner.x() - half, corner.y() - half, CCropTool::HandleSize,
                         CCropTool::HandleSize);
            painter.fillRect(handle, Qt::white);
            FillFrame(painter, handle, 1, line);
        }
    }
    // This applies to whichever tool is active, the crop tool included, whose drag rectangle then
    // lies over its frame.
    CRect drag = tool->GetDragRect();
    if (!drag.IsEmpty())
        Trellis::CRubberBandScope(painter).DrawRect(drag);
}

void CPageView::PaintDropMark(QPainter& painter) {
    int mode = m_model.GetDropMarkMode();
    if (mode == 0)
        return;
    QRect mark = ToQRect(m_model.GetDropMarkRect());
    int left = mark.left(), top = mark.top();
    int right = left + mark.width(), bottom = top + mark.height();
    painter.fillRect(QRect(left, top, mark.width(), 2), Qt::black);
    painter.fillRect(QRect(left, bottom - 2, mark.width(), 2), Qt::black);
    // The stem joins the two bars at the left end in mode 3, at the right end in mode 4 and in the
    // middle otherwise. For left 10 and width 8, right is 18 and x is 11, 17 or 14, so the
    // two-pixel stem starts at column 10, 16 or 13 and stays within the bars.
    int x = mode == 3 ? left + 1 : mode == 4 ? right - 1 : (left + right) / 2;
    painter.fillRect(QRect(x - 1, top, 2, bottom - 1 - top), Qt::black);
}

/*
 * Paints a push button as underlined link text, with a focus rectangle when it has the focus. The
 * setters store the placement and the wrapping that paintEvent reads at the next repaint. Size
 * hints and painting measure with the same font from UnderlinedFont, so both work from the same
 * text widths.
 */
#include "platform/trellis/ui/LinkButton.h"

#include "platform/trellis/ui/ErrorGuard.h"
#include "platform/trellis/ui/Geometry.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>

namespace Trellis {

CLinkButton::CLinkButton(QWidget* parent) : QPushButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setAutoFillBackground(false);
}

void CLinkButton::SetTextPlace(THorizontalPlace horizontal, TVerticalPlace vertical) {
    m_horizontal = horizontal;
    m_vertical = vertical;
    update();
}

void CLinkButton::SetMultiLine(bool multiLine) {
    m_multiLine = multiLine;
    // Wrapping changes minimumSizeHint, so the layout must ask for it again; a new text place
    // needs only a repaint.
    updateGeometry();
    update();
}

QFont CLinkButton::UnderlinedFont() const {
    QFont underlined = font();
    underlined.setUnderline(true);
    return underlined;
}

QSize CLinkButton::sizeHint() const {
    QFontMetrics metrics(UnderlinedFont());
    // Room for the focus rectangle around the text.
    return metrics.size(Qt::TextShowMnemonic, text()) + QSize(4, 4);
}

QSize CLinkButton::minimumSizeHint() const {
    // Wrapped text may shrink to about eight characters by one line: an average width of 6 gives 6
    // * 8 + 4 = 52 pixels. A single line keeps its full size hint as the minimum.
    return m_multiLine ? QSize(QFontMetrics(UnderlinedFont()).averageCharWidth() * 8 + 4,
                               QFontMetrics(UnderlinedFont()).height() + 4)
                       : sizeHint();
}

void CLinkButton::paintEvent(QPaintEvent*) {
    GuardQuiet("paint", [this] {
        QStylePainter painter(this);
        QFont underlined = UnderlinedFont();
        painter.setFont(underlined);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       isEnabled() ? QPalette::Link : QPalette::Text));
        VObj::CRect item = FromQRect(rect());
        bool hasText = !text().isEmpty();
        VObj::CRect textRect = item;
        if (hasText) {
            QFontMetrics metrics(underlined);
            int flags =
                Qt::TextShowMnemonic | (m_multiLine ? Qt::TextWordWrap : Qt::TextSingleLine);
            // The large height leaves wrapped text room to be measured in full at the item's
            // width.
            QRect measured = metrics.boundingRect(QRect(0, 0, item.Width(), 32767), flags, text());
            // A single line can measure wider than the button: text of 150 pixels in an item of
            // 100 is placed as 100 wide and then elided to fit.
            int width = std::min(measured.width(), item.Width());
            textRect = PlaceLinkText(item, {width, measured.height()}, m_horizontal, m_vertical);
            QString shown = m_multiLine
                                ? text()
                                : metrics.elidedText(text(), Qt::ElideRight, textRect.Width(),
                                                     Qt::TextShowMnemonic);
            // PlaceLinkText has already positioned the rectangle; the alignment still matters for
            // wrapped lines shorter than the widest one.
            int align = m_horizontal == hpCenter  ? Qt::AlignHCenter
                        : m_horizontal == hpRight ? Qt::AlignRight
                                                  : Qt::AlignLeft;
            painter.drawText(ToQRect(textRect), flags | align | Qt::AlignTop, shown);
        }
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = ToQRect(GetLinkFocusRect(item, textRect, hasText));
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    });
}

} // namespace Trellis

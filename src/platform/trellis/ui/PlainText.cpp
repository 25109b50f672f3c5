#include "platform/trellis/ui/PlainText.h"

#include "platform/trellis/ui/QtText.h"

#include <QLabel>

namespace Trellis {

void SetPlainText(QLabel* label, const VObj::CUnicodeString& text) {
    label->setTextFormat(Qt::PlainText);
    label->setText(ToQString(text));
}

QString PlainToolTip(const VObj::CUnicodeString& text) {
    if (text.IsEmpty())
        return {};
    // Tooltips have no format of their own: escaped rich text is the only
    // way to show a text that looks like markup as it is.
    return QStringLiteral("<p style='white-space:pre'>") + ToQString(text).toHtmlEscaped() +
           QStringLiteral("</p>");
}

} // namespace Trellis

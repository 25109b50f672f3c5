#pragma once

#include "platform/trellis/LinkTextLayout.h"

#include <QPushButton>

namespace Trellis {

// A button drawn as a hyperlink: its text underlined in the link colour
// (the disabled text colour when disabled) on the parent's background, the
// hand cursor over it. Its click is the ordinary clicked() signal. In a
// .ui template it is a QPushButton promoted to CLinkButton
// ("platform/trellis/ui/LinkButton.h").
class CLinkButton : public QPushButton {
public:
    explicit CLinkButton(QWidget* parent = nullptr);

    // Centred both ways by default.
    void SetTextPlace(THorizontalPlace horizontal, TVerticalPlace vertical);
    // Multi-line text wraps at words; a single line is cut with an ellipsis.
    void SetMultiLine(bool multiLine);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont UnderlinedFont() const;

    THorizontalPlace m_horizontal = hpCenter;
    TVerticalPlace m_vertical = vpCenter;
    bool m_multiLine = false;
};

} // namespace Trellis

#pragma once

#include <QComboBox>

namespace Trellis {

// A combo box whose edit part shows the chosen text like a normal field
// (selectable, copyable) but cannot be typed into; the choice is made from
// the list. In a .ui template it is a QComboBox promoted to
// CReadonlyEditComboBox ("platform/trellis/ui/ReadonlyEditComboBox.h").
class CReadonlyEditComboBox : public QComboBox {
public:
    explicit CReadonlyEditComboBox(QWidget* parent = nullptr);
};

} // namespace Trellis

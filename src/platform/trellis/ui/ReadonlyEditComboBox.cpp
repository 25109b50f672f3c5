#include "platform/trellis/ui/ReadonlyEditComboBox.h"

#include <QLineEdit>

namespace Trellis {

CReadonlyEditComboBox::CReadonlyEditComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setReadOnly(true);
    // The field keeps the button-face background of a read-only field.
    QPalette shaded = lineEdit()->palette();
    shaded.setColor(QPalette::Base, shaded.color(QPalette::Button));
    lineEdit()->setPalette(shaded);
}

} // namespace Trellis

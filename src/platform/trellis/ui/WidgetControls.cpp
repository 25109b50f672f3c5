/*
 * Moves values between a window's widgets and its data exchange, addressed by control number. Bind
 * fills the map first; the other methods look the widget up through GetControl and choose the Qt
 * calls by its run-time type. The map holds plain pointers and owns nothing, so a widget must live
 * as long as its number is used. A widget type without a branch is an internal error, except in
 * FocusControl, which then only sets the focus, and SetTextLimit, which ignores it.
 */
#include "platform/trellis/ui/WidgetControls.h"

#include "platform/trellis/ui/MessageBoxes.h"
#include "platform/trellis/ui/QtText.h"
#include "platform/veltobj/Exception.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace Trellis {

namespace {

// The edit field of a line edit or an editable combo. A plain combo has no line edit and gives
// null, so callers go on to treat it as a list of choices.
QLineEdit* EditOf(QWidget* widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit;
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->lineEdit();
    return nullptr;
}

// Answers the first matching row, or -1, which callers pass to setCurrentRow to leave no current
// item.
int FindListItem(QListWidget* list, const std::function<bool(QListWidgetItem*)>& match) {
    for (int row = 0; row < list->count(); ++row)
        if (match(list->item(row)))
            return row;
    return -1;
}

} // namespace

void CWidgetControls::Bind(int control, QWidget* widget) {
    VOBJ_VERIFY(widget != nullptr);
    // emplace leaves an existing entry alone and reports false, which is how a second binding is
    // caught. The binding itself happens inside the macro's argument, so the argument must be
    // evaluated in every build.
    VOBJ_VERIFY(m_controls.emplace(control, widget).second);
}

QWidget* CWidgetControls::GetControl(int control) const {
    auto it = m_controls.find(control);
    VOBJ_VERIFY(it != m_controls.end());
    return it->second;
}

void CWidgetControls::FocusControl(int control) const {
    QWidget* widget = GetControl(control);
    widget->setFocus(Qt::OtherFocusReason);
    // EditOf does not reach the field inside a spin box, so spin boxes have a branch of their own.
    if (QLineEdit* edit = EditOf(widget))
        edit->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
        spin->selectAll();
}

void CWidgetControls::ShowFailure(QWidget* owner, const CValidationFailure& failure) const {
    if (!failure.Message.IsEmpty())
        MessageBox(owner, failure.GetText(), mbOk | mbIconWarning);
    // The focus is set after the box, which would otherwise take it away again.
    FocusControl(failure.Control);
}

VObj::CUnicodeString CWidgetControls::GetControlText(int control) const {
    QWidget* widget = GetControl(control);
    // This test must precede the combo test: an editable combo answers what stands in its field,
    // which need not be one of its items.
    if (QLineEdit* edit = EditOf(widget))
        return FromQString(edit->text());
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return FromQString(combo->currentText());
    // QSpinBox derives from QAbstractSpinBox, so it must be tested first. Its cleanText leaves out
    // prefix and suffix: with the suffix " mm" and the value 12 it gives "12", where text() would
    // give "12 mm".
    if (auto* spin = qobject_cast<QSpinBox*>(widget))
        return FromQString(spin->cleanText());
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
        return FromQString(spin->text());
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
        return FromQString(text->toPlainText());
    if (auto* text = qobject_cast<QTextEdit*>(widget))
        return FromQString(text->toPlainText());
    if (auto* label = qobject_cast<QLabel*>(widget))
        return FromQString(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return FromQString(button->text());
    VOBJ_INTERNAL_ERROR();
}

void CWidgetControls::SetControlText(int control, const VObj::CUnicodeString& text) {
    QWidget* widget = GetControl(control);
    QString value = ToQString(text);
    if (QLineEdit* edit = EditOf(widget)) {
        edit->setText(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // A text that is not in the list gives index -1, which clears the choice.
        combo->setCurrentIndex(combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        // A text that is not a whole number, such as "12 mm" or an empty one, leaves the old value
        // in place. A number outside the spin box's range is brought to the nearest bound by
        // setValue.
        bool ok = false;
        int number = value.toInt(&ok);
        if (ok)
            spin->setValue(number);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        plain->setPlainText(value);
    } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        rich->setPlainText(value);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Without this a label may take text that looks like markup for rich text and not show it
        // literally.
        label->setTextFormat(Qt::PlainText);
        label->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(value);
    } else {
        VOBJ_INTERNAL_ERROR();
    }
}

void CWidgetControls::SetTextLimit(int control, int maxLength) {
    // A negative limit means none, for which 32767, QLineEdit's default, is set. Setting a limit
    // also cuts text that is already longer.
    if (QLineEdit* edit = EditOf(GetControl(control)))
        edit->setMaxLength(maxLength >= 0 ? maxLength : 32767);
}

bool CWidgetControls::GetCheck(int control) const {
    QWidget* widget = GetControl(control);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->isChecked();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->isChecked();
    VOBJ_INTERNAL_ERROR();
}

void CWidgetControls::SetCheck(int control, bool checked) {
    QWidget* widget = GetControl(control);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setChecked(checked);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setChecked(checked);
    else
        VOBJ_INTERNAL_ERROR();
}

intptr_t CWidgetControls::GetListData(int control) const {
    QWidget* widget = GetControl(control);
    // No choice answers -1, the same as an item whose data is -1. An item without data answers 0,
    // since an empty QVariant converts to 0.
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentIndex() < 0 ? -1 : combo->currentData().toLongLong();
    if (auto* list = qobject_cast<QListWidget*>(widget))
        return list->currentItem() ? list->currentItem()->data(Qt::UserRole).toLongLong() : -1;
    VOBJ_INTERNAL_ERROR();
}

void CWidgetControls::SelectListData(int control, intptr_t data) {
    QWidget* widget = GetControl(control);
    QVariant value = QVariant::fromValue<qlonglong>(data);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        int index = -1;
        // The first match ends the loop. The isValid test keeps an item without data from matching
        // 0; if nothing matches, index stays -1 and the choice is cleared.
        for (int i = 0; i < combo->count() && index < 0; ++i)
            if (combo->itemData(i).toLongLong() == data && combo->itemData(i).isValid())
                index = i;
        combo->setCurrentIndex(index);
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        list->setCurrentRow(FindListItem(list, [&](QListWidgetItem* item) {
            return item->data(Qt::UserRole).isValid() &&
                   item->data(Qt::UserRole).toLongLong() == data;
        }));
    } else {
        VOBJ_INTERNAL_ERROR();
    }
}

VObj::CUnicodeString CWidgetControls::GetListText(int control) const {
    QWidget* widget = GetControl(control);
    // For an editable combo this is the chosen item's text, whereas GetControlText answers the
    // text in its field.
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentIndex() < 0 ? VObj::CUnicodeString()
                                         : FromQString(combo->itemText(combo->currentIndex()));
    if (auto* list = qobject_cast<QListWidget*>(widget))
        return list->currentItem() ? FromQString(list->currentItem()->text())
                                   : VObj::CUnicodeString();
    VOBJ_INTERNAL_ERROR();
}

void CWidgetControls::SelectListText(int control, const VObj::CUnicodeString& text) {
    QWidget* widget = GetControl(control);
    QString value = ToQString(text);
    // Combos and lists both compare the whole text with case, so "Tray" does not select "tray".
    // Without a match nothing remains chosen.
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->setCurrentIndex(combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
    else if (auto* list = qobject_cast<QListWidget*>(widget))
        list->setCurrentRow(
            FindListItem(list, [&](QListWidgetItem* item) { return item->text() == value; }));
    else
        VOBJ_INTERNAL_ERROR();
}

int CWidgetControls::GetSliderPosition(int control) const {
    QWidget* widget = GetControl(control);
    if (auto* slider = qobject_cast<QAbstractSlider*>(widget))
        return slider->value();
    if (auto* spin = qobject_cast<QSpinBox*>(widget))
        return spin->value();
    VOBJ_INTERNAL_ERROR();
}

// Qt limits the position to the widget's minimum and maximum, so GetSliderPosition may answer
// another number than was set.
void CWidgetControls::SetSliderPosition(int control, int position) {
    QWidget* widget = GetControl(control);
    if (auto* slider = qobject_cast<QAbstractSlider*>(widget))
        slider->setValue(position);
    else if (auto* spin = qobject_cast<QSpinBox*>(widget))
        spin->setValue(position);
    else
        VOBJ_INTERNAL_ERROR();
}

} // namespace Trellis

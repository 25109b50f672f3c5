#pragma once

#include "platform/trellis/DataExchange.h"

#include <map>

class QWidget;

namespace Trellis {

// The controls of one window for its data exchange: each widget bound to
// its number in the window's control enumeration. Texts go to line edits,
// editable and plain combos, spin boxes, text edits, labels and buttons;
// checks to buttons and checkable group boxes; list data and list texts to
// combos and list widgets (item data in Qt::UserRole); slider positions to
// sliders and spin boxes.
class CWidgetControls : public IDataExchangeControls {
public:
    // Binds a number to a widget the window owns; a number bound twice is an
    // internal error.
    void Bind(int control, QWidget* widget);
    // The widget of a number; an unbound number is an internal error.
    QWidget* GetControl(int control) const;
    // Puts the focus on the control and selects an edit's whole text, as
    // after a failed validation.
    void FocusControl(int control) const;
    // Shows the failure's message (if any) over the owner, then focuses its
    // control.
    void ShowFailure(QWidget* owner, const CValidationFailure& failure) const;

    VObj::CUnicodeString GetControlText(int control) const override;
    void SetControlText(int control, const VObj::CUnicodeString& text) override;
    void SetTextLimit(int control, int maxLength) override;
    bool GetCheck(int control) const override;
    void SetCheck(int control, bool checked) override;
    intptr_t GetListData(int control) const override;
    void SelectListData(int control, intptr_t data) override;
    VObj::CUnicodeString GetListText(int control) const override;
    void SelectListText(int control, const VObj::CUnicodeString& text) override;
    int GetSliderPosition(int control) const override;
    void SetSliderPosition(int control, int position) override;

private:
    std::map<int, QWidget*> m_controls;
};

} // namespace Trellis

#pragma once

#include "platform/trellis/DataExchange.h"
#include "platform/trellis/ui/IdleWhileShown.h"
#include "platform/trellis/ui/WidgetControls.h"

#include <QDialog>

namespace Trellis {

// Answers of DoModal.
enum TDialogResult : int { drOk = 1, drCancel = 2, drWizardFinished = 12325 };

// Base of the station's dialogs. A subclass builds its widgets from its .ui
// template in its constructor, binds them to its control numbers with
// BindControl and exchanges them in DoDataExchange. DoModal runs
// OnInitDialog (by default loading the controls) and the modal loop; OK
// validates, then saves, and closes only when both passed; a failed
// validation shows its message over the dialog and puts the focus on its
// control. While the dialog is shown DoUpdateUI runs at idle time.
class CDialog : public CIdleWhileShown<QDialog>, public CDataExchangeWindow {
public:
    // The template's name, also the default help topic ("IDD_PL_...").
    CDialog(const char* templateName, QWidget* parent);
    ~CDialog() override;

    // drOk or drCancel.
    virtual int DoModal();
    virtual VObj::CUnicodeString GetHelpTopic() const;
    const char* GetTemplateName() const { return m_templateName; }

    void BindControl(int control, QWidget* widget) { m_controls.Bind(control, widget); }
    QWidget* GetControl(int control) const { return m_controls.GetControl(control); }

    // Validates and saves; on a failed validation shows it and answers false.
    bool UpdateData();
    // Shows a failure over the window and focuses its control.
    void ShowValidationFailure(const CValidationFailure& failure) {
        m_controls.ShowFailure(this, failure);
    }

    void accept() override;

protected:
    virtual void OnInitDialog();
    // Enabling and texts of controls; runs at idle time, must not throw.
    virtual void DoUpdateUI() {}
    IDataExchangeControls& GetExchangeControls() override { return m_controls; }

private:
    void OnIdleUpdate() override { DoUpdateUI(); }

    const char* m_templateName;
    CWidgetControls m_controls;
};

} // namespace Trellis

#pragma once

#include "platform/trellis/DataExchange.h"
#include "platform/trellis/ui/WidgetControls.h"

#include <QWidget>

namespace Trellis {

class CPropertySheet;

// Base of the station's property and wizard pages. A page object exists
// from the start, but its widgets are built (CreateControls, from its .ui
// template) and loaded (OnInitDialog) only when the page is first shown, so
// an untouched page costs nothing and is never validated or saved.
class CPropertyPage : public QWidget, public CDataExchangeWindow {
public:
    CPropertyPage(const char* templateName, const VObj::CUnicodeString& title);
    ~CPropertyPage() override;

    const VObj::CUnicodeString& GetTitle() const { return m_title; }
    // The header of a wizard page.
    void SetHeader(const VObj::CUnicodeString& title, const VObj::CUnicodeString& subtitle);
    const VObj::CUnicodeString& GetHeaderTitle() const { return m_headerTitle; }
    const VObj::CUnicodeString& GetHeaderSubtitle() const { return m_headerSubtitle; }
    virtual VObj::CUnicodeString GetHelpTopic() const;
    const char* GetTemplateName() const { return m_templateName; }

    bool IsCreated() const { return m_created; }
    // The sheet the page was added to; null before.
    CPropertySheet* GetSheet() const { return m_sheet; }

    void BindControl(int control, QWidget* widget) { m_controls.Bind(control, widget); }
    QWidget* GetControl(int control) const { return m_controls.GetControl(control); }
    // Shows a failure over the page's window and focuses its control.
    void ShowValidationFailure(const CValidationFailure& failure) const {
        m_controls.ShowFailure(window(), failure);
    }

    // The hooks the sheet calls. OnApply and OnWizardFinish run after every
    // created page was saved; false keeps the sheet open.
    virtual void OnSetActive() {}
    virtual bool OnApply() { return true; }
    virtual bool OnWizardFinish() { return true; }
    // Enabling and texts of controls; runs at idle time while the page is
    // active, must not throw.
    virtual void DoUpdateUI() {}

protected:
    // Builds the widgets (setupUi on this page) and binds them.
    virtual void CreateControls() = 0;
    // Runs once, right after CreateControls; by default loads the controls.
    virtual void OnInitDialog();
    IDataExchangeControls& GetExchangeControls() override { return m_controls; }

private:
    friend class CPropertySheet;
    // Creates and loads the page the first time; answers false when that
    // failed (the failure was shown, and is not tried again).
    bool EnsureCreated();

    const char* m_templateName;
    VObj::CUnicodeString m_title;
    VObj::CUnicodeString m_headerTitle;
    VObj::CUnicodeString m_headerSubtitle;
    CWidgetControls m_controls;
    CPropertySheet* m_sheet = nullptr;
    bool m_created = false;
    bool m_creationFailed = false;
};

} // namespace Trellis

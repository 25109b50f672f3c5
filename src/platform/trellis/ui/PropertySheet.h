#pragma once

#include "platform/trellis/ui/Dialog.h"
#include "platform/trellis/ui/IdleWhileShown.h"

#include <QDialog>

#include <vector>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace Trellis {

class CPropertyPage;

// Buttons of a wizard (SetWizardButtons).
enum TWizardButtons : int { wbBack = 1, wbNext = 2, wbFinish = 4 };

// A property sheet (pages on tabs, OK and Cancel) or, in wizard mode, a
// wizard (one page at a time under its header, Back, Next, Finish and
// Cancel). Pages are created and loaded when first shown. OK and Finish
// validate every created page before saving any, so a failed check never
// leaves a half-applied sheet: the failed page is brought up with the
// message and the focus on its control. Next validates the page it leaves.
// The sheet does not own its pages; they must outlive it or be destroyed
// before it (members of a subclass are).
class CPropertySheet : public CIdleWhileShown<QDialog> {
public:
    CPropertySheet(const VObj::CUnicodeString& caption, QWidget* parent, bool wizard = false);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage& page);
    void InsertPage(int index, CPropertyPage& page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage& GetPage(int index) const;
    // Shows the page, creating and loading it when it is shown first.
    void SetActivePage(int index);
    void SetActivePage(CPropertyPage& page);
    int GetActiveIndex() const;
    bool IsWizard() const { return m_wizard; }
    // A combination of TWizardButtons; Cancel is always there.
    void SetWizardButtons(int buttons);

    // drOk, drCancel or drWizardFinished.
    int DoModal();

    void accept() override;

protected:
    // Runs after every created page was saved and applied; false keeps the
    // sheet open.
    virtual bool OnSheetSaved() { return true; }

private:
    void OnIdleUpdate() override;
    void OnPageChanged(int index);
    void OnNext();
    void OnBack();
    void OnFinish();
    // Validates and saves the created pages, then runs the given hook on
    // each of them; answers whether the sheet may close.
    bool SaveCreatedPages(bool (CPropertyPage::*hook)());
    void ShowFailure(CPropertyPage& page, const CValidationFailure& failure);
    void UpdateHeader();

    bool m_wizard;
    std::vector<CPropertyPage*> m_pages;
    QTabWidget* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_headerTitle = nullptr;
    QLabel* m_headerSubtitle = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_finish = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace Trellis

/*
 * Runs a set of pages in one dialog, on tabs or as a wizard. A change of the current page reaches
 * OnPageChanged, which creates the page if needed, updates the header and activates the page. OK
 * and Finish both go through SaveCreatedPages, which validates and saves the created pages, runs a
 * hook on them and then asks OnSheetSaved. Next, Back and validation failures move between pages
 * with SetActivePage.
 */
#include "platform/trellis/ui/PropertySheet.h"

#include "platform/trellis/ui/ErrorGuard.h"
#include "platform/trellis/ui/PropertyPage.h"
#include "platform/trellis/ui/QtText.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Trellis {

namespace {

QFrame* MakeLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

CPropertySheet::CPropertySheet(const VObj::CUnicodeString& caption, QWidget* parent, bool wizard)
    : CIdleWhileShown<QDialog>(parent), m_wizard(wizard) {
    setWindowTitle(ToQString(caption));
    auto* layout = new QVBoxLayout(this);
    m_buttons = new QDialogButtonBox(this);
    if (m_wizard) {
        m_headerTitle = new QLabel(this);
        m_headerTitle->setTextFormat(Qt::PlainText);
        QFont bold = m_headerTitle->font();
        bold.setBold(true);
        m_headerTitle->setFont(bold);
        m_headerSubtitle = new QLabel(this);
        m_headerSubtitle->setTextFormat(Qt::PlainText);
        m_headerSubtitle->setWordWrap(true);
        m_stack = new QStackedWidget(this);
        layout->addWidget(m_headerTitle);
        layout->addWidget(m_headerSubtitle);
        layout->addWidget(MakeLine(this));
        layout->addWidget(m_stack, 1);
        layout->addWidget(MakeLine(this));
        m_back = m_buttons->addButton(tr("< &Back"), QDialogButtonBox::ActionRole);
        m_next = m_buttons->addButton(tr("&Next >"), QDialogButtonBox::ActionRole);
        m_finish = m_buttons->addButton(tr("&Finish"), QDialogButtonBox::ActionRole);
        m_buttons->addButton(QDialogButtonBox::Cancel);
        Connect(m_back, &QPushButton::clicked, this, [this] { OnBack(); });
        Connect(m_next, &QPushButton::clicked, this, [this] { OnNext(); });
        Connect(m_finish, &QPushButton::clicked, this, [this] { OnFinish(); });
        Connect(m_stack, &QStackedWidget::currentChanged, this,
                [this](int index) { OnPageChanged(index); });
        // Needs the three wizard buttons to exist, so it follows their creation.
        SetWizardButtons(wbNext);
    } else {
        m_tabs = new QTabWidget(this);
        layout->addWidget(m_tabs, 1);
        m_buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        Connect(m_buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
        Connect(m_tabs, &QTabWidget::currentChanged, this,
                [this](int index) { OnPageChanged(index); });
    }
    Connect(m_buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    layout->addWidget(m_buttons);
}

CPropertySheet::~CPropertySheet() {
    // The pages belong to others: take them out before Qt deletes children.
    for (CPropertyPage* page : m_pages) {
        page->setParent(nullptr);
        // Clearing the sheet lets the page be added to another one, since InsertPage refuses a
        // page that still has a sheet.
        page->m_sheet = nullptr;
    }
}

void CPropertySheet::AddPage(CPropertyPage& page) {
    InsertPage(GetPageCount(), page);
}

void CPropertySheet::InsertPage(int index, CPropertyPage& page) {
    VOBJ_VERIFY(index >= 0 && index <= GetPageCount() && page.m_sheet == nullptr);
    page.m_sheet = this;
    // The list must be updated before the widget is inserted: the first page inserted becomes
    // current at once, and the resulting signal makes OnPageChanged look it up in m_pages.
    m_pages.insert(m_pages.begin() + index, &page);
    if (m_wizard)
        m_stack->insertWidget(index, &page);
    else
        m_tabs->insertTab(index, &page, ToQString(page.GetTitle()));
}

CPropertyPage& CPropertySheet::GetPage(int index) const {
    VOBJ_VERIFY(index >= 0 && index < GetPageCount());
    return *m_pages[static_cast<size_t>(index)];
}

void CPropertySheet::SetActivePage(int index) {
    VOBJ_VERIFY(index >= 0 && index < GetPageCount());
    // Qt sends no currentChanged when the index stays the same, so the page is activated directly.
    if (index == GetActiveIndex())
        OnPageChanged(index);
    else if (m_wizard)
        m_stack->setCurrentIndex(index);
    else
        m_tabs->setCurrentIndex(index);
}

void CPropertySheet::SetActivePage(CPropertyPage& page) {
    auto it = std::find(m_pages.begin(), m_pages.end(), &page);
    VOBJ_VERIFY(it != m_pages.end());
    SetActivePage(static_cast<int>(it - m_pages.begin()));
}

int CPropertySheet::GetActiveIndex() const {
    return m_wizard ? m_stack->currentIndex() : m_tabs->currentIndex();
}

void CPropertySheet::SetWizardButtons(int buttons) {
    if (!m_wizard)
        return;
    // Finish takes the place of Next. With wbBack | wbFinish = 5, Back is enabled, Next is hidden,
    // and Finish is shown as the default button; with wbNext = 2, Back is disabled and Next is the
    // default.
    m_back->setEnabled(buttons & wbBack);
    m_next->setVisible(!(buttons & wbFinish));
    m_next->setEnabled(buttons & wbNext);
    m_finish->setVisible(buttons & wbFinish);
    (buttons & wbFinish ? m_finish : m_next)->setDefault(true);
}

int CPropertySheet::DoModal() {
    // Activates the current page again, so its OnSetActive runs each time the sheet opens. Without
    // a current page the index is -1, and max turns it into page 0.
    if (GetPageCount() > 0)
        SetActivePage(std::max(GetActiveIndex(), 0));
    int result = exec();
    if (result == drWizardFinished)
        return drWizardFinished;
    return result == QDialog::Accepted ? drOk : drCancel;
}

// In wizard mode this does not close the dialog itself; it forwards to Finish or Next, whichever
// is shown and enabled.
void CPropertySheet::accept() {
    if (m_wizard) {
        // Enter presses the default button.
        if (m_finish->isVisible() && m_finish->isEnabled())
            OnFinish();
        else if (m_next->isVisible() && m_next->isEnabled())
            OnNext();
        return;
    }
    // Stays false when the guarded call does not complete, which keeps the sheet open.
    bool close = false;
    Guard([&] { close = SaveCreatedPages(&CPropertyPage::OnApply); }, this);
    if (close)
        QDialog::accept();
}

void CPropertySheet::OnIdleUpdate() {
    // The index is -1 without pages, and a page whose creation failed may lack the controls
    // DoUpdateUI works on.
    int index = GetActiveIndex();
    if (index >= 0 && GetPage(index).IsCreated())
        GetPage(index).DoUpdateUI();
}

void CPropertySheet::OnPageChanged(int index) {
    // Qt reports -1 when no page is left.
    if (index < 0)
        return;
    CPropertyPage& page = GetPage(index);
    // OnSetActive can rely on the page's controls, because a page that could not be created stops
    // here.
    if (!page.EnsureCreated())
        return;
    UpdateHeader();
    page.OnSetActive();
}

void CPropertySheet::OnNext() {
    int index = GetActiveIndex();
    CPropertyPage& page = GetPage(index);
    // Only checks the page being left; nothing is saved before OnFinish. On the last page a
    // successful check has no further effect.
    if (std::optional<CValidationFailure> failure = page.ValidateData()) {
        ShowFailure(page, *failure);
        return;
    }
    if (index + 1 < GetPageCount())
        SetActivePage(index + 1);
}

// Going back does not validate, so a page can be left half filled; SaveCreatedPages checks it at
// Finish.
void CPropertySheet::OnBack() {
    if (GetActiveIndex() > 0)
        SetActivePage(GetActiveIndex() - 1);
}

void CPropertySheet::OnFinish() {
    // Closes through done with a code of its own, by which DoModal recognises a finished wizard.
    // Calling accept here would lead back to OnFinish.
    if (SaveCreatedPages(&CPropertyPage::OnWizardFinish))
        done(drWizardFinished);
}

bool CPropertySheet::SaveCreatedPages(bool (CPropertyPage::*hook)()) {
    // Pages that were never created are left out, so they are neither validated nor saved and
    // their hooks do not run.
    std::vector<CPropertyPage*> created;
    std::copy_if(m_pages.begin(), m_pages.end(), std::back_inserter(created),
                 [](CPropertyPage* page) { return page->IsCreated(); });
    CSaveOutcome outcome =
        ValidateAndSave(std::vector<CDataExchangeWindow*>(created.begin(), created.end()));
    // outcome.Window counts within created, not m_pages: when only pages 0 and 2 were created,
    // window 1 is page 2.
    if (!outcome.Saved) {
        if (outcome.Failure)
            ShowFailure(*created[static_cast<size_t>(outcome.Window)], *outcome.Failure);
        return false;
    }
    // Runs only after the save succeeded. The first hook to answer false keeps the sheet open and
    // skips the hooks after it; the values saved before stay saved.
    for (CPropertyPage* page : created)
        if (!(page->*hook)())
            return false;
    return OnSheetSaved();
}

void CPropertySheet::ShowFailure(CPropertyPage& page, const CValidationFailure& failure) {
    // The page is brought up first, since a control on a hidden page cannot take the focus.
    SetActivePage(page);
    page.ShowValidationFailure(failure);
}

void CPropertySheet::UpdateHeader() {
    // The header labels exist only in wizard mode and are null on a tabbed sheet.
    if (!m_wizard || GetActiveIndex() < 0)
        return;
    const CPropertyPage& page = GetPage(GetActiveIndex());
    m_headerTitle->setText(ToQString(page.GetHeaderTitle()));
    m_headerSubtitle->setText(ToQString(page.GetHeaderSubtitle()));
}

} // namespace Trellis

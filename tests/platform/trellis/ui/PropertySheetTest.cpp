/*
 * Checks how CPropertySheet creates, validates and saves its pages, both as a plain dialog and as
 * a wizard. Each CJobPage edits one CJob record and counts its creations, saves and finishes, so a
 * test can see what the sheet did and when. The tests type into a page's edit, call accept or
 * press Return, and then look at the active page, the recorded message boxes and the records. A
 * record keeps its old values until the sheet has validated the pages and saves them.
 */
#include "platform/trellis/ui/PropertySheet.h"

#include "platform/trellis/ui/PropertyPage.h"
#include "support/widgets/EventLoop.h"
#include "support/widgets/MessageBoxAnswerer.h"
#include "support/widgets/Screenshot.h"
#include "ui_IDD_TEST_NUMBER_PAGE.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace Trellis {
namespace {

using VObj::CUnicodeString;

struct CJob {
    CUnicodeString Name = u"Invoices";
    int32_t Copies = 1;
    bool Duplex = false;
};

// One page over one record; counts what the sheet did with it.
class CJobPage : public CPropertyPage {
public:
    // The ids link the two overrides below: CreateControls binds each one to a widget, and
    // DoDataExchange names the same id to move its value. A control missing from either place
    // would not be exchanged.
    enum TControl { ctlName = 1001, ctlCopies = 1002, ctlDuplex = 1003 };

    CJobPage(CJob& job, const CUnicodeString& title)
        : CPropertyPage("IDD_TEST_NUMBER_PAGE", title), m_job(job) {
        SetHeader(title, u"How many copies of the job to make, and how.");
    }

    void SetCopiesText(const char* text) { m_ui.copiesEdit->setText(text); }
    QLineEdit* CopiesEdit() const { return m_ui.copiesEdit; }

    int Creations = 0;
    int Saves = 0;
    int Finishes = 0;

    bool SaveData() override {
        ++Saves;
        return CPropertyPage::SaveData();
    }
    bool OnWizardFinish() override {
        ++Finishes;
        return true;
    }

protected:
    void CreateControls() override {
        ++Creations;
        m_ui.setupUi(this);
        BindControl(ctlName, m_ui.nameEdit);
        BindControl(ctlCopies, m_ui.copiesEdit);
        BindControl(ctlDuplex, m_ui.duplexCheck);
    }
    void DoDataExchange(CDataExchange& dx) override {
        dx.Text(ctlName, m_job.Name, 1, 40, tmBoth);
        // Both ends belong to the range, so 1 and 100 pass while 0 and 500 bring up the message
        // box the tests expect.
        DdxIntRange(dx, ctlCopies, m_job.Copies, 1, 100);
        dx.Check(ctlDuplex, m_job.Duplex);
    }

private:
    // The page writes into the caller's record, which must outlive it; the fixture declares the
    // records before the pages.
    CJob& m_job;
    Ui::NumberPage m_ui;
};

class PropertySheetTest : public ::testing::Test {
protected:
    CJob m_first;
    CJob m_second;
    CJob m_third;
    CJobPage m_page1{m_first, u"Front"};
    CJobPage m_page2{m_second, u"Back"};
    CJobPage m_page3{m_third, u"Cover"};
    TestSupport::CMessageBoxAnswerer m_boxes;
};

TEST_F(PropertySheetTest, SecondPageFailsValidation_NothingSaved) {
    CPropertySheet sheet(u"Job properties", nullptr);
    sheet.AddPage(m_page1);
    sheet.AddPage(m_page2);
    sheet.AddPage(m_page3);
    sheet.show();
    sheet.SetActivePage(0);
    m_page1.SetCopiesText("50");
    sheet.SetActivePage(1);
    m_page2.SetCopiesText("500");
    // Leaves the faulty page, so that accept has to find the error on a hidden page and bring that
    // page back itself.
    sheet.SetActivePage(0);

    sheet.accept();
    ASSERT_EQ(m_boxes.Boxes.size(), 1u);
    EXPECT_EQ(m_boxes.Boxes[0].Text, "Please enter a whole number from 1 to 100.");
    EXPECT_EQ(m_boxes.Boxes[0].Owner, &sheet);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.focusWidget(), m_page2.CopiesEdit());
    EXPECT_EQ(m_page2.CopiesEdit()->selectedText(), "500");
    // The first page's 50 is valid, yet it isn't saved either: validation covers the pages before
    // any save begins, so a record can't end up half of a refused edit.
    EXPECT_EQ(m_page1.Saves + m_page2.Saves, 0);
    EXPECT_EQ(m_first.Copies, 1);
    TestSupport::SaveScreenshot(sheet);

    m_page2.SetCopiesText("60");
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(m_first.Copies, 50);
    EXPECT_EQ(m_second.Copies, 60);
    // The page never shown was neither created nor saved.
    EXPECT_EQ(m_page3.Creations, 0);
    EXPECT_EQ(m_page3.Saves, 0);
    EXPECT_EQ(m_page1.Creations, 1);
}

TEST_F(PropertySheetTest, DoModal_CreatesTheFirstPageAndAnswersOk) {
    CPropertySheet sheet(u"Job properties", nullptr);
    sheet.AddPage(m_page1);
    sheet.AddPage(m_page2);
    // Runs inside DoModal's event loop, by which time the first page must exist and show the
    // record's default of 1.
    QTimer::singleShot(0, &sheet, [&] {
        EXPECT_EQ(m_page1.Creations, 1);
        EXPECT_EQ(m_page2.Creations, 0);
        EXPECT_EQ(m_page1.CopiesEdit()->text(), "1");
        m_page1.SetCopiesText("7");
        // Return ends the dialog with OK; without it DoModal would not return.
        QTest::keyClick(m_page1.CopiesEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(sheet.DoModal(), drOk);
    EXPECT_EQ(m_first.Copies, 7);
}

TEST_F(PropertySheetTest, Wizard_NextValidatesThePageItLeaves_FinishSavesAll) {
    CPropertySheet wizard(u"New job", nullptr, true);
    wizard.AddPage(m_page1);
    wizard.AddPage(m_page2);
    wizard.show();
    wizard.SetActivePage(0);
    // Below the lower limit of 1, so accept, which acts as Next here, must stay on page 0 and show
    // one box.
    m_page1.SetCopiesText("0");
    wizard.accept();
    EXPECT_EQ(wizard.GetActiveIndex(), 0);
    ASSERT_EQ(m_boxes.Boxes.size(), 1u);

    m_page1.SetCopiesText("2");
    wizard.accept();
    EXPECT_EQ(wizard.GetActiveIndex(), 1);
    // Next only validates; the record is saved when the wizard finishes.
    EXPECT_EQ(m_page1.Saves, 0);
    wizard.SetWizardButtons(wbBack | wbFinish);
    TestSupport::SaveScreenshot(wizard);

    wizard.accept();
    EXPECT_EQ(wizard.result(), drWizardFinished);
    EXPECT_EQ(m_first.Copies, 2);
    EXPECT_EQ(m_page1.Finishes + m_page2.Finishes, 2);
}

} // namespace
} // namespace Trellis

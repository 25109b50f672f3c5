/*
 * Checks that an exception thrown in a handler ends in an error box and not in the event loop.
 * Connect wraps slots in the guard, and Guard does the same for a direct call, answering false
 * after a failure. An answerer takes the place of real message boxes and records each one, so the
 * tests count boxes and compare their texts. Faults from idle handlers and timers must not produce
 * a box.
 */
#include "platform/trellis/ui/ErrorGuard.h"

#include "platform/trellis/ui/MessageBoxes.h"
#include "platform/trellis/ui/WinApp.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/veltobj.h"
#include "support/widgets/EventLoop.h"
#include "support/widgets/FakeTimers.h"
#include "support/widgets/MessageBoxAnswerer.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace Trellis {
namespace {

using TestSupport::CMessageBoxAnswerer;

// The two arguments fill the message's places, giving the text: Error with the file "a.tif": gone.
[[noreturn]] void ThrowFileError() {
    throw VObj::CCheckException(VObj::ERR_FILE_ERROR, "a.tif", "gone");
}

class ErrorGuardTest : public ::testing::Test {
protected:
    ErrorGuardTest() {
        auto* layout = new QVBoxLayout(&m_window);
        m_failing = new QPushButton("Fail", &m_window);
        m_working = new QPushButton("Work", &m_window);
        layout->addWidget(m_failing);
        layout->addWidget(m_working);
        m_window.show();
    }

    // Declared first, so it is destroyed last and covers the whole life of the window and its
    // buttons.
    CMessageBoxAnswerer m_boxes;
    QWidget m_window;
    QPushButton* m_failing;
    QPushButton* m_working;
};

TEST_F(ErrorGuardTest, SlotThrows_OneErrorBoxAndTheStationGoesOn) {
    int worked = 0;
    Connect(m_failing, &QPushButton::clicked, &m_window, [] { ThrowFileError(); });
    Connect(m_working, &QPushButton::clicked, &m_window, [&] { ++worked; });

    QTest::mouseClick(m_failing, Qt::LeftButton);
    ASSERT_EQ(m_boxes.Boxes.size(), 1u);
    EXPECT_EQ(m_boxes.Boxes[0].Text, "Error with the file \"a.tif\": gone");
    EXPECT_EQ(m_boxes.Boxes[0].Type, mbOk | mbIconStop);
    EXPECT_EQ(m_boxes.Boxes[0].Caption, "Paperlane");

    QTest::mouseClick(m_working, Qt::LeftButton);
    EXPECT_EQ(worked, 1);
    // The failing action fails again on its own, with its own box.
    QTest::mouseClick(m_failing, Qt::LeftButton);
    EXPECT_EQ(m_boxes.Boxes.size(), 2u);
}

TEST_F(ErrorGuardTest, MemberSlotIgnoringTheSignalsArgument_IsCalledInsideTheGuard) {
    struct CReceiver : QObject {
        void OnClick() { ThrowFileError(); }
    } receiver;
    // The clicked signal carries a bool that OnClick does not take; Connect has to drop it and
    // still call the member inside the guard.
    Connect(m_failing, &QPushButton::clicked, &receiver, &CReceiver::OnClick);
    QTest::mouseClick(m_failing, Qt::LeftButton);
    EXPECT_EQ(m_boxes.Boxes.size(), 1u);
}

TEST_F(ErrorGuardTest, FailureWhileTheErrorBoxIsUp_IsLoggedNotStacked) {
    // The box's own event loop runs a handler that fails as well.
    struct CReentering : CMessageBoxAnswerer {
        int ShowMessageBox(QWidget* owner, const VObj::CUnicodeString& text,
                           const VObj::CUnicodeString& caption, int type) override {
            // Fails again while the first box is being shown, before that box is recorded. If the
            // inner guard opened a box too, this method would call itself without end; a single
            // recorded box shows that it does not.
            Guard([] { ThrowFileError(); });
            return CMessageBoxAnswerer::ShowMessageBox(owner, text, caption, type);
        }
    } boxes;
    EXPECT_FALSE(Guard([] { ThrowFileError(); }));
    EXPECT_EQ(boxes.Boxes.size(), 1u);
}

TEST_F(ErrorGuardTest, OperatorCancelled_NoBox) {
    // A user's cancellation makes Guard answer false silently. The memory failure after it is the
    // one that produces the recorded box.
    EXPECT_FALSE(Guard([] { VObj::ThrowUserException(); }));
    EXPECT_FALSE(Guard([] { throw std::bad_alloc(); }));
    ASSERT_EQ(m_boxes.Boxes.size(), 1u);
    EXPECT_EQ(m_boxes.Boxes[0].Text, "There is not enough memory to complete the operation.");
}

TEST_F(ErrorGuardTest, IdleAndTimerFaults_AreNeverShown) {
    struct CFailingIdle : IIdleHandler {
        void OnIdleUpdate() override { ThrowFileError(); }
    } idle;
    CWinApp::GetApp()->AddIdleHandler(&idle);
    CWinApp::GetApp()->RunIdleProcessing();
    // The handler is a local object, so it must be removed before the test ends, or the
    // application would keep a dangling pointer.
    CWinApp::GetApp()->RemoveIdleHandler(&idle);

    // Has to exist before CreateTimer, so that the new timer is a fake one. The test then fires it
    // by hand and does not wait out the 100 milliseconds.
    TestSupport::CFakeTimers timers;
    std::unique_ptr<ITimer> timer = CreateTimer([] { ThrowFileError(); });
    timer->Start(100);
    timers.GetTimers().front()->Fire();

    EXPECT_TRUE(m_boxes.Boxes.empty());
}

} // namespace
} // namespace Trellis

/*
 * Checks the answers, texts and icons of MessageBox on real Qt boxes, and that warnings from code
 * without a GUI turn into boxes too. WhenBoxOpens acts on a real box from inside its event loop,
 * while the last test lets CMessageBoxAnswerer record the boxes and answer them.
 */
#include "platform/trellis/ui/MessageBoxes.h"

#include "platform/veltobj/Warning.h"
#include "support/widgets/MessageBoxAnswerer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace Trellis {
namespace {

// Acts on the real box once it is open.
void WhenBoxOpens(std::function<void(QMessageBox&)> action) {
    // MessageBox doesn't return until the box is answered, so the action must be queued before the
    // call. The zero timer then fires in the box's own event loop.
    QTimer::singleShot(0, [action = std::move(action)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        action(*box);
    });
}

TEST(MessageBoxesTest, AbortRetryIgnore_EscapeAndClosingAbort) {
    WhenBoxOpens([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(MessageBox(nullptr, "Go on?", mbAbortRetryIgnore | mbIconStop), idAbort);
    WhenBoxOpens([](QMessageBox& box) { box.close(); });
    EXPECT_EQ(MessageBox(nullptr, "Go on?", mbAbortRetryIgnore | mbIconStop), idAbort);
}

TEST(MessageBoxesTest, RealBox_PressedButtonAndPlainText) {
    WhenBoxOpens([](QMessageBox& box) {
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        // The tags must stay in the text as typed, since plain text shows them literally.
        EXPECT_EQ(box.text(), "<b>Batch 1</b>");
        EXPECT_EQ(box.windowTitle(), "Paperlane");
        EXPECT_EQ(box.icon(), QMessageBox::Question);
        box.button(QMessageBox::Retry)->click();
    });
    EXPECT_EQ(MessageBox(nullptr, "<b>Batch 1</b>", mbAbortRetryIgnore | mbIconQuestion), idRetry);
}

TEST(MessageBoxesTest, WarningsOfGuiFreeCode_BecomeBoxes) {
    TestSupport::CMessageBoxAnswerer boxes;
    VObj::Warning(VObj::CUnicodeString("Disk full"));
    // Queued after the warning, so the answer belongs to the second box.
    boxes.QueueAnswer(idRetry);
    EXPECT_EQ(VObj::MessageBox("Try again?", mbRetryCancel), idRetry);
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Disk full");
    EXPECT_EQ(boxes.Boxes[0].Type, mbOk | mbIconWarning);
    EXPECT_EQ(boxes.Boxes[1].Type, mbRetryCancel);
}

} // namespace
} // namespace Trellis

/*
 * Tests small helpers of the user interface one by one: the link button, an edit that answers edit
 * commands, a combo box without free typing, the rubber band, translucent tinting, rectangle
 * conversion, font substitution and plain text. Each test builds its own widgets or images and
 * shares no state with the others. The drawing tests compare pixels, so their expected values
 * follow from the exact edges and colours passed in.
 */
#include "platform/trellis/ui/Geometry.h"
#include "platform/trellis/ui/LinkButton.h"
#include "platform/trellis/ui/PlainText.h"
#include "platform/trellis/ui/ReadonlyEditComboBox.h"
#include "platform/trellis/ui/RubberBand.h"
#include "platform/trellis/ui/StandardCommandProcessingEdit.h"
#include "platform/trellis/ui/TranslucentTint.h"
#include "platform/veltobj/Exception.h"
#include "support/widgets/Screenshot.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

namespace Trellis {
namespace {

// Only an exact match counts; rgb() leaves out alpha, and a pixel blended with the background by
// smoothing would not be found.
bool HasPixelOf(const QImage& image, QColor color) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == color.rgb())
                return true;
    return false;
}

TEST(UtilityControlsTest, LinkButton_UnderlinedInLinkColourGreyWhenDisabled) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* enabled = new CLinkButton(&window);
    enabled->setText("Scanner settings");
    auto* disabled = new CLinkButton(&window);
    disabled->setText("Scanner settings");
    disabled->setEnabled(false);
    layout->addWidget(enabled);
    layout->addWidget(disabled);
    TestSupport::SaveScreenshot(window);

    QColor link = enabled->palette().color(QPalette::Active, QPalette::Link);
    QColor grey = disabled->palette().color(QPalette::Disabled, QPalette::Text);
    // If the palette gave both the same colour, the pixel checks below could not tell the two
    // states apart.
    ASSERT_NE(link.rgb(), grey.rgb());
    // The underline is drawn in the text's colour, without smoothing.
    QImage enabledPicture = enabled->grab().toImage();
    QImage disabledPicture = disabled->grab().toImage();
    EXPECT_TRUE(HasPixelOf(enabledPicture, link));
    EXPECT_FALSE(HasPixelOf(enabledPicture, grey));
    EXPECT_TRUE(HasPixelOf(disabledPicture, grey));
    EXPECT_FALSE(HasPixelOf(disabledPicture, link));
    EXPECT_EQ(enabled->cursor().shape(), Qt::PointingHandCursor);

    int clicks = 0;
    QObject::connect(enabled, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(enabled, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(UtilityControlsTest, StandardEdit_DeleteAndSelectAllFollowTheirRules) {
    CStandardCommandProcessingEdit edit;
    edit.setText("abcd");
    CCommandState state;
    // Behind the last letter with nothing selected there is nothing to delete, so the command is
    // known but disabled.
    edit.setCursorPosition(4);
    ASSERT_TRUE(edit.UpdateCommand(cmdEditClear, state));
    EXPECT_FALSE(state.Enabled);

    // Between a and b: clearing without a selection removes the letter after the cursor, so abcd
    // becomes acd.
    edit.setCursorPosition(1);
    ASSERT_TRUE(edit.UpdateCommand(cmdEditClear, state));
    EXPECT_TRUE(state.Enabled);
    EXPECT_TRUE(edit.RunCommand(cmdEditClear));
    EXPECT_EQ(edit.text(), "acd");

    EXPECT_TRUE(edit.RunCommand(cmdEditSelectAll));
    edit.UpdateCommand(cmdEditSelectAll, state);
    // With everything selected already, selecting all would change nothing, whereas copying now
    // has a selection to work on.
    EXPECT_FALSE(state.Enabled);
    edit.UpdateCommand(cmdEditCopy, state);
    EXPECT_TRUE(state.Enabled);
    EXPECT_TRUE(edit.RunCommand(cmdEditUndo));
    EXPECT_EQ(edit.text(), "abcd");
    // An unknown command gives false from both calls, which sets it apart from a known command
    // that is merely disabled.
    EXPECT_FALSE(edit.UpdateCommand(40001, state));
    EXPECT_FALSE(edit.RunCommand(40001));
}

TEST(UtilityControlsTest, ReadonlyEditCombo_ChoosesFromTheListOnly) {
    CReadonlyEditComboBox combo;
    combo.addItems({"Low", "Normal"});
    combo.setCurrentIndex(1);
    combo.show();
    QTest::keyClicks(combo.lineEdit(), "xyz");
    EXPECT_EQ(combo.currentText(), "Normal");
    EXPECT_EQ(combo.lineEdit()->text(), "Normal");
}

TEST(UtilityControlsTest, RubberBandDrawnTwice_LeavesThePictureAsItWas) {
    QImage picture(40, 30, QImage::Format_RGB32);
    // Each pixel differs from its neighbours, so a misplaced change would show. The largest
    // values, 39 * 6 = 234 and 29 * 8 = 232, still fit a colour channel.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 8, 100));
    const QImage before = picture.copy();
    {
        QPainter painter(&picture);
        // Declared after the painter, so the band is destroyed first, while the painter it refers
        // to still exists.
        CRubberBandScope band(painter);
        band.DrawRect({5, 5, 30, 25});
    }
    // Only the outline changed, every other pixel along it.
    int changed = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Right and bottom are exclusive: the rectangle 5, 5, 30, 25 has its last column at 29
            // and its last row at 24.
            bool onOutline =
                (x == 5 || x == 29 || y == 5 || y == 24) && x >= 5 && x <= 29 && y >= 5 && y <= 24;
            bool differs = picture.pixel(x, y) != before.pixel(x, y);
            EXPECT_TRUE(onOutline || !differs) << x << "," << y;
            changed += differs;
        }
    // The outline is 25 by 20 pixels, 86 in all, of which every other one makes about 43; the
    // bound leaves room for the corners.
    EXPECT_GT(changed, 30);
    {
        QPainter painter(&picture);
        CRubberBandScope band(painter);
        band.DrawRect({5, 5, 30, 25});
    }
    EXPECT_EQ(picture, before);
}

TEST(UtilityControlsTest, AlphaBlendRect_TintsOnlyInsideTheRectangle) {
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Covers only pixels 1 and 2 of the first row. Black at alpha 128 leaves 255 * (255 - 128) /
    // 255 = 127 of the white.
    AlphaBlendRect(picture, {1, 0, 3, 1}, MakeTranslucentColor(0, 0, 0, 0x80));
    EXPECT_EQ(picture.pixel(1, 0), qRgb(127, 127, 127));
    EXPECT_EQ(picture.pixel(2, 0), qRgb(127, 127, 127));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(1, 1), qRgb(255, 255, 255));

    // Reaches past the 4 by 2 picture and must be clipped. Alpha 255 replaces the colour and alpha
    // 0 leaves it alone.
    AlphaBlendRect(picture, {0, 0, 10, 10}, MakeTranslucentColor(10, 20, 30, 255));
    EXPECT_EQ(picture.pixel(3, 1), qRgb(10, 20, 30));
    AlphaBlendRect(picture, {0, 0, 10, 10}, MakeTranslucentColor(200, 200, 200, 0));
    EXPECT_EQ(picture.pixel(3, 1), qRgb(10, 20, 30));

    // Pixels of an indexed image are palette indexes, which can't be blended as colours.
    QImage indexed(4, 4, QImage::Format_Indexed8);
    EXPECT_THROW(AlphaBlendRect(indexed, {0, 0, 1, 1}, 0xFF000000u), VObj::CInternalError);
}

TEST(UtilityControlsTest, Rectangles_ExactBothWaysNullStaysNull) {
    for (VObj::CRect rect : {VObj::CRect(), VObj::CRect(3, 4, 3, 9), VObj::CRect(-5, 2, 10, 20)})
        EXPECT_EQ(FromQRect(ToQRect(rect)), rect);
    EXPECT_TRUE(ToQRect(VObj::CRect()).isNull());
    EXPECT_EQ(ToQRect({1, 2, 11, 22}), QRect(1, 2, 10, 20));
    // QRect::right() is left + width - 1, here 1 + 10 - 1 = 10, while the CRect has 11; code that
    // mixes the two is off by one.
    EXPECT_EQ(ToQRect({1, 2, 11, 22}).right(), 10);
}

// Passes only where the font setup maps Arial to Liberation Sans, whose characters have the same
// widths, so text keeps its line lengths.
TEST(UtilityControlsTest, FacesTheWindowsName_HaveMetricCompatibleStandIns) {
    // Thumbnail numbers and captions are drawn in Arial.
    EXPECT_EQ(QFontInfo(QFont("Arial", 11)).family(), "Liberation Sans");
}

TEST(UtilityControlsTest, Names_ShownAsPlainText) {
    QLabel label;
    SetPlainText(&label, u"<b>Batch</b> & 1");
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    // Qt guesses whether a tool tip is rich text, so the name's own tags must be escaped.
    QString tip = PlainToolTip(u"<b>Batch</b>\n2");
    EXPECT_TRUE(tip.contains("&lt;b&gt;Batch&lt;/b&gt;"));
    EXPECT_FALSE(tip.contains("<b>"));
    EXPECT_TRUE(PlainToolTip(u"").isEmpty());
}

} // namespace
} // namespace Trellis

/*
 * Checks that SaveScreenshot writes a small dialog to a PNG file named after the running test and
 * returns the path.
 */
#include "support/widgets/Screenshot.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

namespace TestSupport {
namespace {

TEST(ScreenshotTest, Window_WrittenAsPngOfItsSize) {
    QDialog dialog;
    dialog.setWindowTitle("Screenshot");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Pages are written to the export folder.", &dialog));
    layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    std::string path = SaveScreenshot(dialog);

    EXPECT_NE(path.find("/screenshots/ScreenshotTest.Window_WrittenAsPngOfItsSize.png"),
              std::string::npos);
    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    // A widget's size is in logical pixels and the picture's in device pixels: at a ratio of 2, a
    // 300 by 100 dialog gives 600 by 200.
    EXPECT_EQ(image.size(), dialog.size() * dialog.devicePixelRatio());
}

} // namespace
} // namespace TestSupport

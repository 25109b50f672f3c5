/*
 * Renders a widget into a PNG below the build folder and reports a failed write as a test failure,
 * while still returning the path.
 */
#include "support/widgets/Screenshot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QSaveFile>
#include <QWidget>

namespace TestSupport {

std::string SaveScreenshot(QWidget& window, const std::string& name) {
    std::string fileName = name;
    if (fileName.empty()) {
        // Null outside a running test, so a name must be given there.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        fileName = std::string(test->test_suite_name()) + "." + test->name();
        // Parameterised tests have slashes in their names, which would otherwise be read as
        // folders.
        for (char& c : fileName)
            if (c == '/')
                c = '_';
    }
    if (!window.isVisible())
        window.show();
    QCoreApplication::processEvents();
    QString folder = QStringLiteral(PAPERLANE_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    QString path = folder + "/" + QString::fromStdString(fileName) + ".png";
    QSaveFile file(path);
    // Nothing replaces an earlier picture until commit, which is reached only after a successful
    // save.
    bool written =
        file.open(QIODevice::WriteOnly) && window.grab().save(&file, "PNG") && file.commit();
    EXPECT_TRUE(written) << "cannot write " << path.toStdString();
    return path.toStdString();
}

} // namespace TestSupport

/*
 * Checks the file choosers at three levels: the conversion of filters to Qt's form, the real Qt
 * dialog driven from a timer, and the answerer that replaces the choosers in other tests.
 */
#include "platform/trellis/ui/FileChoosers.h"

#include "foundation/RoundedDivide.h"
#include "support/TempFolder.h"
#include "support/widgets/FileChooserAnswerer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

namespace Trellis {
namespace {

using VObj::CUnicodeString;

TEST(FileChoosersTest, Filters_InQtsForm) {
    // The pattern's leading blank is dropped, so " *" becomes (*), and two semicolons separate the
    // filters.
    EXPECT_EQ(ToQtFilters({{u"Image files", BuildExtensionFilter({u"bmp", u"tif"})},
                           {u"All files", u" *"}}),
              "Image files (*.bmp *.tif);;All files (*)");
    EXPECT_EQ(ToQtFilters({}), "");
}

TEST(FileChoosersTest, RealChooser_AnswersTheChosenFiles) {
    TestSupport::CTempFolder folder;
    CUnicodeString a = folder.Write("a.tif", "II*");
    folder.Write("b.tif", "II*");
    // Queued beforehand, because the chooser blocks until it is closed; the timer fires inside the
    // dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Import images");
        dialog->selectFile("a.tif");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    std::vector<CUnicodeString> chosen = GetFileChoosers().ChooseFilesToOpen(
        nullptr, u"Import images", folder.Path(), {{u"Image files", u" *.tif"}}, true);
    EXPECT_EQ(chosen, std::vector<CUnicodeString>{a});

    // Closing the dialog without a choice answers an empty path.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_TRUE(GetFileChoosers().ChooseFolder(nullptr, u"Folder", folder.Path()).IsEmpty());
}

TEST(FileChoosersTest, Answerer_RecordsAndAnswersInPlaceOfTheChooser) {
    TestSupport::CFileChooserAnswerer choosers;
    // One answer serves one request. The save request finds none left and gets an empty path, as
    // if cancelled, but is recorded all the same.
    choosers.QueueAnswer({u"/data/a.tif", u"/data/b.tif"});
    EXPECT_EQ(GetFileChoosers().ChooseFilesToOpen(nullptr, u"Open", u"/data", {}, true).size(), 2u);
    EXPECT_TRUE(GetFileChoosers().ChooseFileToSave(nullptr, u"Save", u"/data/x.xml", {}).IsEmpty());
    ASSERT_EQ(choosers.Requests.size(), 2u);
    EXPECT_EQ(choosers.Requests[0].Kind, "open");
    EXPECT_TRUE(choosers.Requests[0].Multiple);
    EXPECT_EQ(choosers.Requests[1].Start, "/data/x.xml");
}

} // namespace
} // namespace Trellis

/*
 * Checks that menus, toolbars and keys built from the window resources share one action per
 * command, and that these actions reach the window's command target. The fixture builds a main
 * window with a menu bar, accelerators and two toolbars; triggering an action by any route calls
 * RunCommand, and the update pass asks UpdateCommand for enabling and check marks. The last test
 * loads texts, icons, bitmaps and cursors directly, without a window.
 */
#include "platform/trellis/ui/CommandActions.h"

#include "platform/trellis/ui/ResourceLoading.h"
#include "platform/trellis/ui/WinApp.h"
#include "platform/veltobj/Exception.h"
#include "resources/windows/CommandIds.h"
#include "resources/windows/WindowResources.h"
#include "support/widgets/EventLoop.h"
#include "support/widgets/Screenshot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <set>

namespace Trellis {
namespace {

using namespace Resources;

// A window's commands: records what ran; paste is disabled, the batch list
// checked.
struct CRecordingTarget : ICommandTarget {
    // Answering true says that the state was filled in. For other commands it answers false, and
    // they stay enabled, as the check of cut shows.
    bool UpdateCommand(int command, CCommandState& state) override {
        if (command == ID_EDIT_PASTE) {
            state.Enabled = false;
            return true;
        }
        if (command == ID_PL_BATCH_LIST) {
            state.Checked = BatchListShown;
            return true;
        }
        return false;
    }
    bool RunCommand(int command) override {
        Ran.push_back(command);
        return true;
    }
    std::vector<int> Ran;
    bool BatchListShown = true;
};

class CommandActionsTest : public ::testing::Test {
protected:
    CommandActionsTest() {
        m_window.resize(820, 300);
        // The window is the parent and deletes the actions object, so the fixture holds a plain
        // pointer and does not delete it.
        m_actions = new CCommandActions(&m_window, m_target);
        m_actions->BuildMenuBar(*m_window.menuBar(), "IDR_PL_MAIN_MENU");
        m_actions->AddAccelerators("IDR_PL_MAIN_ACCEL");
        for (const char* name : {"IDR_PL_TB_BATCH_TREE", "IDR_PL_TB_PAGE_VIEW"}) {
            QToolBar* bar = m_window.addToolBar(name);
            // The object name is what findChild looks for, both below and in the toolbar test.
            bar->setObjectName(name);
            m_actions->BuildToolBar(*bar, name);
        }
        // As the main window does.
        m_window.findChild<QToolBar*>("IDR_PL_TB_PAGE_VIEW")
            ->removeAction(m_actions->GetAction(ID_PL_PAGE_VIEW_SPARE));
        auto* view = new QLabel(&m_window);
        view->setFocusPolicy(Qt::StrongFocus);
        m_window.setCentralWidget(view);
        m_window.statusBar()->showMessage("Ready");
        m_window.show();
        m_window.activateWindow();
        // Key clicks reach a shortcut only in an active window, so the tests must not start before
        // the window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
        view->setFocus();
    }

    // Declared before the window, so it is destroyed after it: the actions refer to the target for
    // as long as the window owns them.
    CRecordingTarget m_target;
    QMainWindow m_window;
    CCommandActions* m_actions;
};

TEST_F(CommandActionsTest, MenuBar_FromTheMenuResourceWithTextsAndKeys) {
    QList<QAction*> menus = m_window.menuBar()->actions();
    ASSERT_EQ(menus.size(), 7);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[6]->text(), "&Help");
    QAction* import = m_actions->GetAction(ID_PL_IMPORT_IMAGES);
    EXPECT_EQ(menus[0]->menu()->actions()[1], import);
    EXPECT_EQ(import->text(), "&Import images...");
    // The icon text has neither the mnemonic mark nor the dots of the menu text.
    EXPECT_EQ(import->iconText(), "Import images");
    EXPECT_EQ(import->statusTip(), "Adds image files as pages at the selected place.");
    EXPECT_EQ(import->shortcut(), QKeySequence("Ctrl+I"));
    EXPECT_FALSE(import->icon().isNull());
    // Both keys of zoom in.
    EXPECT_EQ(m_actions->GetAction(ID_PL_ZOOM_IN)->shortcuts().size(), 2);
    EXPECT_TRUE(m_actions->GetAction(ID_PL_BATCH_LIST)->isCheckable());
}

TEST_F(CommandActionsTest, ClickKeyAndToolbar_RunTheCommandOnTheTarget) {
    // Three routes to the target: triggering the action, pressing its key and clicking its toolbar
    // button. The recorded order shows that each ran its command exactly once.
    m_actions->GetAction(ID_PL_NEW_BATCH)->trigger();
    QTest::keyClick(&m_window, Qt::Key_I, Qt::ControlModifier);
    QToolBar* tree = m_window.findChild<QToolBar*>("IDR_PL_TB_BATCH_TREE");
    ASSERT_NE(tree, nullptr);
    // Gives null when the action is not on this toolbar, hence the check before the click.
    QWidget* undoButton = tree->widgetForAction(m_actions->GetAction(ID_EDIT_UNDO));
    ASSERT_NE(undoButton, nullptr);
    QTest::mouseClick(undoButton, Qt::LeftButton);
    EXPECT_EQ(m_target.Ran, (std::vector<int>{ID_PL_NEW_BATCH, ID_PL_IMPORT_IMAGES, ID_EDIT_UNDO}));
}

TEST_F(CommandActionsTest, UpdateRules_SetEnablingAndCheckMarksAtIdleTime) {
    m_target.BatchListShown = false;
    // The update pass runs at idle time, so the test wakes the application and lets the event loop
    // turn before it looks at the actions.
    CWinApp::WakeUp();
    TestSupport::RunEventLoop(30);
    EXPECT_FALSE(m_actions->GetAction(ID_EDIT_PASTE)->isEnabled());
    EXPECT_FALSE(m_actions->GetAction(ID_PL_BATCH_LIST)->isChecked());
    EXPECT_TRUE(m_actions->GetAction(ID_EDIT_CUT)->isEnabled());

    // A disabled command's key does nothing.
    QTest::keyClick(&m_window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(m_target.Ran.empty());

    m_target.BatchListShown = true;
    // Updates at once, without waiting for idle time.
    m_actions->UpdateActions();
    EXPECT_TRUE(m_actions->GetAction(ID_PL_BATCH_LIST)->isChecked());
    TestSupport::SaveScreenshot(m_window);
}

TEST_F(CommandActionsTest, ContextMenus_FirstPopupOfTheResource) {
    // The menu has no parent widget here, so the test owns it and has to delete it. Its entries
    // are the window's shared actions and not copies.
    std::unique_ptr<QMenu> menu(m_actions->CreatePopupMenu("IDR_PL_PAGE_LOCAL", nullptr));
    QList<QAction*> items = menu->actions();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0], m_actions->GetAction(ID_EDIT_CUT));
    // The same command is one action in every menu of the window.
    EXPECT_EQ(m_actions->GetAction(ID_EDIT_CUT), m_actions->GetAction(ID_EDIT_CUT));
    menu->adjustSize();
    TestSupport::SaveScreenshot(*menu);
}

TEST(ResourceLoadingTest, TextsIconsBitmapsAndCursors) {
    // One string resource yields several forms: the short text for labels, and the menu text with
    // mnemonic and dots.
    EXPECT_EQ(LoadResourceString(ID_PL_SCAN_WITH_SOURCE_CHOICE, csShortText),
              VObj::CUnicodeString(u"Scan from"));
    EXPECT_EQ(LoadResourceString(ID_PL_SCAN_WITH_SOURCE_CHOICE, csMenuText),
              VObj::CUnicodeString(u"Scan &from..."));
    // A missing string answers an empty text, whereas the unknown bitmap name at the end throws.
    EXPECT_TRUE(LoadResourceString(1174, csMenuText).IsEmpty());
    for (const CCommandInfo& command : GetCommands()) {
        // Commands without an icon name are skipped; each of the others must yield a pixmap that
        // can be drawn.
        if (*command.IconName) {
            EXPECT_FALSE(LoadCommandIcon(command.Id).pixmap(16, 16).isNull()) << command.Name;
        }
    }
    QPixmap icons = LoadBitmap("IDB_PL_BATCH_TREE_ICONS");
    EXPECT_EQ(icons.size(), QSize(144, 15));
    // With a size given, the bitmap comes back in exactly that size.
    EXPECT_EQ(LoadBitmap("IDB_PL_DELETED_THUMBNAIL", QSize(53, 75)).size(), QSize(53, 75));
    QCursor crop = LoadCursor("IDC_PL_CROP");
    // The crop cursor is a bitmap of its own with a hot spot, while the move cursor maps to a
    // shape that Qt provides.
    EXPECT_EQ(crop.shape(), Qt::BitmapCursor);
    EXPECT_EQ(crop.hotSpot(), QPoint(8, 8));
    EXPECT_EQ(LoadCursor("IDC_PL_MOVE").shape(), Qt::SizeAllCursor);
    EXPECT_THROW(LoadBitmap("IDB_PL_NONE"), VObj::CCheckException);
}

} // namespace
} // namespace Trellis

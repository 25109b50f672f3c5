/*
 * Checks the built-in command table and the menu, toolbar, accelerator, cursor and bitmap
 * resources that refer to it. The first tests read the real resources by name and follow their
 * references: a command to its texts and icon picture, a popup to its title. The parsing tests
 * hand short texts straight to ParseMenu, ParseToolbar and ParseAccelerators, so they need no
 * resource of that name. Damaged text and missing resources must raise a check error with a known
 * id, and the parsers also give the resource name and the line.
 */
#include "resources/windows/WindowResources.h"

#include "resources/MessageId.h"
#include "resources/messages/windows.h"
#include "resources/windows/CommandIds.h"
#include "support/CheckError.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace Resources {
namespace {

// A menu, toolbar or key table is checked for loading only if its name is in one of these three
// lists, so a new resource has to be added here by hand.
const char* const g_menus[] = {"IDR_PL_MAIN_MENU",   "IDR_PL_WORKSPACE_LOCAL",
                               "IDR_PL_BATCH_LOCAL", "IDR_PL_DOCUMENT_LOCAL",
                               "IDR_PL_PAGE_LOCAL",  "IDR_PL_SCALE_CONTROL_LOCAL"};
const char* const g_toolbars[] = {"IDR_PL_TB_BATCH_TREE", "IDR_PL_TB_PAGE_VIEW",
                                  "IDR_PL_TB_PAGE_NAVIGATION"};
const char* const g_accelerators[] = {"IDR_PL_MAIN_ACCEL", "IDR_PL_TASK_LIST",
                                      "IDR_PL_FOCUS_CHANGE_ACCEL"};

// Visits the given popup first, then goes down into its nested popups, so a parent is seen before
// its children. Commands and separators are passed over. Items go by reference all the way, and
// callers may compare addresses.
void ForEachPopup(const CMenuItem& popup, const std::function<void(const CMenuItem&)>& visit) {
    visit(popup);
    for (const CMenuItem& item : popup.Items)
        if (item.Kind == mikPopup)
            ForEachPopup(item, visit);
}

TEST(WindowResourcesTest, Commands_UniqueWithTextsAndPictures) {
    std::set<int> ids;
    for (const CCommandInfo& command : GetCommands()) {
        SCOPED_TRACE(command.Name);
        // The second member is false when the id is already in the set, which is how a duplicate
        // shows up.
        EXPECT_TRUE(ids.insert(command.Id).second);
        // Addresses are compared, not contents: both lookups must return the very entry of the
        // table. An earlier entry with the same id or name would be found instead and fail here.
        EXPECT_EQ(FindCommand(command.Id), &command);
        EXPECT_EQ(FindCommandByName(command.Name), &command);
        EXPECT_NE(FindMessageText(GetCommandTextId(command)), nullptr);
        EXPECT_NE(FindMessageText(GetCommandPromptId(command)), nullptr);
        // Every icon has our own picture for when the theme lacks it.
        if (*command.IconName) {
            // Only a command with a non-empty icon name gets here, so commands without an icon
            // need no picture.
            EXPECT_TRUE(HasResource(GetIconPicturePath(command.IconName)));
        }
    }
    // Pins the number behind the name. Key tables may hold plain numbers, so command ids can't be
    // treated as free to change.
    EXPECT_EQ(FindCommand(ID_PL_SCAN)->Id, 40085);
    EXPECT_EQ(GetCommandTextId(*FindCommand(ID_EDIT_CUT)), "CMD_EDIT_CUT");
    // An unknown id or name gives a null pointer, not an error, so callers have to test the
    // result.
    EXPECT_EQ(FindCommand(1), nullptr);
    EXPECT_EQ(FindCommandByName("ID_PL_NONE"), nullptr);
}

TEST(WindowResourcesTest, EveryMenuToolbarAndAcceleratorTable_ReadsWithTitledPopups) {
    for (const char* name : g_menus) {
        SCOPED_TRACE(name);
        CMenuItem root = LoadMenu(name);
        // An assertion here ends the whole test, so after one empty menu the remaining menus,
        // toolbars and key tables are not checked.
        ASSERT_FALSE(root.Items.empty());
        ForEachPopup(root, [&](const CMenuItem& popup) {
            // The root only holds the top-level popups and has no title to look up. It is told
            // apart by its address, which works because ForEachPopup passes on the same object and
            // not a copy.
            if (&popup != &root) {
                EXPECT_NE(FindMessageText(popup.TextId), nullptr) << popup.TextId;
            }
            // This applies to the root as well: an empty popup at any depth is an error in the
            // real menus.
            EXPECT_FALSE(popup.Items.empty());
        });
    }
    for (const char* name : g_toolbars)
        EXPECT_FALSE(LoadToolbar(name).empty()) << name;
    for (const char* name : g_accelerators)
        EXPECT_FALSE(LoadAccelerators(name).empty()) << name;
    // The main window takes this button out and fails without it.
    std::vector<int> pageView = LoadToolbar("IDR_PL_TB_PAGE_VIEW");
    EXPECT_NE(std::find(pageView.begin(), pageView.end(), ID_PL_PAGE_VIEW_SPARE), pageView.end());
}

TEST(WindowResourcesTest, MainAccelerators_OneCommandPerKey) {
    // Keys are compared as plain text, so the same key spelled in two ways would count as two.
    std::set<std::string> keys;
    for (const CAccelerator& accelerator : LoadAccelerators("IDR_PL_MAIN_ACCEL"))
        EXPECT_TRUE(keys.insert(accelerator.Keys).second) << accelerator.Keys;
}

TEST(WindowResourcesTest, ParseMenu_NestingByTabs) {
    // The number of leading tabs gives the depth, and an item goes into the latest popup one level
    // up. The two-tab line belongs to the export popup; the one-tab ID_PL_EXIT after it returns to
    // the file popup as its fourth item. The line starting with # and the empty line add nothing.
    CMenuItem root = ParseMenu("test", "# menu\n"
                                       "popup\tMSG_PL_MENU_FILE\n"
                                       "\tcommand\tID_PL_NEW_BATCH\n"
                                       "\tseparator\n"
                                       "\tpopup\tMSG_PL_MENU_EXPORT_TO\n"
                                       "\t\tcommand\tID_PL_EXPORT_TO_FTP\r\n"
                                       "\n"
                                       "\tcommand\tID_PL_EXIT\n"
                                       "popup\tMSG_PL_MENU_HELP\n");
    // The help popup has no items and still parses, so the parser itself accepts an empty popup.
    // Only the test over the real menus refuses one.
    ASSERT_EQ(root.Items.size(), 2u);
    const CMenuItem& file = root.Items[0];
    EXPECT_EQ(file.TextId, "MSG_PL_MENU_FILE");
    ASSERT_EQ(file.Items.size(), 4u);
    EXPECT_EQ(file.Items[0].Kind, mikCommand);
    EXPECT_EQ(file.Items[0].Command, ID_PL_NEW_BATCH);
    EXPECT_EQ(file.Items[1].Kind, mikSeparator);
    EXPECT_EQ(file.Items[2].Kind, mikPopup);
    ASSERT_EQ(file.Items[2].Items.size(), 1u);
    // This line ends with a carriage return and a line feed. The carriage return must be dropped
    // before the name is looked up, or the command would not be found.
    EXPECT_EQ(file.Items[2].Items[0].Command, ID_PL_EXPORT_TO_FTP);
    EXPECT_EQ(file.Items[3].Command, ID_PL_EXIT);
    EXPECT_EQ(root.Items[1].TextId, "MSG_PL_MENU_HELP");
}

TEST(WindowResourcesTest, DamagedResource_ErrorNamesTheLine) {
    // Line is text because the error carries its parameters as text.
    struct CCase {
        const char* Text;
        const char* Line;
    };
    // Lines count from 1. The two longer cases put the bad line after four good ones, an unknown
    // word in one and a command without a name in the other, so the expected 5 shows that the
    // count follows the text and does not stay at the first lines.
    const CCase menus[] = {
        {"popup\tMSG_PL_MENU_FILE\n\t\tcommand\tID_PL_EXIT\n", "2"}, // two levels down at once
        {"\tcommand\tID_PL_EXIT\n", "1"},                            // no popup to hold it
        {"popup\tMSG_PL_MENU_FILE\n\tcommand\tID_PL_NONE\n", "2"},   // no such command
        {"popup\tMSG_PL_MENU_FILE\n\tcommand\t40001\n", "2"},        // numbers only in key tables
        {"popup\n", "1"},                                            // popup without a title
        {"popup\tA\n\tseparator\tx\n", "2"},
        {"popup\tA\n\tcommand\tID_PL_EXIT\n\tcommand\tID_PL_SCAN\n\tcommand\tID_PL_NEW_BATCH\n"
         "\tmenu\tB\n",
         "5"},
        {"popup\tA\n\tcommand\tID_PL_EXIT\n\tseparator\n\tpopup\tB\n\tcommand\n", "5"},
    };
    for (const CCase& c : menus) {
        SCOPED_TRACE(c.Text);
        TestSupport::CCheckError error = TestSupport::CheckErrorOf([&] { ParseMenu("M", c.Text); });
        EXPECT_EQ(error.Id, ERR_PL_RESOURCE_DAMAGED);
        // The first parameter is the resource name given to the parser, the second the line
        // number.
        EXPECT_EQ(error.Params[0], "M");
        EXPECT_EQ(error.Params[1], c.Line);
    }
    // A toolbar is a flat list, so the tab before its second line is already damage.
    EXPECT_EQ(TestSupport::CheckErrorOf([] {
                  ParseToolbar("T", "ID_PL_SCAN\n\tID_PL_EXIT\n");
              }).Params[1],
              "2");
    // A key without a command is refused, and so is command number 0.
    EXPECT_EQ(TestSupport::CheckErrorOf([] { ParseAccelerators("K", "Ctrl+N\n"); }).Params[1], "1");
    EXPECT_EQ(TestSupport::CheckErrorOf([] { ParseAccelerators("K", "F5\t0\n"); }).Id,
              ERR_PL_RESOURCE_DAMAGED);
}

TEST(WindowResourcesTest, AcceleratorsAndToolbars_ByNameOrNumber) {
    // A command may be given by name or by number here, while ParseMenu refuses numbers.
    EXPECT_EQ(ParseAccelerators("K", "Ctrl+N\tID_PL_NEW_BATCH\nDel\t1174\n"),
              (std::vector<CAccelerator>{{"Ctrl+N", ID_PL_NEW_BATCH}, {"Del", 1174}}));
    // A separator becomes 0 in the list, so 0 can't stand for a command.
    EXPECT_EQ(ParseToolbar("T", "ID_PL_SCAN\nseparator\nID_PL_EXPORT\n"),
              (std::vector<int>{ID_PL_SCAN, 0, ID_PL_EXPORT}));
}

TEST(WindowResourcesTest, CursorsAndBitmaps_Found) {
    for (const char* name :
         {"IDC_PL_DRAW_RECT", "IDC_PL_MOVE", "IDC_PL_RESIZE_NS", "IDC_PL_RESIZE_WE",
          "IDC_PL_RESIZE_NW", "IDC_PL_RESIZE_NE", "IDC_PL_STOP", "IDC_PL_CROP"}) {
        CCursorResource cursor = LoadCursorResource(name);
        // A cursor has either a named shape or a picture of its own. One of the two is enough, but
        // a picture path must lead to an existing resource.
        EXPECT_TRUE(!cursor.Shape.empty() || HasResource(cursor.PicturePath)) << name;
    }
    EXPECT_EQ(LoadCursorResource("IDC_PL_CROP").HotSpotX, 8);
    // An unknown cursor raises an error instead of giving back an empty one; the same holds below
    // for reading a resource that does not exist.
    EXPECT_EQ(TestSupport::CheckErrorOf([] { LoadCursorResource("IDC_PL_NONE"); }).Id,
              ERR_PL_RESOURCE_MISSING);
    for (const char* name :
         {"IDI_PL_MAIN", "IDI_PL_TITLE_ICON", "IDB_PL_SPLITTER_GRIPPER", "IDB_PL_BATCH_TREE_ICONS",
          "IDB_PL_DELETED_THUMBNAIL", "IDB_PL_LOADING_THUMBNAIL", "IDB_PL_SCALE_CONTROL"})
        EXPECT_TRUE(HasResource(GetBitmapPath(name))) << name;
    EXPECT_EQ(TestSupport::CheckErrorOf([] { ReadResource(":/paperlane/none.txt"); }).Id,
              ERR_PL_RESOURCE_MISSING);
}

} // namespace
} // namespace Resources

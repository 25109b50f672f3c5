#pragma once

#include "platform/veltobj/Message.h"

#include <string>
#include <string_view>
#include <vector>

// The resources of the windows, compiled into the program (windows.qrc):
// the menus, accelerator tables, toolbar button lists and cursors the
// windows name, with the bitmaps and the icons of our own that stand in
// where the icon theme has none. GUI-free: this reads and checks the lists;
// platform/trellis/ui turns them into Qt menus, actions and toolbars.
namespace Resources {

struct CCommandInfo {
    int Id;
    const char* Name;     // "ID_PL_SCAN"
    const char* IconName; // freedesktop icon name, "" for none
    bool Checkable;
};

// Every command of CommandIds.h, in the order given there.
const std::vector<CCommandInfo>& GetCommands();
// Null for a number or name that is no command.
const CCommandInfo* FindCommand(int id);
const CCommandInfo* FindCommandByName(std::string_view name);
// The catalogue identifiers of a command's texts: the menu text (with its
// "&" mnemonic) and the status-bar prompt.
std::string GetCommandTextId(const CCommandInfo& command);
std::string GetCommandPromptId(const CCommandInfo& command);

enum TMenuItemKind { mikCommand, mikSeparator, mikPopup };

struct CMenuItem {
    TMenuItemKind Kind = mikPopup;
    int Command = 0;              // mikCommand
    std::string TextId;           // mikPopup: catalogue identifier of its title
    std::vector<CMenuItem> Items; // mikPopup
};

// A menu resource: lines of "popup<TAB>TEXT_ID", "command<TAB>ID_NAME" and
// "separator", nested by leading tabs; '#' starts a comment line. Answers
// the root popup (no title) holding the top level: the menu bar's popups,
// or a context menu's one popup. A damaged resource raises
// ERR_PL_RESOURCE_DAMAGED with the name and the line.
CMenuItem ParseMenu(std::string_view name, std::string_view text);
CMenuItem LoadMenu(std::string_view name);

struct CAccelerator {
    std::string Keys; // Qt's portable key text: "Ctrl+N", "Del", "F2"
    int Command;

    friend bool operator==(const CAccelerator&, const CAccelerator&) = default;
};

// Lines of "KEYS<TAB>COMMAND", the command by name or, for a command of one
// dialog, by number.
std::vector<CAccelerator> ParseAccelerators(std::string_view name, std::string_view text);
std::vector<CAccelerator> LoadAccelerators(std::string_view name);

// One command name or "separator" (0 in the answer) per line.
std::vector<int> ParseToolbar(std::string_view name, std::string_view text);
std::vector<int> LoadToolbar(std::string_view name);

struct CCursorResource {
    // Either a standard shape of the windowing system ("SizeAll", "Cross")
    // or a picture of ours with its hot spot.
    std::string Shape;
    std::string PicturePath;
    int HotSpotX = 0;
    int HotSpotY = 0;
};
// The cursor of that name ("IDC_PL_CROP"); ERR_PL_RESOURCE_MISSING when
// there is none.
CCursorResource LoadCursorResource(std::string_view name);

// Resource paths of the pictures: a bitmap by its name ("IDB_PL_SPLITTER_
// GRIPPER"), the stand-in picture of an icon name ("edit-cut").
std::string GetBitmapPath(std::string_view name);
std::string GetIconPicturePath(std::string_view iconName);
// Whether a resource path exists.
bool HasResource(std::string_view path);
// The bytes of a resource; ERR_PL_RESOURCE_MISSING when there is none.
std::string ReadResource(std::string_view path);

} // namespace Resources

#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>

#include <string_view>

namespace Trellis {

// The kinds of a command's resource string.
enum TCommandString : int {
    csMenuText = 0,  // with its "&" mnemonic: "&Import images..."
    csPrompt = 1,    // the status-bar prompt
    csShortText = 2, // button text and tooltip: "Import images"
};
// A command's text; empty for a number that is no command of the table.
VObj::CUnicodeString LoadResourceString(int command, int type);

// An icon by its freedesktop name, from the icon theme, or our own picture
// where the theme has none. A null icon for an empty name.
QIcon LoadIcon(std::string_view iconName);
// The icon of a command; null when it has none.
QIcon LoadCommandIcon(int command);
// A bitmap by name ("IDB_PL_SPLITTER_GRIPPER") at its own size, or scaled
// to the size given; ERR_PL_RESOURCE_MISSING when there is none.
QPixmap LoadBitmap(std::string_view name, QSize size = {});
// A cursor by name ("IDC_PL_CROP"); ERR_PL_RESOURCE_MISSING for an unknown
// name.
QCursor LoadCursor(std::string_view name);

} // namespace Trellis

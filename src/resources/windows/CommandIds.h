/*
 * Keeps the command list as one macro, so that the name, number, icon and check mark of a command
 * stand in a single row. PAPERLANE_COMMANDS takes the name of another macro and applies it to each
 * row with four arguments, in the order the rows are listed. The enum below is one such expansion:
 * it keeps name and number and drops the rest. The list macro stays defined after this header, so
 * an including file can pass a macro of its own to get, say, a table from number to icon name that
 * cannot drift from the enum.
 */
#pragma once

// The station's commands: menu items, toolbar buttons, accelerators. One
// row per command: its name, number, the freedesktop icon name it is shown
// with ("" for none; a bundled picture of our own stands in where the icon
// theme has none) and whether it carries a check mark. Texts come from the
// catalogue (commands.tsv): CMD_<name without ID_> is the menu text,
// CMD_<...>_PROMPT the status-bar prompt.
#define PAPERLANE_COMMANDS(X)                                                                      \
    X(ID_PL_EXIT, 40001, "application-exit", false)                                                \
    X(ID_PL_NEW_BATCH, 40003, "folder-new", false)                                                 \
    X(ID_PL_REGROUP_PAGES, 40004, "", false)                                                       \
    X(ID_PL_REGROUP_DOCUMENTS, 40005, "", false)                                                   \
    X(ID_PL_IMPORT_IMAGES, 40006, "document-open", false)                                          \
    X(ID_PL_EXPORT_TO_HOLLINDER, 40010, "network-server", false)                                   \
    X(ID_PL_EXPORT_TO_GLYPHWORK, 40011, "", false)                                                 \
    X(ID_PL_EXPORT_TO_FOLDER, 40012, "folder", false)                                              \
    X(ID_PL_EXPORT_TO_FTP, 40013, "folder-remote", false)                                          \
    X(ID_PL_EXPORT_OPTIONS, 40014, "", false)                                                      \
    X(ID_PL_ZOOM_IN, 40023, "zoom-in", false)                                                      \
    X(ID_PL_ZOOM_OUT, 40024, "zoom-out", false)                                                    \
    X(ID_PL_STOP_SCANNING, 40029, "process-stop", false)                                           \
    X(ID_PL_EXPORT, 40031, "document-send", false)                                                 \
    X(ID_PL_COLLAPSE_ALL, 40033, "", false)                                                        \
    X(ID_PL_NEXT_PAGE, 40034, "go-down", false)                                                    \
    X(ID_PL_PREVIOUS_PAGE, 40035, "go-up", false)                                                  \
    X(ID_PL_SCALE_SINGLE, 40039, "", true)                                                         \
    X(ID_PL_SCALE_LARGE, 40040, "", true)                                                          \
    X(ID_PL_SCALE_MEDIUM, 40041, "", true)                                                         \
    X(ID_PL_SCALE_SMALL, 40042, "", true)                                                          \
    X(ID_PL_SCALE_TINY, 40043, "", true)                                                           \
    X(ID_PL_ROTATE_CLOCKWISE, 40044, "object-rotate-right", false)                                 \
    X(ID_PL_ROTATE_COUNTERCLOCKWISE, 40045, "object-rotate-left", false)                           \
    X(ID_PL_ROTATE_UPSIDE_DOWN, 40046, "paperlane-rotate-upside-down", false)                      \
    X(ID_PL_MIRROR_HORIZONTALLY, 40047, "object-flip-horizontal", false)                           \
    X(ID_PL_MIRROR_VERTICALLY, 40048, "object-flip-vertical", false)                               \
    X(ID_PL_CROP_TOOL, 40049, "paperlane-crop", true)                                              \
    X(ID_PL_INVERT, 40050, "", false)                                                              \
    X(ID_PL_BLACK_AND_WHITE, 40051, "", false)                                                     \
    X(ID_PL_DESKEW, 40052, "paperlane-deskew", false)                                              \
    X(ID_PL_DESPECKLE, 40053, "paperlane-despeckle", false)                                        \
    X(ID_PL_PAGE_VIEW_SPARE, 40054, "", false)                                                     \
    X(ID_PL_ERASE_TOOL, 40055, "draw-eraser", true)                                                \
    X(ID_PL_SCAN_SELECTED_PAGES, 40056, "", false)                                                 \
    X(ID_PL_INSERT_SCAN, 40057, "", false)                                                         \
    X(ID_PL_REMOVE_EMPTY_PAGES, 40058, "", false)                                                  \
    X(ID_PL_SEPARATE_DOCUMENTS, 40060, "", false)                                                  \
    X(ID_PL_OPTIONS, 40061, "preferences-system", false)                                           \
    X(ID_PL_HELP_CONTENTS, 40062, "help-contents", false)                                          \
    X(ID_PL_HELP_SUPPORT, 40063, "", false)                                                        \
    X(ID_PL_WEB_SITE, 40065, "", false)                                                            \
    X(ID_PL_FEEDBACK, 40066, "", false)                                                            \
    X(ID_PL_ABOUT, 40068, "help-about", false)                                                     \
    X(ID_PL_NEXT_SCALE, 40069, "", false)                                                          \
    X(ID_PL_CANCEL_EXPORT, 40070, "", false)                                                       \
    X(ID_PL_BATCH_LIST, 40072, "", true)                                                           \
    X(ID_PL_SCALE_ZOOM, 40076, "", true)                                                           \
    X(ID_PL_PROPERTIES, 40079, "document-properties", false)                                       \
    X(ID_PL_SEND_BATCH, 40080, "", false)                                                          \
    X(ID_PL_RENAME, 40081, "", false)                                                              \
    X(ID_PL_SCAN, 40085, "scanner", false)                                                         \
    X(ID_PL_SCAN_WITH_SOURCE_CHOICE, 40086, "", false)                                             \
    X(ID_PL_BATCH_TYPES, 40087, "", false)                                                         \
    X(ID_PL_BATCH_TYPE_PROPERTIES, 40089, "paperlane-batch-type", false)                           \
    X(ID_PL_SCAN_EXPORT_TOOLBAR, 40090, "", true)                                                  \
    X(ID_PL_BATCH_TREE_TOOLBAR, 40092, "", true)                                                   \
    X(ID_PL_PAGE_VIEW_TOOLBAR, 40093, "", true)                                                    \
    X(ID_PL_STATUS_BAR, 40095, "", true)                                                           \
    X(ID_PL_BATCH_TYPE_FILTER, 40098, "paperlane-filter", true)                                    \
    X(ID_PL_CHANGE_RESOLUTION, 40100, "", false)                                                   \
    X(ID_PL_RESCAN_TASK, 40101, "", false)                                                         \
    X(ID_PL_REFRESH, 40102, "view-refresh", false)                                                 \
    X(ID_EDIT_CLEAR, 57632, "edit-delete", false)                                                  \
    X(ID_EDIT_COPY, 57634, "edit-copy", false)                                                     \
    X(ID_EDIT_CUT, 57635, "edit-cut", false)                                                       \
    X(ID_EDIT_PASTE, 57637, "edit-paste", false)                                                   \
    X(ID_EDIT_SELECT_ALL, 57642, "edit-select-all", false)                                         \
    X(ID_EDIT_UNDO, 57643, "edit-undo", false)                                                     \
    X(ID_EDIT_REDO, 57644, "edit-redo", false)

namespace Resources {

// The numbers are written out, not counted up, so a row can be added or taken away without moving
// the value of another command. Two rows with the same name do not compile, but two with the same
// number do, and then both names stand for one value; a new row needs a number not yet in the
// list. The enum is unscoped: the names are used as Resources::ID_PL_EXIT and convert to int by
// themselves. The fixed underlying type allows the enum to be declared elsewhere without its list.
enum TCommandId : int {
// Takes all four arguments of a row, because a macro call must match the parameter count; a column
// added to the list has to be added here too. For the row of ID_PL_ZOOM_IN it yields
// `ID_PL_ZOOM_IN = 40023,`. Icon and checkable are dropped, so changing them leaves the enum as it
// is. The macro is undefined right after its use, which keeps the helper name out of the files
// that include this header.
#define PAPERLANE_COMMAND_ID(name, id, icon, checkable) name = id,
    // Expands to one enumerator per row; the comma after the last one is allowed in an enum. The
    // preprocessor joins the rows into one long line before it removes comments, so a // comment
    // inside the list would swallow every row after it, and each row but the last needs its
    // closing backslash. If a command's name, such as ID_EDIT_COPY, were already defined as a
    // macro for a number, that number would take its place here and the enumerator would not
    // compile.
    PAPERLANE_COMMANDS(PAPERLANE_COMMAND_ID)
#undef PAPERLANE_COMMAND_ID
};

} // namespace Resources

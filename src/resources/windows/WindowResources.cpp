/*
 * Turns small tab-separated lists compiled into the program into menu trees, accelerator tables,
 * toolbar rows and cursor descriptions. A loader builds a resource path, reads the bytes through
 * ReadResource and hands them to its parser, which cuts them up with SplitLines and resolves
 * command names against the table of GetCommands. The pieces SplitLines gives are views into the
 * text, so the parsers copy what they keep. A line that a parser rejects ends in Damaged, which
 * throws, so no caller receives half a list.
 */
#include "resources/windows/WindowResources.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/windows.h"
#include "resources/windows/CommandIds.h"

#include <QFile>

#include <algorithm>
#include <charconv>

// The resources live in a static library: the program would drop them
// unless something calls their initialisation.
static void InitWindowResources() {
    // Q_INIT_RESOURCE declares a function of the global namespace, so this wrapper has to stay
    // outside Resources. The static makes the registration run once, even with several threads.
    static const bool initialised = [] {
        Q_INIT_RESOURCE(windows);
        return true;
    }();
    (void)initialised;
}

namespace Resources {

namespace {

const std::string g_root = ":/paperlane/";

// The lines of a text with their numbers, comments and blank lines left out.
struct CLine {
    // Counted from 1 over the whole text, skipped lines included, so that Damaged names the line
    // an editor shows.
    int Number;
    int Depth;
    std::vector<std::string_view> Fields;
};

// A line of one tab, "command", a tab and "ID_PL_SCAN" gives depth 1 and two fields. A newline at
// the very end adds no further line, as the loop stops once the text is used up.
std::vector<CLine> SplitLines(std::string_view text) {
    std::vector<CLine> lines;
    int number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        // With CRLF line ends the carriage return would otherwise stick to the last field and
        // spoil the comparison of names.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        int depth = 0;
        while (depth < static_cast<int>(line.size()) && line[static_cast<size_t>(depth)] == '\t')
            ++depth;
        line.remove_prefix(static_cast<size_t>(depth));
        // Tested after the tabs are cut off, so indented comments and lines of tabs alone are
        // skipped too.
        if (line.empty() || line.front() == '#')
            continue;
        CLine parsed{number, depth, {}};
        while (!line.empty()) {
            size_t tab = line.find('\t');
            std::string_view field = line.substr(0, tab);
            // Several tabs in a row therefore separate like one, and trailing tabs add no field.
            if (!field.empty())
                parsed.Fields.push_back(field);
            line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        }
        lines.push_back(std::move(parsed));
    }
    return lines;
}

// CommandOf ends in this call without returning a value, so it must stay noreturn.
[[noreturn]] void Damaged(std::string_view name, int line) {
    VObj::GenerateCheck(ERR_PL_RESOURCE_DAMAGED, VObj::CUnicodeString::FromUtf8(name),
                        VObj::UnicodeStr(line));
}

// The name is tried first, a number only where the caller allows it. A number must fill the whole
// field and be above zero: "120" is taken, while "120x", "-5" and "0" are damaged. It is not
// looked up in the command table.
int CommandOf(std::string_view name, const CLine& line, std::string_view field,
              bool numbersAllowed) {
    if (const CCommandInfo* command = FindCommandByName(field))
        return command->Id;
    int number = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), number);
    if (numbersAllowed && error == std::errc() && end == field.data() + field.size() && number > 0)
        return number;
    Damaged(name, line.Number);
}

std::string ResourcePath(std::string_view folder, std::string_view name, std::string_view ext) {
    return g_root + std::string(folder) + "/" + std::string(name) + std::string(ext);
}

} // namespace

// Built at first use and constant from then on, so the pointers that FindCommand and
// FindCommandByName give out stay valid.
const std::vector<CCommandInfo>& GetCommands() {
    static const std::vector<CCommandInfo> commands = {
#define PAPERLANE_COMMAND_INFO(name, id, icon, checkable) {id, #name, icon, checkable},
        PAPERLANE_COMMANDS(PAPERLANE_COMMAND_INFO)
#undef PAPERLANE_COMMAND_INFO
    };
    return commands;
}

const CCommandInfo* FindCommand(int id) {
    const std::vector<CCommandInfo>& commands = GetCommands();
    auto it = std::find_if(commands.begin(), commands.end(),
                           [id](const CCommandInfo& c) { return c.Id == id; });
    return it == commands.end() ? nullptr : &*it;
}

const CCommandInfo* FindCommandByName(std::string_view name) {
    const std::vector<CCommandInfo>& commands = GetCommands();
    auto it = std::find_if(commands.begin(), commands.end(),
                           [name](const CCommandInfo& c) { return name == c.Name; });
    return it == commands.end() ? nullptr : &*it;
}

// Puts "CMD_" in place of the first three characters: "ID_PL_SCAN" gives "CMD_PL_SCAN", and
// GetCommandPromptId makes "CMD_PL_SCAN_PROMPT" of that.
std::string GetCommandTextId(const CCommandInfo& command) {
    return "CMD_" + std::string(std::string_view(command.Name).substr(3));
}

std::string GetCommandPromptId(const CCommandInfo& command) {
    return GetCommandTextId(command) + "_PROMPT";
}

// Entry d of the stack is the popup that takes lines of depth d, the root being entry 0. After a
// popup at depth 0 the stack has two entries, so the next line may have depth 0 or 1, and depth 2
// is damaged. A line indented below a command or separator is damaged too, since those are not
// pushed.
CMenuItem ParseMenu(std::string_view name, std::string_view text) {
    CMenuItem root;
    // The open popups, outermost first; a line's depth picks its parent.
    std::vector<CMenuItem*> open{&root};
    for (const CLine& line : SplitLines(text)) {
        if (line.Depth >= static_cast<int>(open.size()) || line.Fields.empty())
            Damaged(name, line.Number);
        // Closes the popups deeper than this line. It must happen before the push_back below:
        // adding to the parent may move its children in memory, and no pointer to them may be left
        // on the stack by then.
        open.resize(static_cast<size_t>(line.Depth) + 1);
        CMenuItem item;
        std::string_view kind = line.Fields[0];
        if (kind == "popup" && line.Fields.size() == 2) {
            item.TextId = std::string(line.Fields[1]);
        } else if (kind == "command" && line.Fields.size() == 2) {
            item.Kind = mikCommand;
            item.Command = CommandOf(name, line, line.Fields[1], false);
        } else if (kind == "separator" && line.Fields.size() == 1) {
            item.Kind = mikSeparator;
        } else {
            Damaged(name, line.Number);
        }
        CMenuItem* parent = open.back();
        parent->Items.push_back(std::move(item));
        // The stored element is used, because item was moved from and dies with this pass.
        if (parent->Items.back().Kind == mikPopup)
            open.push_back(&parent->Items.back());
    }
    return root;
}

CMenuItem LoadMenu(std::string_view name) {
    return ParseMenu(name, ReadResource(ResourcePath("menus", name, ".menu")));
}

// Keeps the order of the lines and does not look for duplicate keys; the key text is not
// interpreted here.
std::vector<CAccelerator> ParseAccelerators(std::string_view name, std::string_view text) {
    std::vector<CAccelerator> accelerators;
    for (const CLine& line : SplitLines(text)) {
        if (line.Depth != 0 || line.Fields.size() != 2)
            Damaged(name, line.Number);
        accelerators.push_back(
            {std::string(line.Fields[0]), CommandOf(name, line, line.Fields[1], true)});
    }
    return accelerators;
}

std::vector<CAccelerator> LoadAccelerators(std::string_view name) {
    return ParseAccelerators(name, ReadResource(ResourcePath("accelerators", name, ".accel")));
}

std::vector<int> ParseToolbar(std::string_view name, std::string_view text) {
    std::vector<int> buttons;
    for (const CLine& line : SplitLines(text)) {
        if (line.Depth != 0 || line.Fields.size() != 1)
            Damaged(name, line.Number);
        // The word is tested first, since CommandOf would reject it as an unknown command.
        buttons.push_back(
            line.Fields[0] == "separator" ? 0 : CommandOf(name, line, line.Fields[0], false));
    }
    return buttons;
}

std::vector<int> LoadToolbar(std::string_view name) {
    return ParseToolbar(name, ReadResource(ResourcePath("toolbars", name, ".toolbar")));
}

CCursorResource LoadCursorResource(std::string_view name) {
    const std::string listName = "cursors";
    // The lines point into the text, which must outlive them.
    const std::string text = ReadResource(g_root + "cursors/cursors.txt");
    // The first line with the name decides. The form of lines for other cursors is not checked.
    for (const CLine& line : SplitLines(text)) {
        if (line.Fields.empty() || line.Fields[0] != name)
            continue;
        CCursorResource cursor;
        if (line.Fields.size() == 3 && line.Fields[1] == "shape") {
            cursor.Shape = std::string(line.Fields[2]);
        } else if (line.Fields.size() == 5 && line.Fields[1] == "picture") {
            cursor.PicturePath = g_root + "cursors/" + std::string(line.Fields[2]);
            std::from_chars(line.Fields[3].data(), line.Fields[3].data() + line.Fields[3].size(),
                            cursor.HotSpotX);
            std::from_chars(line.Fields[4].data(), line.Fields[4].data() + line.Fields[4].size(),
                            cursor.HotSpotY);
        } else {
            Damaged(listName, line.Number);
        }
        return cursor;
    }
    VObj::GenerateCheck(ERR_PL_RESOURCE_MISSING, VObj::CUnicodeString::FromUtf8(name));
}

// Only composes the path, such as ":/paperlane/bitmaps/NAME.svg"; HasResource tells whether it
// exists.
std::string GetBitmapPath(std::string_view name) {
    return ResourcePath("bitmaps", name, ".svg");
}

std::string GetIconPicturePath(std::string_view iconName) {
    return ResourcePath("icons", iconName, ".svg");
}

bool HasResource(std::string_view path) {
    InitWindowResources();
    return QFile::exists(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
}

std::string ReadResource(std::string_view path) {
    InitWindowResources();
    QFile file(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    if (!file.open(QIODevice::ReadOnly))
        VObj::GenerateCheck(ERR_PL_RESOURCE_MISSING, VObj::CUnicodeString::FromUtf8(path));
    QByteArray bytes = file.readAll();
    // An empty resource gives an empty string, not an error. Passing the size keeps zero bytes
    // inside the data.
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace Resources

// Build tool: turns the message files (one per area) into one header of
// identifiers per file and one lookup table for all of them.
//
//   msggen <output dir> <table.cpp> <file.tsv>...
//
// A message file holds lines "IDENTIFIER<TAB>English text"; blank lines and
// lines starting with '#' are skipped; "@namespace Name" puts the following
// identifiers into that namespace. Headers are rewritten only when their
// content changes, so editing one area's texts does not rebuild the others.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string Id;
    std::string Text;
    std::string Namespace;
};

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Texts may carry \n and \t escapes so that a line break fits in one line.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash before any other character, or at the end of the text, stays as it is.
        if (text[i] == '\\' && i + 1 < text.size()) {
            char n = text[i + 1];
            if (n == 'n' || n == 't' || n == '\\') {
                out += n == 'n' ? '\n' : n == 't' ? '\t' : '\\';
                // Skips the second character too, so that an escaped backslash followed by n gives
                // a backslash and an n, not a line feed.
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// An identifier goes unescaped into the headers, both as a variable name and inside a string
// literal, so only letters, digits and underscores may pass. The casts are needed because isalpha
// and isalnum are undefined for negative char values.
bool ValidId(const std::string& id) {
    if (id.empty() || !(std::isalpha(static_cast<unsigned char>(id[0])) || id[0] == '_'))
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

void WriteIfChanged(const std::filesystem::path& path, const std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::stringstream old;
        old << in.rdbuf();
        if (old.str() == content)
            return;
    }
    std::filesystem::create_directories(path.parent_path());
    // The content goes to a temporary file first and replaces the target by rename, so the old
    // file stays in place while the new one is being written. The inner block closes the stream
    // before the rename.
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) {
            std::cerr << "msggen: cannot write " << temp << "\n";
            std::exit(1);
        }
    }
    std::filesystem::rename(temp, path);
}

} // namespace

int main(int argc, char** argv) {
    // Message files are optional here: with none, the tool still writes the table, holding just
    // the filler row.
    if (argc < 3) {
        std::cerr << "usage: msggen <header dir> <table.cpp> <file.tsv>...\n";
        return 2;
    }
    std::filesystem::path headerDir = argv[1];
    std::filesystem::path tablePath = argv[2];
    // Spans every input file, so an identifier must be unique across all of them, whatever its
    // namespace. The map's sorted order is also what the binary search in the generated table
    // relies on.
    std::map<std::string, std::string> all;
    // Bad lines set this and the loop goes on, so one run can report many of them.
    bool failed = false;

    for (int a = 3; a < argc; ++a) {
        std::filesystem::path file = argv[a];
        std::ifstream in(file);
        if (!in) {
            std::cerr << file << ": cannot read\n";
            return 1;
        }
        std::vector<Entry> entries;
        std::string ns;
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;
            if (line.rfind("@namespace", 0) == 0) {
                // 10 is the length of `@namespace`. The word alone leaves ns empty, which puts the
                // following identifiers back outside any namespace.
                ns = line.substr(10);
                ns.erase(0, ns.find_first_not_of(" \t"));
                continue;
            }
            // Only the first tab separates; later ones belong to the text. Without a tab, id is
            // the whole line and the check below rejects it.
            size_t tab = line.find('\t');
            std::string id = line.substr(0, tab);
            std::string text =
                tab == std::string::npos ? std::string() : Unescape(line.substr(tab + 1));
            if (!ValidId(id) || tab == std::string::npos) {
                std::cerr << file << ":" << lineNo << ": expected IDENTIFIER<TAB>text\n";
                failed = true;
                continue;
            }
            if (!all.emplace(id, text).second) {
                std::cerr << file << ":" << lineNo << ": " << id << " is defined twice\n";
                failed = true;
                continue;
            }
            entries.push_back({id, text, ns});
        }

        std::ostringstream h;
        h << "// Generated from " << file.filename().string() << "; edit that file instead.\n"
          << "#pragma once\n\n#include \"resources/MessageId.h\"\n\n";
        // The namespace block currently open in the output, empty for none. Entries keep file
        // order, so a namespace that comes back later in the file is opened a second time.
        std::string open;
        for (const Entry& e : entries) {
            if (e.Namespace != open) {
                if (!open.empty())
                    h << "} // namespace " << open << "\n\n";
                if (!e.Namespace.empty())
                    h << "namespace " << e.Namespace << " {\n";
                open = e.Namespace;
            }
            // For FOO this writes `inline constexpr Resources::CMessageId FOO{"FOO"};`, so the
            // constant carries the key that FindMessageText looks up.
            h << "inline constexpr Resources::CMessageId " << e.Id << "{\"" << e.Id << "\"};\n";
        }
        if (!open.empty())
            h << "} // namespace " << open << "\n";
        WriteIfChanged(headerDir / (file.stem().string() + ".h"), h.str());
    }
    // The table is left as it was when any line was rejected.
    if (failed)
        return 1;

    std::ostringstream t;
    t << "// Generated from the message files; edit those instead.\n"
      << "#include \"resources/MessageId.h\"\n\n#include <algorithm>\n#include <iterator>\n\n"
      << "namespace {\nstruct TEntry {\n    std::string_view Id;\n    const char* Text;\n};\n"
      << "constexpr TEntry kEntries[] = {\n";
    for (const auto& [id, text] : all)
        t << "    {\"" << id << "\", \"" << Escape(text) << "\"},\n";
    // An array needs at least one element, so an empty catalogue gets one filler row.
    if (all.empty())
        t << "    {\"\", \"\"},\n";
    t << "};\n} // namespace\n\n"
      << "const char* Resources::FindMessageText(std::string_view id) {\n"
      << "    auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,\n"
      << "                               [](const TEntry& e, std::string_view k) { return e.Id < "
         "k; });\n"
      << "    if (it == std::end(kEntries) || it->Id != id || id.empty())\n"
      << "        return nullptr;\n"
      << "    return it->Text;\n}\n";
    WriteIfChanged(tablePath, t.str());
    return 0;
}

/*
 * Keeps an append-only text log of how far an export task got, so that its state can be rebuilt
 * after the process dies. Record compares the resume values with a snapshot held in the members,
 * turns the differences into lines and hands them to Append, which writes and syncs them. Replay
 * needs only the task id, not a journal object, and applies the lines in file order, so a later
 * text or destination id replaces an earlier one.
 */
#include "export/ExportTaskJournal.h"

#include "export/ExportDestination.h"
#include "foundation/SharedDefs.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "workspace/ExportTaskFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using VObj::CUnicodeString;
namespace FS = VObj::FileSystem;

namespace {

// A raw line feed would end the record early, since Replay splits on it. The backslash is doubled
// so that a text holding a backslash followed by "n" comes back as those two characters and not as
// a line feed.
std::string Escape(const CUnicodeString& text) {
    std::string out;
    for (char c : text.ToUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

CUnicodeString Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it stands.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return CUnicodeString::FromUtf8(out);
}

std::string Line(const char* key, const std::string& value) {
    return std::string(key) + " " + value + "\n";
}

} // namespace

CExportTaskJournal::CExportTaskJournal(int32_t taskId, const CExportTaskFileContent& start)
    : m_path(GetPath(taskId)), m_resultPath(start.ResultPath), m_itemToRemove(start.ItemToRemove),
      m_destinationId(start.DestID) {
    start.ExportedItemIndices.CopyTo(m_delivered);
    m_fd = ::open(m_path.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (m_fd < 0)
        VObj::ThrowFileException(errno, m_path);
}

CExportTaskJournal::~CExportTaskJournal() {
    if (m_fd >= 0)
        ::close(m_fd);
}

CUnicodeString CExportTaskJournal::GetPath(int32_t taskId) {
    return FS::ChangeExt(GetRunningTaskFilePath(taskId), u"log");
}

void CExportTaskJournal::Record(const CExportResumeValues& resume) {
    std::string lines;
    if (resume.ResultPath != m_resultPath)
        lines += Line("path", Escape(resume.ResultPath));
    // An emptied text is a change too: it gives "remove " with nothing after the blank, which
    // Replay reads back as an empty item to remove.
    if (resume.ItemToRemove != m_itemToRemove)
        lines += Line("remove", Escape(resume.ItemToRemove));
    if (resume.DestinationId != m_destinationId)
        lines += Line("dest", std::to_string(resume.DestinationId));
    const VObj::CHashTable<int32_t>& indices = resume.ExportedItemIndices;
    // Only additions are logged; an index that has left the set produces no line.
    for (int p = indices.GetFirstPosition(); p >= 0; p = indices.GetNextPosition(p))
        if (!m_delivered.Has(indices.GetAt(p)))
            lines += Line("item", std::to_string(indices.GetAt(p)));
    if (lines.empty())
        return;
    Append(lines);
    // The snapshot moves on only after Append returns. If Append raises, the next Record finds the
    // same differences and writes them again.
    m_resultPath = resume.ResultPath;
    m_itemToRemove = resume.ItemToRemove;
    m_destinationId = resume.DestinationId;
    indices.CopyTo(m_delivered);
}

void CExportTaskJournal::Append(const std::string& lines) {
    // One write per change: a kill leaves at most its last line cut short.
    size_t done = 0;
    while (done < lines.size()) {
        const ssize_t n = ::write(m_fd, lines.data() + done, lines.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            VObj::ThrowFileException(n < 0 ? errno : ENOSPC, m_path);
        done += static_cast<size_t>(n);
    }
    if (::fdatasync(m_fd) != 0)
        VObj::ThrowFileException(errno, m_path);
}

void CExportTaskJournal::Replay(int32_t taskId, CExportTaskFileContent& values) {
    const CUnicodeString path = GetPath(taskId);
    if (!FS::AccessFile(path))
        return;
    const std::string text = FS::ReadFileBytes(path);
    size_t start = 0;
    // Only text closed by a line feed counts. If a kill cut "item 12" to "item 1", the loop ends
    // before it and item 1 is not taken for delivered.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        // The first blank ends the key, so a path may itself contain blanks.
        const size_t blank = line.find(' ');
        if (blank == std::string::npos)
            continue;
        const std::string key = line.substr(0, blank);
        const std::string value = line.substr(blank + 1);
        int32_t number = 0;
        if (key == "path")
            values.ResultPath = Unescape(value);
        else if (key == "remove")
            values.ItemToRemove = Unescape(value);
        else if (key == "dest" && CUnicodeString::FromUtf8(value).Value(number))
            values.DestID = number;
        else if (key == "item" && CUnicodeString::FromUtf8(value).Value(number))
            values.ExportedItemIndices.Set(number);
    }
}

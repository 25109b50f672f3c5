#pragma once

#include "foundation/HashTable.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <string>

struct CExportResumeValues;
struct CExportTaskFileContent;

// The resume values a task of the background process reaches, appended as
// they change to the journal "<id>p.log" beside the running task file
// (GetRunningTaskFilePath): a process killed in the middle of an export
// leaves what it delivered, and where, for the failure result that the
// next run writes, so that a resume neither delivers an item twice nor
// makes a second destination. One line per change (UTF-8, backslash, line
// feed and carriage return escaped): "path" and "remove" with a text,
// "dest" and "item" with a number; a line cut short by the kill is
// ignored. Written 0600 (it names destinations), each change synced.
// Main thread of the background process.
class CExportTaskJournal {
public:
    // Opens the task's journal for appending (made when missing); the
    // values the task started with are the ones not to repeat. Raises
    // CFileException.
    CExportTaskJournal(int32_t taskId, const CExportTaskFileContent& start);
    ~CExportTaskJournal();
    CExportTaskJournal(const CExportTaskJournal&) = delete;
    CExportTaskJournal& operator=(const CExportTaskJournal&) = delete;

    // Appends what changed since the last record; raises CFileException.
    void Record(const CExportResumeValues& resume);

    static VObj::CUnicodeString GetPath(int32_t taskId);
    // Lays what the task's journal recorded over the values (path, item to
    // remove and destination id as last recorded, delivered items added);
    // nothing when there is no journal.
    static void Replay(int32_t taskId, CExportTaskFileContent& values);

private:
    void Append(const std::string& lines);

    int m_fd = -1;
    VObj::CUnicodeString m_path;
    VObj::CUnicodeString m_resultPath;
    VObj::CUnicodeString m_itemToRemove;
    int32_t m_destinationId = -1;
    VObj::CHashTable<int32_t> m_delivered;
};

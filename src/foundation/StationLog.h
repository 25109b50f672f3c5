#pragma once

#include "foundation/Array.h"
#include "platform/veltobj/Time.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

// The station log: log.txt in the log folder (SharedDefs.h), UTF-16
// little-endian with a byte-order mark, one line per entry:
// "YYYY.MM.DD hh:mm:ss <text>\r\n" in local time. The station and its
// background exporter append to the same file: each entry is one write
// under an exclusive lock of the file, and control characters in an
// entry's text become blanks, so an entry is always exactly one line.
//
// When the setting "LogServer" of section "Shell" names a capture server,
// every entry also goes to that server's log through the installed sender.
// Entries that cannot be sent (no sender installed yet, a failed send, or
// within five minutes after a failed send) wait in unstored.bin next to the
// log and go out in order with the next entry that can be sent.

// One entry for the capture server's log.
struct CServerLogRecord {
    VObj::CUnicodeString Text; // the log line as written to log.txt
    bool IsError = false;      // record type 1 when set, 3 otherwise
    uint64_t Time = 0;         // UTC, 100-ns ticks since 1601-01-01
    int32_t TaskId = 0;        // capture-server ids, 0 when none
    int32_t ProjectId = 0;
    int32_t BatchId = 0;
};

// Sends records to the capture server's log; installed by the capture-server
// client. Must not call WriteLog.
class ILogServerSender {
public:
    virtual ~ILogServerSender() = default;
    virtual void
    WriteToLog(const CServerLogRecord& record) = 0; // raises a VObj::CException on failure
};

// Installs the process-wide sender; null (the default) means no client can
// be made yet, and entries for a configured server wait in unstored.bin.
// The caller keeps the sender alive while it is set.
void SetLogServerSender(ILogServerSender* sender);

// Appends an entry. The reference text may end with up to three parts "|n"
// (n decimal), read from the right as batch, project and task id of the
// server record. Failures are handled here: a log file that cannot be
// written gives a warning, a failed send the message MSG_PL_WRITE_LOG_FAILURE
// (both unless quiet) and five minutes in which entries are only queued.
// Safe from any thread; sends are made one at a time, in order.
void WriteLog(const VObj::CUnicodeString& text, const VObj::CUnicodeString& reference = {},
              bool quiet = false, bool isError = false);

// Called once at start-up, before the first entry: a log larger than 20 MB
// is cut to the lines dated today or yesterday (or later); with none left it
// becomes an empty file. The file is replaced atomically; failures are
// ignored and leave the log as it was.
void TrimLogFile();

// unstored.bin: the records one after the other in the archive form (text,
// error flag byte, time, task, project and batch id), oldest first. Loading
// appends what can be read to the array; saving replaces the file
// atomically; appending adds one record. Each ignores every failure, so a
// missing or damaged queue never stops logging.
void LoadUnstoredLogRecords(VObj::CArray<CServerLogRecord>& records);
void SaveUnstoredLogRecords(const VObj::CArray<CServerLogRecord>& records);
void AppendUnstoredLogRecord(const CServerLogRecord& record);

// The log's clock: the time of entries, of the back-off and the "today" of
// the trim. Null restores the system clock. Setting it also forgets a failed
// send, whose time was taken on the other clock.
using TLogClock = VObj::CTime (*)();
void SetLogClock(TLogClock clock);

#include "foundation/StationLog.h"

#include "foundation/Setup.h"
#include "foundation/SharedDefs.h"
#include "platform/veltobj/Archive.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/File.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/foundation.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <new>
#include <string>
#include <thread>

namespace FS = VObj::FileSystem;
using VObj::CArray;
using VObj::CFile;
using VObj::CTime;
using VObj::CUnicodeString;

namespace {

constexpr int64_t TrimThreshold = 20971520; // bytes
constexpr int LockTries = 11;
constexpr auto LockRetryDelay = std::chrono::milliseconds(100);
constexpr int64_t BackOffMinutes = 5;
constexpr unsigned LogFileMode = 0600;

VObj::CSetup<CUnicodeString> logServerSetting(SettingSectionShell, SettingLogServer, u"");

// Sends, the queue and the back-off state, one caller at a time.
std::mutex g_serverLock;
ILogServerSender* g_sender = nullptr;
CTime g_lastFailure; // zero: no failed send to wait out
std::atomic<TLogClock> g_clock{nullptr};

CTime Now() {
    TLogClock clock = g_clock.load();
    return clock ? clock() : CTime::GetCurrentTime();
}

std::string ToUtf16Le(const CUnicodeString& text) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.Length()) * 2);
    for (char16_t c : text.Str()) {
        bytes += static_cast<char>(c & 0xff);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

const std::string ByteOrderMark = "\xff\xfe";

// Anything that could end a line or start a forged one becomes a blank.
CUnicodeString OneLine(const CUnicodeString& text) {
    CUnicodeString line = text;
    for (char16_t& c : line.Str())
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029)
            c = u' ';
    return line;
}

CUnicodeString FormatLine(const CTime& time, const CUnicodeString& text) {
    return time.UnicodeFormat(u"%Y.%m.%d %H:%M:%S") + u" " + OneLine(text) + u"\r\n";
}

// Opens the file and locks it exclusively. A lock granted on a file that was
// replaced meanwhile guards nothing, so the open starts over then. When
// `wait` is false the lock is tried LockTries times, 100 ms apart, and a file
// held that long raises EWOULDBLOCK.
void OpenLocked(CFile& file, const CUnicodeString& path, unsigned flags, bool wait) {
    for (int attempt = 0;; ++attempt) {
        file.Open(path, flags, LogFileMode);
        bool locked = false;
        if (wait) {
            file.Lock(true);
            locked = true;
        } else {
            for (int i = 0; i < LockTries && !locked; ++i) {
                locked = file.TryLock(true);
                if (!locked)
                    std::this_thread::sleep_for(LockRetryDelay);
            }
        }
        if (!locked)
            VObj::ThrowFileException(EWOULDBLOCK, path);
        if (file.RefersTo(path))
            return;
        file.Close();
        if (attempt >= LockTries)
            VObj::ThrowFileException(EWOULDBLOCK, path);
    }
}

std::string ReadAll(CFile& file) {
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    return bytes;
}

void AppendLine(const CUnicodeString& line) {
    CUnicodeString path = GetLogFolderFilePath(LogFileName);
    MakeStationFolder(FS::GetDir(path));
    CFile file;
    OpenLocked(file, path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate, false);
    // A new file, or one the trim left empty, starts with the mark.
    std::string bytes = file.SeekToEnd() == 0 ? ByteOrderMark : std::string();
    bytes += ToUtf16Le(line);
    file.Write(bytes.data(), bytes.size());
    file.Close();
}

void ParseReference(CUnicodeString reference, CServerLogRecord& record) {
    int32_t* ids[] = {&record.BatchId, &record.ProjectId, &record.TaskId};
    for (int32_t* id : ids) {
        int bar = reference.ReverseFind(u'|');
        if (bar < 0)
            break;
        int32_t value = 0;
        if (reference.Mid(bar + 1).Value(value))
            *id = value;
        reference = reference.Left(bar);
    }
}

void WriteRecord(VObj::CArchive& archive, const CServerLogRecord& record) {
    archive << record.Text << record.IsError << record.Time << record.TaskId << record.ProjectId
            << record.BatchId;
}

std::string RecordsToBytes(const CArray<CServerLogRecord>& records, int first) {
    VObj::CMemoryFile memory;
    VObj::CArchive archive(memory, VObj::CArchive::Store);
    for (int i = first; i < records.Size(); ++i)
        WriteRecord(archive, records[i]);
    archive.Close();
    return memory.DetachData();
}

// Appends the records that can be read; a damaged tail is dropped.
void ReadRecords(std::string bytes, const CUnicodeString& name, CArray<CServerLogRecord>& records) {
    VObj::CMemoryFile memory(std::move(bytes), name);
    VObj::CArchive archive(memory, VObj::CArchive::Load);
    while (!archive.IsEof()) {
        CServerLogRecord record;
        archive >> record.Text >> record.IsError >> record.Time >> record.TaskId >>
            record.ProjectId >> record.BatchId;
        records.Add(std::move(record));
    }
}

CUnicodeString QueuePath() {
    return GetLogFolderFilePath(UnstoredLogFileName);
}

// Runs the step and swallows the station's failures (the memory exception
// included); answers the text of the failure, empty when there was none.
template <typename F>
CUnicodeString Guarded(F&& step) {
    try {
        step();
        return {};
    } catch (const VObj::CException& e) {
        return e.GetErrorText();
    } catch (const std::bad_alloc&) {
        return VObj::CMemoryException().GetErrorText();
    }
}

// Sends the queue with the new record at its end as far as the server takes
// it and keeps the rest; answers the failure's text, empty when everything
// went out. A queue file that cannot be opened is an empty queue that cannot
// keep anything.
CUnicodeString SendQueued(ILogServerSender& sender, const CServerLogRecord& record) {
    CUnicodeString path = QueuePath();
    CFile file;
    bool haveQueue =
        Guarded([&] {
            MakeStationFolder(FS::GetDir(path));
            OpenLocked(file, path, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate,
                       true);
        }).IsEmpty();
    CArray<CServerLogRecord> queue;
    if (haveQueue)
        Guarded([&] { ReadRecords(ReadAll(file), path, queue); });
    queue.Add(record);
    int sent = 0;
    CUnicodeString failure = Guarded([&] {
        for (; sent < queue.Size(); ++sent)
            sender.WriteToLog(queue[sent]);
    });
    // Still under the lock, so that no other process appends in between.
    if (haveQueue)
        Guarded([&] { FS::WriteFileAtomic(path, RecordsToBytes(queue, sent), LogFileMode); });
    return failure;
}

struct CCalendarDate {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Digits as a decimal number; false for anything else.
bool ParseDigits(std::u16string_view digits, int& value) {
    value = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return !digits.empty();
}

// "YYYY?MM?DD" at the start of the text, a real date.
bool ParseDate(std::u16string_view text, CCalendarDate& date) {
    if (text.size() < 10 || !ParseDigits(text.substr(0, 4), date.Year) ||
        !ParseDigits(text.substr(5, 2), date.Month) || !ParseDigits(text.substr(8, 2), date.Day))
        return false;
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.Year < 1 || date.Month < 1 || date.Month > 12 || date.Day < 1)
        return false;
    int days = monthDays[date.Month - 1] + (date.Month == 2 && IsLeapYear(date.Year) ? 1 : 0);
    return date.Day <= days;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DayNumber(const CCalendarDate& date) {
    int64_t y = date.Year - (date.Month <= 2 ? 1 : 0);
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yearOfEra = y - era * 400;
    int64_t dayOfYear = (153 * (date.Month + (date.Month > 2 ? -3 : 9)) + 2) / 5 + date.Day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The lines that survive a trim, each with "\r\n"; counts the lines read
// and kept. Works on the bytes: the log may be large.
std::string SurvivingLines(const std::string& bytes, int64_t today, int& linesRead,
                           int& linesKept) {
    size_t start = bytes.compare(0, 2, ByteOrderMark) == 0 ? 2 : 0;
    size_t units = (bytes.size() - start) / 2;
    auto unit = [&](size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[start + 2 * i]) |
                                     static_cast<unsigned char>(bytes[start + 2 * i + 1]) << 8);
    };
    std::string kept;
    linesRead = 0;
    linesKept = 0;
    size_t pos = 0;
    while (pos < units) {
        size_t end = pos;
        while (end < units && unit(end) != u'\n')
            ++end;
        size_t next = end < units ? end + 1 : end;
        if (end > pos && unit(end - 1) == u'\r')
            --end;
        ++linesRead;
        char16_t head[10];
        size_t headLength = std::min<size_t>(10, end - pos);
        for (size_t i = 0; i < headLength; ++i)
            head[i] = unit(pos + i);
        CCalendarDate date;
        if (ParseDate(std::u16string_view(head, headLength), date) &&
            today - DayNumber(date) <= 1) {
            kept.append(bytes, start + 2 * pos, 2 * (end - pos));
            kept.append("\r\0\n\0", 4);
            ++linesKept;
        }
        pos = next;
    }
    return kept;
}

int64_t Today() {
    CCalendarDate date;
    VOBJ_VERIFY(ParseDate(Now().UnicodeFormat(u"%Y.%m.%d").View(), date));
    return DayNumber(date);
}

} // namespace

void SetLogServerSender(ILogServerSender* sender) {
    std::lock_guard lock(g_serverLock);
    g_sender = sender;
}

void SetLogClock(TLogClock clock) {
    std::lock_guard lock(g_serverLock);
    g_clock.store(clock);
    g_lastFailure = CTime::CreateZeroTime();
}

void WriteLog(const CUnicodeString& text, const CUnicodeString& reference, bool quiet,
              bool isError) {
    CTime now = Now();
    CUnicodeString line = text;
    CUnicodeString failure = Guarded([&] {
        line = FormatLine(now, text);
        AppendLine(line);
    });
    if (!failure.IsEmpty() && !quiet)
        VObj::Warning(failure);

    CUnicodeString server;
    failure = Guarded([&] { server = logServerSetting.Get(); });
    if (!failure.IsEmpty()) {
        if (!quiet)
            VObj::Warning(failure);
        return;
    }
    if (!IsHollinderEdition() || server.IsEmpty())
        return;

    CServerLogRecord record;
    record.Text = line;
    record.IsError = isError;
    record.Time = now.GetFileTimeGmt();
    ParseReference(reference, record);

    {
        std::lock_guard lock(g_serverLock);
        if (!g_lastFailure.IsZero()) {
            VObj::CTimeSpan since = Now() - g_lastFailure;
            // A clock set back does not extend the pause.
            if (since >= VObj::CTimeSpan() && since.GetTotalMinutes() <= BackOffMinutes) {
                AppendUnstoredLogRecord(record);
                return;
            }
            g_lastFailure = CTime::CreateZeroTime();
        }
        if (!g_sender) {
            AppendUnstoredLogRecord(record);
            return;
        }
        failure = SendQueued(*g_sender, record);
        if (failure.IsEmpty())
            return;
        g_lastFailure = Now();
    }
    // Shown after the queue is saved and unlocked: the box may stay open long.
    if (!quiet)
        VObj::MessageBox(VObj::GetMessageText(MSG_PL_WRITE_LOG_FAILURE, server) + u"\n" + failure,
                         0);
}

void TrimLogFile() {
    Guarded([] {
        CUnicodeString path = GetLogFolderFilePath(LogFileName);
        if (!FS::AccessFile(path))
            return;
        CFile file;
        OpenLocked(file, path, CFile::modeRead, false);
        if (file.GetLength() <= TrimThreshold)
            return;
        int linesRead = 0;
        int linesKept = 0;
        std::string kept = SurvivingLines(ReadAll(file), Today(), linesRead, linesKept);
        if (linesKept >= linesRead)
            return;
        if (!kept.empty())
            kept.insert(0, ByteOrderMark);
        // Replaced while the old file is locked; writers waiting for that
        // lock open the new file.
        FS::WriteFileAtomic(path, kept, LogFileMode);
    });
}

void LoadUnstoredLogRecords(CArray<CServerLogRecord>& records) {
    Guarded([&] {
        CUnicodeString path = QueuePath();
        CFile file;
        OpenLocked(file, path, CFile::modeRead, true);
        ReadRecords(ReadAll(file), path, records);
    });
}

void SaveUnstoredLogRecords(const CArray<CServerLogRecord>& records) {
    Guarded([&] {
        CUnicodeString path = QueuePath();
        MakeStationFolder(FS::GetDir(path));
        CFile file;
        OpenLocked(file, path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate, true);
        FS::WriteFileAtomic(path, RecordsToBytes(records, 0), LogFileMode);
    });
}

void AppendUnstoredLogRecord(const CServerLogRecord& record) {
    Guarded([&] {
        CUnicodeString path = QueuePath();
        MakeStationFolder(FS::GetDir(path));
        CFile file;
        OpenLocked(file, path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate, true);
        file.SeekToEnd();
        CArray<CServerLogRecord> one{record};
        std::string bytes = RecordsToBytes(one, 0);
        file.Write(bytes.data(), bytes.size());
        file.Close();
    });
}

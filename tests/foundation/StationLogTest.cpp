/*
 * Exercises the station log: the local UTF-16 file, the queue of records waiting for the log
 * server, and the trimming of large files. WriteLog stamps an entry and appends it to the file; if
 * a server is configured, the record also goes through the queue, from which an installed sender
 * takes the oldest first. A failed send starts a pause in which records just gather. The fixture
 * replaces the clock and sender with fakes, so stamps and failures are fixed. Child processes test
 * that appending and trimming can run side by side.
 */
#include "foundation/StationLog.h"

#include "foundation/Setup.h"
#include "foundation/SharedDefs.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/WarningRecorder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

namespace FS = VObj::FileSystem;
using VObj::CArray;
using VObj::CTime;
using VObj::CUnicodeString;

namespace {

// The time FakeNow hands to the log. Tests move it forward by assignment.
CTime g_now;
CTime FakeNow() {
    return g_now;
}

// An impossible date fails the test, but the value is still returned.
CTime LocalTime(int year, int month, int day, int hour, int minute, int second = 0) {
    CTime time;
    EXPECT_TRUE(CTime::CreateFromLocal(year, month, day, hour, minute, second, time));
    return time;
}

class CFakeSender : public ILogServerSender {
public:
    void WriteToLog(const CServerLogRecord& record) override {
        // Counted before the failure, so refused sends show in Attempts but not in Sent.
        ++Attempts;
        if (Fail)
            VObj::ThrowFileException(ECONNREFUSED, u"capture.example");
        Sent.push_back(record);
    }

    std::vector<CServerLogRecord> Sent;
    int Attempts = 0;
    bool Fail = false;
};

// Puts the low byte first and a zero byte after it, which is right for ASCII alone: "A" becomes 41
// 00.
std::string Utf16(const std::string& ascii) {
    std::string bytes;
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// The log's lines without the byte-order mark; ASCII content assumed.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string current;
    // Skips the two bytes of the mark, then takes the low byte of each pair. The pair's second
    // byte is ignored, hence the limit to ASCII.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        current += bytes[i];
        if (current.size() >= 2 && current.compare(current.size() - 2, 2, "\r\n") == 0) {
            lines.push_back(current.substr(0, current.size() - 2));
            current.clear();
        }
    }
    EXPECT_TRUE(current.empty()) << "unterminated line: " << current;
    return lines;
}

class StationLogTest : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        CIsolatedEnvironment::SetUp();
        // Many expected stamps, and what the trim tests call today and yesterday, depend on this
        // date.
        g_now = LocalTime(2026, 3, 10, 12, 0);
        SetLogClock(&FakeNow);
    }
    void TearDown() override {
        // The sender is a member of the fixture and dies with it, so the log must let go of it
        // here.
        SetLogServerSender(nullptr);
        SetLogClock(nullptr);
    }

    // Entries are kept for a server once this setting holds an address; without it they stay in
    // the local file.
    static void SetLogServer(const CUnicodeString& server) {
        VObj::CSetup<CUnicodeString>(SettingSectionShell, SettingLogServer, u"").Set(server);
    }
    static CUnicodeString LogPath() { return GetLogFolderFilePath(LogFileName); }
    static std::string LogBytes() { return FS::ReadFileBytes(LogPath()); }
    static CArray<CServerLogRecord> Queue() {
        CArray<CServerLogRecord> records;
        LoadUnstoredLogRecords(records);
        return records;
    }
    static std::vector<std::string> Texts(const std::vector<CServerLogRecord>& records) {
        std::vector<std::string> texts;
        for (const CServerLogRecord& r : records)
            texts.push_back(r.Text.ToUtf8());
        return texts;
    }
    // A log of at least `bytes` bytes: the mark and whole lines of the date.
    static std::string BigLog(size_t bytes, const std::string& date) {
        std::string line =
            Utf16(date + " 08:15:00 Batch 'Invoices 2026' exported to the folder\r\n");
        std::string log = "\xff\xfe";
        log.reserve(bytes + line.size());
        // Adds whole lines, so the result can be up to one line longer than asked for.
        while (log.size() < bytes)
            log += line;
        return log;
    }

    TestSupport::CWarningRecorder m_warnings;
    CFakeSender m_sender;
};

} // namespace

TEST_F(StationLogTest, FirstEntryCreatesTheFileWithTheMark) {
    WriteLog(u"Start of work");
    g_now = LocalTime(2026, 3, 10, 12, 0, 7);
    WriteLog(u"End of work");
    EXPECT_EQ(LogBytes(), "\xff\xfe" + Utf16("2026.03.10 12:00:00 Start of work\r\n") +
                              Utf16("2026.03.10 12:00:07 End of work\r\n"));
    // No log server: nothing is queued and nobody is asked.
    EXPECT_FALSE(FS::Exists(GetLogFolderFilePath(UnstoredLogFileName)));
    EXPECT_EQ(m_sender.Attempts, 0);
    EXPECT_TRUE(m_warnings.Warnings.empty());
}

TEST_F(StationLogTest, LineBreaksInTheTextCannotStartALine) {
    // Each break or tab turns into one blank, so the CR LF pair leaves two. The forged stamp stays
    // inside the first entry's line.
    WriteLog(u"Batch \"a\r\n2026.01.01 00:00:00 forged\" created\tnow\u2028x\u0085y");
    std::vector<std::string> lines = Lines(LogBytes());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "2026.03.10 12:00:00 Batch \"a  2026.01.01 00:00:00 forged\" created now x y");
}

TEST_F(StationLogTest, ReferenceTextGivesTheServerIds) {
    SetLogServer(u"https://capture.example");
    SetLogServerSender(&m_sender);
    struct Case {
        const char* Reference;
        int32_t Task, Project, Batch;
    } cases[] = {{"/export/root|12|7|301", 12, 7, 301},
                 {"|301", 0, 0, 301},
                 {"", 0, 0, 0},
                 {"/result/path", 0, 0, 0},
                 {"x|task|7|301", 0, 7, 301},
                 {"a|1|2|3|4", 2, 3, 4},
                 {"|-5| 7|", -5, 0, 0}};
    // The last three pieces between bars are task, project and batch, so "a|1|2|3|4" gives 2, 3
    // and 4. A piece that is missing or not a plain number counts as 0: in "|-5| 7|" the blank
    // spoils the project and the batch is empty.
    for (const Case& c : cases) {
        m_sender.Sent.clear();
        // The third argument keeps failures quiet, the fourth marks the entry as an error.
        WriteLog(u"Export finished", CUnicodeString(c.Reference), true, true);
        ASSERT_EQ(m_sender.Sent.size(), 1u) << c.Reference;
        const CServerLogRecord& record = m_sender.Sent[0];
        EXPECT_EQ(record.TaskId, c.Task) << c.Reference;
        EXPECT_EQ(record.ProjectId, c.Project) << c.Reference;
        EXPECT_EQ(record.BatchId, c.Batch) << c.Reference;
        EXPECT_TRUE(record.IsError);
        EXPECT_EQ(record.Time, g_now.GetFileTimeGmt());
        // The server gets the same stamped line as the file, with its line end but without the
        // mark.
        EXPECT_EQ(record.Text.ToUtf8(), "2026.03.10 12:00:00 Export finished\r\n");
    }
    EXPECT_EQ(FS::GetFileSize(GetLogFolderFilePath(UnstoredLogFileName)), 0);
}

TEST_F(StationLogTest, EntriesWaitUntilASenderIsInstalled) {
    SetLogServer(u"https://capture.example");
    WriteLog(u"one");
    WriteLog(u"two", u"|9");
    // A server is set but nobody can send yet, so both records wait, without a message to the
    // user.
    CArray<CServerLogRecord> queued = Queue();
    ASSERT_EQ(queued.Size(), 2);
    EXPECT_EQ(queued[1].BatchId, 9);
    EXPECT_TRUE(m_warnings.MessageBoxes.empty());

    SetLogServerSender(&m_sender);
    // The waiting records go out before the new one, in the order they were written and with their
    // ids intact.
    WriteLog(u"three");
    EXPECT_EQ(Texts(m_sender.Sent), (std::vector<std::string>{"2026.03.10 12:00:00 one\r\n",
                                                              "2026.03.10 12:00:00 two\r\n",
                                                              "2026.03.10 12:00:00 three\r\n"}));
    EXPECT_EQ(m_sender.Sent[1].BatchId, 9);
    EXPECT_EQ(Queue().Size(), 0);
}

TEST_F(StationLogTest, FailedSendPausesSendingForFiveMinutes) {
    SetLogServer(u"https://capture.example");
    SetLogServerSender(&m_sender);
    m_sender.Fail = true;
    CTime failedAt = g_now;
    // The failed send leaves the record in the queue and shows one message box.
    WriteLog(u"first");
    ASSERT_EQ(m_warnings.MessageBoxes.size(), 1u);
    // The server, then the failure's own text.
    const std::string& box = m_warnings.MessageBoxes[0];
    size_t lineBreak = box.find('\n');
    EXPECT_NE(box.substr(0, lineBreak).find("https://capture.example"), std::string::npos) << box;
    EXPECT_NE(box.find("capture.example\"", lineBreak), std::string::npos) << box;
    for (int minutes : {1, 3, 5}) { // five whole minutes still count as within
        // The steps are 60, 180 and 359 seconds after the failure; the last is still five whole
        // minutes.
        g_now = failedAt + VObj::CTimeSpan::FromSeconds(minutes * 60 + 59 * (minutes == 5));
        WriteLog(u"queued");
    }
    // The three later entries did not try the server. They joined the first in the queue, which
    // makes four.
    EXPECT_EQ(m_sender.Attempts, 1);
    EXPECT_EQ(Queue().Size(), 4);
    EXPECT_EQ(m_warnings.MessageBoxes.size(), 1u);

    m_sender.Fail = false;
    // At 360 seconds the pause is over, and the four queued records leave together with this one.
    g_now = failedAt + VObj::CTimeSpan::FromSeconds(6 * 60);
    WriteLog(u"last");
    ASSERT_EQ(m_sender.Sent.size(), 5u);
    EXPECT_EQ(m_sender.Sent[0].Text.ToUtf8(), "2026.03.10 12:00:00 first\r\n");
    EXPECT_EQ(m_sender.Sent[4].Text.ToUtf8(), "2026.03.10 12:06:00 last\r\n");
    EXPECT_EQ(FS::GetFileSize(GetLogFolderFilePath(UnstoredLogFileName)), 0);
}

TEST_F(StationLogTest, QuietFailuresShowNothing) {
    SetLogServer(u"https://capture.example");
    SetLogServerSender(&m_sender);
    m_sender.Fail = true;
    // log.txt cannot be a file here.
    FS::MakeDir(LogPath());
    // Quiet mode silences both failures, the folder in the log's place and the refused send.
    WriteLog(u"quiet", {}, true);
    EXPECT_TRUE(m_warnings.Warnings.empty());
    EXPECT_TRUE(m_warnings.MessageBoxes.empty());
    EXPECT_EQ(Queue().Size(), 1); // the server part still ran

    SetLogClock(&FakeNow); // forgets the failure
    // Inside the pause the server would not be tried, and the message box expected below would not
    // appear.
    WriteLog(u"loud");
    // The two failures are reported separately: the file as a warning, the server as a message
    // box.
    EXPECT_EQ(m_warnings.Warnings.size(), 1u);
    EXPECT_EQ(m_warnings.MessageBoxes.size(), 1u);
    EXPECT_EQ(Queue().Size(), 2);
}

TEST_F(StationLogTest, QueueFileKeepsWhatCanBeRead) {
    CArray<CServerLogRecord> records;
    // The time fills all eight bytes and an id is negative, so a narrower or unsigned field would
    // show. The next record adds a character outside ASCII.
    records.Add({u"first", false, 0x0123456789abcdefull, 1, -2, 3});
    records.Add({u"zweite Zeile \u20ac", true, 5, 0, 0, 301});
    SaveUnstoredLogRecords(records);
    CArray<CServerLogRecord> loaded = Queue();
    ASSERT_EQ(loaded.Size(), 2);
    EXPECT_EQ(loaded[0].Time, 0x0123456789abcdefull);
    EXPECT_EQ(loaded[0].ProjectId, -2);
    EXPECT_EQ(loaded[1].Text.ToUtf8(), "zweite Zeile \xe2\x82\xac");
    EXPECT_TRUE(loaded[1].IsError);

    // A third record whose flag byte is neither 0 nor 1 ends the reading.
    std::string bytes = FS::ReadFileBytes(GetLogFolderFilePath(UnstoredLogFileName));
    // The length is given because the literal contains zero bytes, at which the plain constructor
    // would stop.
    bytes += std::string("\x01\0\0\0x\0\x07", 7);
    FS::WriteFileAtomic(GetLogFolderFilePath(UnstoredLogFileName), bytes);
    EXPECT_EQ(Queue().Size(), 2);
    AppendUnstoredLogRecord({u"appended", false, 1, 0, 0, 0});
    // The new record lies behind the damaged one, where reading does not get.
    EXPECT_EQ(Queue().Size(), 2);

    FS::Remove(GetLogFolderFilePath(UnstoredLogFileName));
    EXPECT_EQ(Queue().Size(), 0);
    // Appending creates the file when there is none.
    AppendUnstoredLogRecord({u"appended", false, 1, 0, 0, 0});
    EXPECT_EQ(Queue().Size(), 1);
}

TEST_F(StationLogTest, TrimKeepsTodayAndYesterdayOfABigLog) {
    std::string today = Utf16("2026.03.10 09:00:00 today\r\n");
    std::string yesterday = Utf16("2026.03.09 23:59:59 yesterday\r\n");
    std::string future = Utf16("2026.04.01 00:00:00 future\r\n");
    // Lines are judged one by one: today, yesterday and later dates stay. The old lines go, as do
    // the short one, the one dated 30 February, and the line of 8 March although it stands after
    // lines that are kept.
    std::string log = BigLog(25u << 20, "2026.03.03") + yesterday +
                      Utf16("short\r\n2026.02.30 bad date\r\n") + today + future +
                      Utf16("2026.03.08 00:00:00 two days ago\r\n");
    // The log is written directly here, without WriteLog, so its folder has to be made first.
    FS::MakeDir(GetLogFolder());
    FS::WriteFileAtomic(LogPath(), log);
    TrimLogFile();
    EXPECT_EQ(LogBytes(), "\xff\xfe" + yesterday + today + future);
}

TEST_F(StationLogTest, TrimEmptiesALogOfOldLinesAndTheNextEntryMarksIt) {
    FS::MakeDir(GetLogFolder());
    FS::WriteFileAtomic(LogPath(), BigLog(25u << 20, "2026.03.03"));
    TrimLogFile();
    // Not even the mark remains. The next entry finds an empty file and writes the mark again.
    EXPECT_EQ(FS::GetFileSize(LogPath()), 0);
    WriteLog(u"Start of work");
    EXPECT_EQ(LogBytes(), "\xff\xfe" + Utf16("2026.03.10 12:00:00 Start of work\r\n"));
}

TEST_F(StationLogTest, TrimLeavesLogsOfTwentyMegabytesOrWithNothingToCut) {
    FS::MakeDir(GetLogFolder());
    // Cut to exactly 20 times 1024 times 1024 bytes. A log of this size is not yet too big, so its
    // old lines stay.
    std::string exact = BigLog(20971520, "2026.03.03").substr(0, 20971520);
    FS::WriteFileAtomic(LogPath(), exact);
    TrimLogFile();
    EXPECT_EQ(LogBytes(), exact);

    // Over the limit, but the lines are from today and nothing can go.
    std::string recent = BigLog(21u << 20, "2026.03.10");
    FS::WriteFileAtomic(LogPath(), recent);
    CTime before = FS::GetModificationTime(LogPath());
    TrimLogFile();
    EXPECT_EQ(FS::GetFileSize(LogPath()), static_cast<int64_t>(recent.size()));
    // An unchanged time shows that the file was not written again with the same contents.
    EXPECT_EQ(FS::GetModificationTime(LogPath()), before);
}

TEST_F(StationLogTest, TwoProcessesAppendWithoutMixingLines) {
    constexpr int Entries = 300;
    auto writer = [](const char* name) {
        // The name is captured by value, since the inner function runs after the outer one has
        // returned.
        return [name] {
            for (int i = 0; i < Entries; ++i)
                WriteLog(CUnicodeString(name) + u" entry " + VObj::UnicodeStr(i), {}, true);
        };
    };
    pid_t station = TestSupport::StartChildProcess(writer("station"));
    pid_t exporter = TestSupport::StartChildProcess(writer("exporter"));
    // Both writers must have ended before the file is read.
    EXPECT_EQ(TestSupport::WaitForChildProcess(station), 0);
    EXPECT_EQ(TestSupport::WaitForChildProcess(exporter), 0);

    std::string bytes = LogBytes();
    ASSERT_EQ(bytes.compare(0, 2, "\xff\xfe"), 0);
    std::map<std::string, int> next;
    std::vector<std::string> lines = Lines(bytes);
    EXPECT_EQ(lines.size(), 2u * Entries);
    for (const std::string& line : lines) {
        // The stamp and the blank after it take 20 characters.
        std::string text = line.substr(20);
        std::string name = text.substr(0, text.find(' '));
        // The two writers may alternate freely, but the entries of one must appear in its own
        // order; a lost, doubled or torn line breaks the count.
        EXPECT_EQ(text, name + " entry " + std::to_string(next[name]++));
    }
    EXPECT_EQ(next["station"], Entries);
    EXPECT_EQ(next["exporter"], Entries);
}

TEST_F(StationLogTest, EntriesWrittenDuringATrimAreKept) {
    FS::MakeDir(GetLogFolder());
    FS::WriteFileAtomic(LogPath(), BigLog(25u << 20, "2026.03.03"));
    constexpr int Entries = 200;
    // Writes while the parent trims. An entry that reached the file after the trim had read it,
    // and before the result was put in place, must not be lost.
    pid_t exporter = TestSupport::StartChildProcess([] {
        for (int i = 0; i < Entries; ++i)
            WriteLog(u"exporter entry " + VObj::UnicodeStr(i), {}, true);
    });
    TrimLogFile();
    EXPECT_EQ(TestSupport::WaitForChildProcess(exporter), 0);
    std::vector<std::string> lines = Lines(LogBytes());
    // The old lines are gone whether an entry came before or after the trim, so exactly the
    // child's entries are left.
    ASSERT_EQ(lines.size(), static_cast<size_t>(Entries));
    for (int i = 0; i < Entries; ++i)
        EXPECT_EQ(lines[i], "2026.03.10 12:00:00 exporter entry " + std::to_string(i));
}

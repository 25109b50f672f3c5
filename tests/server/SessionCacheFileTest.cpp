/*
 * Tests how clients with the same address and credentials share one server session through a cache
 * file that records the session id, the number of clients and a task left open. Constructing a
 * proxy joins or opens a session and destroying it gives the share back; the last one closes the
 * session and removes the file. The tests read the file, plant states in it or hold it locked, and
 * compare the outcome with the sessions and call counts of the fake server.
 */
#include "server/SessionCacheFile.h"
#include "server/HollinderServicesProxy.h"
#include "server/SoapException.h"

#include "platform/veltobj/Archive.h"
#include "platform/veltobj/FileSystem.h"
#include "server/ServerTestFixture.h"
#include "support/WarningRecorder.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using TestSupport::CFakeCaptureModel;

namespace {

class CSessionTest : public CServerTest {
protected:
    VObj::CUnicodeString CachePath(const VObj::CUnicodeString& user = u"",
                                   const VObj::CUnicodeString& password = u"") {
        return CSessionCacheFile::MakePath(m_url, user, password);
    }
    // Opens the file as a client would and lets go of it on return, so it must not be called while
    // another object holds the file. The password is fixed as empty: sessions with a password are
    // out of its reach.
    CSessionCacheFile::CContent ReadCache(const VObj::CUnicodeString& user = u"") {
        CSessionCacheFile file;
        file.Open(m_url, user, u"");
        return file.Read();
    }
    // Plants a record for the anonymous client without going through CSessionCacheFile, so states
    // that a crashed or failed client leaves behind can be set up. The folder is made here because
    // no client may have run yet, and the archive is closed before its bytes are taken.
    void WriteCache(const VObj::CUnicodeString& text) {
        VObj::CUnicodeString path = CachePath();
        VObj::FileSystem::MakeDir(VObj::FileSystem::GetDir(path));
        VObj::CMemoryFile memory;
        VObj::CArchive archive(memory, VObj::CArchive::Store);
        archive << text;
        archive.Close();
        VObj::FileSystem::WriteFileAtomic(path, memory.GetData());
    }
    // Puts the session straight into the server's model, so it does not show up in the OpenSession
    // count.
    int32_t AddServerSession() {
        return m_server.WithModel([](CFakeCaptureModel& m) {
            int32_t id = m.NextSessionId++;
            m.Sessions.insert(id);
            return id;
        });
    }
    bool ServerHasSession(int32_t id) {
        return m_server.WithModel([&](CFakeCaptureModel& m) { return m.Sessions.count(id) > 0; });
    }
};

} // namespace

TEST(SessionCacheContentTest, ParseAndFormat) {
    // A record is the session, the count and perhaps a task, separated by semicolons and ended by
    // a full stop. Without the stop or the count field nothing is taken over; a count that is
    // merely empty gives -1 and keeps the rest, as in \"17;;5.\". Text after the stop is ignored.
    struct {
        const char16_t* Text;
        int32_t Session, Count, Task;
    } cases[] = {
        {u"17;2.", 17, 2, -1},  {u"17;2;301.", 17, 2, 301}, {u"17;2.junk;9.", 17, 2, -1},
        {u"17;2", -1, -1, -1},  {u"17.", -1, -1, -1},       {u"x;2.", -1, -1, -1},
        {u"17;;5.", 17, -1, 5}, {u"", -1, -1, -1},
    };
    for (const auto& c : cases) {
        CSessionCacheFile::CContent content = CSessionCacheFile::ParseContent(c.Text);
        EXPECT_EQ(content.SessionId, c.Session) << VObj::CUnicodeString(c.Text).ToUtf8();
        EXPECT_EQ(content.Count, c.Count);
        EXPECT_EQ(content.OpenTaskId, c.Task);
    }
    EXPECT_EQ(CSessionCacheFile::FormatContent({17, 2, -1}), u"17;2.");
    EXPECT_EQ(CSessionCacheFile::FormatContent({17, 2, 5}), u"17;2;5.");
}

TEST_F(CSessionTest, TwoClients_ShareOneSession_LastOneClosesIt) {
    auto first = Connect();
    auto second = Connect();
    EXPECT_EQ(first->GetSessionId(), second->GetSessionId());
    EXPECT_EQ(Calls("OpenSession"), 1);
    EXPECT_EQ(ReadCache().Count, 2);
    // The count drops from 2 to 1, which must not reach the server; the next reset takes it to 0
    // and does.
    first.reset();
    EXPECT_EQ(ReadCache().Count, 1);
    EXPECT_EQ(Calls("CloseSession"), 0);
    second.reset();
    EXPECT_EQ(Calls("CloseSession"), 1);
    EXPECT_FALSE(VObj::FileSystem::Exists(CachePath()));
}

TEST_F(CSessionTest, DifferentCredentials_DifferentFilesAndSessions) {
    auto anonymous = Connect();
    auto alice = Connect(u"alice", u"one");
    auto alice2 = Connect(u"alice", u"two");
    auto bob = Connect(u"bob", u"one");
    std::set<int32_t> sessions = {anonymous->GetSessionId(), alice->GetSessionId(),
                                  alice2->GetSessionId(), bob->GetSessionId()};
    EXPECT_EQ(sessions.size(), 4u);
    std::set<VObj::CUnicodeString> paths = {CachePath(), CachePath(u"alice", u"one"),
                                            CachePath(u"alice", u"two"), CachePath(u"bob", u"one")};
    EXPECT_EQ(paths.size(), 4u);
    // The name is keyed: it tells nothing about the password without the
    // per-user key, which only its owner may read.
    VObj::CUnicodeString name = VObj::FileSystem::GetNameExt(CachePath(u"alice", u"one"));
    // The anonymous file name is the stem, and credentials add a keyed part after the dash. The
    // plain hash of the password must not appear in it, since that could be compared with guesses.
    EXPECT_TRUE(name.StartsWith(VObj::FileSystem::GetNameExt(CachePath()) + u"-"));
    EXPECT_FALSE(name.Contains(VObj::UnicodeStr(VObj::GetUnicodeStringHash(u"one"))));
    struct stat info {};
    VObj::CUnicodeString key =
        VObj::FileSystem::Merge(ServerSettings::GetDataFolder(), u"SessionCacheKey");
    ASSERT_EQ(::stat(key.ToUtf8().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(CachePath(u"alice", u"one").ToUtf8().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    VObj::FileSystem::Remove(key);
    EXPECT_EQ(paths.count(CachePath(u"alice", u"one")), 0u); // a new key, a new name
}

TEST_F(CSessionTest, RecordedStates_RecoveredOnConstruction) {
    struct {
        const char* Name;
        bool Existing; // the recorded session still exists on the server
        const char16_t* Count;
        bool Reused;
        bool OldClosed;
    } cases[] = {
        {"count 0 left by a failed close", true, u"0", false, true},
        {"count never written", true, u"", false, true},
        {"unknown to the server", false, u"3", false, false},
        {"in use", true, u"1", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // 4711 stands for a session the server does not know. With the count from the third row
        // the planted record reads \"4711;3.\".
        int32_t old = c.Existing ? AddServerSession() : 4711;
        WriteCache(VObj::UnicodeStr(old) + u";" + c.Count + u".");
        auto proxy = Connect();
        EXPECT_EQ(proxy->GetSessionId() == old, c.Reused);
        EXPECT_EQ(c.Existing && !ServerHasSession(old), c.OldClosed);
        CSessionCacheFile::CContent content = ReadCache();
        EXPECT_EQ(content.SessionId, proxy->GetSessionId());
        // A reused session had one client recorded and gains this one; a new session starts at 1.
        EXPECT_EQ(content.Count, c.Reused ? 2 : 1);
        // In the reused case the count only falls back to 1 and the file stays, so it is removed
        // by hand before the next row.
        proxy.reset();
        VObj::FileSystem::RemoveIgnoreErrors(CachePath());
    }
}

TEST_F(CSessionTest, TaskLeftOpen_PostponedOnlyWhenTheServerKnowsIt) {
    int32_t session = AddServerSession();
    int32_t task = m_server.WithModel([&](CFakeCaptureModel& m) {
        m.Tasks.front().State = "open";
        m.Tasks.front().OpenedBy = session;
        return m.Tasks.front().Id;
    });
    // The first round records a task the server does not know, the second a real one. Both clear
    // the task from the file, but PostponeTask is called once in total. The planted count of 1
    // becomes 2 and falls back on reset, so the session survives into the second round.
    for (int32_t recorded : {424242, task}) {
        WriteCache(VObj::UnicodeStr(session) + u";1;" + VObj::UnicodeStr(recorded) + u".");
        auto proxy = Connect();
        CSessionCacheFile::CContent content = ReadCache();
        EXPECT_EQ(content.SessionId, session);
        EXPECT_EQ(content.OpenTaskId, -1);
        EXPECT_EQ(content.Count, 2);
        proxy.reset();
    }
    EXPECT_EQ(Calls("PostponeTask"), 1);
    EXPECT_EQ(m_server.WithModel([&](CFakeCaptureModel& m) { return m.FindTask(task)->Comment; }),
              "Page 2 unreadable");
}

TEST_F(CSessionTest, BadAddresses_AreInternalErrors) {
    for (const char16_t* url : {u"127.0.0.1", u"http://", u"http://host/../../etc"})
        EXPECT_THROW(CHollinderServicesProxy(url, u"", u"", false), VObj::CInternalError)
            << VObj::CUnicodeString(url).ToUtf8();
}

TEST_F(CSessionTest, LockedByAnother_WarnsAndFails_WithoutClosingShares) {
    auto holder = Connect();
    // Smaller values than the fixture's, so the two attempts that are bound to fail give up soon.
    CSessionCacheFile::SetRetryPolicy(3, 5);
    TestSupport::CWarningRecorder warnings;
    {
        CSessionCacheFile lock;
        lock.Open(m_url, u"", u"");
        ASSERT_TRUE(lock.IsOpen());
        EXPECT_THROW(Connect(), VObj::CFileException);
        EXPECT_EQ(warnings.Warnings.size(), 1u);
        // A client that cannot read the file goes without closing the
        // session under the others (its share stays counted).
        holder.reset();
        EXPECT_EQ(Calls("CloseSession"), 0);
        EXPECT_EQ(warnings.Warnings.size(), 2u);
    }
    // Neither attempt changed the file: the failed client was not added, and the share of the
    // holder was not taken off.
    EXPECT_EQ(ReadCache().Count, 1);
}

TEST_F(CSessionTest, DamagedFile_ReadsAsNone) {
    VObj::CUnicodeString path = CachePath();
    VObj::FileSystem::MakeDir(VObj::FileSystem::GetDir(path));
    // These bytes do not form a readable record. The client starts over with a new session and
    // overwrites them.
    VObj::FileSystem::WriteFileAtomic(path, std::string("\xff\xff\xff\x7f", 4));
    auto proxy = Connect();
    EXPECT_EQ(ReadCache().SessionId, proxy->GetSessionId());
    EXPECT_EQ(ReadCache().Count, 1);
}

// The reference count holds across processes: a child process joins and
// leaves the session while the parent does the same, many times over.
TEST_F(CSessionTest, TwoProcesses_ShareTheSessionThroughTheFile) {
    // Keeps the count at 1 or more during both loops, so the session cannot close between two
    // short-lived clients.
    auto holder = Connect();
    int32_t session = holder->GetSessionId();
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        // The child reports through the pipe: 0 for success, 1 for a different session, 2 for an
        // exception. A failed expectation would be noted in the child's own memory and lost. It
        // leaves by _exit so that it does not destroy its copies of the holder and the fixture.
        int result = 0;
        try {
            for (int i = 0; i < 20; ++i) {
                CHollinderServicesProxy proxy(m_url, u"", u"", false);
                if (proxy.GetSessionId() != session)
                    result = 1;
            }
        } catch (...) {
            result = 2;
        }
        (void)!::write(pipeFds[1], &result, sizeof(result));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    for (int i = 0; i < 20; ++i) {
        auto proxy = Connect();
        EXPECT_EQ(proxy->GetSessionId(), session);
    }
    int result = -1;
    // Waits until the child has finished its loop. The parent has closed its own write end, so a
    // child that dies early gives a short read here instead of a hang.
    ASSERT_EQ(::read(pipeFds[0], &result, sizeof(result)), static_cast<ssize_t>(sizeof(result)));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(result, 0);
    // 20 clients in each process have come and gone; a lost update in either direction would leave
    // another number than the holder's 1.
    EXPECT_EQ(ReadCache().Count, 1);
    EXPECT_EQ(Calls("OpenSession"), 1);
    EXPECT_EQ(Calls("CloseSession"), 0);
    holder.reset();
    EXPECT_EQ(Calls("CloseSession"), 1);
    EXPECT_FALSE(VObj::FileSystem::Exists(CachePath()));
}

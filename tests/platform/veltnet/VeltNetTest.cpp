/*
 * Runs a real VeltNet server and client in one process and checks calls, notices, limits, timeouts
 * and the end of connections. The fixture starts a server that offers CEchoObject, and its helpers
 * connect, create an object and call it with archived arguments. CServerTarget counts what the
 * server reports, while CClientTarget records the client's events in order and checks their
 * thread. Client events arrive when the test waits for input, makes a call or runs Qt's event
 * loop, so tests must do one of these before looking at them. The last test needs root, since it
 * acts as another user.
 */
#include "platform/veltnet/VeltNetClient.h"
#include "platform/veltnet/VeltNetServer.h"

#include "platform/veltnet/Endpoint.h"
#include "platform/veltnet/Frame.h"
#include "platform/veltobj/Archive.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/veltnet.h"
#include "support/CheckError.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

using VObj::CPtr;
using VObj::CUnicodeString;

using TestSupport::CheckErrorOf;
using TestSupport::WaitUntil;

namespace {

constexpr const char16_t* EchoClass = u"Test::Echo";
constexpr const char16_t* ServerName = u"test.echo";

std::string Archived(const std::function<void(VObj::CArchive&)>& write) {
    VObj::CMemoryFile file;
    VObj::CArchive archive(file, VObj::CArchive::Store);
    write(archive);
    // Must come before the data is detached, since an archive may still hold buffered bytes.
    archive.Close();
    return file.DetachData();
}

// The remote class of these tests.
class CEchoObject : public VeltNet::IRemoteObject {
public:
    // The same file carries the arguments in and the reply out. False means an unknown method, and
    // an exception is passed to the client as a failed call.
    bool Invoke(const CUnicodeString& method, VObj::CMemoryFile& arguments) override {
        VObj::CArchive in(arguments, VObj::CArchive::Load);
        if (method == u"Upper(text)") {
            CUnicodeString text;
            in >> text;
            // The reply replaces the arguments only after the text has been read from them.
            arguments = VObj::CMemoryFile(Archived([&](auto& out) { out << text.Upper(); }));
            return true;
        }
        if (method == u"Sleep(int)") {
            int32_t ms = 0;
            in >> ms;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return true;
        }
        if (method == u"Fail()")
            VObj::GenerateCheck(VeltNet::ERR_VELTNET_BAD_NAME, u"boom");
        return false;
    }
};

class CServerTarget : public VeltNet::IServerNotifyTarget {
public:
    bool OnClientConnected(VeltNet::IServerConnection&) override {
        // Refusing comes before counting, so Connected holds accepted clients only.
        if (Refuse)
            return false;
        ++Connected;
        return true;
    }
    void OnClientDisconnected(VeltNet::IServerConnection&) override { ++Disconnected; }

    // Atomic because the test thread reads and sets these while the server may use them on another
    // thread.
    std::atomic<bool> Refuse{false};
    std::atomic<int> Connected{0};
    std::atomic<int> Disconnected{0};
};

class CClientTarget : public VeltNet::IClientConnectionNotifyTarget {
public:
    void OnConnected(VeltNet::IConnection* connection) override {
        Record("connected");
        // An exception here makes Connect fail, although the event has already been recorded.
        if (FailOnConnected)
            VObj::GenerateCheck(VeltNet::ERR_VELTNET_BAD_NAME, u"refused here");
    }
    void OnConnectionClosed(VeltNet::IConnection* connection) override { Record("closed"); }
    bool OnNotice(VeltNet::IConnection*, const CUnicodeString& name,
                  VObj::CMemoryFile& data) override {
        Record("notice " + name.ToUtf8() + " " + data.GetData());
        return true;
    }

    void Record(std::string event) {
        // Events has no lock; that is right only as long as the client's callbacks run on the
        // thread that made the target.
        EXPECT_EQ(std::this_thread::get_id(), Owner) << event;
        Events.push_back(std::move(event));
    }

    std::vector<std::string> Events;
    bool FailOnConnected = false;
    std::thread::id Owner = std::this_thread::get_id();
};

class VeltNetTest : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        // Must come first: the server's socket path depends on the environment it sets up.
        CIsolatedEnvironment::SetUp();
        // Listening has begun when StartServer returns, so a test can connect without waiting.
        m_server = StartServer(ServerName);
        m_client = VeltNet::CreateVeltNetClient();
        m_params.ConnectTimeoutMs = 2000;
        m_params.CallTimeoutMs = 2000;
    }

    CPtr<VeltNet::IVeltNetServer> StartServer(const CUnicodeString& name,
                                              VeltNet::CServerParams params = {}) {
        auto server = VeltNet::CreateVeltNetServer(&m_serverTarget, params);
        // Called for each object a client creates, so two objects never share one CEchoObject.
        server->RegisterClass(EchoClass, [](VeltNet::IServerConnection&) {
            return CPtr<VeltNet::IRemoteObject>(VObj::MakeObject<CEchoObject>());
        });
        EXPECT_TRUE(server->Listen(name));
        return server;
    }

    CPtr<VeltNet::IConnection> Connect(const CUnicodeString& name = ServerName) {
        CPtr<VeltNet::IConnection> connection;
        // Takes m_params as they are now; tests change them before calling Connect.
        m_client->Connect(connection, {}, name, &m_target, m_params);
        return connection;
    }

    // Calls below the level of proxies, with the object id, class and method given by hand, so
    // that tests can also send calls no proxy would make. The arguments are replaced by the reply.
    static void Call(const CPtr<VeltNet::IConnection>& connection, int32_t objectId,
                     const CUnicodeString& method, VObj::CMemoryFile& arguments,
                     const CUnicodeString& className = EchoClass) {
        VObj::CheckedCast<VeltNet::IConnectionClientPrivate>(connection.Get())
            ->Call(objectId, className, method, arguments);
    }

    static int64_t CreateEcho(const CPtr<VeltNet::IConnection>& connection) {
        VObj::CMemoryFile file;
        // Object id 0 with the class's own name as the method asks for a new object; the reply is
        // its id.
        Call(connection, 0, u"Echo()", file);
        VObj::CArchive archive(file, VObj::CArchive::Load);
        int64_t id = 0;
        archive >> id;
        // The id must be all there is in the reply.
        EXPECT_TRUE(archive.IsEof());
        return id;
    }

    static CUnicodeString Upper(const CPtr<VeltNet::IConnection>& connection, int64_t id,
                                const CUnicodeString& text) {
        VObj::CMemoryFile file(Archived([&](auto& out) { out << text; }));
        Call(connection, static_cast<int32_t>(id), u"Upper(text)", file);
        // The reply has to be rewound, or loading from it would start at its end.
        EXPECT_EQ(file.GetPosition(), 0);
        VObj::CArchive archive(file, VObj::CArchive::Load);
        CUnicodeString reply;
        archive >> reply;
        return reply;
    }

    // Declared before the server and so destroyed after it, as the server holds a pointer to it.
    CServerTarget m_serverTarget;
    CPtr<VeltNet::IVeltNetServer> m_server;
    CPtr<VeltNet::IVeltNetClient> m_client;
    CClientTarget m_target;
    VeltNet::CConnectParams m_params;
};

} // namespace

TEST_F(VeltNetTest, RemoteObject_LivesFromItsConstructorToItsDestructor) {
    CPtr<VeltNet::IConnection> connection = Connect();
    EXPECT_EQ(m_target.Events, std::vector<std::string>{"connected"});
    // Connect can return before the server has counted the client, so the count is waited for.
    EXPECT_TRUE(WaitUntil([&] { return m_server->GetConnectionCount() == 1; }));

    int64_t first = CreateEcho(connection);
    int64_t second = CreateEcho(connection);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // The sharp s becomes two letters, so six letters turn into seven and the reply is longer than
    // the request.
    EXPECT_EQ(Upper(connection, first, u"stra\u00dfe"), u"STRASSE");

    VObj::CMemoryFile none;
    // The tilde form ends the object on the server; its id is dead afterwards, while the second
    // object goes on working.
    Call(connection, static_cast<int32_t>(first), u"~Echo()", none);
    auto [id, params] = CheckErrorOf([&] { Upper(connection, first, u"x"); });
    EXPECT_EQ(id, VeltNet::ERR_VELTNET_REMOTE_CALL_FAILED);
    EXPECT_NE(params[1].find("Test::Echo"), std::string::npos) << params[1];
    EXPECT_EQ(Upper(connection, second, u"ok"), u"OK");

    // The proxy registry of the connection.
    CEchoObject proxy;
    // The registry maps a remote id to a local proxy given by plain pointer. An id can be taken
    // once, and must be released before the proxy goes away.
    connection->RegisterObject(second, &proxy);
    EXPECT_EQ(connection->FindRegisteredObject(second), &proxy);
    EXPECT_THROW(connection->RegisterObject(second, &proxy), VObj::CInternalError);
    connection->UnregisterObject(second);
    EXPECT_EQ(connection->FindRegisteredObject(second), nullptr);
}

TEST_F(VeltNetTest, BadCalls_FailOnTheServerAndKeepTheConnection) {
    CPtr<VeltNet::IConnection> connection = Connect();
    int32_t echo = static_cast<int32_t>(CreateEcho(connection));
    // An id of 0 tests the creation of objects, the id in echo calls on a living one. In the
    // fourth case the object exists, but the class sent with the call isn't its own.
    const struct {
        const char* Name;
        int32_t ObjectId;
        const char16_t* ClassName;
        const char16_t* Method;
        const char* Text;
    } cases[] = {
        {"unknown class", 0, u"Test::Other", u"Other()", "Test::Other"},
        {"constructor of another name", 0, EchoClass, u"Other()", "Other()"},
        {"unknown method", echo, EchoClass, u"Reverse(text)", "Reverse(text)"},
        {"object of another class", echo, u"Test::Other", u"Upper(text)", "Test::Other"},
        {"failure of the object", echo, EchoClass, u"Fail()", "boom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        VObj::CMemoryFile file;
        auto [id, params] =
            CheckErrorOf([&] { Call(connection, c.ObjectId, c.Method, file, c.ClassName); });
        // All failures on the server share this error id; what went wrong there is told only by
        // the text in the parameters.
        EXPECT_EQ(id, VeltNet::ERR_VELTNET_REMOTE_CALL_FAILED);
        EXPECT_NE(params[1].find(c.Text), std::string::npos) << params[1];
    }
    EXPECT_FALSE(connection->IsClosed());
    // The object must have survived too, including its own exception.
    EXPECT_EQ(Upper(connection, echo, u"still"), u"STILL");
}

TEST_F(VeltNetTest, Notices_ReachTheOwnerThreadInOrder) {
    CPtr<VeltNet::IConnection> connection = Connect();
    EXPECT_TRUE(WaitUntil([&] { return m_server->GetConnectionCount() == 1; }));
    // Broadcasts from a foreign thread, so that Record would report a notice delivered on the
    // sender's thread.
    std::thread sender([&] {
        m_server->Broadcast(u"first", "1");
        m_server->Broadcast(u"second", "2");
    });
    sender.join();
    // Depending on timing this delivers none, one or both notices; it only rules out more than the
    // three events expected.
    EXPECT_FALSE(m_client->ProcessPendingInput() && m_target.Events.size() > 3);
    // A wait that times out ends the loop, so a lost notice fails the comparison below and doesn't
    // hang the test.
    while (m_target.Events.size() < 3 && m_client->WaitForInput(5000)) {
    }
    EXPECT_EQ(m_target.Events,
              (std::vector<std::string>{"connected", "notice first 1", "notice second 2"}));
    // Nothing may be left over or delivered twice.
    EXPECT_FALSE(m_client->WaitForInput(10));
}

TEST_F(VeltNetTest, NoticeWithQtEventLoop_IsDeliveredWithoutBeingAsked) {
    CPtr<VeltNet::IConnection> connection = Connect();
    EXPECT_TRUE(WaitUntil([&] { return m_server->GetConnectionCount() == 1; }));
    m_server->Broadcast(u"done", "x");
    EXPECT_TRUE(WaitUntil([&] {
        // Only Qt events are processed and the client is never asked, so the notice has to arrive
        // through the event loop.
        QCoreApplication::processEvents();
        return m_target.Events.size() >= 2;
    }));
    EXPECT_EQ(m_target.Events, (std::vector<std::string>{"connected", "notice done x"}));
}

TEST_F(VeltNetTest, ServerEnding_IsDeliveredOnceToEveryConnection) {
    CPtr<VeltNet::IConnection> first = Connect();
    CPtr<VeltNet::IConnection> second = Connect();
    m_server->Close();
    // Four events are due: two connections made and two closed.
    while (m_target.Events.size() < 4 && m_client->WaitForInput(5000)) {
    }
    EXPECT_EQ(m_target.Events,
              (std::vector<std::string>{"connected", "connected", "closed", "closed"}));
    EXPECT_TRUE(first->IsClosed());
    VObj::CMemoryFile file;
    // On a closed connection a call fails as lost.
    EXPECT_EQ(CheckErrorOf([&] { Call(first, 0, u"Echo()", file); }).Id,
              VeltNet::ERR_VELTNET_CONNECTION_LOST);
    EXPECT_FALSE(m_client->WaitForInput(10));
    // Neither the failed call nor the further wait may report the end again.
    EXPECT_EQ(m_target.Events.size(), 4u);
}

TEST_F(VeltNetTest, ConnectionLostBeforeACall_IsDeliveredBeforeTheCallFails) {
    CPtr<VeltNet::IConnection> connection = Connect();
    int64_t echo = CreateEcho(connection);
    // The client hasn't processed any input since, so it learns of the loss only during the next
    // call.
    m_server->Close();
    size_t eventsAtFailure = 0;
    try {
        Upper(connection, echo, u"x");
        FAIL() << "the call went through";
    } catch (const VObj::CCheckException& e) {
        EXPECT_EQ(e.GetErrorId(), VeltNet::ERR_VELTNET_CONNECTION_LOST);
        EXPECT_EQ(e.GetParam(1), ServerName);
        // Taken inside the handler, because the order matters: the closed event must already be
        // there when the exception arrives.
        eventsAtFailure = m_target.Events.size();
    }
    EXPECT_EQ(eventsAtFailure, 2u);
    EXPECT_EQ(m_target.Events.back(), "closed");
    // The closed event was delivered during the call, so none is pending.
    EXPECT_FALSE(m_client->ProcessPendingInput());
}

TEST_F(VeltNetTest, CallWithoutAnswerInTime_TimesOutAndTheConnectionStays) {
    m_params.CallTimeoutMs = 50;
    CPtr<VeltNet::IConnection> connection = Connect();
    int64_t echo = CreateEcho(connection);
    // The object sleeps for 300 ms while the client waits only 50, so the call is sure to time
    // out.
    VObj::CMemoryFile file(Archived([](auto& out) { out << int32_t{300}; }));
    EXPECT_EQ(
        CheckErrorOf([&] { Call(connection, static_cast<int32_t>(echo), u"Sleep(int)", file); }).Id,
        VeltNet::ERR_VELTNET_CALL_TIMED_OUT);
    // The next connection waits up to 2000 ms, far longer than the 250 ms or so that the first
    // object still sleeps.
    m_params.CallTimeoutMs = 2000;
    CPtr<VeltNet::IConnection> patient = Connect();
    // The late answer of the first call is not taken for the next one.
    EXPECT_EQ(Upper(patient, CreateEcho(patient), u"next"), u"NEXT");
    // A timeout ends the call only, not the connection it was made on.
    EXPECT_FALSE(connection->IsClosed());
}

TEST_F(VeltNetTest, MessagesAboveTheLimit_AreRefusedByBothEnds) {
    VeltNet::CServerParams small;
    small.MaxMessageSize = 1024;
    CPtr<VeltNet::IVeltNetServer> strict = StartServer(u"test.strict", small);
    CPtr<VeltNet::IConnection> connection = Connect(u"test.strict");
    // Made before the client's limit is lowered, so a big message on this connection leaves the
    // client and meets the server's limit.
    int64_t echo = CreateEcho(connection);
    // The client's own limit: refused before sending, the connection stays.
    m_params.MaxMessageSize = 1024;
    CPtr<VeltNet::IConnection> limited = Connect(u"test.strict");
    // At one byte a letter this would stay below 1024; as UTF-16 units the letters take 1600 bytes
    // and exceed the limit.
    CUnicodeString big(800, u'b');
    EXPECT_EQ(CheckErrorOf([&] { Upper(limited, CreateEcho(limited), big); }).Id,
              VeltNet::ERR_VELTNET_MESSAGE_TOO_LARGE);
    // The message was refused before sending, so the stream is still intact.
    EXPECT_FALSE(limited->IsClosed());
    // The server's limit: the connection is dropped.
    EXPECT_EQ(CheckErrorOf([&] { Upper(connection, echo, big); }).Id,
              VeltNet::ERR_VELTNET_CONNECTION_LOST);
}

TEST_F(VeltNetTest, ClosingByTheClient_EndsTheServersSideWithoutNotice) {
    CPtr<VeltNet::IConnection> connection = Connect();
    CreateEcho(connection);
    m_client->Close(connection.Get());
    EXPECT_TRUE(connection->IsClosed());
    // The server notices the end in its own time, while the client's side is closed at once.
    EXPECT_TRUE(WaitUntil([&] { return m_serverTarget.Disconnected == 1; }));
    // Not waited for: the server must have dropped the connection from its count before it calls
    // OnClientDisconnected.
    EXPECT_EQ(m_server->GetConnectionCount(), 0);
    EXPECT_FALSE(m_client->WaitForInput(10));
    // A client that closes by itself gets no closed event; that event reports an end it didn't ask
    // for.
    EXPECT_EQ(m_target.Events, std::vector<std::string>{"connected"});
}

TEST_F(VeltNetTest, ClientRefusedOrFailingInOnConnected_IsNotConnected) {
    m_serverTarget.Refuse = true;
    // A refused client gets the same error as one that finds no server, and OnConnected isn't
    // called.
    EXPECT_EQ(CheckErrorOf([&] { Connect(); }).Id, VeltNet::ERR_VELTNET_SERVER_NOT_FOUND);
    EXPECT_TRUE(m_target.Events.empty());

    m_serverTarget.Refuse = false;
    m_target.FailOnConnected = true;
    // The exception thrown in OnConnected comes out of Connect with its own id and text.
    TestSupport::CCheckError error = CheckErrorOf([&] { Connect(); });
    EXPECT_EQ(error.Id, VeltNet::ERR_VELTNET_BAD_NAME);
    EXPECT_EQ(error.Params[0], "refused here");
    // The server had already accepted this client, so it must also see the connection end.
    EXPECT_TRUE(WaitUntil([&] { return m_serverTarget.Disconnected == 1; }));
    EXPECT_EQ(m_server->GetConnectionCount(), 0);
}

TEST_F(VeltNetTest, SecondServerForTheName_IsRefusedUntilTheFirstCloses) {
    CServerTarget otherTarget;
    auto second = VeltNet::CreateVeltNetServer(&otherTarget);
    // A name in use is reported by false, not by an exception, so the same server can try again
    // later.
    EXPECT_FALSE(second->Listen(ServerName));
    m_server->Close();
    EXPECT_TRUE(second->Listen(ServerName));
    // The returned connection is dropped at once; the server still has to count it as connected.
    Connect();
    EXPECT_TRUE(WaitUntil([&] { return otherTarget.Connected == 1; }));
}

TEST_F(VeltNetTest, NoServer_StartsTheCommandAndGivesUpWhenNoneAnswers) {
    m_params.StartTimeoutMs = 5000;
    // Without a command nothing is started. A program that doesn't exist can't be started, which
    // has its own error, while one that runs but never listens ends as server not found.
    const struct {
        std::vector<CUnicodeString> Command;
        VObj::CMessageId Error;
    } cases[] = {
        {{}, VeltNet::ERR_VELTNET_SERVER_NOT_FOUND},
        {{u"/nonexistent/paperlane-br", u"HL"}, VeltNet::ERR_VELTNET_CANNOT_START_SERVER},
        // Ends at once every time it is started.
        {{u"/bin/true"}, VeltNet::ERR_VELTNET_SERVER_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command.empty() ? "no command" : c.Command[0].ToUtf8());
        CPtr<VeltNet::IConnection> connection;
        EXPECT_EQ(CheckErrorOf([&] {
                      m_client->Connect(connection, c.Command, u"test.none", &m_target, m_params);
                  }).Id,
                  c.Error);
        // A failed Connect must leave no half-made connection behind.
        EXPECT_TRUE(connection.IsNull());
    }
}

// Another user cannot be made without root; the check itself is tested on
// its values in EndpointTest.
TEST_F(VeltNetTest, PeerOfAnotherUser_IsRefusedByBothEnds) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    constexpr uid_t Nobody = 65534;
    // Another user may pass through the folders, not list or change them.
    std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    // 0711 lets others reach a path they know, and still keeps them from writing, which would make
    // the runtime folder unacceptable.
    ASSERT_EQ(::chmod(m_root.PathUtf8().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(runtime.c_str(), 0711), 0);

    // The server turns away a client of another user without a word.
    std::string path = VeltNet::GetSocketPath(ServerName).ToUtf8();
    // On Linux connecting needs write permission on the socket file; without this the child would
    // be stopped by the file system and never reach the server's own check.
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts out zeroed, so the copied path is followed by a zero byte.
    std::copy(path.begin(), path.end(), address.sun_path);
    // The address is filled in before the fork, so the child needs no memory allocation.
    pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls here: the parent has threads.
        char byte;
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The steps run in order: become the other user, connect, then read. Reading 0 bytes means
        // the server closed the connection without sending anything.
        bool refused = ::setuid(Nobody) == 0 &&
                       ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::read(fd, &byte, 1) == 0;
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The client was turned away before the target could accept it.
    EXPECT_EQ(m_serverTarget.Connected, 0);

    // The client refuses a server of another user, even one that welcomes it.
    std::string foreign = VeltNet::GetSocketPath(u"test.foreign").ToUtf8();
    sockaddr_un foreignAddress{};
    foreignAddress.sun_family = AF_UNIX;
    std::copy(foreign.begin(), foreign.end(), foreignAddress.sun_path);
    int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Bound while still root, since the other user may not create files in the runtime folder.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&foreignAddress), sizeof foreignAddress),
              0);
    VeltNet::CFrame welcome;
    // Encoded before the fork, so the child only has to write finished bytes.
    std::string welcomeBytes = VeltNet::EncodeFrame(welcome, 1024, {});
    // Tells the parent when the child is listening; connecting earlier would fail for lack of a
    // listener.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    child = ::fork();
    if (child == 0) {
        // The peer credentials of a listening socket are those of listen().
        if (::setuid(Nobody) != 0 || ::listen(listener, 1) != 0)
            ::_exit(1);
        ::write(ready[1], "r", 1);
        // Accepts and welcomes the client like a real server, so only the user id can be the
        // reason for refusal.
        int accepted = ::accept(listener, nullptr, nullptr);
        ::write(accepted, welcomeBytes.data(), welcomeBytes.size());
        // Waits for the client to hang up, so that the connection isn't ended from this side
        // first.
        char byte;
        ::read(accepted, &byte, 1);
        ::_exit(0);
    }
    char byte;
    // Blocks until the child has written its byte after listen().
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(CheckErrorOf([&] { Connect(u"test.foreign"); }).Id,
              VeltNet::ERR_VELTNET_PEER_REFUSED);
    ::close(listener);
    ::close(ready[0]);
    ::close(ready[1]);
    // Collects the child, so that none is left behind after the test.
    EXPECT_EQ(::waitpid(child, &status, 0), child);
}

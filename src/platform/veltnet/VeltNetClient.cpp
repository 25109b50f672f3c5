#include "platform/veltnet/VeltNetClient.h"

#include "platform/veltnet/Endpoint.h"
#include "platform/veltnet/Frame.h"
#include "platform/veltnet/IoThread.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/veltnet.h"

#include <QLocalSocket>
#include <QProcess>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VeltNet {

namespace {

using CClock = std::chrono::steady_clock;

QString ToQString(const VObj::CUnicodeString& text) {
    return QString::fromStdU16String(text.Str());
}

class CClientConnection;

// Shared by a client and the I/O threads of its connections: what arrived
// unasked is counted here, and the owner thread's hub finds the client here.
struct CClientCore {
    std::mutex Mutex;
    std::condition_variable Arrived;
    uint64_t ArrivedCount = 0;
    // Owner thread only.
    IVeltNetClient* Client = nullptr;
    std::vector<CClientConnection*> Connections;
    std::thread::id Owner = std::this_thread::get_id();
    QObject* Hub = GetThreadHub();
};

void VerifyOwnerThread(const CClientCore& core) {
    VOBJ_VERIFY(std::this_thread::get_id() == core.Owner);
}

class CClientConnection final : public IConnection, public IConnectionClientPrivate {
public:
    enum TOpenResult { orNone, orConnected, orNoServer, orPeerRefused, orBadServer };

    CClientConnection(const std::shared_ptr<CClientCore>& core, const CConnectParams& params,
                      IClientConnectionNotifyTarget* target, VObj::CUnicodeString name)
        : m_core(core), m_params(params), m_target(target), m_name(std::move(name)),
          m_reader(params.MaxMessageSize) {
        m_core->Connections.push_back(this);
    }

    ~CClientConnection() override {
        Close();
        std::erase(m_core->Connections, this);
    }

    // One attempt to reach the server at the path, waiting up to the connect
    // time-out for its welcome. Owner thread.
    TOpenResult TryOpen(const QString& path) {
        {
            std::lock_guard lock(m_mutex);
            m_phase = pConnecting;
            m_openResult = orNone;
        }
        m_io.Post([this, path] { StartSocket(path); });
        TOpenResult result;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::milliseconds(m_params.ConnectTimeoutMs),
                               [&] { return m_openResult != orNone; });
            result = m_openResult == orNone ? orNoServer : m_openResult;
            if (result != orConnected)
                m_phase = pIdle;
        }
        if (result != orConnected)
            m_io.RunAndWait([this] { DropSocket(); });
        return result;
    }

    // Ends the connection by the owner's wish: nothing is delivered any more.
    void Close() {
        {
            std::lock_guard lock(m_mutex);
            if (m_closedByOwner)
                return;
            m_closedByOwner = true;
            m_phase = pClosed;
            m_notices.clear();
            m_closedPending = false;
        }
        m_target = nullptr;
        m_io.Stop();
    }

    // Delivers what arrived unasked, in order. Owner thread.
    bool DeliverPending() {
        VerifyOwnerThread(*m_core);
        VObj::CPtr<CClientConnection> self(this);
        bool delivered = false;
        for (;;) {
            CFrame notice;
            bool closed = false;
            {
                std::lock_guard lock(m_mutex);
                if (m_closedByOwner)
                    return delivered;
                if (!m_notices.empty()) {
                    notice = std::move(m_notices.front());
                    m_notices.pop_front();
                } else if (m_closedPending) {
                    m_closedPending = false;
                    closed = true;
                } else {
                    return delivered;
                }
            }
            delivered = true;
            IClientConnectionNotifyTarget* target = m_target;
            if (!target)
                return delivered;
            if (closed) {
                target->OnConnectionClosed(this);
                return delivered;
            }
            VObj::CMemoryFile data(std::move(notice.Data), notice.Method);
            target->OnNotice(this, notice.Method, data);
        }
    }

    IClientConnectionNotifyTarget* GetTarget() const { return m_target; }

    bool IsClosed() const override {
        std::lock_guard lock(m_mutex);
        return m_phase == pClosed;
    }

    void RegisterObject(int64_t objectId, VObj::IObject* object) override {
        VOBJ_VERIFY(object && !m_objects.contains(objectId));
        m_objects[objectId] = object;
    }
    void UnregisterObject(int64_t objectId) override { m_objects.erase(objectId); }
    VObj::IObject* FindRegisteredObject(int64_t objectId) const override {
        auto it = m_objects.find(objectId);
        return it == m_objects.end() ? nullptr : it->second;
    }

    void Call(int32_t objectId, const VObj::CUnicodeString& className,
              const VObj::CUnicodeString& method, VObj::CMemoryFile& arguments) override {
        VerifyOwnerThread(*m_core);
        // The closed notice may drop the last reference held elsewhere.
        VObj::CPtr<CClientConnection> self(this);
        if (IsClosed())
            RaiseConnectionLost();
        CFrame call;
        call.Kind = fkCall;
        call.CallId = ++m_lastCallId;
        call.ObjectId = objectId;
        call.ClassName = className;
        call.Method = method;
        call.Data = arguments.GetData();
        std::string bytes = EncodeFrame(call, m_params.MaxMessageSize, method);
        std::unique_lock lock(m_mutex);
        m_waitingCallId = call.CallId;
        m_hasAnswer = false;
        m_io.Post([this, bytes = std::move(bytes)] {
            if (m_socket)
                m_socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
        });
        bool ended = m_changed.wait_for(lock, std::chrono::milliseconds(m_params.CallTimeoutMs),
                                        [&] { return m_hasAnswer || m_phase == pClosed; });
        m_waitingCallId = 0;
        if (m_hasAnswer) {
            CFrame answer = std::move(m_answer);
            m_hasAnswer = false;
            lock.unlock();
            if (answer.Kind == fkFailure)
                VObj::GenerateCheck(ERR_VELTNET_REMOTE_CALL_FAILED, method, answer.Text);
            arguments = VObj::CMemoryFile(std::move(answer.Data), arguments.GetFileName());
            return;
        }
        lock.unlock();
        if (ended)
            RaiseConnectionLost();
        VObj::GenerateCheck(ERR_VELTNET_CALL_TIMED_OUT, method, m_name);
    }

private:
    enum TPhase { pIdle, pConnecting, pOpen, pClosed };

    [[noreturn]] void RaiseConnectionLost() {
        // The owner hears of the end before the call fails.
        DeliverPending();
        VObj::GenerateCheck(ERR_VELTNET_CONNECTION_LOST, m_name);
    }

    // The rest runs on the I/O thread.

    void StartSocket(const QString& path) {
        DropSocket();
        m_reader = CFrameReader(m_params.MaxMessageSize);
        m_socket = new QLocalSocket(m_io.GetContext());
        QObject::connect(m_socket, &QLocalSocket::connected, m_socket,
                         [this] { OnSocketConnected(); });
        QObject::connect(m_socket, &QLocalSocket::readyRead, m_socket, [this] { OnReadyRead(); });
        QObject::connect(m_socket, &QLocalSocket::disconnected, m_socket,
                         [this] { OnSocketEnded(); });
        QObject::connect(m_socket, &QLocalSocket::errorOccurred, m_socket,
                         [this] { OnSocketEnded(); });
        m_socket->connectToServer(path);
    }

    void DropSocket() {
        if (!m_socket)
            return;
        QLocalSocket* socket = std::exchange(m_socket, nullptr);
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }

    void SetOpenResult(TOpenResult result) {
        {
            std::lock_guard lock(m_mutex);
            if (m_phase != pConnecting)
                return;
            m_openResult = result;
            m_phase = result == orConnected ? pOpen : pIdle;
        }
        m_changed.notify_all();
    }

    void OnSocketConnected() {
        // A server of another user must not receive our calls.
        if (!IsSameUserPeer(GetPeerUserId(static_cast<int>(m_socket->socketDescriptor())))) {
            SetOpenResult(orPeerRefused);
            DropSocket();
        }
    }

    void OnReadyRead() {
        if (!m_socket)
            return;
        QByteArray data = m_socket->readAll();
        m_reader.Append(data.constData(), static_cast<size_t>(data.size()));
        CFrame frame;
        for (;;) {
            CFrameReader::TResult result = m_reader.Next(frame);
            if (result == CFrameReader::rNone)
                return;
            if (result == CFrameReader::rBad || !OnFrame(frame)) {
                OnProtocolError();
                return;
            }
        }
    }

    // False for a frame that breaks the protocol.
    bool OnFrame(CFrame& frame) {
        TPhase phase;
        {
            std::lock_guard lock(m_mutex);
            phase = m_phase;
        }
        if (phase == pConnecting) {
            if (frame.Kind != fkWelcome)
                return false;
            SetOpenResult(orConnected);
            return true;
        }
        if (phase != pOpen)
            return true;
        switch (frame.Kind) {
        case fkReply:
        case fkFailure: {
            {
                std::lock_guard lock(m_mutex);
                // An answer that comes after its call gave up is dropped.
                if (frame.CallId != m_waitingCallId || m_hasAnswer)
                    return true;
                m_answer = std::move(frame);
                m_hasAnswer = true;
            }
            m_changed.notify_all();
            return true;
        }
        case fkNotice: {
            {
                std::lock_guard lock(m_mutex);
                m_notices.push_back(std::move(frame));
            }
            SignalInput();
            return true;
        }
        default:
            return false;
        }
    }

    void OnProtocolError() {
        EndSocket(orBadServer);
        DropSocket();
    }

    // Not there, refused, or gone before its welcome: nobody answers.
    void OnSocketEnded() { EndSocket(orNoServer); }

    // While connecting the attempt fails with the result; once open the
    // connection ends.
    void EndSocket(TOpenResult whileConnecting) {
        bool connecting;
        {
            std::lock_guard lock(m_mutex);
            connecting = m_phase == pConnecting;
        }
        if (connecting)
            SetOpenResult(whileConnecting);
        else
            MarkEnded();
    }

    void MarkEnded() {
        {
            std::lock_guard lock(m_mutex);
            if (m_phase != pOpen)
                return;
            m_phase = pClosed;
            m_closedPending = true;
        }
        m_changed.notify_all();
        SignalInput();
    }

    // Wakes WaitForInput, and the owner's event loop where it runs one.
    void SignalInput() {
        {
            std::lock_guard lock(m_core->Mutex);
            ++m_core->ArrivedCount;
        }
        m_core->Arrived.notify_all();
        std::weak_ptr<CClientCore> weak = m_core;
        QMetaObject::invokeMethod(
            m_core->Hub,
            [weak] {
                std::shared_ptr<CClientCore> core = weak.lock();
                if (!core || !core->Client)
                    return;
                try {
                    core->Client->ProcessPendingInput();
                } catch (...) {
                    // Nothing may leave a Qt event handler.
                    VObj::WarningForCurrentException();
                }
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<CClientCore> m_core;
    CConnectParams m_params;
    IClientConnectionNotifyTarget* m_target; // owner thread; null once closed
    VObj::CUnicodeString m_name;
    uint32_t m_lastCallId = 0;
    std::map<int64_t, VObj::IObject*> m_objects; // owner thread

    mutable std::mutex m_mutex; // guards what follows, shared with the I/O thread
    std::condition_variable m_changed;
    TPhase m_phase = pIdle;
    TOpenResult m_openResult = orNone;
    bool m_closedByOwner = false;
    bool m_closedPending = false;
    uint32_t m_waitingCallId = 0;
    bool m_hasAnswer = false;
    CFrame m_answer;
    std::deque<CFrame> m_notices;

    // I/O thread only.
    CFrameReader m_reader;
    QLocalSocket* m_socket = nullptr;

    // Last: stopped first, while everything it uses is still there.
    CIoThread m_io;
};

// Whether the process still runs (a zombie no longer counts).
bool IsProcessRunning(qint64 pid) {
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM))
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t end = text.rfind(')');
    return end == std::string::npos || end + 2 >= text.size() || text[end + 2] != 'Z';
}

qint64 StartServer(const std::vector<VObj::CUnicodeString>& command) {
    QStringList arguments;
    for (size_t i = 1; i < command.size(); ++i)
        arguments << ToQString(command[i]);
    qint64 pid = 0;
    if (!QProcess::startDetached(ToQString(command[0]), arguments, QString(), &pid))
        VObj::GenerateCheck(ERR_VELTNET_CANNOT_START_SERVER, command[0]);
    return pid;
}

class CVeltNetClient final : public IVeltNetClient {
public:
    CVeltNetClient() : m_core(std::make_shared<CClientCore>()) {
        EnsureApplication();
        m_core->Client = this;
    }
    ~CVeltNetClient() override {
        m_core->Client = nullptr;
        for (CClientConnection* connection : std::vector(m_core->Connections))
            connection->Close();
    }

    void Connect(VObj::CPtr<IConnection>& connection,
                 const std::vector<VObj::CUnicodeString>& serverCommand,
                 const VObj::CUnicodeString& name, IClientConnectionNotifyTarget* target,
                 const CConnectParams& params) override {
        VerifyOwnerThread(*m_core);
        VOBJ_VERIFY(target);
        QString path = ToQString(GetSocketPath(name));
        auto made = VObj::MakeObject<CClientConnection>(m_core, params, target, name);
        qint64 started = 0;
        int starts = 0;
        bool retryAfterEnd = false;
        CClock::time_point deadline;
        for (;;) {
            CClientConnection::TOpenResult result = made->TryOpen(path);
            if (result == CClientConnection::orConnected)
                break;
            if (result == CClientConnection::orPeerRefused)
                VObj::GenerateCheck(ERR_VELTNET_PEER_REFUSED, name);
            if (result == CClientConnection::orBadServer)
                VObj::GenerateCheck(ERR_VELTNET_PROTOCOL_ERROR, name);
            if (serverCommand.empty())
                VObj::GenerateCheck(ERR_VELTNET_SERVER_NOT_FOUND, name);
            if (starts == 0) {
                started = StartServer(serverCommand);
                starts = 1;
                deadline = CClock::now() + std::chrono::milliseconds(params.StartTimeoutMs);
            } else if (!IsProcessRunning(started)) {
                // It may have ended because another one serves the name:
                // try once more before starting it again.
                if (!retryAfterEnd) {
                    retryAfterEnd = true;
                    continue;
                }
                if (starts >= params.StartAttempts)
                    VObj::GenerateCheck(ERR_VELTNET_SERVER_NOT_FOUND, name);
                started = StartServer(serverCommand);
                ++starts;
                retryAfterEnd = false;
            }
            if (CClock::now() >= deadline)
                VObj::GenerateCheck(ERR_VELTNET_SERVER_NOT_FOUND, name);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        try {
            target->OnConnected(made.Get());
        } catch (...) {
            made->Close();
            throw;
        }
        connection = made;
    }

    void Close(IConnection* connection) override {
        VerifyOwnerThread(*m_core);
        if (connection)
            VObj::CheckedCast<CClientConnection>(connection)->Close();
    }

    bool ProcessPendingInput() override {
        VerifyOwnerThread(*m_core);
        VObj::CPtr<IVeltNetClient> self(this);
        // Delivery may close or drop connections: work on held references.
        std::vector<VObj::CPtr<CClientConnection>> connections(m_core->Connections.begin(),
                                                               m_core->Connections.end());
        bool delivered = false;
        for (const auto& connection : connections)
            delivered = connection->DeliverPending() || delivered;
        return delivered;
    }

    bool WaitForInput(int timeoutMs) override {
        CClock::time_point deadline = CClock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            uint64_t seen;
            {
                std::lock_guard lock(m_core->Mutex);
                seen = m_core->ArrivedCount;
            }
            if (ProcessPendingInput())
                return true;
            std::unique_lock lock(m_core->Mutex);
            if (!m_core->Arrived.wait_until(lock, deadline,
                                            [&] { return m_core->ArrivedCount != seen; })) {
                lock.unlock();
                return ProcessPendingInput();
            }
        }
    }

private:
    std::shared_ptr<CClientCore> m_core;
};

} // namespace

VObj::CPtr<IVeltNetClient> CreateVeltNetClient() {
    return VObj::MakeObject<CVeltNetClient>();
}

} // namespace VeltNet

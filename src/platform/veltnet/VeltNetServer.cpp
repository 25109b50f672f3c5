/*
 * Serves one connection name from a thread of its own. Listen takes the name's lock and opens the
 * socket on the I/O thread; each new client must pass the user check and the target before it is
 * recorded and welcomed. Bytes that arrive go through that connection's frame reader, and every
 * complete call frame is run against the registered factories or the connection's own object
 * table, then answered with a reply or a failure. Sockets, connections and their objects are
 * touched on the I/O thread, so Listen, Close and Broadcast hand their work over to it. Classes
 * must be registered before Listen.
 */
#include "platform/veltnet/VeltNetServer.h"

#include "platform/veltnet/Endpoint.h"
#include "platform/veltnet/Frame.h"
#include "platform/veltnet/IoThread.h"
#include "platform/veltobj/Archive.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/veltnet.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <atomic>
#include <map>
#include <memory>

namespace VeltNet {

namespace {

QString ToQString(const VObj::CUnicodeString& text) {
    return QString::fromStdU16String(text.Str());
}

// Room for a failure frame with some text.
constexpr uint32_t MinMessageSize = 256;

// "PaperlaneBR::PaperlaneBR" gives "PaperlaneBR".
VObj::CUnicodeString GetShortClassName(const VObj::CUnicodeString& className) {
    // For "Net::Item" the separator is at 3 and Mid(5) gives "Item"; the 2 skips both colons.
    int separator = className.ReverseFind(u"::");
    return separator < 0 ? className : className.Mid(separator + 2);
}

// One accepted client; I/O thread only.
class CServerConnection final : public IServerConnection {
public:
    CServerConnection(uint64_t id, QLocalSocket* socket, uint32_t maxSize)
        : Socket(socket), Reader(maxSize), m_id(id) {}

    uint64_t GetId() const override { return m_id; }

    // The class name is kept so that a later call must name the class the object was created
    // under.
    struct CObject {
        VObj::CUnicodeString ClassName;
        VObj::CPtr<IRemoteObject> Object;
    };

    // Not owned: OnEnded or Refuse schedules the deletion.
    QLocalSocket* Socket;
    CFrameReader Reader;
    std::map<int64_t, CObject> Objects;
    // Starts at 1 because id 0 in a call addresses the class. Ids are not reused within a
    // connection.
    int64_t NextObjectId = 1;

private:
    uint64_t m_id;
};

class CVeltNetServer final : public IVeltNetServer {
public:
    CVeltNetServer(IServerNotifyTarget* target, const CServerParams& params)
        : m_target(target), m_params(params) {
        // The lower limit keeps the room for failure text in Answer positive: (256 - 64) / 2 = 96
        // characters.
        VOBJ_VERIFY(target && params.MaxMessageSize >= MinMessageSize);
    }
    ~CVeltNetServer() override { Close(); }

    void RegisterClass(const VObj::CUnicodeString& className,
                       TRemoteObjectFactory factory) override {
        // The I/O thread reads m_classes without a lock, so the map must not change once clients
        // can call. Registering a name again replaces its factory.
        VOBJ_VERIFY(!m_listening && factory);
        m_classes[className] = std::move(factory);
    }

    bool Listen(const VObj::CUnicodeString& name) override {
        VOBJ_VERIFY(!m_listening && !m_closed);
        QString path = ToQString(GetSocketPath(name));
        m_lock.Open(GetServerLockPath(name),
                    VObj::CFile::modeReadWrite | VObj::CFile::modeCreate |
                        VObj::CFile::modeNoTruncate,
                    0600);
        // The lock must be held before the socket path is touched, or a second process would
        // remove the socket of a running server.
        if (!m_lock.TryLock(true)) {
            m_lock.Close();
            return false;
        }
        QString error;
        // The server object has to be created on the thread whose event loop delivers its signals.
        // The caller waits, so capturing its locals by reference works, and a failure travels back
        // as text to be raised on the calling thread.
        m_io.RunAndWait([&] {
            m_server = new QLocalServer(m_io.GetContext());
            m_server->setSocketOptions(QLocalServer::UserAccessOption);
            // Holding the lock, a socket left there is a dead server's.
            QLocalServer::removeServer(path);
            if (!m_server->listen(path)) {
                error = m_server->errorString();
                delete std::exchange(m_server, nullptr);
                return;
            }
            QObject::connect(m_server, &QLocalServer::newConnection, m_server,
                             [this] { OnNewConnection(); });
        });
        if (!error.isNull()) {
            // Gives the name back before raising; m_listening is still false, so Listen may be
            // tried again.
            m_lock.Close();
            VObj::GenerateCheck(ERR_VELTNET_CANNOT_LISTEN, name,
                                VObj::CUnicodeString(error.toStdU16String()));
        }
        m_listening = true;
        return true;
    }

    void Close() override {
        if (m_closed)
            return;
        // Set first, so the destructor's call after an explicit Close returns at once.
        m_closed = true;
        if (m_listening) {
            m_io.RunAndWait([this] {
                m_server->close(); // removes the socket
                for (auto& [id, connection] : m_connections) {
                    // Signals are cut before the abort. Otherwise disconnected could run OnEnded,
                    // which would erase from the map this loop is walking and notify the target.
                    connection->Socket->disconnect();
                    connection->Socket->abort();
                    connection->Objects.clear();
                }
                m_connections.clear();
                m_connectionCount = 0;
            });
        }
        m_io.Stop();
        // Released last: another process can take the name only after the socket is closed and the
        // I/O thread stopped.
        m_lock.Close();
    }

    void Broadcast(const VObj::CUnicodeString& name, const std::string& data) override {
        CFrame notice;
        notice.Kind = fkNotice;
        notice.Method = name;
        notice.Data = data;
        // Encoded on the calling thread, so a notice that is too large raises to the caller before
        // anything is queued.
        std::string bytes = EncodeFrame(notice, m_params.MaxMessageSize, name);
        m_io.Post([this, bytes = std::move(bytes)] {
            for (auto& [id, connection] : m_connections)
                connection->Socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
        });
    }

    int GetConnectionCount() const override { return m_connectionCount; }

private:
    // The rest runs on the I/O thread.

    void OnNewConnection() {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            if (!IsSameUserPeer(GetPeerUserId(static_cast<int>(socket->socketDescriptor())))) {
                Refuse(socket);
                continue;
            }
            auto connection =
                VObj::MakeObject<CServerConnection>(++m_lastId, socket, m_params.MaxMessageSize);
            bool accepted = false;
            // An exception from the target counts as a refusal. The connection is not in the map
            // yet, so a refused client is neither counted nor reported as disconnected.
            try {
                accepted = m_target->OnClientConnected(*connection);
            } catch (...) {
            }
            if (!accepted) {
                Refuse(socket);
                continue;
            }
            uint64_t id = connection->GetId();
            // Recorded before the signals are connected, because the handlers find the connection
            // by id. They capture the id, not the object, so a late signal for an ended connection
            // finds nothing.
            m_connections[id] = connection;
            ++m_connectionCount;
            QObject::connect(socket, &QLocalSocket::readyRead, socket,
                             [this, id] { OnReadyRead(id); });
            QObject::connect(socket, &QLocalSocket::disconnected, socket,
                             [this, id] { OnEnded(id); });
            CFrame welcome;
            welcome.Kind = fkWelcome;
            std::string bytes = EncodeFrame(welcome, m_params.MaxMessageSize, {});
            // Written in the same pass that records the connection, so no notice or reply can get
            // ahead of the welcome.
            socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
            // The client may have left before the disconnected handler was attached, and then no
            // signal would report it. If one did, the second OnEnded does nothing.
            if (socket->state() != QLocalSocket::ConnectedState)
                OnEnded(id);
        }
    }

    static void Refuse(QLocalSocket* socket) {
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }

    void OnReadyRead(uint64_t id) {
        auto it = m_connections.find(id);
        if (it == m_connections.end())
            return;
        // This reference keeps the connection alive when OnEnded takes it out of the map during
        // the loop.
        VObj::CPtr<CServerConnection> connection = it->second;
        QByteArray data = connection->Socket->readAll();
        connection->Reader.Append(data.constData(), static_cast<size_t>(data.size()));
        CFrame frame;
        // One read may bring several frames or part of one; the loop answers the complete ones and
        // the reader keeps the rest for the next read.
        for (;;) {
            CFrameReader::TResult result = connection->Reader.Next(frame);
            if (result == CFrameReader::rNone)
                return;
            if (result == CFrameReader::rBad || frame.Kind != fkCall) {
                // A client that breaks the protocol is dropped.
                connection->Socket->abort();
                // The abort may already have led here through the disconnected signal; the
                // repeated call is harmless because the id is gone.
                OnEnded(id);
                return;
            }
            Answer(*connection, frame);
        }
    }

    void Answer(CServerConnection& connection, const CFrame& call) {
        CFrame answer;
        answer.CallId = call.CallId;
        std::string bytes;
        try {
            answer.Data = RunCall(connection, call);
            answer.Kind = fkReply;
            // Encoding stays inside the try, so a reply over the size limit reaches the client as
            // a failure, although the method has already run.
            bytes = EncodeFrame(answer, m_params.MaxMessageSize, call.Method);
        } catch (...) {
            // Kind and Data may already hold the reply whose encoding failed, so both are reset.
            answer.Kind = fkFailure;
            answer.Data.clear();
            answer.Text = VObj::GetExceptionText(std::current_exception());
            // A failure always fits: its text is cut to the limit.
            int room = static_cast<int>((m_params.MaxMessageSize - 64) / 2);
            // With the default limit of 1048576 the room is (1048576 - 64) / 2 = 524256
            // characters.
            if (answer.Text.Length() > room)
                answer.Text = answer.Text.Left(room);
            bytes = EncodeFrame(answer, m_params.MaxMessageSize, call.Method);
        }
        connection.Socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    std::string RunCall(CServerConnection& connection, const CFrame& call) {
        VObj::CUnicodeString shortName = GetShortClassName(call.ClassName);
        if (call.ObjectId == 0) {
            auto factory = m_classes.find(call.ClassName);
            if (factory == m_classes.end())
                VObj::GenerateCheck(ERR_VELTNET_UNKNOWN_CLASS, call.ClassName);
            // Id 0 accepts the constructor text alone: class "Net::Item" takes "Item()".
            if (call.Method != shortName + u"()")
                VObj::GenerateCheck(ERR_VELTNET_UNKNOWN_METHOD, call.ClassName, call.Method);
            VObj::CPtr<IRemoteObject> object = factory->second(connection);
            VOBJ_VERIFY(object);
            // Numbered after the factory succeeded, so a failed creation uses up no id. The table
            // belongs to this connection, so other clients cannot reach the object.
            int64_t objectId = connection.NextObjectId++;
            connection.Objects[objectId] = {call.ClassName, object};
            VObj::CMemoryFile reply;
            VObj::CArchive archive(reply, VObj::CArchive::Store);
            archive << objectId;
            // Without Close the 8 bytes would still be in the archive's buffer and the reply would
            // be empty.
            archive.Close();
            return reply.DetachData();
        }
        auto it = connection.Objects.find(call.ObjectId);
        if (it == connection.Objects.end() || it->second.ClassName != call.ClassName)
            VObj::GenerateCheck(ERR_VELTNET_UNKNOWN_OBJECT, VObj::UnicodeStr(call.ObjectId),
                                call.ClassName);
        VObj::CPtr<IRemoteObject> object = it->second.Object;
        // The destructor is handled here and never reaches Invoke. Erasing drops the table's
        // reference; the local one lasts until the return.
        if (call.Method == u"~" + shortName + u"()") {
            connection.Objects.erase(it);
            return {};
        }
        // One file serves both ways: Invoke reads the arguments from it and leaves the reply in
        // it.
        VObj::CMemoryFile arguments(call.Data);
        if (!object->Invoke(call.Method, arguments))
            VObj::GenerateCheck(ERR_VELTNET_UNKNOWN_METHOD, call.ClassName, call.Method);
        return arguments.DetachData();
    }

    // Reached from the signal, a protocol error or a failed welcome; whichever comes first removes
    // the entry, so the target is told once. By then the count is lowered and the objects are
    // released.
    void OnEnded(uint64_t id) {
        auto it = m_connections.find(id);
        if (it == m_connections.end())
            return;
        VObj::CPtr<CServerConnection> connection = it->second;
        m_connections.erase(it);
        --m_connectionCount;
        connection->Socket->disconnect();
        connection->Socket->deleteLater();
        connection->Objects.clear();
        try {
            m_target->OnClientDisconnected(*connection);
        } catch (...) {
        }
    }

    IServerNotifyTarget* m_target;
    CServerParams m_params;
    std::map<VObj::CUnicodeString, TRemoteObjectFactory> m_classes;
    VObj::CFile m_lock;
    bool m_listening = false;
    bool m_closed = false;
    // Mirrors the size of m_connections, which other threads may not read.
    std::atomic<int> m_connectionCount{0};

    // I/O thread only.
    QLocalServer* m_server = nullptr;
    std::map<uint64_t, VObj::CPtr<CServerConnection>> m_connections;
    uint64_t m_lastId = 0;

    // Last: stopped first, while everything it uses is still there.
    CIoThread m_io;
};

} // namespace

VObj::CPtr<IVeltNetServer> CreateVeltNetServer(IServerNotifyTarget* target,
                                               const CServerParams& params) {
    return VObj::MakeObject<CVeltNetServer>(target, params);
}

} // namespace VeltNet

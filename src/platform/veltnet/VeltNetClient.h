#pragma once

#include "platform/veltobj/File.h"
#include "platform/veltobj/Object.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <vector>

// The client side of the messaging layer: named connections to a server
// process of the same user, started from a command line when none answers,
// and remote calls by class name and method text with an argument file.
//
// Threads: a client, its connections and every call belong to the thread
// that created the client (the owner, the station's main thread). Each
// connection reads and writes on a thread of its own inside the layer;
// what arrives unasked (notices, the end of the connection) is queued there
// and handed to the notification target on the owner thread in one place,
// IVeltNetClient::ProcessPendingInput. Where the owner runs a Qt event loop
// the layer calls it from that loop by itself; an owner without one (the
// background process, tests) calls it, or WaitForInput. The layer's I/O
// threads need Qt's application object: the process's first use of the
// layer is on its main thread, where the layer makes a plain one when the
// process has none (the background process, tests).
namespace VeltNet {

class IConnection;

// Time-outs and limits of a connection.
struct CConnectParams {
    int ConnectTimeoutMs = 5000; // one attempt: from connecting to the server's welcome
    int StartTimeoutMs = 20000;  // waiting for a server started from the command line
    int CallTimeoutMs = 30000;   // waiting for the answer to a call
    int StartAttempts = 3;       // starts of a server that ends before it answers
    uint32_t MaxMessageSize = 1u << 20;
};

// What a connection tells its owner, always on the owner thread.
class IClientConnectionNotifyTarget {
public:
    virtual ~IClientConnectionNotifyTarget() = default;
    // Inside a successful IVeltNetClient::Connect, before it returns; an
    // exception from here fails the connect and closes the connection.
    virtual void OnConnected(IConnection* connection) = 0;
    // The server ended the connection or it broke. Delivered once, never
    // after the owner closed the connection itself; a call that fails
    // because of it delivers it before raising.
    virtual void OnConnectionClosed(IConnection* connection) = 0;
    // A notice the server sent unasked; answers whether it was understood
    // (a notice nobody understands is dropped).
    virtual bool OnNotice(IConnection* connection, const VObj::CUnicodeString& name,
                          VObj::CMemoryFile& data) = 0;
};

// One connection. Reference-counted; the last reference closes it.
class IConnection : public virtual VObj::IObject {
public:
    // True once the connection can no longer be used (ended by the server,
    // broken or closed by the owner).
    virtual bool IsClosed() const = 0;
    // Makes an object known under its id, as the proxy of the server's
    // object; the connection does not hold a reference. An id already
    // registered is an internal error.
    virtual void RegisterObject(int64_t objectId, VObj::IObject* object) = 0;
    // Forgets the id; an unknown id is ignored.
    virtual void UnregisterObject(int64_t objectId) = 0;
    // The object registered under the id, null when none.
    virtual VObj::IObject* FindRegisteredObject(int64_t objectId) const = 0;
};

// The calling side of a client's connection.
class IConnectionClientPrivate : public virtual VObj::IObject {
public:
    // Runs the method on the server and waits for it: object id 0 addresses
    // the class (its constructor "<Name>()" creates an object and answers
    // its id, 8 bytes), another id an object made before (its destructor
    // "~<Name>()" removes it). The argument file goes as it is; afterwards
    // it holds the server's reply, positioned at its start. Raises
    // ERR_VELTNET_REMOTE_CALL_FAILED with the server's text when the call
    // failed there, ERR_VELTNET_CONNECTION_LOST when the connection ended
    // (after OnConnectionClosed), ERR_VELTNET_CALL_TIMED_OUT without an
    // answer in time (the connection stays) and ERR_VELTNET_MESSAGE_TOO_LARGE.
    virtual void Call(int32_t objectId, const VObj::CUnicodeString& className,
                      const VObj::CUnicodeString& method, VObj::CMemoryFile& arguments) = 0;
};

class IVeltNetClient : public virtual VObj::IObject {
public:
    // Connects to the server of the name. When none answers and a command
    // is given, starts it (program and arguments, no shell) and waits for
    // it; a started server that ends before it answers is started again, up
    // to StartAttempts times. OnConnected is called before this returns.
    // Raises ERR_VELTNET_SERVER_NOT_FOUND when no server answers in time,
    // ERR_VELTNET_CANNOT_START_SERVER when the program cannot be started,
    // ERR_VELTNET_PEER_REFUSED when the server runs as another user, and
    // the errors of GetSocketPath (Endpoint.h).
    virtual void Connect(VObj::CPtr<IConnection>& connection,
                         const std::vector<VObj::CUnicodeString>& serverCommand,
                         const VObj::CUnicodeString& name, IClientConnectionNotifyTarget* target,
                         const CConnectParams& params) = 0;
    // Ends a connection of this client; no notification follows. Closing
    // a closed connection does nothing.
    virtual void Close(IConnection* connection) = 0;
    // Hands what arrived unasked on every connection of the client to the
    // targets, in the order it arrived; answers whether anything was
    // delivered. Owner thread only.
    virtual bool ProcessPendingInput() = 0;
    // Waits until something arrived unasked on a connection of the client,
    // or the time passed, then processes it; answers whether anything was
    // delivered.
    virtual bool WaitForInput(int timeoutMs) = 0;
};

// A new client owned by the calling thread.
VObj::CPtr<IVeltNetClient> CreateVeltNetClient();

} // namespace VeltNet

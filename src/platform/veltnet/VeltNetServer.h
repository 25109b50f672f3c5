#pragma once

#include "platform/veltobj/File.h"
#include "platform/veltobj/Object.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <functional>
#include <string>

// The server side of the messaging layer: one process serves a connection
// name for its user (a lock file next to the socket keeps out a second
// one), accepts clients of the same user only, creates remote objects of
// registered classes on request and runs their calls, and sends notices.
//
// Threads: the server reads, writes and runs calls on a thread of its own
// inside the layer (the I/O thread). Remote objects and the notification
// target are called there, one call at a time, so they must answer quickly
// and guard what they share with other threads. Listen, Close and the
// destructor belong to the thread that created the server; Broadcast and
// GetConnectionCount may be called from any thread. As for the client
// (VeltNetClient.h), the process's first use of the layer is on its main
// thread.
namespace VeltNet {

// A client's connection as the server sees it.
class IServerConnection : public virtual VObj::IObject {
public:
    // Unique among the connections of the server's life.
    virtual uint64_t GetId() const = 0;
};

// An object created on the server for one connection; it lives until the
// client calls its destructor or the connection ends.
class IRemoteObject : public virtual VObj::IObject {
public:
    // Runs a method on the I/O thread. The file holds the call's arguments,
    // positioned at the start; whatever it holds afterwards is the reply.
    // Answers false for a method the object does not have; a VObj::CException
    // fails the call and its text reaches the client.
    virtual bool Invoke(const VObj::CUnicodeString& method, VObj::CMemoryFile& arguments) = 0;
};

// Creates an object of a registered class for a connection; runs on the
// I/O thread and may raise like a call.
using TRemoteObjectFactory =
    std::function<VObj::CPtr<IRemoteObject>(IServerConnection& connection)>;

class IServerNotifyTarget {
public:
    virtual ~IServerNotifyTarget() = default;
    // A client of the same user connected; false turns it away before it
    // hears anything.
    virtual bool OnClientConnected(IServerConnection& connection) = 0;
    // An accepted client's connection ended; its objects are gone.
    virtual void OnClientDisconnected(IServerConnection& connection) = 0;
};

struct CServerParams {
    uint32_t MaxMessageSize = 1u << 20;
};

class IVeltNetServer : public virtual VObj::IObject {
public:
    // Offers a class to clients: its constructor is "<last part of the
    // class name>()", its destructor "~<last part>()". Before Listen.
    virtual void RegisterClass(const VObj::CUnicodeString& className,
                               TRemoteObjectFactory factory) = 0;
    // Takes the name's lock and starts accepting clients. Answers false,
    // doing nothing, when another server holds the name; raises
    // ERR_VELTNET_CANNOT_LISTEN and the errors of GetSocketPath otherwise.
    virtual bool Listen(const VObj::CUnicodeString& name) = 0;
    // Stops accepting, ends every connection (no notification) and lets go
    // of the name. Closing twice does nothing.
    virtual void Close() = 0;
    // Sends a notice to every accepted client. Raises
    // ERR_VELTNET_MESSAGE_TOO_LARGE; does nothing once closed.
    virtual void Broadcast(const VObj::CUnicodeString& name, const std::string& data) = 0;
    // The accepted connections that are open.
    virtual int GetConnectionCount() const = 0;
};

// A new server; the target must outlive it.
VObj::CPtr<IVeltNetServer> CreateVeltNetServer(IServerNotifyTarget* target,
                                               const CServerParams& params = {});

} // namespace VeltNet

#pragma once

#include "platform/veltnet/VeltNetClient.h"
#include "platform/veltobj/CriticalSection.h"
#include "platform/veltobj/Object.h"
#include "platform/veltobj/UnicodeString.h"

#include <vector>

// A reusable holder of one connection to a server process: connects on
// request (starting the server when none answers), creates the remote
// object when connected (CreateRemoteObject) and drops it when the server
// ends the connection (ReleaseRemoteObject, then OnDisconnected). Derived
// clients fill in those three.
//
// Threads: created and used on the main thread; the messaging layer hands
// its notifications to the main thread as well. Every operation, the
// notifications included, runs under the client lock, which the holding
// thread may take again: OnConnected comes inside a successful connect,
// and OnConnectionClosed inside a call that fails because the connection
// ended. OnDisconnected runs after the lock is left.
class CRemotingClient : public VeltNet::IClientConnectionNotifyTarget,
                        public virtual VObj::IObject {
public:
    CRemotingClient();
    // Closes a connection still there (no notification follows).
    ~CRemotingClient() override;

    // The messaging layer's notifications.
    void OnConnected(VeltNet::IConnection* connection) override;
    void OnConnectionClosed(VeltNet::IConnection* connection) override;
    // Notices nobody here understands are accepted and dropped.
    bool OnNotice(VeltNet::IConnection* connection, const VObj::CUnicodeString& name,
                  VObj::CMemoryFile& data) override;

    // Drops the current connection.
    virtual void Disconnect();
    // The server ended the connection; called after the lock is left.
    virtual void OnDisconnected() {}
    virtual void CreateRemoteObject(VeltNet::IConnection* connection) {}
    virtual void ReleaseRemoteObject() {}

    // For a main thread without a Qt event loop: hands on what the server
    // sent (notices, the end of the connection), at once or after waiting
    // up to the time; answers whether anything was handed on.
    bool ProcessPendingInput();
    bool WaitForInput(int timeoutMs);

protected:
    // Connects to the named server, started with the command when none
    // answers. A connection that exists already is an internal error;
    // failures of the messaging layer raise, leaving no connection.
    void ConnectTo(const std::vector<VObj::CUnicodeString>& serverCommand,
                   const VObj::CUnicodeString& name, const VeltNet::CConnectParams& params);

    VObj::CCriticalSection m_lock;
    VObj::CPtr<VeltNet::IVeltNetClient> m_client;
    VObj::CPtr<VeltNet::IConnection> m_connection; // empty while not connected
};

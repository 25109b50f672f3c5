/*
 * Keeps at most one server connection and turns the messaging layer's notifications into the hooks
 * of a derived client. ConnectTo leads to OnConnected and CreateRemoteObject; the server's end of
 * the connection leads to ReleaseRemoteObject and then OnDisconnected.
 */
#include "shell/RemotingClient.h"

#include "platform/veltobj/Exception.h"

CRemotingClient::CRemotingClient() : m_client(VeltNet::CreateVeltNetClient()) {}

CRemotingClient::~CRemotingClient() {
    if (m_connection)
        m_client->Close(m_connection.Get());
}

void CRemotingClient::ConnectTo(const std::vector<VObj::CUnicodeString>& serverCommand,
                                const VObj::CUnicodeString& name,
                                const VeltNet::CConnectParams& params) {
    VObj::CCriticalSection::CGuard guard(m_lock);
    if (m_connection)
        VOBJ_INTERNAL_ERROR();
    VOBJ_VERIFY(m_client);
    // The local pointer keeps m_connection empty when Connect raises. It is also still empty while
    // OnConnected runs inside Connect, so CreateRemoteObject has to use its argument.
    VObj::CPtr<VeltNet::IConnection> connection;
    m_client->Connect(connection, serverCommand, name, this, params);
    m_connection = connection;
}

void CRemotingClient::OnConnected(VeltNet::IConnection* connection) {
    VObj::CCriticalSection::CGuard guard(m_lock);
    CreateRemoteObject(connection);
}

void CRemotingClient::OnConnectionClosed(VeltNet::IConnection* connection) {
    {
        VObj::CCriticalSection::CGuard guard(m_lock);
        // The remote object goes first, while the connection it lives on is still held.
        ReleaseRemoteObject();
        // Empty when the connection ends before ConnectTo has stored it; then there is nothing to
        // close here.
        if (m_connection) {
            m_client->Close(m_connection.Get());
            m_connection.Reset();
        }
    }
    OnDisconnected();
}

bool CRemotingClient::OnNotice(VeltNet::IConnection*, const VObj::CUnicodeString&,
                               VObj::CMemoryFile&) {
    return true;
}

void CRemotingClient::Disconnect() {
    VObj::CCriticalSection::CGuard guard(m_lock);
    m_connection.Reset();
}

bool CRemotingClient::ProcessPendingInput() {
    return m_client->ProcessPendingInput();
}

bool CRemotingClient::WaitForInput(int timeoutMs) {
    return m_client->WaitForInput(timeoutMs);
}

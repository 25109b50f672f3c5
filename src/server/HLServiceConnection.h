#pragma once

#include "platform/net/AuthInfo.h"
#include "platform/net/BasicAuthObjectSecure.h"
#include "platform/net/NTLMAuthObjectSecure.h"
#include "server/HollinderWebServiceT.h"

// What one conversation with the capture server needs: the web service
// client for the server's endpoint with the one authentication it may use.
// With a user or a password, Basic answers challenges; with neither, NTLM
// does, with the identity of the NTLM user file (setting NtlmUserFile of
// Controller\ATLServer). TLS follows the Controller\ATLServer settings. Owned by
// one client object (or a single call on the stack).
class CHLServiceConnection {
public:
    // server: scheme, "://", host and optional port, without path.
    CHLServiceConnection(const VObj::CUnicodeString& server, const VObj::CUnicodeString& user,
                         const VObj::CUnicodeString& password);
    CHLServiceConnection(const CHLServiceConnection&) = delete;
    CHLServiceConnection& operator=(const CHLServiceConnection&) = delete;

    HollinderWebService::CHollinderWebServiceT& GetProxy() { return m_proxy; }
    const HollinderWebService::CHollinderWebServiceT& GetProxy() const { return m_proxy; }

private:
    HollinderWebService::CHollinderWebServiceT m_proxy;
    Net::CNTLMAuthObjectSecure m_ntlm;
    Net::CBasicAuthObjectSecure m_basic;
    Net::CAuthInfo m_credentials;
};

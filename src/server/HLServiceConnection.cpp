/*
 * Prepares the web service client before its first request: one authentication object, the TLS
 * settings, a size limit for answers, the timeout and the endpoint address. The HTTP client is
 * given addresses of members of this object.
 */
#include "server/HLServiceConnection.h"

#include "server/ServerSettings.h"

CHLServiceConnection::CHLServiceConnection(const VObj::CUnicodeString& server,
                                           const VObj::CUnicodeString& user,
                                           const VObj::CUnicodeString& password)
    : m_credentials(u"", user, password) {
    Net::CHttpClient& http = m_proxy.GetHttpClient();
    if (user.IsEmpty() && password.IsEmpty()) {
        m_ntlm.Init(&http, nullptr, ServerSettings::GetNtlmUserFile());
        http.AddAuthObject("NTLM", &m_ntlm);
    } else {
        m_basic.Init(&http, &m_credentials);
        http.AddAuthObject("BASIC", &m_basic);
    }
    http.SetVerifyCertificate(!ServerSettings::GetDisableCertificateVerification());
    http.SetClientCertificateFolder(ServerSettings::GetClientCertificatesFolder());
    // Answers are bounded: twice the largest block the station may send, in
    // base64 (four thirds), plus room for the envelope.
    http.SetMaxResponseSize(static_cast<size_t>(ServerSettings::GetMaxBlobSize()) / 3 * 8 +
                            (1u << 20));
    m_proxy.SetTimeout(HollinderWebService::CHollinderWebServiceT::kTimeout);
    m_proxy.SetUrl(server + HollinderWebService::CHollinderWebServiceT::kEndpointPath);
}

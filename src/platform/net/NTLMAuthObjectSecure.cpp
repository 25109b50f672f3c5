/*
 * Runs the NTLM exchange for a refused request by sending it again twice: first with a negotiate
 * message, then with the answer to the server's challenge. The client carries the state between
 * the steps, as each step reads the status and headers it holds after a resend. Init must come
 * before Authenticate, which declines without a client.
 */
#include "platform/net/NTLMAuthObjectSecure.h"

#include "platform/net/Base64.h"
#include "platform/net/Crypto.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Ntlm.h"
#include "platform/net/NtlmUserFile.h"
#include "platform/veltobj/Time.h"

namespace Net {

// Both pointers are kept as they are, so the client and the credentials must outlive the calls to
// Authenticate.
void CNTLMAuthObjectSecure::Init(CHttpClient* client, const CAuthInfo* credentials,
                                 VObj::CUnicodeString userFile) {
    m_client = client;
    m_credentials = credentials;
    m_userFile = std::move(userFile);
}

bool CNTLMAuthObjectSecure::SendSecurityInfo(const std::string& token) {
    std::string encoded = Base64Encode(token);
    // The limit counts base64 characters: 765 raw bytes make 1020 and pass.
    if (encoded.size() > kMaxToken)
        return false;
    return m_client->ResendRequest(
        {m_proxy ? "Proxy-Authorization" : "Authorization", "NTLM " + encoded});
}

bool CNTLMAuthObjectSecure::ReadChallenge(std::string& token) const {
    // Among several offers, the NTLM one that carries a token.
    for (const std::string& value :
         m_client->GetResponse().FindHeaders(m_proxy ? "Proxy-Authenticate" : "WWW-Authenticate")) {
        // An offer of plain "NTLM" carries no token and is passed over.
        if (value.size() <= 5 || !EqualsNoCase(std::string_view(value).substr(0, 5), "NTLM "))
            continue;
        std::string_view text = std::string_view(value).substr(5);
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        return Base64Decode(text.substr(0, text.find('\r')), token);
    }
    return false;
}

bool CNTLMAuthObjectSecure::Authenticate(const std::string& challenge, bool proxy) {
    if (!m_client)
        return false;
    m_proxy = proxy;
    Ntlm::CIdentity identity;
    // Credentials are decisive once given: when they yield no identity, the user file is not
    // tried.
    if (m_credentials) {
        if (!m_credentials->GetUserName(identity.User) ||
            !m_credentials->GetPassword(identity.Password) ||
            !m_credentials->GetDomain(identity.Domain))
            return false;
    } else if (!ReadNtlmUserFile(m_userFile, identity)) {
        return false;
    }

    if (!SendSecurityInfo(Ntlm::MakeNegotiateMessage()))
        return false;
    int status = m_client->GetStatus();
    if (status != 401 && status != 407)
        return true; // answered without a challenge
    std::string token;
    Ntlm::CChallenge serverChallenge;
    if (!ReadChallenge(token) || !Ntlm::ParseChallengeMessage(token, serverChallenge))
        return false;
    std::string authenticate =
        Ntlm::MakeAuthenticateMessage(identity, serverChallenge, Crypto::RandomBytes(8),
                                      VObj::CTime::GetCurrentTime().GetFileTimeGmt());
    if (!SendSecurityInfo(authenticate))
        return false;
    // A second refusal marks the scheme as tried. The result is still true because the exchange
    // ran to its end; the caller finds the refusal in the status.
    status = m_client->GetStatus();
    if (status == 401 || status == 407)
        m_client->MarkSchemeTried("ntlm");
    return true;
}

} // namespace Net

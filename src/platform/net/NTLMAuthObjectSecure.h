#pragma once

#include "platform/net/AuthInfo.h"
#include "platform/net/AuthObject.h"
#include "platform/veltobj/UnicodeString.h"

#include <string>

namespace Net {

class CHttpClient;

// Answers an NTLM challenge with NTLMv2 over the same connection:
// negotiate, read the server's challenge, authenticate. The identity comes
// from the credentials when there are any, else from the NTLM user file
// (the stand-in for the current logon); without either the challenge is
// declined.
class CNTLMAuthObjectSecure : public IAuthObject {
public:
    // Longest base64 token, and header line, the object sends.
    static constexpr size_t kMaxToken = 1023;

    void Init(CHttpClient* client, const CAuthInfo* credentials,
              VObj::CUnicodeString userFile = {});
    bool Authenticate(const std::string& challenge, bool proxy) override;

private:
    bool SendSecurityInfo(const std::string& token);
    bool ReadChallenge(std::string& token) const;

    CHttpClient* m_client = nullptr;
    const CAuthInfo* m_credentials = nullptr;
    VObj::CUnicodeString m_userFile;
    bool m_proxy = false;
};

} // namespace Net

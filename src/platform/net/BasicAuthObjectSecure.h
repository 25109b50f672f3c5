#pragma once

#include "platform/net/AuthInfo.h"
#include "platform/net/AuthObject.h"

#include <string>
#include <string_view>

namespace Net {

class CHttpClient;

// Answers a Basic challenge with the user and password of the credentials.
// The challenge's realm is read (and kept) but not sent back; a challenge
// the object cannot read is declined, which leaves the server's refusal as
// the answer. Credentials that the server accepted are remembered by the
// client for the following requests.
class CBasicAuthObjectSecure : public IAuthObject {
public:
    static constexpr size_t kMaxChallenge = 1024;

    void Init(CHttpClient* client, const CAuthInfo* credentials);
    bool Authenticate(const std::string& challenge, bool proxy) override;
    const std::string& GetRealm() const { return m_realm; }

    // Reads the realm of "Basic realm=..." (none is fine); false declines.
    static bool ParseRealm(std::string_view challenge, std::string& realm);
    // user ":" password, each in ISO 8859-1 when it fits, else UTF-8.
    static std::string EncodeCredentials(const VObj::CUnicodeString& user,
                                         const VObj::CUnicodeString& password);

private:
    CHttpClient* m_client = nullptr;
    const CAuthInfo* m_credentials = nullptr;
    bool m_proxy = false;
    std::string m_realm;
};

} // namespace Net

#pragma once

#include <string>

namespace Net {

// Answers HTTP challenges of one scheme for an HTTP client. The client
// calls Authenticate for a 401 (WWW-Authenticate) or 407
// (Proxy-Authenticate) answer whose challenge names the object's scheme,
// at most once per request; the object resends the request through the
// client with its credentials. True when the request was resent and
// answered; the client's response is then that answer.
class IAuthObject {
public:
    virtual ~IAuthObject() = default;
    virtual bool Authenticate(const std::string& challenge, bool proxy) = 0;
};

} // namespace Net

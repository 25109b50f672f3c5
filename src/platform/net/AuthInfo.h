#pragma once

#include "platform/veltobj/UnicodeString.h"

namespace Net {

// The credentials an authentication object answers a challenge with.
// A text longer than kMaxLength characters is not handed over, so the
// attempt that needs it fails (the server's refusal stands).
class CAuthInfo {
public:
    static constexpr int kMaxLength = 255;

    CAuthInfo() = default;
    CAuthInfo(VObj::CUnicodeString domain, VObj::CUnicodeString user, VObj::CUnicodeString password)
        : m_domain(std::move(domain)), m_user(std::move(user)), m_password(std::move(password)) {}
    virtual ~CAuthInfo() = default;

    virtual bool GetPassword(VObj::CUnicodeString& password) const {
        return Hand(m_password, password);
    }
    virtual bool GetUserName(VObj::CUnicodeString& user) const { return Hand(m_user, user); }
    virtual bool GetDomain(VObj::CUnicodeString& domain) const { return Hand(m_domain, domain); }

private:
    static bool Hand(const VObj::CUnicodeString& from, VObj::CUnicodeString& to) {
        if (from.Length() > kMaxLength)
            return false;
        to = from;
        return true;
    }

    VObj::CUnicodeString m_domain;
    VObj::CUnicodeString m_user;
    VObj::CUnicodeString m_password;
};

} // namespace Net

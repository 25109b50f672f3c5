/*
 * Answers a Basic challenge by repeating the client's current request once with a base64
 * credentials header. Init has to supply the client and the credentials first; Authenticate then
 * reads the realm, builds the header and hands it to the client's ResendRequest. The status left
 * by that repeat decides what the client keeps: 401 or 407 marks the scheme as tried, while
 * another status makes a non-proxy header the remembered one.
 */
#include "platform/net/BasicAuthObjectSecure.h"

#include "platform/net/Base64.h"
#include "platform/net/HttpClient.h"

#include <cctype>

namespace Net {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One character above 0xff switches the whole text to UTF-8: "é" alone becomes the single byte E9,
// but "é€" becomes C3 A9 E2 82 AC.
std::string Latin1OrUtf8(const VObj::CUnicodeString& text) {
    std::string out;
    for (char16_t c : text.View()) {
        if (c > 0xff)
            return text.ToUtf8();
        out += static_cast<char>(c);
    }
    return out;
}

} // namespace

// Both pointers are kept without ownership, so the objects must outlive every call of
// Authenticate.
void CBasicAuthObjectSecure::Init(CHttpClient* client, const CAuthInfo* credentials) {
    m_client = client;
    m_credentials = credentials;
}

// The realm is emptied first and filled only at the very end, so a false result leaves it empty. A
// challenge without a realm also leaves it empty but returns true.
bool CBasicAuthObjectSecure::ParseRealm(std::string_view challenge, std::string& realm) {
    realm.clear();
    if (challenge.size() > kMaxChallenge)
        return false;
    size_t at = 0;
    while (at < challenge.size() && !IsBlank(challenge[at]))
        ++at; // the scheme word
    while (at < challenge.size() && IsBlank(challenge[at]))
        ++at;
    std::string_view rest = challenge.substr(at);
    if (rest.size() < 5)
        return true;
    for (size_t i = 0; i < 5; ++i)
        if (std::tolower(static_cast<unsigned char>(rest[i])) != "realm"[i])
            return true;
    at = 5;
    if (at < rest.size() && !IsBlank(rest[at]) && rest[at] != '=')
        return true; // another word that merely begins with "realm"
    while (at < rest.size() && (rest[at] == ' ' || rest[at] == '\t'))
        ++at;
    if (at >= rest.size() || rest[at] != '=')
        return false;
    ++at;
    while (at < rest.size() && (rest[at] == ' ' || rest[at] == '\t'))
        ++at;
    bool quoted = at < rest.size() && rest[at] == '"';
    if (quoted)
        ++at;
    std::string value;
    bool closed = false;
    for (; at < rest.size(); ++at) {
        char c = rest[at];
        // Inside quotes a backslash stands for the character after it, so "a\"b" yields a"b and
        // the inner quote does not end the value.
        if (quoted && c == '\\' && at + 1 < rest.size()) {
            value += rest[++at];
        } else if (quoted && c == '"') {
            closed = true;
            ++at;
            break;
        } else {
            value += c;
        }
        if (value.size() >= kMaxChallenge)
            return false;
    }
    if (quoted && !closed)
        return false;
    if (closed && at < rest.size())
        return false; // text after the closing quote
    realm = std::move(value);
    return true;
}

std::string CBasicAuthObjectSecure::EncodeCredentials(const VObj::CUnicodeString& user,
                                                      const VObj::CUnicodeString& password) {
    return Latin1OrUtf8(user) + ":" + Latin1OrUtf8(password);
}

bool CBasicAuthObjectSecure::Authenticate(const std::string& challenge, bool proxy) {
    if (!m_client || !m_credentials)
        return false;
    m_proxy = proxy;
    if (!ParseRealm(challenge, m_realm))
        return false;
    VObj::CUnicodeString user;
    VObj::CUnicodeString password;
    if (!m_credentials->GetUserName(user) || !m_credentials->GetPassword(password))
        return false;
    CHttpHeader header{proxy ? "Proxy-Authorization" : "Authorization",
                       "Basic " + Base64Encode(EncodeCredentials(user, password))};
    if (!m_client->ResendRequest(header))
        return false;
    int status = m_client->GetStatus();
    if (status == 401 || status == 407)
        m_client->MarkSchemeTried("basic");
    else if (!proxy)
        m_client->SetRememberedAuthorization(header);
    // True means that the repeat was answered, even if the answer was another refusal.
    return true;
}

} // namespace Net

/*
 * Splits an http or https URL into scheme, host, port and path, puts the parts together again, and
 * works out where a Location value leads. Text with a scheme or a leading "//" goes through Parse,
 * which does the checking; Resolve swaps just the path for other locations. Both fill a local
 * result and assign it last, so a false answer leaves the caller's object as it was.
 */
#include "platform/net/Url.h"

#include <algorithm>
#include <cctype>

namespace Net {

namespace {

std::string Lower(std::string_view text) {
    std::string result(text);
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char above 0x7f can have.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool HasBadCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

bool ParsePort(std::string_view text, int& port) {
    // Five digits at most keep the value at or below 99999, so the sum cannot overflow before the
    // range check.
    if (text.empty() || text.size() > 5)
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

} // namespace

bool CUrl::IsSameOrigin(const CUrl& other) const {
    // Parse stores the scheme in lower case but the host as written, so only the hosts need
    // folding here.
    return Scheme == other.Scheme && Lower(Host) == Lower(other.Host) && Port == other.Port;
}

std::string CUrl::GetHostHeader() const {
    // A colon in the host can only be an IPv6 literal, whose brackets Parse removed; without them
    // the port could not be told apart.
    std::string host = Host.find(':') != std::string::npos ? "[" + Host + "]" : Host;
    if (Port != 80)
        host += ":" + std::to_string(Port);
    return host;
}

std::string CUrl::ToString() const {
    std::string host = Host.find(':') != std::string::npos ? "[" + Host + "]" : Host;
    std::string text = Scheme + "://" + host;
    if (!HasDefaultPort())
        text += ":" + std::to_string(Port);
    return text + PathAndQuery;
}

bool CUrl::Parse(std::string_view text, CUrl& url) {
    if (HasBadCharacter(text))
        return false;
    size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos)
        return false;
    CUrl result;
    result.Scheme = Lower(text.substr(0, schemeEnd));
    if (result.Scheme != "http" && result.Scheme != "https")
        return false;
    std::string_view rest = text.substr(schemeEnd + 3);
    size_t pathStart = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, pathStart);
    std::string_view path = pathStart == std::string_view::npos ? "" : rest.substr(pathStart);
    // Credentials in the URL are not ours to send anywhere.
    if (authority.find('@') != std::string_view::npos)
        return false;
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        // "[::1]:8080" gives the host "::1" and leaves ":8080"; after the bracket only a colon
        // with a port may follow.
        result.Host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return false;
            portText = after.substr(1);
            if (portText.empty())
                return false;
        }
    } else {
        size_t colon = authority.find(':');
        result.Host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty())
                return false;
        }
    }
    if (result.Host.empty())
        return false;
    // The scheme's default goes in first; ParsePort overwrites it only when the URL names a valid
    // port.
    result.Port = result.IsSecure() ? 443 : 80;
    if (!portText.empty() && !ParsePort(portText, result.Port))
        return false;
    size_t fragment = path.find('#');
    if (fragment != std::string_view::npos)
        path = path.substr(0, fragment);
    result.PathAndQuery = path.empty() ? "/" : std::string(path);
    if (result.PathAndQuery.front() == '?')
        result.PathAndQuery.insert(0, "/");
    url = std::move(result);
    return true;
}

bool CUrl::Resolve(std::string_view location, CUrl& target) const {
    if (location.empty() || HasBadCharacter(location))
        return false;
    size_t colon = location.find(':');
    size_t slash = location.find('/');
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash))
        return Parse(location, target); // a URL with a scheme of its own
    // This test must precede the one for a single slash, or the host would be taken for part of a
    // path.
    if (location.substr(0, 2) == "//")
        return Parse(Scheme + ":" + std::string(location), target);
    CUrl result = *this;
    if (location.front() == '/') {
        result.PathAndQuery = std::string(location);
    } else {
        // The query goes before the last slash is sought, as it may hold slashes itself: from
        // "/a/b.dll?p=/x", the location "c.html" leads to "/a/c.html".
        std::string base = PathAndQuery.substr(0, PathAndQuery.find('?'));
        base = base.substr(0, base.rfind('/') + 1);
        result.PathAndQuery = base + std::string(location);
    }
    size_t fragment = result.PathAndQuery.find('#');
    if (fragment != std::string::npos)
        result.PathAndQuery.erase(fragment);
    target = std::move(result);
    return true;
}

} // namespace Net

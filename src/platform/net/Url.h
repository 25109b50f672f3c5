#pragma once

#include <string>
#include <string_view>

namespace Net {

// An http or https URL split into the parts a request needs. Host names are
// kept as written (IPv6 literals without their brackets); the path keeps its
// query ("/a/b.dll?Handler=X").
struct CUrl {
    std::string Scheme; // "http" or "https", lower case
    std::string Host;
    int Port = 0;
    std::string PathAndQuery = "/";

    bool IsSecure() const { return Scheme == "https"; }
    // The default port of the scheme is implied when the URL names none.
    bool HasDefaultPort() const { return Port == (IsSecure() ? 443 : 80); }
    // Same scheme, host (without regard to case) and port.
    bool IsSameOrigin(const CUrl& other) const;
    // The value of the Host header: the host, and ":" and the port unless
    // the port is 80.
    std::string GetHostHeader() const;
    std::string ToString() const;

    // False for another scheme, an empty host, a bad port or characters
    // that cannot be in a URL (blanks, control characters).
    static bool Parse(std::string_view text, CUrl& url);
    // A Location header relative to this URL: absolute URL, "//host/path",
    // "/path" or a path relative to the current folder.
    bool Resolve(std::string_view location, CUrl& target) const;
};

} // namespace Net

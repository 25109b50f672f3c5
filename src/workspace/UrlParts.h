#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

// A URL split into its parts: scheme://[user[:password]@]host[:port][path]
// [?query or #fragment]. The FTP export takes the host and the folder from
// it; the workspace shows FTP destinations with it.
class CUrlParts {
public:
    // The scheme numbers.
    static constexpr int32_t SchemeUnknown = -1;
    static constexpr int32_t SchemeFtp = 1;
    static constexpr int32_t SchemeHttp = 3;
    static constexpr int32_t SchemeHttps = 4;

    VObj::CUnicodeString Scheme; // as written ("ftp")
    int32_t Port = 0;            // the given port, else the scheme's default
    int32_t SchemeType = SchemeUnknown;
    VObj::CUnicodeString HostName;
    VObj::CUnicodeString UrlPath; // from its first "/", empty when none
    VObj::CUnicodeString UserName;
    VObj::CUnicodeString Password;
    VObj::CUnicodeString Extra; // the query or fragment with its "?" or "#"

    // Clears the parts, then splits the URL. Schemes: ftp, http and https,
    // in any letter case. A URL that does not split (no scheme or another
    // one, no "//", an empty host or one with characters a host name
    // cannot have, a port that is not 1 to 65535, a control character
    // anywhere) raises ERR_PL_INVALID_URL with the URL; the parts are then
    // cleared.
    void Parse(const VObj::CUnicodeString& url);
};

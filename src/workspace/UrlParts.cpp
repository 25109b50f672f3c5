/*
 * Splits a URL from left to right: scheme, authority up to the first "/", "?" or "#", then path
 * and the rest. The authority is divided again into user name, password, host and port. SplitUrl
 * fills the parts as it goes and stops at the first error, so Parse clears them after a failure.
 * The parts are raw text; percent escapes are not decoded.
 */
#include "workspace/UrlParts.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/batchtypes.h"

using VObj::CUnicodeString;

namespace {

bool IsAsciiLetterOrDigit(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Letters outside ASCII are refused, so an international host name has to arrive in its ASCII
// form.
bool IsHostCharacter(char16_t c) {
    return IsAsciiLetterOrDigit(c) || c == u'-' || c == u'.' || c == u'_';
}

bool IsIpv6Character(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') ||
           c == u':' || c == u'.';
}

// Host name, or an IPv6 literal in brackets, with an optional ":port".
bool SplitHostAndPort(const CUnicodeString& text, CUnicodeString& host, CUnicodeString& port) {
    int portColon = -1;
    if (text.StartsWith(u"[")) {
        int close = text.Find(u']');
        // Covers both a missing "]" (-1) and empty brackets, where "]" is at index 1.
        if (close < 2)
            return false;
        for (int i = 1; i < close; ++i) {
            if (!IsIpv6Character(text[i]))
                return false;
        }
        // The brackets stay part of the host: "[::1]:21" gives the host "[::1]" and the port "21".
        host = text.Left(close + 1);
        if (close + 1 < text.Length()) {
            if (text[close + 1] != u':')
                return false;
            portColon = close + 1;
        }
    } else {
        // Without brackets the last colon starts the port. An IPv6 address written bare, such as
        // "::1", leaves ":" as the host and is refused by the character check below.
        portColon = text.ReverseFind(u':');
        host = portColon >= 0 ? text.Left(portColon) : text;
        if (host.IsEmpty())
            return false;
        for (int i = 0; i < host.Length(); ++i) {
            if (!IsHostCharacter(host[i]))
                return false;
        }
    }
    // A colon with nothing after it also gives an empty port, which SplitUrl treats like no port
    // at all.
    port = portColon >= 0 ? text.Mid(portColon + 1) : CUnicodeString();
    return true;
}

int32_t DefaultPort(int32_t schemeType) {
    switch (schemeType) {
    case CUrlParts::SchemeFtp:
        return 21;
    case CUrlParts::SchemeHttp:
        return 80;
    default:
        return 443;
    }
}

bool SplitUrl(const CUnicodeString& url, CUrlParts& parts) {
    for (int i = 0; i < url.Length(); ++i) {
        if (url[i] < 0x20 || url[i] == 0x7f)
            return false;
    }
    // A colon at index 0 would mean an empty scheme, so it fails like a missing one.
    int colon = url.Find(u':');
    if (colon <= 0 || url.Mid(colon + 1, 2) != u"//")
        return false;
    CUnicodeString scheme = url.Left(colon);
    CUnicodeString lower = scheme.Lower();
    if (lower == u"ftp")
        parts.SchemeType = CUrlParts::SchemeFtp;
    else if (lower == u"http")
        parts.SchemeType = CUrlParts::SchemeHttp;
    else if (lower == u"https")
        parts.SchemeType = CUrlParts::SchemeHttps;
    else
        return false;
    parts.Scheme = scheme;

    int start = colon + 3;
    int end = url.FindOneOf(u"/?#", start);
    if (end < 0)
        end = url.Length();
    CUnicodeString authority = url.Mid(start, end - start);
    int at = authority.ReverseFind(u'@');
    if (at >= 0) {
        CUnicodeString userInfo = authority.Left(at);
        int passwordColon = userInfo.Find(u':');
        parts.UserName = passwordColon >= 0 ? userInfo.Left(passwordColon) : userInfo;
        if (passwordColon >= 0)
            parts.Password = userInfo.Mid(passwordColon + 1);
        authority = authority.Mid(at + 1);
    }
    CUnicodeString port;
    if (!SplitHostAndPort(authority, parts.HostName, port))
        return false;
    parts.Port = DefaultPort(parts.SchemeType);
    if (!port.IsEmpty()) {
        int32_t number = 0;
        for (int i = 0; i < port.Length(); ++i) {
            if (port[i] < u'0' || port[i] > u'9')
                return false;
        }
        // The length limit comes before the conversion, so the number is at most 99999 and cannot
        // overflow. It also refuses long zero padding such as "000021".
        if (port.Length() > 5 || !port.Value(number) || number < 1 || number > 65535)
            return false;
        parts.Port = number;
    }

    CUnicodeString rest = url.Mid(end);
    int extra = rest.FindOneOf(u"?#");
    parts.UrlPath = extra >= 0 ? rest.Left(extra) : rest;
    if (extra >= 0)
        parts.Extra = rest.Mid(extra);
    return true;
}

} // namespace

// The parts are cleared before the URL is read, so `url` must not refer to a member of this same
// object.
void CUrlParts::Parse(const CUnicodeString& url) {
    *this = CUrlParts();
    if (!SplitUrl(url, *this)) {
        *this = CUrlParts();
        VObj::GenerateCheck(ERR_PL_INVALID_URL, url);
    }
}

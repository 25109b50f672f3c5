/*
 * Covers the three text functions behind server errors, each with a table of inputs and results
 * and without a server. They translate a message id sent by the server, build the operator's text
 * from client state, HTTP status and system error, and cut an address down to its server part.
 */
#include "server/ServerErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

TEST(ServerErrorTextTest, TranslateServerText_Table) {
    // The first word is the message id, the rest are parameters split at spaces, with quoted ones
    // kept whole and their quotation marks shown. Parameters too many are dropped, as d and e in
    // the first case, and a missing one stays empty. A leading space, an unclosed quotation mark
    // or an unknown id returns the text unchanged.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"ERR_PL_SERVER_FILE_ABSENT 'a b' c d e", u"The server 'a b' has no file c."},
        {u"ERR_PL_SERVER_FILE_ABSENT \"x y\"", u"The server \"x y\" has no file ."},
        {u"MSG_PL_SERVER_TIMEOUT", u"Timeout occurred."},
        {u"  ERR_PL_SERVER_FILE_ABSENT  s1   f1  ", u"  ERR_PL_SERVER_FILE_ABSENT  s1   f1  "},
        {u"ERR_PL_SERVER_FILE_ABSENT \"unclosed", u"ERR_PL_SERVER_FILE_ABSENT \"unclosed"},
        {u"ERR_UNKNOWN_TO_THE_STATION 1 2", u"ERR_UNKNOWN_TO_THE_STATION 1 2"},
        {u"Server busy", u"Server busy"},
        {u"", u""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TranslateServerText(text), VObj::CUnicodeString(expected))
            << VObj::CUnicodeString(text).ToUtf8();
}

TEST(ServerErrorTextTest, FormatServerErrorText_Table) {
    const VObj::CUnicodeString first = u"Error communicating with the server http://h:81.";
    // States 6 and 7 add the HTTP status, with words for 401 and 500 but not for 302. State 5 adds
    // the system error if there is one and otherwise nothing, even with status 200. State 10
    // reports an unreadable answer.
    struct {
        int State;
        int Status;
        int System;
        VObj::CUnicodeString Expected;
    } cases[] = {
        {6, 401, 0, first + u"\n (HTTP Error 401 - Unauthorized)"},
        {6, 302, 0, first + u"\n (HTTP Error 302)"},
        {7, 500, 0, first + u"\n (HTTP Error 500 - Internal Server Error)"},
        {5, -1, 0, first},
        {5, 200, 0, first},
        {5, -1, ETIMEDOUT, first + u"\n Timeout occurred."},
        {5, -1, ENOTCONN, first + u"\n " + VObj::CUnicodeString(std::strerror(ENOTCONN))},
        {10, 200, 0, first + u"\n The server's answer could not be read."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatServerErrorText(c.State, c.Status, u"http://h:81", c.System), c.Expected)
            << c.Status << " " << c.System;
    // A detail text given by the caller takes the place of the system's own words for the error
    // number.
    EXPECT_EQ(FormatServerErrorText(5, -1, u"s", EPROTO, u"The certificate expired."),
              VObj::CUnicodeString(u"Error communicating with the server s.\n The certificate "
                                   u"expired."));
}

TEST(ServerErrorTextTest, GetServerPartOfUrl_Table) {
    // The cut is at the first slash after the scheme's two slashes, so the port stays. Without a
    // scheme the text is returned whole, even if it contains a slash.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"https://h:8443/Hollinder/Server/WebServices.dll?Handler=Version2", u"https://h:8443"},
        {u"http://h", u"http://h"},
        {u"no scheme/path", u"no scheme/path"},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(GetServerPartOfUrl(url), VObj::CUnicodeString(expected));
}

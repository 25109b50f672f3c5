/*
 * Checks that an address is split into scheme, host, port, path, user, password and extra text,
 * and that a refused address raises the invalid-URL error and leaves the parts cleared.
 */
#include "workspace/UrlParts.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/batchtypes.h"

#include <gtest/gtest.h>

TEST(UrlPartsTest, Parse_Splits) {
    // Without a port the scheme supplies it: 21 for ftp, 80 for http. The user part ends at the
    // last "@", so "a@b@host" gives user "a@b", and the password starts after the first ":", so
    // "u:p:w" gives "u" and "p:w". The host keeps its upper and lower case.
    struct {
        const char* Url;
        int32_t SchemeType;
        const char* Host;
        int32_t Port;
        const char* Path;
        const char* User;
        const char* Password;
        const char* Extra;
    } cases[] = {
        {"ftp://host/dir/sub", CUrlParts::SchemeFtp, "host", 21, "/dir/sub", "", "", ""},
        {"FTP://u:p:w@Host.example:2121", CUrlParts::SchemeFtp, "Host.example", 2121, "", "u",
         "p:w", ""},
        {"http://a@b@host/x?q=1#f", CUrlParts::SchemeHttp, "host", 80, "/x", "a@b", "", "?q=1#f"},
        {"https://[::1]:8443/", CUrlParts::SchemeHttps, "[::1]", 8443, "/", "", "", ""},
        {"ftp://host/a b#frag", CUrlParts::SchemeFtp, "host", 21, "/a b", "", "", "#frag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Url);
        CUrlParts parts;
        parts.Parse(c.Url);
        EXPECT_EQ(parts.SchemeType, c.SchemeType);
        EXPECT_EQ(parts.HostName.ToUtf8(), c.Host);
        EXPECT_EQ(parts.Port, c.Port);
        EXPECT_EQ(parts.UrlPath.ToUtf8(), c.Path);
        EXPECT_EQ(parts.UserName.ToUtf8(), c.User);
        EXPECT_EQ(parts.Password.ToUtf8(), c.Password);
        EXPECT_EQ(parts.Extra.ToUtf8(), c.Extra);
    }
}

TEST(UrlPartsTest, Parse_Refused_ClearsParts) {
    const char* refused[] = {
        "",
        "host/dir",
        "ftp:host",
        "gopher://host/",
        "ftp:///dir",
        "ftp://ho st/",
        "ftp://host:0/",
        "ftp://host:65536/",
        "ftp://h:x/",
        "ftp://host/\r\nQUIT",
        "ftp://ho\\st/",
        "ftp://[zz]/",
        "ftp://[::1]x/",
        "ftp://host:+21/",
    };
    for (const char* url : refused) {
        CUrlParts parts;
        // Fills the parts with a good address first. Otherwise an empty host after the failure
        // would not prove that Parse cleared anything.
        parts.Parse("ftp://before/x");
        try {
            parts.Parse(url);
            ADD_FAILURE() << "accepted: " << url;
        } catch (const VObj::CCheckException& e) {
            EXPECT_EQ(e.GetErrorId(), ERR_PL_INVALID_URL) << url;
        }
        EXPECT_TRUE(parts.HostName.IsEmpty()) << url;
        EXPECT_EQ(parts.SchemeType, CUrlParts::SchemeUnknown) << url;
    }
}

/*
 * Table tests for URL parsing, the Host header, the resolving of redirect targets and Base64. Each
 * works on plain strings without a network, and most rows pin down one accepted form or one
 * refusal.
 */
#include "platform/net/Url.h"
#include "platform/net/Base64.h"

#include <gtest/gtest.h>

using Net::CUrl;

TEST(UrlTest, Parse_Table) {
    struct {
        const char* Text;
        bool Ok;
        const char* Scheme;
        const char* Host;
        int Port;
        const char* Path;
    } cases[] = {
        {"http://server/Hollinder/Server/WebServices.dll?Handler=Version2", true, "http", "server",
         80, "/Hollinder/Server/WebServices.dll?Handler=Version2"},
        {"HTTPS://Server:8443", true, "https", "Server", 8443, "/"},
        {"http://[::1]:81/a#frag", true, "http", "::1", 81, "/a"},
        {"http://host?q", true, "http", "host", 80, "/?q"},
        {"ftp://host/", false, "", "", 0, ""},
        {"http://", false, "", "", 0, ""},
        {"http://host:0/", false, "", "", 0, ""},
        {"http://host:99999/", false, "", "", 0, ""},
        {"http://host:/", false, "", "", 0, ""},
        {"http://user:pw@host/", false, "", "", 0, ""},
        {"http://ho st/", false, "", "", 0, ""},
        {"http://host/a\r\nX: y", false, "", "", 0, ""},
        {"server/path", false, "", "", 0, ""},
    };
    for (const auto& c : cases) {
        CUrl url;
        ASSERT_EQ(CUrl::Parse(c.Text, url), c.Ok) << c.Text;
        // A refused row has no fields worth comparing; its zeros and empty strings are fillers.
        if (!c.Ok)
            continue;
        EXPECT_EQ(url.Scheme, c.Scheme);
        EXPECT_EQ(url.Host, c.Host);
        EXPECT_EQ(url.Port, c.Port);
        EXPECT_EQ(url.PathAndQuery, c.Path);
    }
}

TEST(UrlTest, HostHeader_PortAddedUnless80) {
    CUrl url;
    ASSERT_TRUE(CUrl::Parse("http://h/", url));
    EXPECT_EQ(url.GetHostHeader(), "h");
    ASSERT_TRUE(CUrl::Parse("https://h/", url));
    // Port 443 is written out even though it is the https default; only 80 is left off. The
    // brackets that Parse removed from an IPv6 host come back here.
    EXPECT_EQ(url.GetHostHeader(), "h:443");
    ASSERT_TRUE(CUrl::Parse("http://[::1]:8080/", url));
    EXPECT_EQ(url.GetHostHeader(), "[::1]:8080");
}

TEST(UrlTest, Resolve_LocationForms) {
    CUrl base;
    ASSERT_TRUE(CUrl::Parse("https://h:8443/dir/file.dll?Handler=V2", base));
    // A relative name replaces "file.dll" and drops the base query. "//elsewhere/p" takes over
    // only the scheme, so port 8443 is not carried to the other host.
    const std::pair<const char*, const char*> cases[] = {
        {"/other?x=1", "https://h:8443/other?x=1"},
        {"next.dll", "https://h:8443/dir/next.dll"},
        {"//elsewhere/p", "https://elsewhere/p"},
        {"http://plain:81/q", "http://plain:81/q"},
    };
    for (const auto& [location, expected] : cases) {
        CUrl target;
        ASSERT_TRUE(base.Resolve(location, target)) << location;
        EXPECT_EQ(target.ToString(), expected);
    }
    CUrl target;
    EXPECT_FALSE(base.Resolve("", target));
    // An absolute address with a scheme that can't be requested is an error, not a relative path.
    EXPECT_FALSE(base.Resolve("mailto:x@y", target));
}

TEST(Base64Test, RoundTripAndRefusals) {
    // Lengths 0 to 4 go through each padding: one byte needs two signs, two bytes need one, three
    // need none. The last string starts with a null byte, hence its explicit length.
    for (std::string bytes : {std::string(), std::string("f"), std::string("fo"),
                              std::string("foo"), std::string("\0\xff\x10\x80", 4)}) {
        std::string decoded;
        ASSERT_TRUE(Net::Base64Decode(Net::Base64Encode(bytes), decoded));
        EXPECT_EQ(decoded, bytes);
    }
    EXPECT_EQ(Net::Base64Encode("Aladdin:open sesame"), "QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    std::string decoded;
    // Line breaks and spaces between the characters are skipped.
    EXPECT_TRUE(Net::Base64Decode("QWxh\r\nZGRp bg==", decoded));
    EXPECT_EQ(decoded, "Aladdin");
    // In turn: an incomplete group, padding before data, three padding signs, data after padding,
    // and a character outside the alphabet.
    for (const char* bad : {"QWx", "QW=x", "Q===", "QQ==QQ==", "QW!h"})
        EXPECT_FALSE(Net::Base64Decode(bad, decoded)) << bad;
}

#include "platform/net/BasicAuthObjectSecure.h"

#include <gtest/gtest.h>

using Net::CBasicAuthObjectSecure;

TEST(BasicAuthObjectSecureTest, ParseRealm_Table) {
    struct {
        std::string Challenge;
        bool Accepted;
        const char* Realm;
    } cases[] = {
        {"Basic realm=\"Hollinder\"", true, "Hollinder"},
        {"Basic realm=\"a\\\"b\"", true, "a\"b"},
        {"basic  REALM = \"x y\"", true, "x y"},
        {"Basic", true, ""},
        {"Basic charset=\"UTF-8\"", true, ""},
        {"Basic realms=\"x\"", true, ""},
        {"Basic realm=\"a\" charset=\"UTF-8\"", false, ""},
        {"Basic realm \"a\"", false, ""},
        {"Basic realm=\"unclosed", false, ""},
        {"Basic realm=plain", true, "plain"},
        {"Basic realm=\"" + std::string(1020, 'r') + "\"", false, ""},
        {std::string("Basic ") + std::string(1030, ' '), false, ""},
    };
    for (const auto& c : cases) {
        std::string realm;
        EXPECT_EQ(CBasicAuthObjectSecure::ParseRealm(c.Challenge, realm), c.Accepted)
            << c.Challenge;
        if (c.Accepted) {
            EXPECT_EQ(realm, c.Realm);
        }
    }
}

TEST(BasicAuthObjectSecureTest, EncodeCredentials_Latin1WhenItFits) {
    EXPECT_EQ(CBasicAuthObjectSecure::EncodeCredentials(u"J\u00fcrgen", u"pw"), "J\xfcrgen:pw");
    EXPECT_EQ(CBasicAuthObjectSecure::EncodeCredentials(u"\u0141ukasz", u"pw"), "\xc5\x81ukasz:pw");
}

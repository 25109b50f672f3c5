#include "foundation/PasswordScrambling.h"

#include "foundation/Setup.h"
#include "foundation/SharedDefs.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>

using VObj::CUnicodeString;

namespace {

class PasswordScramblingTest : public TestSupport::CIsolatedEnvironment {};

bool IsSelectorDigits(const CUnicodeString& text) {
    for (char16_t c : text.Str())
        if (c < u'0' || c > u'2')
            return false;
    return true;
}

} // namespace

TEST_F(PasswordScramblingTest, ProtectThenUnprotectGivesTheTextBack) {
    std::vector<CUnicodeString> texts = {
        u"", u"s", u"secret", u"with;semicolon", u"Grüße €", CUnicodeString(40, u';')};
    // Every character at every key position, the ones a key maps to 0 or ';' included.
    std::u16string all;
    for (char32_t c = 1; c < 0x10000; c += 1)
        all += static_cast<char16_t>(c);
    texts.push_back(all);
    std::mt19937 random(7);
    for (int n = 0; n < 20; ++n) {
        std::u16string text;
        for (int i = 0; i < 1 + n * 3; ++i)
            text += static_cast<char16_t>(random() % 0x10000);
        texts.push_back(text);
    }
    for (const CUnicodeString& text : texts) {
        CUnicodeString protectedText = ScramblePassword(text, true);
        ASSERT_EQ(protectedText.Length(), 2 * text.Length());
        int n = text.Length();
        EXPECT_TRUE(IsSelectorDigits(protectedText.Mid(n)));
        for (int i = 0; i < n; ++i) {
            EXPECT_NE(protectedText[i], 0) << i;
            EXPECT_NE(protectedText[i], u';') << i;
        }
        EXPECT_EQ(ScramblePassword(protectedText, false), text);
    }
}

TEST_F(PasswordScramblingTest, ProtectedAsciiStaysInCharactersXmlCarries) {
    CUnicodeString ascii;
    for (char16_t c = 0x20; c < 0x7f; ++c)
        ascii += c;
    CUnicodeString protectedText = ScramblePassword(ascii, true);
    for (int i = 0; i < ascii.Length(); ++i)
        EXPECT_TRUE(protectedText[i] >= 0xE000 && protectedText[i] <= 0xFFFD) << i;
}

TEST_F(PasswordScramblingTest, TextThatIsNoProtectedFormComesBackUnchanged) {
    const char16_t* texts[] = {u"abc", u"ab03", u"abcd", u"ab1x", u"ab-1"};
    for (const char16_t* text : texts)
        EXPECT_EQ(ScramblePassword(text, false), CUnicodeString(text));
    EXPECT_EQ(ScramblePassword(u"", false), CUnicodeString());
}

TEST_F(PasswordScramblingTest, ServersCredentialsSplitAtTheFirstSemicolon) {
    VObj::CSetup<CUnicodeString> auth(SettingSectionShell, SettingServersAuth, u"");
    CUnicodeString user = u"stale";
    CUnicodeString password = u"stale";
    GetServersCredentials(user, password);
    EXPECT_TRUE(user.IsEmpty());
    EXPECT_TRUE(password.IsEmpty());

    auth.Set(u"operator;" + ScramblePassword(u"pa;ss", true));
    GetServersCredentials(user, password);
    EXPECT_EQ(user.ToUtf8(), "operator");
    EXPECT_EQ(password.ToUtf8(), "pa;ss");

    struct Case {
        const char* Stored;
        const char* User;
        const char* Password;
    } cases[] = {{"alone", "alone", ""}, {"name;", "name", ""}, {";odd", "", "odd"}};
    for (const Case& c : cases) {
        auth.Set(c.Stored);
        GetServersCredentials(user, password);
        EXPECT_EQ(user.ToUtf8(), c.User) << c.Stored;
        EXPECT_EQ(password.ToUtf8(), c.Password) << c.Stored;
    }
}

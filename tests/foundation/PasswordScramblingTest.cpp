/*
 * Runs passwords through ScramblePassword in both directions and checks that the protected form
 * survives the places it is stored in. Protecting with true doubles the length: scrambled
 * characters first, then as many selector digits. Passing false undoes this, or returns the text
 * untouched if it does not have that shape. The later tests send protected text through an XML
 * file and through the stored server credentials, where a semicolon separates user and password.
 */
#include "foundation/PasswordScrambling.h"

#include "foundation/Setup.h"
#include "foundation/SharedDefs.h"
#include "foundation/XmlSerialization.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>

using VObj::CUnicodeString;

namespace {

class PasswordScramblingTest : public TestSupport::CIsolatedEnvironment {};

// Accepts the digits 0 to 2. Empty text passes too, which the empty password needs.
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
    // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and never end the
    // loop.
    for (char32_t c = 1; c < 0x10000; c += 1)
        all += static_cast<char16_t>(c);
    texts.push_back(all);
    // The fixed seed gives the same texts on each run, so a failure can be repeated. Lengths go
    // from 1 to 58.
    std::mt19937 random(7);
    for (int n = 0; n < 20; ++n) {
        std::u16string text;
        for (int i = 0; i < 1 + n * 3; ++i)
            text += static_cast<char16_t>(random() % 0x10000);
        texts.push_back(text);
    }
    for (const CUnicodeString& text : texts) {
        CUnicodeString protectedText = ScramblePassword(text, true);
        // "secret" has 6 characters, so its protected form has 12, with the selector digits
        // starting at index 6.
        ASSERT_EQ(protectedText.Length(), 2 * text.Length());
        int n = text.Length();
        EXPECT_TRUE(IsSelectorDigits(protectedText.Mid(n)));
        for (int i = 0; i < n; ++i) {
            EXPECT_NE(protectedText[i], 0) << i;
            // A semicolon here would be taken for part of the separator syntax in the stored
            // credentials.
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
    // Looks at the scrambled half alone; the digits behind it are plain ASCII. The range starts
    // just above the surrogates and stops short of U+FFFE.
    for (int i = 0; i < ascii.Length(); ++i)
        EXPECT_TRUE(protectedText[i] >= 0xE000 && protectedText[i] <= 0xFFFD) << i;
}

// Every password reads back as it was typed after its protected form went
// through a file or the settings: the protection never yields what the XML
// layer or the settings store would replace (a lone surrogate, U+FFFE,
// U+FFFF), whatever the text, characters beyond the BMP included.
TEST_F(PasswordScramblingTest, EveryUnicodeText_ReadsBackFromFilesAndSettings) {
    std::vector<CUnicodeString> texts;
    std::u16string chunk;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        if (c < 0x10000) {
            chunk += static_cast<char16_t>(c);
        } else {
            // Splits the character into a surrogate pair: U+1F600 leaves 0xF600, which gives
            // 0xD83D and 0xDE00.
            chunk += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            chunk += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        // Tested after a whole character, so a pair is not torn apart; a chunk ending in a pair
        // may have 998 units. The second condition stores the shorter last chunk.
        if (chunk.size() >= 997 || c == 0x10FFFF) {
            texts.push_back(chunk);
            chunk.clear();
        }
    }
    TestSupport::CTempFolder folder;
    const CUnicodeString path = folder.File(u"passwords.xml");
    {
        // This document is gone before the file is loaded, so the comparison below works on what
        // was really written.
        Xml::CDocument document = CreateXmlDocument();
        Xml::CElement root = GetOrCreateRootElement(document, false, u"Passwords");
        for (const CUnicodeString& text : texts)
            AppendTextElement(root, u"Password", ScramblePassword(text, true));
        SaveXmlDocument(document, path);
    }
    Xml::CDocument document = CreateXmlDocument();
    ASSERT_TRUE(LoadXmlDocument(document, path));
    int index = 0;
    for (Xml::CElement element :
         GetOrCreateRootElement(document, true, {}).ChildElements(u"Password")) {
        // Stops before texts is indexed past its end if the file holds too many elements.
        ASSERT_LT(index, static_cast<int>(texts.size()));
        EXPECT_TRUE(ScramblePassword(ReadElementText(element), false) == texts[index])
            << "text " << index;
        ++index;
    }
    EXPECT_EQ(index, static_cast<int>(texts.size()));

    // The stored server credentials, for the stretches at risk.
    VObj::CSetup<CUnicodeString> auth(SettingSectionShell, SettingServersAuth, u"");
    for (int i : {0, 14, 15, 16, 64, 65, 66, 200, static_cast<int>(texts.size()) - 1}) {
        auth.Set(u"operator;" + ScramblePassword(texts[i], true));
        CUnicodeString user, password;
        GetServersCredentials(user, password);
        EXPECT_EQ(user, u"operator");
        EXPECT_TRUE(password == texts[i]) << "text " << i;
    }
}

TEST_F(PasswordScramblingTest, TextThatIsNoProtectedFormComesBackUnchanged) {
    // One odd length, then halves whose second part is not made of digits 0 to 2: "ab03" fails on
    // its 3.
    const char16_t* texts[] = {u"abc", u"ab03", u"abcd", u"ab1x", u"ab-1"};
    for (const char16_t* text : texts)
        EXPECT_EQ(ScramblePassword(text, false), CUnicodeString(text));
    EXPECT_EQ(ScramblePassword(u"", false), CUnicodeString());
}

TEST_F(PasswordScramblingTest, ServersCredentialsSplitAtTheFirstSemicolon) {
    VObj::CSetup<CUnicodeString> auth(SettingSectionShell, SettingServersAuth, u"");
    // Stale contents show that both outputs are cleared when nothing is stored.
    CUnicodeString user = u"stale";
    CUnicodeString password = u"stale";
    GetServersCredentials(user, password);
    EXPECT_TRUE(user.IsEmpty());
    EXPECT_TRUE(password.IsEmpty());

    // The semicolon in the password disappears in the protected form, so the first one found is
    // the separator.
    auth.Set(u"operator;" + ScramblePassword(u"pa;ss", true));
    GetServersCredentials(user, password);
    EXPECT_EQ(user.ToUtf8(), "operator");
    EXPECT_EQ(password.ToUtf8(), "pa;ss");

    struct Case {
        const char* Stored;
        const char* User;
        const char* Password;
    } cases[] = {{"alone", "alone", ""}, {"name;", "name", ""}, {";odd", "", "odd"}};
    // Without a separator the whole text is the user. "odd" is no protected form and so comes back
    // as it is.
    for (const Case& c : cases) {
        auth.Set(c.Stored);
        GetServersCredentials(user, password);
        EXPECT_EQ(user.ToUtf8(), c.User) << c.Stored;
        EXPECT_EQ(password.ToUtf8(), c.Password) << c.Stored;
    }
}

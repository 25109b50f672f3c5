#include "foundation/PasswordScrambling.h"

#include "foundation/Setup.h"
#include "foundation/SharedDefs.h"

using VObj::CUnicodeString;

namespace {

constexpr int KeyLength = 13;
constexpr char16_t Semicolon = u';';

// Private-use characters: an ASCII password XORed with them stays a
// printable character that XML carries. Key 1 differs from key 0 (and from
// key 0 XOR ';') at every position, so a position that key 0 cannot serve is
// always served by key 1 and key 2 is never needed: no position can become
// a zero character.
const char16_t* const BuiltInKeys[3] = {
    u"\uE0B3\uE0E4\uE006\uE0B2\uE00D\uE0E9\uE0BA\uE068\uE013\uE00D\uE0A1\uE039\uE06D",
    u"\uE1EB\uE122\uE1ED\uE18C\uE1AD\uE1F4\uE15E\uE157\uE157\uE1CA\uE1B9\uE13C\uE1FA",
    u"\uE2C9\uE22C\uE2F5\uE2A5\uE2AD\uE23D\uE27D\uE24F\uE2D3\uE234\uE24D\uE2E1\uE255",
};

VObj::CCacheSetup<CUnicodeString> keySettings[3] = {
    {SettingSectionShell, u"PasswordKey0", BuiltInKeys[0], VObj::SetupInstallation},
    {SettingSectionShell, u"PasswordKey1", BuiltInKeys[1], VObj::SetupInstallation},
    {SettingSectionShell, u"PasswordKey2", BuiltInKeys[2], VObj::SetupInstallation},
};

// Whole 16-bit code units.
char16_t Xor(char16_t a, char16_t b) {
    return static_cast<char16_t>(a ^ b);
}

bool KeysAreUsable(const CUnicodeString (&keys)[3]) {
    for (const CUnicodeString& key : keys)
        if (key.Length() != KeyLength)
            return false;
    for (int i = 0; i < KeyLength; ++i)
        if (keys[1][i] == keys[0][i] || keys[1][i] == Xor(keys[0][i], Semicolon))
            return false;
    return true;
}

struct CKeys {
    CUnicodeString Key[3];
};

CKeys GetKeys() {
    CKeys keys;
    for (int k = 0; k < 3; ++k)
        keys.Key[k] = keySettings[k].Get();
    if (!KeysAreUsable(keys.Key))
        for (int k = 0; k < 3; ++k)
            keys.Key[k] = BuiltInKeys[k];
    return keys;
}

CUnicodeString Protect(const CUnicodeString& text, const CKeys& keys) {
    int n = text.Length();
    CUnicodeString protectedText(n, u' ');
    CUnicodeString selectors(n, u'0');
    for (int i = 0; i < n; ++i) {
        char16_t c = text[i];
        int key = 0;
        char16_t out = Xor(c, keys.Key[0][i % KeyLength]);
        if (out == 0 || out == Semicolon) {
            key = 1;
            out = Xor(c, keys.Key[1][i % KeyLength]);
            if (out == 0 || out == Semicolon) {
                key = 2;
                out = Xor(c, keys.Key[2][i % KeyLength]);
            }
        }
        protectedText[i] = out;
        selectors[i] = static_cast<char16_t>(u'0' + key);
    }
    return protectedText + selectors;
}

CUnicodeString Unprotect(const CUnicodeString& text, const CKeys& keys) {
    if (text.IsEmpty() || text.Length() % 2 != 0)
        return text;
    int n = text.Length() / 2;
    CUnicodeString plain = text.Left(n);
    for (int i = 0; i < n; ++i) {
        char16_t selector = text[n + i];
        if (selector < u'0' || selector > u'2')
            return text;
        plain[i] = Xor(plain[i], keys.Key[selector - u'0'][i % KeyLength]);
    }
    return plain;
}

} // namespace

CUnicodeString ScramblePassword(const CUnicodeString& text, bool protect) {
    if (text.IsEmpty())
        return text;
    CKeys keys = GetKeys();
    return protect ? Protect(text, keys) : Unprotect(text, keys);
}

void GetServersCredentials(CUnicodeString& user, CUnicodeString& password) {
    password.Empty();
    CUnicodeString stored =
        VObj::CSetup<CUnicodeString>(SettingSectionShell, SettingServersAuth, u"").Get();
    int separator = stored.Find(Semicolon);
    if (separator < 0) {
        user = stored;
        return;
    }
    user = stored.Left(separator);
    password = ScramblePassword(stored.Mid(separator + 1), false);
}

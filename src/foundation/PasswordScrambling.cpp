#include "foundation/PasswordScrambling.h"

#include "foundation/Setup.h"
#include "foundation/SharedDefs.h"

#include <cstdint>
#include <mutex>

using VObj::CUnicodeString;

namespace {

constexpr int KeyLength = 13;
constexpr char16_t Semicolon = u';';

// Keys 0 and 1 are private-use characters: an ASCII password XORed with
// them stays a printable character that XML carries, and key 1 differs
// from key 0 (and from key 0 XOR ';') at every position, so no position
// becomes a zero character. Both map the characters U+3800..U+3FFF to
// surrogates, which no file keeps alone; key 2 takes those: it keeps every
// character within its block of 2048, so they stay ordinary characters.
// Stored forms never used key 2 before it took this task, so every stored
// form still reads back.
const char16_t* const BuiltInKeys[3] = {
    u"\uE0B3\uE0E4\uE006\uE0B2\uE00D\uE0E9\uE0BA\uE068\uE013\uE00D\uE0A1\uE039\uE06D",
    u"\uE1EB\uE122\uE1ED\uE18C\uE1AD\uE1F4\uE15E\uE157\uE157\uE1CA\uE1B9\uE13C\uE1FA",
    u"\u054B\u049A\u0594\u069A\u0431\u044A\u0624\u0460\u0576\u0654\u043B\u0607\u04DB",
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

// What a protected character must not be: the zero character and ";"
// (they end texts and user names), control characters, surrogates (a
// lone one cannot be written to a file or setting) and the characters
// U+FFFE, U+FFFF and U+FDD0..U+FDEF, which are no characters at all.
bool IsSafeProtectedCharacter(char16_t c) {
    return c >= 0x20 && c != Semicolon && (c < 0xD800 || c > 0xDFFF) &&
           (c < 0xFDD0 || c > 0xFDEF) && c != 0xFFFE && c != 0xFFFF;
}

// Keys of 13 characters each under which every character at every
// position has a key that protects it safely.
bool KeysAreUsable(const CUnicodeString (&keys)[3]) {
    for (const CUnicodeString& key : keys)
        if (key.Length() != KeyLength)
            return false;
    for (int i = 0; i < KeyLength; ++i)
        for (uint32_t c = 0; c <= 0xFFFF; ++c)
            if (!IsSafeProtectedCharacter(Xor(char16_t(c), keys[0][i])) &&
                !IsSafeProtectedCharacter(Xor(char16_t(c), keys[1][i])) &&
                !IsSafeProtectedCharacter(Xor(char16_t(c), keys[2][i])))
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
    // The test looks at every character: done once per set of keys.
    static std::mutex lock;
    static CKeys checked;
    static bool usable = false;
    std::lock_guard guard(lock);
    bool same = true;
    for (int k = 0; k < 3; ++k)
        same = same && checked.Key[k] == keys.Key[k];
    if (!same) {
        usable = KeysAreUsable(keys.Key);
        checked = keys;
    }
    if (!usable)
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
        if (!IsSafeProtectedCharacter(out)) {
            key = 1;
            out = Xor(c, keys.Key[1][i % KeyLength]);
            if (!IsSafeProtectedCharacter(out)) {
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

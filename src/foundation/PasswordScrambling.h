#pragma once

#include "platform/veltobj/UnicodeString.h"

// Protection of the passwords the station stores (the batch-types password,
// FTP passwords, the capture-server password). It is a reversible
// obfuscation against a casual look, not encryption: anyone with the keys,
// which are settings with built-in defaults, reads the passwords back.
// Files and settings that hold protected passwords must therefore be
// private to the user: whoever creates such a file creates it 0600 (the
// user's settings file already is).

// The protected form of the text (protect set) or the text a protected form
// stands for (protect clear). The protected form of n characters has 2n: n
// characters XORed with one of three keys of 13 characters, then one digit
// "0".."2" per position naming the key: the first key whose result is a
// character every file and setting keeps as it is. So its first half holds
// no zero character, no ";", no control character, no surrogate and none of
// U+FFFE, U+FFFF and U+FDD0..U+FDEF, whatever the text (characters beyond
// the BMP included), and it has no ";" at all. Unprotecting never fails: a
// text that is not a protected form (odd length, a selector that is not
// 0..2) comes back unchanged.
//
// The keys are the installation's settings "PasswordKey0".."PasswordKey2"
// of section "Shell" (setup type 0), read once per process; keys that are
// not 13 characters each, or under which some character has no key that
// protects it so, are ignored in favour of the built-in ones. Every station
// that shares protected files must use the same keys.
VObj::CUnicodeString ScramblePassword(const VObj::CUnicodeString& text, bool protect);

// The stored server credentials: setting "ServersAuth" of section "Shell",
// the user name, ";" and the protected password. The password is emptied
// first; an empty setting gives an empty user; a setting without ";" is the
// user alone; otherwise the user is the text before the first ";" and the
// password the unprotected rest. Failures of the settings store raise.
void GetServersCredentials(VObj::CUnicodeString& user, VObj::CUnicodeString& password);

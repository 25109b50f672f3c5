#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstddef>
#include <string>
#include <string_view>

// Conversions between the station's UTF-16 strings and the UTF-8 of the
// XML library, written for the hot paths of loading and saving: one pass,
// no intermediate copies. Internal to the XML layer.
namespace Xml::Detail {

// Appends UTF-8 as UTF-16. Malformed sequences (which the library never
// hands out) become U+FFFD.
void AppendUtf8AsUtf16(std::u16string& out, const char* utf8, size_t length);

// Appends UTF-16 as UTF-8, replacing every character that XML 1.0 cannot
// carry (control characters other than tab, line feed and carriage return,
// U+FFFE, U+FFFF, unpaired surrogates) by U+FFFD, so that whatever the
// station writes loads again.
void AppendUtf16AsXmlUtf8(std::string& out, std::u16string_view text);

// A name to look for, in UTF-8.
std::string ToNameUtf8(const VObj::CUnicodeString& name);
// A name for a new element or attribute: it must be a valid XML name, so
// that the file loads again; names come from code, so a bad one is an
// internal error.
std::string ToNewNameUtf8(const VObj::CUnicodeString& name);

// The character written in place of one that XML cannot carry.
inline constexpr char16_t kReplacementCharacter = u'\uFFFD';

} // namespace Xml::Detail

/*
 * Converts text between UTF-16 and UTF-8 in both directions, each in one pass that appends to the
 * caller's string. Input that does not form a valid character is replaced by U+FFFD instead of
 * raising an error. The name functions build on the UTF-16 to UTF-8 direction, and the one for new
 * names refuses a name in which something was replaced.
 */
#include "platform/xml/TextConversion.h"

#include "platform/veltobj/Exception.h"

#include <libxml/tree.h>

namespace Xml::Detail {

namespace {

bool IsXmlControlAllowed(char16_t c) {
    return c == u'\t' || c == u'\n' || c == u'\r';
}

// U+20AC, for example, takes the three-byte branch and becomes E2 82 AC.
void AppendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

} // namespace

void AppendUtf8AsUtf16(std::u16string& out, const char* utf8, size_t length) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* end = p + length;
    // Enough for any input: a sequence of one to three bytes gives one unit, four bytes give two,
    // and a bad byte gives one.
    out.reserve(out.size() + length);
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            out += static_cast<char16_t>(c);
            ++p;
            continue;
        }
        char32_t code = 0;
        int extra = 0;
        // Smallest code point that needs this length. It rejects overlong forms: C0 80 decodes to
        // 0, which is below 0x80.
        char32_t minimum = 0;
        if ((c & 0xE0) == 0xC0) {
            code = c & 0x1F;
            extra = 1;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            code = c & 0x0F;
            extra = 2;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            code = c & 0x07;
            extra = 3;
            minimum = 0x10000;
        } else {
            out += kReplacementCharacter;
            ++p;
            continue;
        }
        // Keeps the reads of p[i] inside the input. A sequence cut off at the end, such as E2 82,
        // gives one U+FFFD for all that is left.
        if (end - p <= extra) {
            out += kReplacementCharacter;
            break;
        }
        bool valid = true;
        for (int i = 1; i <= extra; ++i) {
            if (!IsContinuation(p[i])) {
                valid = false;
                break;
            }
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (!valid || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out += kReplacementCharacter;
            // Only the lead byte is skipped, so decoding resumes at the very next byte: C0 80
            // gives two U+FFFD.
            ++p;
            continue;
        }
        p += extra + 1;
        if (code < 0x10000) {
            out += static_cast<char16_t>(code);
        } else {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        }
    }
}

void AppendUtf16AsXmlUtf8(std::string& out, std::u16string_view text) {
    out.reserve(out.size() + text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        char16_t c = text[i];
        if (c < 0x80) {
            if (c < 0x20 && !IsXmlControlAllowed(c))
                AppendCodePoint(out, kReplacementCharacter);
            else
                out += static_cast<char>(c);
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives U+1F600. The extra ++i consumes the second
            // unit.
            char32_t code = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                            (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            AppendCodePoint(out, code);
            ++i;
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
            AppendCodePoint(out, kReplacementCharacter);
        } else {
            AppendCodePoint(out, c);
        }
    }
}

std::string ToNameUtf8(const VObj::CUnicodeString& name) {
    std::string utf8;
    AppendUtf16AsXmlUtf8(utf8, name.View());
    return utf8;
}

std::string ToNewNameUtf8(const VObj::CUnicodeString& name) {
    std::string utf8 = ToNameUtf8(name);
    // The search finds names in which ToNameUtf8 replaced a character; the 0 tells xmlValidateName
    // to accept no blanks around the name.
    VOBJ_VERIFY(utf8.find("\xEF\xBF\xBD") == std::string::npos &&
                xmlValidateName(reinterpret_cast<const xmlChar*>(utf8.c_str()), 0) == 0);
    return utf8;
}

} // namespace Xml::Detail

/*
 * Converts between bytes and Base64 text. Encoding grows the target string once and writes groups
 * of four characters straight into it. Both decoding overloads share one template, which skips
 * white space, gathers four characters into 24 bits and insists on correct padding; the caller's
 * output changes only on success.
 */
#include "platform/net/Base64.h"

#include <cstdint>

namespace Net {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DecodeCharacter(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

template <typename TChar>
bool IsSpace(TChar c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// Earlier content of text is kept. The view must not point into text itself, since the resize may
// move its storage.
void AppendBase64(std::string& text, std::string_view bytes) {
    size_t start = text.size();
    // Every started group of three bytes takes four characters: 3 bytes need 4, 4 bytes need 8.
    text.resize(start + (bytes.size() + 2) / 3 * 4);
    char* out = text.data() + start;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = kAlphabet[v & 63];
    }
    size_t left = bytes.size() - i;
    // One leftover byte gives two characters and "==", two give three and "=". "Ma" becomes
    // 0x4D6100 and so "TWE=".
    if (left > 0) {
        uint32_t v = uint32_t(in[i]) << 16;
        if (left == 2)
            v |= uint32_t(in[i + 1]) << 8;
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *out++ = '=';
    }
}

std::string Base64Encode(std::string_view bytes) {
    std::string text;
    AppendBase64(text, bytes);
    return text;
}

namespace {

template <typename TChar>
bool Decode(std::basic_string_view<TChar> text, std::string& bytes) {
    std::string result;
    result.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int count = 0;
    int padding = 0;
    for (char c : text) {
        if (IsSpace(c))
            continue;
        if (c == '=') {
            // Padding can only be the third or fourth character of a group, as two characters are
            // needed for even one byte.
            if (count < 2)
                return false;
            ++padding;
            ++count;
        } else {
            int value = static_cast<uint32_t>(c) > 0x7f
                            ? -1
                            : DecodeCharacter(static_cast<unsigned char>(c));
            if (value < 0 || padding > 0)
                return false;
            group = (group << 6) | static_cast<uint32_t>(value);
            ++count;
        }
        if (count == 4) {
            // The shift fills the places of the padding: "TWE=" holds 18 bits, becomes 0x4D6100
            // and yields the two bytes 4D and 61.
            group <<= 6 * padding;
            result += static_cast<char>((group >> 16) & 0xff);
            if (padding < 2)
                result += static_cast<char>((group >> 8) & 0xff);
            if (padding < 1)
                result += static_cast<char>(group & 0xff);
            // With the value 3, a following letter fails the padding test and a following '='
            // fails the count test, while white space is still skipped.
            if (padding > 0)
                padding = 3; // nothing may follow a padded group
            group = 0;
            count = 0;
        } else if (padding == 3) {
            return false;
        }
    }
    // An unfinished group is an error, so unpadded text is refused. Empty text passes and gives no
    // bytes.
    if (count != 0)
        return false;
    bytes = std::move(result);
    return true;
}

} // namespace

bool Base64Decode(std::string_view text, std::string& bytes) {
    return Decode(text, bytes);
}

bool Base64Decode(std::u16string_view text, std::string& bytes) {
    return Decode(text, bytes);
}

} // namespace Net

#pragma once

#include <string>
#include <string_view>

namespace Net {

// Standard base64 (RFC 4648) without line breaks.
std::string Base64Encode(std::string_view bytes);
// Appends the encoding to text, so large blocks need no second copy.
void AppendBase64(std::string& text, std::string_view bytes);
// Decodes, ignoring white space between groups; false for any other
// character outside the alphabet or a wrong length or padding.
bool Base64Decode(std::string_view text, std::string& bytes);
// The same for text held as UTF-16 (no other characters are base64).
bool Base64Decode(std::u16string_view text, std::string& bytes);

} // namespace Net

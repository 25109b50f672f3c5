#pragma once

#include <string>
#include <string_view>

// Hashes and random bytes for the station's protocols, over OpenSSL. All
// results are raw bytes.
namespace Net::Crypto {

// Bytes from the system's cryptographic random source; raises
// CInternalError when it cannot deliver.
std::string RandomBytes(size_t count);
std::string Md4(std::string_view data);
std::string HmacMd5(std::string_view key, std::string_view data);
std::string HmacSha256(std::string_view key, std::string_view data);
// Lower-case hexadecimal text of bytes.
std::string ToHex(std::string_view bytes);

} // namespace Net::Crypto

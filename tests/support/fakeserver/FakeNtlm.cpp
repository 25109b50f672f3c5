/*
 * Builds the type 2 message of an NTLMv2 handshake and checks the type 3 message that answers it,
 * working directly on raw bytes. MakeChallenge appends fixed little-endian fields and then the
 * variable parts they point to. VerifyAuthenticate goes the other way, reading such fields with
 * bounds checks, and recomputes the proof through ResponseKey and NtProof. The caller must pass
 * the same server challenge to both, since the proof is keyed over it.
 */
#include "support/fakeserver/FakeNtlm.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>

#include <cctype>

namespace TestSupport::FakeNtlm {

namespace {

// MD4 sits in OpenSSL 3's legacy provider, which is not active by default. It is loaded into a
// library context of its own, so the process-wide default context stays as it was. The
// function-local statics are set up once, even when several threads make the first call together.
std::string Md4(std::string_view data) {
    static OSSL_LIB_CTX* context = [] {
        OSSL_LIB_CTX* c = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(c, "default");
        OSSL_PROVIDER_load(c, "legacy");
        return c;
    }();
    static EVP_MD* md = EVP_MD_fetch(context, "MD4", nullptr);
    unsigned char out[16];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out, &length, md, nullptr);
    return std::string(reinterpret_cast<char*>(out), length);
}

std::string HmacMd5(std::string_view key, std::string_view data) {
    unsigned char out[16];
    unsigned int length = 0;
    HMAC(EVP_md5(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length);
    return std::string(reinterpret_cast<char*>(out), length);
}

// Reads a little-endian number of up to four bytes. There is no bounds check here, so the caller
// must know that at + bytes lies within data.
uint32_t Le(std::string_view data, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(static_cast<unsigned char>(data[at + size_t(i)])) << (8 * i);
    return value;
}

void Append16(std::string& out, uint16_t value) {
    out += char(value & 0xff);
    out += char(value >> 8);
}

void Append32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

// Reads the 8-byte descriptor at the given position: a 16-bit length, two bytes that are skipped,
// and a 32-bit offset from the start of the message.
bool Field(std::string_view message, size_t at, std::string& value) {
    if (at + 8 > message.size())
        return false;
    size_t length = Le(message, at, 2);
    size_t offset = Le(message, at + 4, 4);
    // The offset is tested first so that the subtraction cannot wrap; adding offset and length
    // instead might overflow where size_t has 32 bits.
    if (offset > message.size() || length > message.size() - offset)
        return false;
    value = std::string(message.substr(offset, length));
    return true;
}

std::string Upper(std::string text) {
    // The cast matters because toupper is undefined for negative values, which UTF-8 bytes give
    // where char is signed.
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool SameNoCase(const std::string& a, const std::string& b) {
    return Upper(a) == Upper(b);
}

// Each 16-bit unit becomes one to three UTF-8 bytes, so 0x20AC gives E2 82 AC. An odd last byte is
// dropped.
std::string FromUtf16Le(std::string_view bytes) {
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint32_t c = Le(bytes, i, 2);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

} // namespace

// The lead byte picks the sequence length: C3 A9 gives 0xE9, stored as E9 00. A lead byte at the
// very end is taken as a unit by itself, so the index always advances and never reads past the
// text.
std::string Utf16Le(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t code = c;
        size_t length = 1;
        if (c >= 0xe0 && i + 2 < utf8.size()) {
            code = ((c & 0x0f) << 12) | ((utf8[i + 1] & 0x3f) << 6) | (utf8[i + 2] & 0x3f);
            length = 3;
        } else if (c >= 0xc0 && i + 1 < utf8.size()) {
            code = ((c & 0x1f) << 6) | (utf8[i + 1] & 0x3f);
            length = 2;
        }
        Append16(out, uint16_t(code));
        i += length;
    }
    return out;
}

std::string ResponseKey(const CAccount& account) {
    // Only the user is upper-cased; the domain enters with its case unchanged, so "Dom" and "DOM"
    // give different keys.
    return HmacMd5(Md4(Utf16Le(account.Password)), Utf16Le(Upper(account.User) + account.Domain));
}

std::string NtProof(std::string_view responseKey, std::string_view serverChallenge,
                    std::string_view blob) {
    return HmacMd5(responseKey, std::string(serverChallenge) + std::string(blob));
}

// Writes a list of pairs, each a 16-bit id, a 16-bit length in bytes (not characters) and the
// value.
std::string MakeTargetInfo(const std::string& domain, const std::string& server,
                           bool withTimestamp) {
    std::string info;
    std::string domainBytes = Utf16Le(domain);
    std::string serverBytes = Utf16Le(server);
    Append16(info, 2); // NetBIOS domain name
    Append16(info, uint16_t(domainBytes.size()));
    info += domainBytes;
    Append16(info, 1); // NetBIOS computer name
    Append16(info, uint16_t(serverBytes.size()));
    info += serverBytes;
    if (withTimestamp) {
        Append16(info, 7);
        Append16(info, 8);
        // The low half goes first, which makes the eight bytes one little-endian 64-bit value. It
        // is constant, so challenges are repeatable.
        Append32(info, 0x89abcdef);
        Append32(info, 0x01d90000);
    }
    // A pair with id 0 and length 0 ends the list.
    Append16(info, 0);
    Append16(info, 0);
    return info;
}

std::string MakeChallenge(std::string_view serverChallenge, const std::string& domain,
                          const std::string& server, bool withTimestamp) {
    std::string target = Utf16Le(domain);
    std::string info = MakeTargetInfo(domain, server, withTimestamp);
    std::string message("NTLMSSP\0", 8);
    Append32(message, 2);
    Append16(message, uint16_t(target.size()));
    Append16(message, uint16_t(target.size()));
    // The fixed part takes 48 bytes: 8 signature, 4 type, 8 target descriptor, 4 flags, 8
    // challenge, 8 zero and 8 info descriptor. With domain "DOM" the target fills bytes 48 to 53
    // and the info starts at 54.
    Append32(message, 48);
    Append32(message, 0x00890205); // Unicode, request target, NTLM, extended security, target info
    // Must be exactly 8 bytes, or the offsets written around it no longer fit.
    message += serverChallenge;
    message.append(8, '\0');
    Append16(message, uint16_t(info.size()));
    Append16(message, uint16_t(info.size()));
    Append32(message, uint32_t(48 + target.size()));
    message += target;
    message += info;
    return message;
}

bool VerifyAuthenticate(std::string_view message, std::string_view serverChallenge,
                        const CAccount& account) {
    // The 64 bytes cover the type and the three descriptors read below, the last of which ends at
    // byte 44.
    if (message.size() < 64 || message.substr(0, 8) != std::string_view("NTLMSSP\0", 8) ||
        Le(message, 8, 4) != 3)
        return false;
    std::string nt, domain, user;
    if (!Field(message, 20, nt) || !Field(message, 28, domain) || !Field(message, 36, user))
        return false;
    if (nt.size() <= 24) // an NTLMv1 answer
        return false;
    if (!SameNoCase(FromUtf16Le(user), account.User) ||
        !SameNoCase(FromUtf16Le(domain), account.Domain))
        return false;
    // The first 16 bytes are the HMAC-MD5 proof; the rest is the client's blob, which the proof
    // covers together with the server challenge.
    std::string proof = nt.substr(0, 16);
    std::string blob = nt.substr(16);
    if (blob.size() < 28 || blob[0] != 1 || blob[1] != 1)
        return false;
    // The client computed its key from the names as it sent them, so the key is rebuilt from those
    // and only the password comes from the known account. With "Dom" on file and "DOM" sent, the
    // stored spelling would fail a correct password.
    CAccount asSent = account;
    asSent.User = FromUtf16Le(user);
    asSent.Domain = FromUtf16Le(domain);
    return NtProof(ResponseKey(asSent), serverChallenge, blob) == proof;
}

} // namespace TestSupport::FakeNtlm

/*
 * Wraps OpenSSL's digests, HMAC and random source as functions that return byte strings. The HMAC
 * functions share one helper that looks the digest up by name, while MD4 comes from a separate
 * library context created on first use. A failure empties OpenSSL's error queue and then raises an
 * internal error, so callers get no partial result.
 */
#include "platform/net/Crypto.h"

#include "platform/net/OpenSslError.h"
#include "platform/veltobj/Exception.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <mutex>

namespace Net::Crypto {

namespace {

// MD4 lives in OpenSSL's legacy provider. It is loaded into a context of
// our own so that the rest of the process keeps the default algorithms.
struct CLegacyContext {
    OSSL_LIB_CTX* Context = nullptr;
    EVP_MD* Md4 = nullptr;

    CLegacyContext() {
        Context = OSSL_LIB_CTX_new();
        if (!Context)
            return;
        // Loading any provider explicitly stops OpenSSL from adding the default one by itself, so
        // both are named. A failed load is not tested here; it shows up as a null Md4.
        OSSL_PROVIDER_load(Context, "default");
        OSSL_PROVIDER_load(Context, "legacy");
        Md4 = EVP_MD_fetch(Context, "MD4", nullptr);
    }
};

// The context is built once, on the first call. A failed attempt is kept as well, so later calls
// raise again instead of retrying.
const EVP_MD* GetMd4() {
    static CLegacyContext* context = new CLegacyContext(); // lives for the process
    if (!context->Md4) {
        ClearOpenSslErrors();
        VOBJ_INTERNAL_ERROR();
    }
    return context->Md4;
}

std::string Hmac(const char* digest, std::string_view key, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const EVP_MD* md = EVP_get_digestbyname(digest);
    if (!md ||
        !HMAC(md, key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length)) {
        ClearOpenSslErrors();
        VOBJ_INTERNAL_ERROR();
    }
    // The length comes from the digest: 16 bytes for MD5, 32 for SHA256.
    return std::string(reinterpret_cast<char*>(out), length);
}

} // namespace

// A count of zero gives an empty string without asking the random source.
std::string RandomBytes(size_t count) {
    std::string bytes(count, '\0');
    if (count > 0 &&
        RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        ClearOpenSslErrors();
        VOBJ_INTERNAL_ERROR();
    }
    return bytes;
}

std::string Md4(std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out, &length, GetMd4(), nullptr) != 1) {
        ClearOpenSslErrors();
        VOBJ_INTERNAL_ERROR();
    }
    return std::string(reinterpret_cast<char*>(out), length);
}

std::string HmacMd5(std::string_view key, std::string_view data) {
    return Hmac("MD5", key, data);
}

std::string HmacSha256(std::string_view key, std::string_view data) {
    return Hmac("SHA256", key, data);
}

std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    // The unsigned type keeps the shift within 0 to 15: byte 0xAF gives "af" and 0x05 gives "05".
    // A negative char would index before the table.
    for (unsigned char c : bytes) {
        text += kDigits[c >> 4];
        text += kDigits[c & 15];
    }
    return text;
}

} // namespace Net::Crypto

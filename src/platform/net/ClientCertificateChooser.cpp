/*
 * Searches a folder for a certificate and key that suit the server's request and puts the first
 * fit on the TLS connection. Each file is read into a candidate that owns its OpenSSL objects, by
 * the PKCS#12 or the PEM reader according to its extension, and then has to pass the usage, key
 * and issuer checks. A file that fails at some step is dropped and the search goes on. OpenSSL's
 * error queue is emptied after failures, since leftover entries could be taken for errors of the
 * connection itself.
 */
#include "platform/net/ClientCertificateChooser.h"

#include "platform/net/OpenSslError.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"

#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>

#include <memory>
#include <vector>

namespace Net {

namespace {

struct CX509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct CKeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CBioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using CX509Ptr = std::unique_ptr<X509, CX509Free>;
using CKeyPtr = std::unique_ptr<EVP_PKEY, CKeyFree>;

struct CCandidate {
    CX509Ptr Certificate;
    CKeyPtr Key;
    std::vector<CX509Ptr> Chain;
};

// Keys protected by a pass phrase are skipped instead of prompting on a
// terminal.
int RefusePassword(char*, int, int, void*) {
    // A negative length tells OpenSSL that there is no pass phrase, so reading the protected item
    // fails.
    return -1;
}

// The order of the certificates in the file matters: the first becomes the client certificate and
// later ones its chain.
bool ReadPem(const std::string& bytes, CCandidate& candidate) {
    std::unique_ptr<BIO, CBioFree> bio(
        BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
    if (!bio)
        return false;
    while (X509* x = PEM_read_bio_X509(bio.get(), nullptr, RefusePassword, nullptr)) {
        if (!candidate.Certificate)
            candidate.Certificate.reset(x);
        else
            candidate.Chain.emplace_back(x);
    }
    // The loop ends by failing to find another certificate, which leaves an entry in the error
    // queue even for a good file.
    ClearOpenSslErrors();
    // The first BIO has been read to its end, so the key is looked for from the start again; it
    // may stand before or after the certificates.
    std::unique_ptr<BIO, CBioFree> keyBio(
        BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
    if (keyBio)
        candidate.Key.reset(
            PEM_read_bio_PrivateKey(keyBio.get(), nullptr, RefusePassword, nullptr));
    ClearOpenSslErrors();
    return candidate.Certificate && candidate.Key;
}

bool ReadPkcs12(const std::string& bytes, CCandidate& candidate) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    PKCS12* p12 = d2i_PKCS12(nullptr, &data, static_cast<long>(bytes.size()));
    if (!p12) {
        ClearOpenSslErrors();
        return false;
    }
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* chain = nullptr;
    bool parsed = PKCS12_parse(p12, "", &key, &certificate, &chain) == 1 ||
                  PKCS12_parse(p12, nullptr, &key, &certificate, &chain) == 1;
    PKCS12_free(p12);
    ClearOpenSslErrors();
    // Ownership is taken before the result is checked, so whatever was handed out is freed on
    // failure too.
    candidate.Certificate.reset(certificate);
    candidate.Key.reset(key);
    if (chain) {
        // Shifting moves each certificate out of the stack in order; sk_X509_free then releases
        // only the emptied stack.
        while (X509* x = sk_X509_shift(chain))
            candidate.Chain.emplace_back(x);
        sk_X509_free(chain);
    }
    return parsed && candidate.Certificate && candidate.Key;
}

// The flag has to be tested first: without the extension OpenSSL reports all usage bits as set,
// and a certificate with no stated usage would pass.
bool HasClientUsage(X509* certificate) {
    uint32_t flags = X509_get_extension_flags(certificate);
    return (flags & EXFLAG_XKUSAGE) && (X509_get_extended_key_usage(certificate) & XKU_SSL_CLIENT);
}

bool IsAccepted(X509_NAME* name, STACK_OF(X509_NAME) * issuers) {
    for (int i = 0; i < sk_X509_NAME_num(issuers); ++i)
        if (X509_NAME_cmp(name, sk_X509_NAME_value(issuers, i)) == 0)
            return true;
    return false;
}

// Only names are compared. If the leaf was issued by A, the chain holds A issued by R, and the
// server lists just R, then the leaf's issuer fails but the link's issuer matches.
bool LeadsToIssuer(const CCandidate& candidate, STACK_OF(X509_NAME) * issuers) {
    if (!issuers || sk_X509_NAME_num(issuers) == 0)
        return true;
    if (IsAccepted(X509_get_issuer_name(candidate.Certificate.get()), issuers))
        return true;
    for (const CX509Ptr& link : candidate.Chain)
        if (IsAccepted(X509_get_issuer_name(link.get()), issuers) ||
            IsAccepted(X509_get_subject_name(link.get()), issuers))
            return true;
    return false;
}

} // namespace

bool ChooseClientCertificate(SSL* ssl, const VObj::CUnicodeString& folder) {
    if (folder.IsEmpty())
        return false;
    STACK_OF(X509_NAME)* issuers = SSL_get_client_CA_list(ssl);
    for (const VObj::CUnicodeString& name : VObj::FileSystem::GetFilesInDir(folder)) {
        std::string bytes;
        try {
            bytes = VObj::FileSystem::ReadFileBytes(VObj::FileSystem::Merge(folder, name));
        } catch (const VObj::CException&) {
            continue;
        }
        CCandidate candidate;
        VObj::CUnicodeString extension = VObj::FileSystem::GetExt(name).Lower();
        bool read = (extension == u"p12" || extension == u"pfx") ? ReadPkcs12(bytes, candidate)
                                                                 : ReadPem(bytes, candidate);
        // The order counts: a successful read guarantees that certificate and key are non-null for
        // the checks after it.
        if (!read || !HasClientUsage(candidate.Certificate.get()) ||
            X509_check_private_key(candidate.Certificate.get(), candidate.Key.get()) != 1 ||
            !LeadsToIssuer(candidate, issuers)) {
            ClearOpenSslErrors();
            continue;
        }
        if (SSL_use_certificate(ssl, candidate.Certificate.get()) != 1 ||
            SSL_use_PrivateKey(ssl, candidate.Key.get()) != 1) {
            ClearOpenSslErrors();
            continue;
        }
        // Chain certificates attach to the connection's current certificate, so this has to follow
        // SSL_use_certificate. The connection takes its own references, and the candidate can free
        // its own on return.
        for (const CX509Ptr& link : candidate.Chain)
            SSL_add1_chain_cert(ssl, link.get());
        return true;
    }
    return false;
}

} // namespace Net

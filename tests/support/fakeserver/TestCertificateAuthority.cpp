/*
 * Builds a short-lived certificate chain with OpenSSL: the constructor makes a self-signed root
 * and writes it out, and Issue signs fresh leaf certificates with that root's key. Server and
 * client requests both end in Issue, and the PKCS#12 path reads back the PEM files Issue has just
 * written. A certificate is filled in first, then given its extensions and signed last, because
 * the signature covers everything set before it. Serial numbers and file numbers come from the
 * shared state.
 */
#include "support/fakeserver/TestCertificateAuthority.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cstdio>
#include <stdexcept>

namespace TestSupport {

namespace {

EVP_PKEY* MakeKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key)
        throw std::runtime_error("test CA: key generation failed");
    return key;
}

// The value is in OpenSSL's configuration syntax, such as "critical,CA:TRUE". The context supplies
// the certificates that "hash" and "keyid" are computed from, so the subject's public key must
// already be set, and for "keyid" the issuer must carry its own key identifier.
void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension)
        throw std::runtime_error("test CA: bad extension " + value);
    // Position -1 appends. The certificate keeps a copy, so the local extension still has to be
    // freed.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Returns an unsigned certificate that the caller owns; extensions and signature are added
// afterwards. A null issuer makes it self-issued, with its own subject as issuer name.
X509* MakeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer,
                      EVP_PKEY* issuerKey, long serial) {
    X509* certificate = X509_new();
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // Starting an hour in the past tolerates small clock differences; the end is seven days from
    // now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 7L * 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
    (void)issuerKey;
    return certificate;
}

// Either pointer may be null to leave that part out; with both, the certificate comes first. The
// key is written without a cipher, so IssueClientPkcs12 can read it back without a passphrase.
void WritePem(const std::string& path, X509* certificate, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("test CA: cannot write " + path);
    if (certificate)
        PEM_write_X509(file, certificate);
    if (key)
        PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
}

} // namespace

struct CTestCertificateAuthority::CState {
    EVP_PKEY* Key = nullptr;
    X509* Certificate = nullptr;
    // The root takes 1, so the first issued certificate gets 2.
    long Serial = 1;
    int Count = 0;
};

CTestCertificateAuthority::CTestCertificateAuthority(std::string folder, std::string commonName)
    : m_folder(std::move(folder)), m_state(new CState) {
    m_state->Key = MakeKey();
    m_state->Certificate =
        MakeCertificate(m_state->Key, commonName, nullptr, nullptr, m_state->Serial++);
    AddExtension(m_state->Certificate, m_state->Certificate, NID_basic_constraints,
                 "critical,CA:TRUE");
    AddExtension(m_state->Certificate, m_state->Certificate, NID_key_usage,
                 "critical,keyCertSign,cRLSign");
    // Needed on the root before anything is issued, since "keyid" in Issue takes its value from
    // here.
    AddExtension(m_state->Certificate, m_state->Certificate, NID_subject_key_identifier, "hash");
    X509_sign(m_state->Certificate, m_state->Key, EVP_sha256());
    m_caFile = m_folder + "/ca.pem";
    WritePem(m_caFile, m_state->Certificate, nullptr);
}

CTestCertificateAuthority::~CTestCertificateAuthority() {
    X509_free(m_state->Certificate);
    EVP_PKEY_free(m_state->Key);
    delete m_state;
}

std::string CTestCertificateAuthority::GetCaSubject() const {
    char buffer[256];
    // Gives the slash form, "/CN=Paperlane Test CA" for the default name, cut short if it does not
    // fit the buffer.
    X509_NAME_oneline(X509_get_subject_name(m_state->Certificate), buffer, sizeof(buffer));
    return buffer;
}

CTestCertificateAuthority::CIssued
CTestCertificateAuthority::Issue(const std::string& name, const std::vector<std::string>& altNames,
                                 const char* usage) {
    EVP_PKEY* key = MakeKey();
    X509* certificate =
        MakeCertificate(key, name, m_state->Certificate, m_state->Key, m_state->Serial++);
    AddExtension(certificate, m_state->Certificate, NID_basic_constraints, "CA:FALSE");
    AddExtension(certificate, m_state->Certificate, NID_key_usage,
                 "critical,digitalSignature,keyAgreement");
    AddExtension(certificate, m_state->Certificate, NID_ext_key_usage, usage);
    AddExtension(certificate, m_state->Certificate, NID_authority_key_identifier, "keyid");
    if (!altNames.empty()) {
        std::string text;
        for (const std::string& alt : altNames) {
            unsigned char address[16];
            bool ip = inet_pton(AF_INET, alt.c_str(), address) == 1 ||
                      inet_pton(AF_INET6, alt.c_str(), address) == 1;
            text += (text.empty() ? "" : ",") + std::string(ip ? "IP:" : "DNS:") + alt;
        }
        AddExtension(certificate, m_state->Certificate, NID_subject_alt_name, text);
    }
    X509_sign(certificate, m_state->Key, EVP_sha256());
    // The counter keeps file names apart even when the same name is issued twice; the first stem
    // ends in "issued1".
    std::string stem = m_folder + "/issued" + std::to_string(++m_state->Count);
    CIssued issued{stem + ".crt", stem + ".key", stem + ".pem"};
    WritePem(issued.CertificateFile, certificate, nullptr);
    WritePem(issued.KeyFile, nullptr, key);
    WritePem(issued.CombinedFile, certificate, key);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return issued;
}

CTestCertificateAuthority::CIssued
CTestCertificateAuthority::IssueServer(const std::string& name,
                                       const std::vector<std::string>& altNames) {
    return Issue(name, altNames, "serverAuth");
}

CTestCertificateAuthority::CIssued CTestCertificateAuthority::IssueClient(const std::string& name,
                                                                          bool clientUsage) {
    return Issue(name, {}, clientUsage ? "clientAuth" : "serverAuth");
}

std::string CTestCertificateAuthority::IssueClientPkcs12(const std::string& name) {
    CIssued issued = IssueClient(name, true);
    FILE* certificateFile = std::fopen(issued.CertificateFile.c_str(), "rb");
    FILE* keyFile = std::fopen(issued.KeyFile.c_str(), "rb");
    X509* certificate = PEM_read_X509(certificateFile, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_PrivateKey(keyFile, nullptr, nullptr, nullptr);
    std::fclose(certificateFile);
    std::fclose(keyFile);
    PKCS12* p12 = PKCS12_create("", name.c_str(), key, certificate, nullptr, 0, 0, 0, 0, 0);
    // Here the file is named after the certificate, so a second call with the same name overwrites
    // the first file.
    std::string path = m_folder + "/" + name + ".p12";
    FILE* out = std::fopen(path.c_str(), "wb");
    i2d_PKCS12_fp(out, p12);
    std::fclose(out);
    PKCS12_free(p12);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return path;
}

} // namespace TestSupport

#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// A certificate authority made at test time (EC P-256 keys), for TLS
// tests on loopback: it issues server certificates for given names and
// client certificates with or without the client-authentication usage, and
// writes everything as PEM files into a folder. Not thread-safe; build it
// before the servers start.
class CTestCertificateAuthority {
public:
    explicit CTestCertificateAuthority(std::string folder,
                                       std::string commonName = "Paperlane Test CA");
    ~CTestCertificateAuthority();
    CTestCertificateAuthority(const CTestCertificateAuthority&) = delete;
    CTestCertificateAuthority& operator=(const CTestCertificateAuthority&) = delete;

    // The CA certificate as a PEM file (for SSL_CERT_FILE or a server's
    // list of accepted client issuers).
    const std::string& GetCaFile() const { return m_caFile; }
    std::string GetCaSubject() const;

    struct CIssued {
        std::string CertificateFile; // certificate only
        std::string KeyFile;         // key only
        std::string CombinedFile;    // certificate, then key
    };
    // Names are DNS names or IP addresses (as subject alternative names).
    CIssued IssueServer(const std::string& name, const std::vector<std::string>& altNames);
    // clientUsage false gives a certificate for server authentication only.
    CIssued IssueClient(const std::string& name, bool clientUsage);
    // A PKCS#12 file (empty password) of a client certificate.
    std::string IssueClientPkcs12(const std::string& name);

private:
    struct CState;
    CIssued Issue(const std::string& name, const std::vector<std::string>& altNames,
                  const char* usage);

    std::string m_folder;
    std::string m_caFile;
    CState* m_state;
};

} // namespace TestSupport

/*
 * Prepares tests that talk to a local server over HTTP and HTTPS: SetUp issues the certificate,
 * points OpenSSL's trust variables at the test CA and starts the server, and TearDown stops the
 * server before it removes the variables.
 */
#pragma once

#include "support/TempFolder.h"
#include "support/fakeserver/FakeCaptureServer.h"
#include "support/fakeserver/TestCertificateAuthority.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// A fake capture server with plain and TLS listeners, its certificate
// issued by a test CA that the process trusts (SSL_CERT_FILE) for the
// fixture's lifetime.
class CNetServerTest : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        CIsolatedEnvironment::SetUp();
        m_ca = std::make_unique<TestSupport::CTestCertificateAuthority>(m_certificates.PathUtf8());
        // Both names are put in the certificate, so a verified connection may use either as its
        // host.
        m_serverCertificate = m_ca->IssueServer("127.0.0.1", {"127.0.0.1", "localhost"});
        ::setenv("SSL_CERT_FILE", m_ca->GetCaFile().c_str(), 1);
        ::setenv("SSL_CERT_DIR", m_certificates.PathUtf8().c_str(), 1);
        m_server.Start(m_serverCertificate.CertificateFile, m_serverCertificate.KeyFile);
    }
    void TearDown() override {
        m_server.Stop();
        ::unsetenv("SSL_CERT_FILE");
        ::unsetenv("SSL_CERT_DIR");
        CIsolatedEnvironment::TearDown();
    }

    // The operation is pasted in unescaped as an element name, so it must already be a valid XML
    // name.
    static std::string SoapCall(const std::string& operation) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
               operation + " xmlns=\"urn:HollinderWebService\"/></soap:Body></soap:Envelope>";
    }
    // With tls on, a client that verifies needs a host from the certificate's list.
    std::string Endpoint(bool tls = false, const std::string& host = "127.0.0.1") const {
        return m_server.GetAddress(tls, host) + TestSupport::CFakeCaptureServer::kEndpointPath;
    }

    // Declared ahead of m_ca, which is given its path; members are destroyed in reverse order, so
    // the folder outlives the CA object.
    TestSupport::CTempFolder m_certificates;
    std::unique_ptr<TestSupport::CTestCertificateAuthority> m_ca;
    TestSupport::CTestCertificateAuthority::CIssued m_serverCertificate;
    TestSupport::CFakeCaptureServer m_server;
};

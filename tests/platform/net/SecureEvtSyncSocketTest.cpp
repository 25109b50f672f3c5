/*
 * Drives TLS connections to fake servers to check how certificates are judged and chosen and how
 * data crosses record borders. PostTo sends one call through an HTTP client, and the tests then
 * ask that same client for its status, error and use of a certificate. The last test leaves the
 * HTTP client out and writes and reads on the socket itself. Trust comes from the base fixture:
 * its CA is the one the process accepts, so another CA made here counts as unknown.
 */
#include "platform/net/SecureEvtSyncSocket.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetTestFixture.h"
#include "platform/veltobj/FileSystem.h"

#include <cerrno>

using namespace Net;
using TestSupport::CFakeCaptureServer;
using TestSupport::CTestCertificateAuthority;

namespace {

class CSecureSocketTest : public CNetServerTest {
protected:
    // Posts one call over TLS to the server; answers the HTTP result.
    CHttpClient::TResult PostTo(CFakeCaptureServer& server, bool verify = true,
                                const VObj::CUnicodeString& certificateFolder = {}) {
        // A new client for each call keeps an earlier connection or error from colouring the
        // result. It stays in the member because the tests question it after the call.
        m_client = std::make_unique<CHttpClient>();
        m_client->SetUrl(server.GetAddress(true) + "/x");
        m_client->SetTimeout(5000);
        m_client->SetVerifyCertificate(verify);
        m_client->SetClientCertificateFolder(certificateFolder);
        return m_client->Post(SoapCall("OpenSession"), {});
    }
    std::unique_ptr<CHttpClient> m_client;
};

} // namespace

TEST_F(CSecureSocketTest, Connect_TrustedChainAndName_Succeeds) {
    ASSERT_EQ(PostTo(m_server), CHttpClient::hrOk);
    EXPECT_EQ(m_client->GetStatus(), 200);
    // PostTo was given no certificate folder, so there is nothing to present.
    EXPECT_FALSE(m_client->GetSocket().HasSentClientCertificate());
}

TEST_F(CSecureSocketTest, Connect_BadCertificate_FailsUnlessVerificationIsOff) {
    // The second CA gets a folder of its own, because SSL_CERT_DIR names m_certificates as a place
    // of trust.
    TestSupport::CTempFolder otherFolder;
    CTestCertificateAuthority otherCa(otherFolder.PathUtf8(), "Unknown CA");
    struct {
        const char* Name;
        CTestCertificateAuthority::CIssued Certificate;
    } cases[] = {
        {"name mismatch", m_ca->IssueServer("other.example", {"other.example"})},
        {"unknown issuer", otherCa.IssueServer("127.0.0.1", {"127.0.0.1"})},
    };
    // Each row breaks one thing only: the first has a trusted issuer but the wrong name, the
    // second the right name but an unknown issuer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CFakeCaptureServer server;
        server.Start(c.Certificate.CertificateFile, c.Certificate.KeyFile);
        EXPECT_EQ(PostTo(server), CHttpClient::hrSendFailed);
        // EPROTO alone does not tell a refused certificate from other TLS failures, so the text
        // must mention the certificate.
        EXPECT_EQ(m_client->GetLastError(), EPROTO);
        EXPECT_NE(m_client->GetLastErrorText().ToUtf8().find("certificate"), std::string::npos)
            << m_client->GetLastErrorText().ToUtf8();
        // The same server is accepted once verification is off, which shows that nothing but the
        // certificate stood in the way.
        EXPECT_EQ(PostTo(server, false), CHttpClient::hrOk);
        EXPECT_EQ(m_client->GetStatus(), 200);
    }
}

TEST_F(CSecureSocketTest, ClientCertificate_ChosenByUsageAndIssuer) {
    TestSupport::CTempFolder otherFolder;
    CTestCertificateAuthority otherCa(otherFolder.PathUtf8(), "Other CA");
    TestSupport::CTempFolder pemFolder;
    // In name order: a foreign issuer, the wrong usage, then the right one.
    VObj::FileSystem::Copy(
        VObj::CUnicodeString::FromUtf8(otherCa.IssueClient("foreign", true).CombinedFile),
        pemFolder.File(u"a.pem"));
    VObj::FileSystem::Copy(
        VObj::CUnicodeString::FromUtf8(m_ca->IssueClient("server only", false).CombinedFile),
        pemFolder.File(u"b.pem"));
    VObj::FileSystem::Copy(
        VObj::CUnicodeString::FromUtf8(m_ca->IssueClient("station", true).CombinedFile),
        pemFolder.File(u"c.pem"));
    TestSupport::CTempFolder p12Folder;
    VObj::FileSystem::Copy(VObj::CUnicodeString::FromUtf8(m_ca->IssueClientPkcs12("station12")),
                           p12Folder.File(u"id.p12"));
    TestSupport::CTempFolder emptyFolder;

    CFakeCaptureServer server;
    // The third argument, which the other tests here leave out, gives the server a CA for client
    // certificates, so that it asks for one.
    server.Start(m_serverCertificate.CertificateFile, m_serverCertificate.KeyFile,
                 m_ca->GetCaFile());
    struct {
        const char* Name;
        VObj::CUnicodeString Folder;
        bool Sent;
        std::string Subject;
    } cases[] = {
        {"PEM files", pemFolder.Path(), true, "/CN=station"},
        {"PKCS#12 file", p12Folder.Path(), true, "/CN=station12"},
        {"no suitable file", emptyFolder.Path(), false, ""},
    };
    // The subject seen by the server tells which file was picked: "/CN=station" means that a.pem
    // and b.pem were passed over. The empty folder still gives status 200, so the server asks for
    // a certificate but does not insist on it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(PostTo(server, true, c.Folder), CHttpClient::hrOk);
        EXPECT_EQ(m_client->GetStatus(), 200);
        EXPECT_EQ(m_client->GetSocket().HasSentClientCertificate(), c.Sent);
        // One server handles all the rows, so the empty subject in the last row also requires that
        // station12 is no longer remembered.
        EXPECT_EQ(server.GetClientCertificateSubject(), c.Subject);
    }
}

TEST_F(CSecureSocketTest, Transfers_RecordLimitAndSurplus) {
    CSecureEvtSyncSocket socket;
    socket.SetTlsOn(true);
    socket.SetTimeout(5000);
    ASSERT_TRUE(socket.Connect("127.0.0.1", m_server.GetTlsPort()));
    // One block larger than a TLS record is refused with nothing sent.
    std::string big(20000, 'x');
    std::string_view blocks[] = {"POST", big};
    // Starts at 99 so that the 0 expected below must have been written by Write. The first block,
    // "POST", would fit in a record of at most 16384 bytes, but may not go out ahead of the
    // 20000-byte one.
    size_t sent = 99;
    EXPECT_FALSE(socket.Write(blocks, 2, sent));
    EXPECT_EQ(sent, 0u);
    EXPECT_EQ(socket.GetLastError(), EMSGSIZE);

    std::string body = SoapCall("GetProjects");
    std::string request =
        "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    // Sent on the same connection, so the refused write must have left it usable.
    ASSERT_TRUE(socket.Write(request));
    // A small read leaves the rest of the record for the next reads.
    std::string answer;
    char small[16];
    // The length goes in as the room available and comes out as the bytes read, so it has to be
    // set again before each read.
    size_t length = sizeof(small);
    ASSERT_TRUE(socket.Read(small, length));
    ASSERT_GT(length, 0u);
    answer.append(small, length);
    while (answer.find("</soap:Envelope>") == std::string::npos) {
        char buffer[4096];
        length = sizeof(buffer);
        ASSERT_TRUE(socket.Read(buffer, length));
        // A successful read of 0 bytes would otherwise keep this loop turning forever.
        ASSERT_GT(length, 0u);
        answer.append(buffer, length);
    }
    EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK");
    socket.Close();
    EXPECT_FALSE(socket.IsConnected());
}

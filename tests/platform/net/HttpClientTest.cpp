#include "platform/net/HttpClient.h"
#include "platform/net/BasicAuthObjectSecure.h"
#include "platform/net/NTLMAuthObjectSecure.h"
#include "platform/net/NetTestFixture.h"
#include "platform/veltobj/FileSystem.h"
#include "support/WaitUntil.h"
#include "support/WarningRecorder.h"

#include <cerrno>
#include <sys/stat.h>

using namespace Net;
using TestSupport::CFakeCaptureServer;
using TestSupport::CFakeFault;

namespace {

const std::vector<CHttpHeader> kHeaders = {{"Content-Type", "text/xml; charset=utf-8"},
                                           {"SOAPAction", "\"#OpenSession\""}};

class CHttpClientTest : public CNetServerTest {
protected:
    void SetUp() override {
        CNetServerTest::SetUp();
        ASSERT_TRUE(m_client.SetUrl(Endpoint()));
        m_client.SetTimeout(5000);
    }
    CHttpClient::TResult Post() { return m_client.Post(SoapCall("OpenSession"), kHeaders); }
    void UseBasic(const VObj::CUnicodeString& user, const VObj::CUnicodeString& password) {
        m_info = CAuthInfo(u"", user, password);
        m_basic.Init(&m_client, &m_info);
        m_client.AddAuthObject("BASIC", &m_basic);
    }
    void UseNtlm(const VObj::CUnicodeString& userFile) {
        m_ntlm.Init(&m_client, nullptr, userFile);
        m_client.AddAuthObject("NTLM", &m_ntlm);
    }
    VObj::CUnicodeString WriteUserFile(const std::string& line, unsigned mode = 0600) {
        VObj::CUnicodeString path = m_certificates.Write(u"ntlm-user", line + "\n");
        ::chmod(path.ToUtf8().c_str(), mode);
        return path;
    }

    CHttpClient m_client;
    CAuthInfo m_info;
    CBasicAuthObjectSecure m_basic;
    CNTLMAuthObjectSecure m_ntlm;
};

} // namespace

TEST_F(CHttpClientTest, Post_ManyCalls_OneKeptAliveConnection) {
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(Post(), CHttpClient::hrOk);
        ASSERT_EQ(m_client.GetStatus(), 200);
    }
    EXPECT_EQ(m_server.GetConnectionCount(), 1);
    std::vector<TestSupport::CRecordedRequest> requests = m_server.GetRequests();
    ASSERT_EQ(requests.size(), 20u);
    EXPECT_EQ(requests[0].Path, CFakeCaptureServer::kEndpointPath);
    EXPECT_EQ(requests[0].Header("Host"), "127.0.0.1:" + std::to_string(m_server.GetPort()));
    EXPECT_EQ(requests[0].Header("SOAPAction"), "\"#OpenSession\"");
    EXPECT_EQ(requests[0].Header("Content-Length"), std::to_string(requests[0].Body.size()));
}

TEST_F(CHttpClientTest, Post_ServerClosesOrDropsConnection_NextRequestReconnects) {
    m_server.SetCloseAfterEachAnswer(true);
    ASSERT_EQ(Post(), CHttpClient::hrOk);
    ASSERT_EQ(Post(), CHttpClient::hrOk);
    EXPECT_EQ(m_server.GetConnectionCount(), 2);
}

TEST_F(CHttpClientTest, Post_ServerTookTheRequestAndClosed_FailsAndIsNeverSentAgain) {
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        ASSERT_TRUE(m_client.SetUrl(Endpoint(tls)));
        ASSERT_EQ(Post(), CHttpClient::hrOk);
        m_server.ClearRequests();
        // The request may have been carried out: sending it again could add
        // a page twice.
        m_server.InjectFault("OpenSession", CFakeFault(CFakeFault::fkCloseConnection));
        EXPECT_EQ(Post(), CHttpClient::hrSendFailed);
        EXPECT_NE(m_client.GetLastError(), 0);
        EXPECT_EQ(m_server.GetRequests().size(), 1u);
        EXPECT_EQ(Post(), CHttpClient::hrOk);
        EXPECT_EQ(m_server.GetRequests().size(), 2u);
    }
}

TEST_F(CHttpClientTest, Post_IdleConnectionEndedByTheServer_GoesOnANewOne) {
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        ASSERT_TRUE(m_client.SetUrl(Endpoint(tls)));
        ASSERT_EQ(Post(), CHttpClient::hrOk);
        const int connections = m_server.GetConnectionCount();
        const int closed = m_server.GetClosedConnectionCount();
        m_server.ClearRequests();
        m_server.CloseIdleConnections();
        ASSERT_TRUE(
            TestSupport::WaitUntil([&] { return m_server.GetClosedConnectionCount() > closed; }));
        EXPECT_EQ(Post(), CHttpClient::hrOk);
        EXPECT_EQ(m_client.GetStatus(), 200);
        EXPECT_EQ(m_server.GetRequests().size(), 1u);
        EXPECT_EQ(m_server.GetConnectionCount(), connections + 1);
        // Still alive after a while: used again.
        EXPECT_EQ(Post(), CHttpClient::hrOk);
        EXPECT_EQ(m_server.GetConnectionCount(), connections + 1);
    }
}

TEST_F(CHttpClientTest, Post_BodyRefusedWith413AndClose_ReportsThe413) {
    m_server.SetMaxRequestBody(1024);
    // Far more than the socket buffers take, so the send is cut off.
    const std::string body(32u << 20, 'x');
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        ASSERT_TRUE(m_client.SetUrl(Endpoint(tls)));
        EXPECT_EQ(m_client.Post(body, kHeaders), CHttpClient::hrOk);
        EXPECT_EQ(m_client.GetStatus(), 413);
    }
}

TEST_F(CHttpClientTest, Basic_RightPassword_AnsweredOnceThenSentAhead) {
    m_server.SetAuthentication(CFakeCaptureServer::authBasic, {"", "scanner", "s3cret"});
    UseBasic(u"scanner", u"s3cret");
    ASSERT_EQ(Post(), CHttpClient::hrOk);
    EXPECT_EQ(m_client.GetStatus(), 200);
    EXPECT_EQ(m_basic.GetRealm(), "Hollinder");
    ASSERT_EQ(Post(), CHttpClient::hrOk);
    std::vector<TestSupport::CRecordedRequest> requests = m_server.GetRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
    EXPECT_EQ(requests[1].Header("Authorization"), "Basic c2Nhbm5lcjpzM2NyZXQ=");
    EXPECT_EQ(requests[2].Header("Authorization"), "Basic c2Nhbm5lcjpzM2NyZXQ=");
}

TEST_F(CHttpClientTest, Basic_RefusedOrUnusable_ServerAnswerStands) {
    struct {
        const char* Name;
        CFakeCaptureServer::TAuthentication Offer;
        VObj::CUnicodeString Password;
        size_t Requests;
    } cases[] = {
        {"wrong password: one resend", CFakeCaptureServer::authBasic, u"wrong", 2},
        {"256 characters: not attempted", CFakeCaptureServer::authBasic,
         VObj::CUnicodeString(256, u'p'), 1},
        {"server offers only NTLM", CFakeCaptureServer::authNtlm, u"s3cret", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_server.ClearRequests();
        m_server.SetAuthentication(c.Offer, {"", "scanner", "s3cret"});
        UseBasic(u"scanner", c.Password);
        ASSERT_EQ(Post(), CHttpClient::hrOk);
        EXPECT_EQ(m_client.GetStatus(), 401);
        EXPECT_EQ(m_server.GetRequests().size(), c.Requests);
    }
}

TEST_F(CHttpClientTest, Ntlm_UserFile_SignsInOncePerConnection) {
    m_server.SetAuthentication(CFakeCaptureServer::authBasicAndNtlm,
                               {"CORP", "scanner", "p\u00e4ss"});
    UseNtlm(WriteUserFile("# station account\nCORP:scanner:p\u00e4ss"));
    for (bool timestamp : {false, true}) {
        m_server.SetNtlmTimestamp(timestamp);
        m_client.Close(); // a new connection signs in anew
        m_server.ClearRequests();
        ASSERT_EQ(Post(), CHttpClient::hrOk);
        EXPECT_EQ(m_client.GetStatus(), 200);
        ASSERT_EQ(Post(), CHttpClient::hrOk);
        EXPECT_EQ(m_client.GetStatus(), 200);
        std::vector<TestSupport::CRecordedRequest> requests = m_server.GetRequests();
        ASSERT_EQ(requests.size(), 4u); // plain, negotiate, authenticate, then no header
        EXPECT_EQ(requests[1].Header("Authorization").substr(0, 5), "NTLM ");
        EXPECT_FALSE(requests[3].HasHeader("Authorization"));
        EXPECT_EQ(requests[3].Connection, requests[1].Connection);
    }
}

TEST_F(CHttpClientTest, Ntlm_NoUsableIdentity_Declined) {
    m_server.SetAuthentication(CFakeCaptureServer::authNtlm, {"CORP", "scanner", "pass"});
    struct {
        const char* Name;
        std::string Line;
        unsigned Mode;
        size_t Requests;
        size_t Warnings;
    } cases[] = {
        {"wrong password", "CORP:scanner:other", 0600, 3, 0},
        {"file open to others", "CORP:scanner:pass", 0644, 1, 1},
        {"no user in the file", "CORP::pass", 0600, 1, 0},
        {"no file", "", 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TestSupport::CWarningRecorder warnings;
        m_server.ClearRequests();
        m_client.Close();
        UseNtlm(c.Mode ? WriteUserFile(c.Line, c.Mode) : VObj::CUnicodeString(u"/nonexistent"));
        ASSERT_EQ(Post(), CHttpClient::hrOk);
        EXPECT_EQ(m_client.GetStatus(), 401);
        EXPECT_EQ(m_server.GetRequests().size(), c.Requests);
        EXPECT_EQ(warnings.Warnings.size(), c.Warnings);
    }
}

TEST_F(CHttpClientTest, Redirect_SameOrigin_FollowedWithCredentials) {
    m_server.SetAuthentication(CFakeCaptureServer::authBasic, {"", "scanner", "s3cret"});
    UseBasic(u"scanner", u"s3cret");
    m_server.AddRedirect(307, "/moved/WebServices.dll?Handler=Version2");
    ASSERT_EQ(Post(), CHttpClient::hrOk);
    EXPECT_EQ(m_client.GetStatus(), 200);
    std::vector<TestSupport::CRecordedRequest> requests = m_server.GetRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].Path, "/moved/WebServices.dll?Handler=Version2");
    EXPECT_TRUE(requests[2].HasHeader("Authorization"));
}

TEST_F(CHttpClientTest, Redirect_OtherHost_GetsNoCredentials) {
    m_server.SetAuthentication(CFakeCaptureServer::authBasic, {"", "scanner", "s3cret"});
    UseBasic(u"scanner", u"s3cret");
    ASSERT_EQ(Post(), CHttpClient::hrOk); // Basic is now remembered for 127.0.0.1
    m_server.ClearRequests();
    m_server.AddRedirect(302, Endpoint(false, "localhost"));
    ASSERT_EQ(Post(), CHttpClient::hrOk);
    EXPECT_EQ(m_client.GetStatus(), 401);
    std::vector<TestSupport::CRecordedRequest> requests = m_server.GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].HasHeader("Authorization"));
    EXPECT_EQ(requests[1].Header("Host"), "localhost:" + std::to_string(m_server.GetPort()));
    EXPECT_FALSE(requests[1].HasHeader("Authorization"));
}

TEST_F(CHttpClientTest, Redirect_Refused_EndsWithTheRedirectStatus) {
    struct {
        const char* Name;
        bool Tls;
        std::string Location;
        int Times;
        int Error;
        size_t Requests;
    } cases[] = {
        {"https to http", true, Endpoint(false), 1, EACCES, 1},
        {"endless", false, "/again", 6, ELOOP, 6},
        {"unreadable", false, "mailto:x", 1, EINVAL, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_server.ClearRequests();
        ASSERT_TRUE(m_client.SetUrl(Endpoint(c.Tls)));
        m_server.AddRedirect(302, c.Location, c.Times);
        ASSERT_EQ(Post(), CHttpClient::hrOk);
        EXPECT_EQ(m_client.GetStatus(), 302);
        EXPECT_EQ(m_client.GetLastError(), c.Error);
        EXPECT_FALSE(m_client.GetLastErrorText().IsEmpty());
        EXPECT_EQ(m_server.GetRequests().size(), c.Requests);
    }
}

TEST_F(CHttpClientTest, Timeouts_SmallInjectedValues_EndTheWait) {
    m_client.SetTimeout(200);
    m_server.InjectFault("OpenSession", CFakeFault(CFakeFault::fkHang));
    EXPECT_EQ(Post(), CHttpClient::hrSendFailed);
    EXPECT_EQ(m_client.GetLastError(), ETIMEDOUT);
    // TLS spoken to the plain port: the handshake waits in vain.
    std::string plainPort = std::to_string(m_server.GetPort());
    ASSERT_TRUE(m_client.SetUrl("https://127.0.0.1:" + plainPort + "/x"));
    EXPECT_EQ(Post(), CHttpClient::hrSendFailed);
    EXPECT_EQ(m_client.GetLastError(), ETIMEDOUT);
}

TEST_F(CHttpClientTest, BrokenAnswers_ReportedAsReadOrSendFailures) {
    m_server.InjectFault("OpenSession", CFakeFault(CFakeFault::fkTruncatedReply));
    EXPECT_EQ(Post(), CHttpClient::hrReadFailed);
    EXPECT_EQ(m_client.GetStatus(), 200);
    EXPECT_EQ(m_client.GetLastError(), ECONNRESET);
    m_server.InjectFault("OpenSession", CFakeFault(CFakeFault::fkHttpStatus, 503));
    EXPECT_EQ(Post(), CHttpClient::hrOk);
    EXPECT_EQ(m_client.GetStatus(), 503);
    ASSERT_TRUE(m_client.SetUrl("http://127.0.0.1:1/x")); // nobody listens
    EXPECT_EQ(Post(), CHttpClient::hrSendFailed);
    EXPECT_EQ(m_client.GetLastError(), ECONNREFUSED);
}

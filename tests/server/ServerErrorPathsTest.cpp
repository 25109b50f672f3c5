/*
 * Makes calls to the server fail in every way the fake server offers here and checks the
 * exception, the client's state and the message text. The fixture connects a proxy before each
 * test; faults are then set for one operation by name, so the connection itself is not disturbed.
 * The authentication and HTTPS tests drop that proxy and build new ones, because there the
 * constructor is the call that succeeds or fails.
 */
#include "server/HollinderServicesProxy.h"
#include "server/SoapException.h"

#include "server/ServerTestFixture.h"
#include "support/fakeserver/TestCertificateAuthority.h"

#include <sys/stat.h>

using TestSupport::CFakeCaptureModel;
using TestSupport::CFakeCaptureServer;
using TestSupport::CFakeFault;
namespace WS = HollinderWebService;

namespace {

// Holds a connected proxy and the id of an existing batch, so a failing GetBatch is due to the
// injected fault and not to a wrong id.
class CErrorPathTest : public CServerTest {
protected:
    void SetUp() override {
        CServerTest::SetUp();
        m_proxy = std::make_unique<CHollinderServicesProxy>(m_url, u"", u"", false);
        m_batchId =
            m_server.WithModel([](CFakeCaptureModel& m) { return m.Batches.begin()->first; });
    }
    void TearDown() override {
        // Faults go first, so that one left over can't hit a call made while the proxy is
        // destroyed. The proxy in turn goes before the base class takes its part down.
        m_server.ClearFaults();
        m_proxy.reset();
        CServerTest::TearDown();
    }
    std::string Server() const { return m_server.GetAddress(); }

    std::unique_ptr<CHollinderServicesProxy> m_proxy;
    int32_t m_batchId = 0;
};

} // namespace

// Each way a call can fail, with the client's error state and the text the
// operator reads.
TEST_F(CErrorPathTest, FailedCall_OutcomeTable) {
    const std::string head = "Error communicating with the server " + Server() + ".";
    // The text of a SOAP fault is shown alone, and translated if it starts with a known message
    // id, but only when the fault code is recognised. With soap:Busy or env:Server the operator
    // gets the general first line and the HTTP status instead. Status 418 shows its number alone.
    // The closed connection is set for two calls, so a single repeated attempt would fail as well.
    struct {
        const char* Name;
        CFakeFault Fault;
        WS::TSoapClientError State;
        std::string Text;
    } cases[] = {
        {"fault with a message id",
         CFakeFault(CFakeFault::fkSoapFault, 500, "ERR_PL_SERVER_FILE_ABSENT 'main server' x.xml"),
         WS::seSoapFault, "The server 'main server' has no file x.xml."},
        {"fault with plain text", CFakeFault(CFakeFault::fkSoapFault, 500, "Server busy"),
         WS::seSoapFault, "Server busy"},
        {"fault code not recognised",
         CFakeFault(CFakeFault::fkSoapFault, 500, "Server busy", 1, "soap:Busy"), WS::seSoapFault,
         head + "\n (HTTP Error 500 - Internal Server Error)"},
        {"fault code with a foreign prefix",
         CFakeFault(CFakeFault::fkSoapFault, 500, "Server busy", 1, "env:Server"), WS::seSoapFault,
         head + "\n (HTTP Error 500 - Internal Server Error)"},
        {"HTTP 503", CFakeFault(CFakeFault::fkHttpStatus, 503), WS::seServer,
         head + "\n (HTTP Error 503 - Service Unavailable)"},
        {"HTTP 500 without a fault", CFakeFault(CFakeFault::fkHttpStatus, 500), WS::seFaultParse,
         head + "\n (HTTP Error 500 - Internal Server Error)"},
        {"HTTP 418", CFakeFault(CFakeFault::fkHttpStatus, 418), WS::seServer,
         head + "\n (HTTP Error 418)"},
        {"malformed XML", CFakeFault(CFakeFault::fkMalformedXml), WS::seParse,
         head + "\n The server's answer could not be read."},
        {"empty answer to a call that returns values", CFakeFault(CFakeFault::fkEmptyReply),
         WS::seParse, head + "\n The server's answer could not be read."},
        {"202 to a call that returns values", CFakeFault(CFakeFault::fkAccepted), WS::seParse,
         head + "\n The server's answer could not be read."},
        {"truncated answer", CFakeFault(CFakeFault::fkTruncatedReply), WS::seRead,
         head + "\n The server closed the connection before its answer was complete."},
        {"closed connection", CFakeFault(CFakeFault::fkCloseConnection, 0, "", 2), WS::seSend,
         head + "\n The server closed the connection before its answer was complete."},
        {"no answer in time", CFakeFault(CFakeFault::fkHang), WS::seSend,
         head + "\n Timeout occurred."},
    };
    // A short limit, so that the case without an answer ends soon. It applies to the good calls in
    // the loop too.
    m_proxy->GetWebService().SetTimeout(200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_server.InjectFault("GetBatch", c.Fault);
        try {
            m_proxy->GetBatch(m_batchId);
            // Notes the failure and goes on, so one wrong case doesn't hide the rest of the table.
            ADD_FAILURE() << "no exception";
        } catch (const CSoapException& error) {
            EXPECT_EQ(error.GetErrorText().ToUtf8(), c.Text);
            // Read before the next call, which would replace the state.
            EXPECT_EQ(m_proxy->GetWebService().GetClientError(), c.State);
        }
        // Removes whatever is left of the fault, such as an unused second count, so the next call
        // shows the client alone: the same proxy must work again without reconnecting.
        m_server.ClearFaults();
        EXPECT_EQ(m_proxy->GetBatch(m_batchId).Id, m_batchId); // the client recovers
    }
}

TEST_F(CErrorPathTest, CallWithoutValues_202IsSuccess) {
    // CloseBatch expects no values, so an answer without a body is a success. The same two answers
    // to GetBatch are parse errors in the table above.
    m_server.InjectFault("CloseBatch", CFakeFault(CFakeFault::fkAccepted));
    EXPECT_NO_THROW(m_proxy->CloseBatch(m_batchId));
    m_server.InjectFault("CloseBatch", CFakeFault(CFakeFault::fkEmptyReply));
    EXPECT_NO_THROW(m_proxy->CloseBatch(m_batchId));
}

TEST_F(CErrorPathTest, SecondFailureWhileTheFirstIsHandled_StillRaises) {
    // The last argument makes the fault hold for two calls, the first one and the retry inside the
    // handler.
    m_server.InjectFault("GetBatch", CFakeFault(CFakeFault::fkSoapFault, 500, "first", 2));
    try {
        m_proxy->GetBatch(m_batchId);
        FAIL() << "no exception";
    } catch (const CSoapException& first) {
        // A retry while the first error is still alive must not pass for a
        // success.
        EXPECT_THROW(m_proxy->GetBatch(m_batchId), CSoapException);
        // The first exception keeps its own text; the second failure must not write over it.
        EXPECT_EQ(first.GetErrorText(), u"first");
    }
}

TEST_F(CErrorPathTest, Authentication_OnlyTheSchemeTheCredentialsAllow) {
    // The fixture's proxy connected under the old settings and is not needed here.
    m_proxy.reset();
    TestSupport::CTempFolder identity;
    VObj::CUnicodeString userFile = identity.Write(u"ntlm", "CORP:scanner:pass\n");
    ::chmod(userFile.ToUtf8().c_str(), 0600);
    ServerSettings::SetNtlmUserFile(userFile);
    // Without a user name the client can only use NTLM with the user file; with a name and
    // password it only uses Basic. If the server offers just the other scheme, the connection
    // fails and the client does not switch over.
    struct {
        const char* Name;
        CFakeCaptureServer::TAuthentication Offer;
        VObj::CUnicodeString User;
        VObj::CUnicodeString Password;
        bool Works;
    } cases[] = {
        {"NTLM from the user file", CFakeCaptureServer::authNtlm, u"", u"", true},
        {"no credentials, server offers only Basic", CFakeCaptureServer::authBasic, u"", u"",
         false},
        {"Basic", CFakeCaptureServer::authBasic, u"scanner", u"pass", true},
        {"credentials, server offers only NTLM", CFakeCaptureServer::authNtlm, u"scanner", u"pass",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_server.SetAuthentication(c.Offer, {"CORP", "scanner", "pass"});
        try {
            // The constructor connects, so a refused login is raised here. The line below is
            // reached only after a success, and the handler only after a failure.
            CHollinderServicesProxy proxy(m_url, c.User, c.Password, false);
            EXPECT_TRUE(c.Works);
        } catch (const CSoapException& error) {
            EXPECT_FALSE(c.Works);
            EXPECT_NE(error.GetErrorText().ToUtf8().find("(HTTP Error 401 - Unauthorized)"),
                      std::string::npos);
        }
    }
}

TEST_F(CErrorPathTest, Https_CertificateSettingsApply) {
    m_proxy.reset();
    TestSupport::CTempFolder certificates;
    TestSupport::CTestCertificateAuthority ca(certificates.PathUtf8());
    // The certificate comes from the authority made known through SSL_CERT_FILE and is wrong only
    // in its name, so the first attempt can fail for no other reason.
    auto wrongName = ca.IssueServer("other.example", {"other.example"});
    // A server of its own, because the fixture's proxy uses a plain address and this one needs a
    // certificate and key.
    TestSupport::CFakeCaptureServer server;
    server.Start(wrongName.CertificateFile, wrongName.KeyFile, ca.GetCaFile());
    ::setenv("SSL_CERT_FILE", ca.GetCaFile().c_str(), 1);
    VObj::CUnicodeString url = VObj::CUnicodeString::FromUtf8(server.GetAddress(true));
    try {
        CHollinderServicesProxy proxy(url, u"", u"", false);
        ADD_FAILURE() << "connected to a server with the wrong name";
    } catch (const CSoapException& error) {
        // The operator must be told that the certificate is the cause, not just that the
        // connection failed.
        EXPECT_NE(error.GetErrorText().ToUtf8().find("certificate"), std::string::npos)
            << error.GetErrorText().ToUtf8();
    }
    // With checking off, the same address is accepted in spite of the wrong name. This also lets
    // the client certificate be tested on the same server.
    ServerSettings::SetDisableCertificateVerification(true);
    TestSupport::CTempFolder mine;
    ::rename(ca.IssueClient("station", true).CombinedFile.c_str(),
             (mine.PathUtf8() + "/station.pem").c_str());
    // The folder holds just the one file moved into it, so the subject the server sees below can
    // only come from there.
    ServerSettings::SetClientCertificatesFolder(mine.Path());
    {
        CHollinderServicesProxy proxy(url, u"", u"", false);
        EXPECT_GT(proxy.GetSessionId(), 0);
    }
    EXPECT_EQ(server.GetClientCertificateSubject(), "/CN=station");
    ::unsetenv("SSL_CERT_FILE");
    server.Stop();
}

/*
 * Checks when the shared log and export proxies are reused, replaced or absent, by counting the
 * OpenSession and CloseSession calls that reach the fake server. The getters hand out plain
 * pointers to proxies kept between calls, so a later change of settings or session can replace the
 * object behind them. The last test sends log records the whole way from WriteLog to the server's
 * log.
 */
#include "server/ServerProxies.h"
#include "server/HollinderServicesProxy.h"

#include "foundation/SharedDefs.h"
#include "platform/veltobj/FileSystem.h"
#include "server/ServerLogSender.h"
#include "server/ServerTestFixture.h"
#include "support/WarningRecorder.h"

using TestSupport::CFakeCaptureModel;

namespace {

class CServerProxiesTest : public CServerTest {
protected:
    void TearDown() override {
        // The kept proxies outlive the test body. Releasing one closes its session, so this has to
        // come before the base class stops the server.
        ReleaseLogServerProxy();
        ReleaseExportServerProxy();
        CServerTest::TearDown();
    }
};

} // namespace

TEST_F(CServerProxiesTest, LogServerProxy_FollowsSettingsAndSession) {
    EXPECT_EQ(GetLogServerProxy(), nullptr);
    EXPECT_EQ(Calls("OpenSession"), 0);

    ServerSettings::SetLogServer(m_url + u"/Hollinder/ignored");
    ServerSettings::SetServersCredentials(u"logger", u"secret");
    CHollinderServicesProxy* first = GetLogServerProxy();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetUrl(), m_url);
    EXPECT_EQ(first->GetUserName(), u"logger");
    EXPECT_EQ(GetLogServerProxy(), first);
    EXPECT_EQ(Calls("OpenSession"), 1);

    // Lost on the server: made anew.
    m_server.WithModel([](CFakeCaptureModel& m) {
        m.Sessions.clear();
        return 0;
    });
    // Renewal is judged by the count of opened sessions, not by comparing with the old pointer: a
    // new proxy could sit at the same address.
    CHollinderServicesProxy* renewed = GetLogServerProxy();
    ASSERT_NE(renewed, nullptr);
    EXPECT_EQ(Calls("OpenSession"), 2);

    ServerSettings::SetServersCredentials(u"logger", u"changed");
    CHollinderServicesProxy* other = GetLogServerProxy();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetPassword(), u"changed");
    EXPECT_EQ(Calls("OpenSession"), 3);

    ServerSettings::SetLogServer(u"");
    EXPECT_EQ(GetLogServerProxy(), nullptr);
}

TEST_F(CServerProxiesTest, ExportServerProxy_StoredCredentialsForTheLogServer) {
    ServerSettings::SetServersCredentials(u"stored", u"pw");
    CHollinderServicesProxy* proxy = GetExportServerProxy(m_url, u"typed", u"typed");
    EXPECT_EQ(proxy->GetUserName(), u"typed");
    EXPECT_EQ(GetExportServerProxy(m_url, u"typed", u"typed"), proxy);
    ServerSettings::SetLogServer(m_url);
    // The arguments are the same as before, but the address is now that of the log server, so the
    // stored credentials win and the typed proxy is replaced.
    proxy = GetExportServerProxy(m_url, u"typed", u"typed");
    EXPECT_EQ(proxy->GetUserName(), u"stored");
    EXPECT_EQ(proxy->GetPassword(), u"pw");
    ReleaseExportServerProxy();
    // One close for the typed proxy when it was replaced, one for the stored proxy released just
    // now.
    EXPECT_EQ(Calls("CloseSession"), 2);
    // The connection test keeps the typed credentials.
    CHollinderServicesProxy test(m_url, u"typed", u"typed", true);
    EXPECT_EQ(test.GetUserName(), u"typed");
}

TEST_F(CServerProxiesTest, StationLog_ReachesTheServerLog) {
    SetLogServerSender(&GetServerLogSender());
    ServerSettings::SetLogServer(m_url);
    ServerSettings::SetStationId(u"SCAN-01");
    // The numbers after the path arrive as separate fields: task 12, project 7, batch 301.
    WriteLog(u"Batch \"B1\" exported", u"/data/out|12|7|301", true);
    m_server.WithModel([](CFakeCaptureModel& m) {
        EXPECT_EQ(m.Log.size(), 1u);
        // An ASSERT cannot be used in a lambda that returns a value, so an empty log is caught
        // here before its first record is read.
        if (m.Log.empty())
            return 0;
        EXPECT_EQ(m.Log[0].TaskId, 12);
        EXPECT_EQ(m.Log[0].ProjectId, 7);
        EXPECT_EQ(m.Log[0].BatchId, 301);
        EXPECT_EQ(m.Log[0].Type, 3);
        EXPECT_EQ(m.Log[0].MachineId, "SCAN-01");
        EXPECT_NE(m.Log[0].Details.find("Batch \"B1\" exported"), std::string::npos);
        return 0;
    });
    // A refused record waits in the queue; the operator is told once.
    TestSupport::CWarningRecorder warnings;
    m_server.InjectFault("WriteToLog",
                         TestSupport::CFakeFault(TestSupport::CFakeFault::fkHttpStatus, 503));
    WriteLog(u"second", u"", false, true);
    EXPECT_EQ(warnings.MessageBoxes.size(), 1u);
    EXPECT_GT(VObj::FileSystem::GetFileSize(GetLogFolderFilePath(u"unstored.bin")), 0);
    // Detaches the sender before the fixture stops the server, so later log records are not sent
    // to it.
    SetLogServerSender(nullptr);
}

/*
 * Runs the client against a fake background server in a separate process and compares the complete
 * list of messages posted to the window with what each scenario should give. MakeClient builds the
 * client without starting anything; AddTask or Connect brings up the process, and WaitForPosted
 * then hands on input until enough messages are recorded. The poster and the client are shared
 * through the fixture, while the running server is found through the id it writes to a file. A
 * message with task id 0 stands for the loss of the process, other ids for a processed task.
 */
#include "shell/PaperlaneBRClient.h"

#include "background/BackgroundSettings.h"
#include "foundation/SharedDefs.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/background.h"
#include "support/CheckError.h"
#include "support/FakeTaskRunner.h"
#include "support/MessagePosterRecorder.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

using TestSupport::CFakeTaskRunner;
using TestSupport::CMessagePosterRecorder;

using TestSupport::CheckErrorOf;

namespace {

constexpr int Processed = WM_TOVIN_PAPERLANE_EXPORT_BATCH_PROCESSED;

class PaperlaneBRClientTest : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        CIsolatedEnvironment::SetUp();
        SetStationRoots();
        // The background processes of these tests end soon after their station.
        BackgroundSettings::SetIdleExitDelay(300);
    }
    void TearDown() override {
        // The client goes first, while the environment set up by the base class still exists.
        m_client.Reset();
        CIsolatedEnvironment::TearDown();
    }

    // Keeps a second reference in m_client, because WaitForPosted hands on input through the
    // fixture and not through the test's own pointer. A program path that does not exist causes no
    // error here, only at the first call that needs the process.
    VObj::CPtr<CPaperlaneBRClient>
    MakeClient(const VObj::CUnicodeString& program = PAPERLANE_FAKE_BACKGROUND_SERVER) {
        CPaperlaneBRClient::CParams params;
        params.ProgramPath = program;
        params.Connect.StartTimeoutMs = 10000;
        params.Connect.CallTimeoutMs = 5000;
        m_client = VObj::MakeObject<CPaperlaneBRClient>(params);
        return m_client;
    }

    // Hands on the client's input until that many messages were posted.
    bool WaitForPosted(size_t count) {
        // The count covers all messages since the test began, so a test that has seen one message
        // asks for 2 to get the next. MakeClient must have been called before.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_poster.GetPosted().size() < count && std::chrono::steady_clock::now() < deadline)
            m_client->WaitForInput(100);
        // Extra messages still satisfy this check, which is why the tests compare the whole list
        // afterwards.
        return m_poster.GetPosted().size() >= count;
    }

    static CMessagePosterRecorder::CMessage Message(intptr_t taskId) {
        return {Processed, taskId, 0};
    }

    // The running background process's id, from the file it writes once
    // it serves (shortly after it answers); 0 when none comes.
    static pid_t BackgroundProcessId() {
        VObj::CUnicodeString path = VObj::FileSystem::Merge(GetDataFolder(), u"fake-br.pid");
        if (!TestSupport::WaitUntil([&] { return VObj::FileSystem::Exists(path); }))
            return 0;
        return std::stoi(VObj::FileSystem::ReadFileBytes(path));
    }

    // A failed ASSERT leaves only this helper, and the calling test carries on.
    static void KillBackgroundProcess() {
        pid_t pid = BackgroundProcessId();
        ASSERT_GT(pid, 0);
        // Removed before the kill, as SIGKILL gives the process no chance to clean up. Otherwise
        // BackgroundProcessId would find the old file at once and return the dead process's id
        // instead of waiting for the next one.
        VObj::FileSystem::Remove(VObj::FileSystem::Merge(GetDataFolder(), u"fake-br.pid"));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
    }

    CMessagePosterRecorder m_poster;
    VObj::CPtr<CPaperlaneBRClient> m_client;
};

} // namespace

TEST_F(PaperlaneBRClientTest, NamesAndCommandLine_FollowTheEditionAndUser) {
    EXPECT_EQ(PaperlaneBR::GetBRConnectionName(),
              u"Tovin.PaperlaneBR.HL." + VObj::FileSystem::GetUserName());
    CPaperlaneBRClient client;
    VObj::CUnicodeString folder = VObj::FileSystem::GetDir(VObj::FileSystem::GetProgramPath());
    EXPECT_EQ(client.GetBRCommandLine(),
              (std::vector<VObj::CUnicodeString>{folder + u"/paperlane-br", u"HL"}));
}

TEST_F(PaperlaneBRClientTest, AddTask_StartsTheBackgroundProcessAndItsResultIsPosted) {
    auto client = MakeClient();
    client->AddTask(5);
    ASSERT_TRUE(WaitForPosted(1));
    EXPECT_EQ(m_poster.GetPosted(), std::vector{Message(5)});
    EXPECT_EQ(CFakeTaskRunner::ReadResult(5), "success");
}

TEST_F(PaperlaneBRClientTest, CancelTask_OfARunningTask_EndsIt) {
    constexpr int32_t Blocking = CFakeTaskRunner::BlockingTaskIds;
    auto client = MakeClient();
    client->Connect();
    client->AddTask(Blocking);
    // Without this wait the cancel could arrive before the task has begun, and the test would not
    // cover a running task.
    ASSERT_TRUE(TestSupport::WaitUntil([] { return CFakeTaskRunner::IsRunning(Blocking); }));
    client->CancelTask(Blocking);
    ASSERT_TRUE(WaitForPosted(1));
    EXPECT_EQ(m_poster.GetPosted(), std::vector{Message(Blocking)});
    EXPECT_EQ(CFakeTaskRunner::ReadResult(Blocking), "cancelled");
}

TEST_F(PaperlaneBRClientTest, KilledBackgroundProcess_IsPostedOnceAndTheNextTaskStartsAnother) {
    auto client = MakeClient();
    client->AddTask(1);
    ASSERT_TRUE(WaitForPosted(1));
    // Has to be read before the kill, which also deletes the file.
    pid_t first = BackgroundProcessId();
    KillBackgroundProcess();
    ASSERT_TRUE(WaitForPosted(2));
    // The loss was already posted as the second message, so nothing more may come in before the
    // next task.
    EXPECT_FALSE(client->WaitForInput(50));
    client->AddTask(2);
    ASSERT_TRUE(WaitForPosted(3));
    EXPECT_EQ(m_poster.GetPosted(), (std::vector{Message(1), Message(0), Message(2)}));
    EXPECT_NE(BackgroundProcessId(), first);
}

TEST_F(PaperlaneBRClientTest, AddTask_OnAConnectionLostUnnoticed_IsRepeatedOnANewOne) {
    auto client = MakeClient();
    client->Connect();
    KillBackgroundProcess();
    // Nothing handed on in between: the call itself finds the connection gone.
    client->AddTask(3);
    ASSERT_TRUE(WaitForPosted(2));
    // The loss is posted first and the task's result after it, and AddTask itself does not throw.
    EXPECT_EQ(m_poster.GetPosted(), (std::vector{Message(0), Message(3)}));
    EXPECT_EQ(CFakeTaskRunner::ReadResult(3), "success");
}

TEST_F(PaperlaneBRClientTest, Disconnect_PostsNothingAndTheNextTaskConnectsAgain) {
    auto client = MakeClient();
    client->AddTask(1);
    ASSERT_TRUE(WaitForPosted(1));
    client->Disconnect();
    client->AddTask(2);
    ASSERT_TRUE(WaitForPosted(2));
    // No Message(0) stands between the two, unlike after a killed process: a deliberate disconnect
    // is not a loss.
    EXPECT_EQ(m_poster.GetPosted(), (std::vector{Message(1), Message(2)}));
}

TEST_F(PaperlaneBRClientTest, BackgroundProcessThatCannotBeStarted_IsNotFound) {
    auto client = MakeClient(u"/nonexistent/paperlane-br");
    EXPECT_EQ(CheckErrorOf([&] { client->AddTask(1); }).Id, ERR_PL_PAPERLANE_BACKGROUND_NOT_FOUND);
    EXPECT_EQ(CheckErrorOf([&] { client->CancelTask(1); }).Id,
              ERR_PL_PAPERLANE_BACKGROUND_NOT_FOUND);
    EXPECT_TRUE(m_poster.GetPosted().empty());
}

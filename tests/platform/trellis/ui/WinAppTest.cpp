/*
 * Checks the application's event loop: idle passes, registered messages posted from other threads,
 * and timers. CCountingIdle counts the idle passes and CMessageTarget records the messages, while
 * RunEventLoop and RunEventLoopUntil let the loop work for a while or until a condition holds.
 * Idle processing should run once after a burst of events and must not set itself off again.
 * Timers are tested both on the real loop and as fakes that tick on demand.
 */
#include "platform/trellis/ui/WinApp.h"

#include "foundation/SharedDefs.h"
#include "platform/trellis/ui/RegisteredMessage.h"
#include "support/widgets/EventLoop.h"
#include "support/widgets/FakeTimers.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <thread>

namespace Trellis {
namespace {

using TestSupport::RunEventLoop;
using TestSupport::RunEventLoopUntil;

// Registers itself for exactly its own lifetime, so the application is not left with a pointer to
// a handler that is gone.
struct CCountingIdle : IIdleHandler {
    explicit CCountingIdle(std::function<void()> work = {}) : Work(std::move(work)) {
        CWinApp::GetApp()->AddIdleHandler(this);
    }
    ~CCountingIdle() override { CWinApp::GetApp()->RemoveIdleHandler(this); }
    void OnIdleUpdate() override {
        ++Passes;
        if (Work)
            Work();
    }
    std::function<void()> Work;
    int Passes = 0;
};

// Records the registered messages that reach it.
struct CMessageTarget : QObject {
    bool event(QEvent* event) override {
        if (const CRegisteredMessageEvent* message = CRegisteredMessageEvent::From(event)) {
            Received.push_back({message->GetMessage(), message->GetWParam()});
            return true;
        }
        // Other events keep their normal handling by QObject.
        return QObject::event(event);
    }
    std::vector<std::pair<int, intptr_t>> Received;
};

TEST(WinAppTest, BurstOfEvents_OneIdlePass) {
    CCountingIdle idle;
    RunEventLoop(20);
    // This pass is part of the total of 2 below: five messages posted together add just one more.
    EXPECT_EQ(idle.Passes, 1);

    CMessageTarget target;
    for (int i = 0; i < 5; ++i)
        QCoreApplication::postEvent(
            &target, new CRegisteredMessageEvent(WM_TOVIN_PAPERLANE_EXPORT_BATCH_RESUME, i, 0));
    RunEventLoop(30);
    EXPECT_EQ(target.Received.size(), 5u);
    EXPECT_EQ(idle.Passes, 2);
}

TEST(WinAppTest, IdleUpdatingControls_DoesNotKeepItselfGoing) {
    QPushButton button("Export");
    button.show();
    CCountingIdle idle;
    RunEventLoop(50);
    // Showing the button has caused passes of its own, which must not count here.
    idle.Passes = 0;
    idle.Work = [&] {
        // Every pass changes the button and so causes new events; if those led to another idle
        // pass, the loop would never come to rest.
        button.setEnabled(!button.isEnabled());
        button.setText(button.isEnabled() ? "Export" : "Exporting");
    };
    CWinApp::WakeUp();
    RunEventLoop(100);
    EXPECT_EQ(idle.Passes, 1);

    QTest::mouseMove(&button, QPoint(3, 3));
    RunEventLoop(30);
    EXPECT_EQ(idle.Passes, 2);
}

TEST(WinAppTest, RegisteredMessagePostedFromAnotherThread_ReachesTheTarget) {
    CMessageTarget target;
    {
        CRegisteredMessagePoster poster(&target);
        // The thread has ended before the loop runs, so the message must wait in the queue and be
        // delivered on the target's thread.
        std::thread([] {
            PostRegisteredMessage(WM_TOVIN_PAPERLANE_EXPORT_BATCH_PROCESSED, 42);
        }).join();
        ASSERT_TRUE(RunEventLoopUntil([&] { return !target.Received.empty(); }));
        EXPECT_EQ(target.Received[0],
                  std::make_pair(WM_TOVIN_PAPERLANE_EXPORT_BATCH_PROCESSED, intptr_t(42)));
    }
    // The poster is gone with its scope, so there is nobody to post to and the call reports it.
    EXPECT_FALSE(PostRegisteredMessage(WM_TOVIN_PAPERLANE_EXPORT_BATCH_PROCESSED, 43));
}

TEST(WinAppTest, WakeUpMessage_RunsIdleProcessingOnly) {
    CMessageTarget target;
    CRegisteredMessagePoster poster(&target);
    CCountingIdle idle;
    RunEventLoop(20);
    int before = idle.Passes;
    // Message 0 only wakes the loop: an idle pass follows, but the target receives nothing.
    std::thread([] { PostRegisteredMessage(0); }).join();
    ASSERT_TRUE(RunEventLoopUntil([&] { return idle.Passes > before; }));
    EXPECT_TRUE(target.Received.empty());
}

TEST(WinAppTest, EventLoopTimer_Ticks) {
    int ticks = 0;
    std::unique_ptr<ITimer> timer = CreateTimer([&] { ++ticks; });
    EXPECT_FALSE(timer->IsActive());
    timer->Start(1);
    EXPECT_TRUE(timer->IsActive());
    EXPECT_EQ(timer->GetInterval(), 1);
    // Two ticks show that the timer repeats and isn't a single shot.
    ASSERT_TRUE(RunEventLoopUntil([&] { return ticks >= 2; }));
    timer->Stop();
    EXPECT_FALSE(timer->IsActive());
}

TEST(WinAppTest, FakeTimer_FiresOnlyWhenTheTestSaysAndWhileStarted) {
    // Must exist before CreateTimer is called, so that the timer created is a fake one.
    TestSupport::CFakeTimers timers;
    int ticks = 0;
    std::unique_ptr<ITimer> timer = CreateTimer([&] { ++ticks; });
    ASSERT_EQ(timers.GetTimers().size(), 1u);
    // Not started yet, so firing has no effect.
    timers.GetTimers()[0]->Fire();
    EXPECT_EQ(ticks, 0);
    timer->Start(666);
    // Even with the loop running, a started fake timer doesn't tick by itself.
    RunEventLoop(10);
    EXPECT_EQ(ticks, 0);
    timers.GetTimers()[0]->Fire();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer->GetInterval(), 666);
}

} // namespace
} // namespace Trellis

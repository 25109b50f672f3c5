/*
 * Runs the export task server on a thread of its own with a fake task runner, while the test
 * thread talks to it over client connections. Task ids travel to the server in remote calls.
 * Results come back twice: as notices collected in CStation::Processed, and as result text that
 * CFakeTaskRunner reads back by task id. A test starts the server first, then creates stations,
 * and often parks the runner on a blocking task, so that later tasks are known to be queued when
 * they are cancelled or added again. The runner's call log then shows what was run, what was only
 * given a failure result, and in which order.
 */
#include "background/ExportTaskServer.h"

#include "background/PaperlaneBR.h"
#include "foundation/SharedDefs.h"
#include "platform/veltnet/VeltNetClient.h"
#include "platform/veltobj/Archive.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/background.h"
#include "resources/messages/veltnet.h"
#include "support/CheckError.h"
#include "support/FakeTaskRunner.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "support/WarningRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using TestSupport::CFakeTaskRunner;
using VObj::CPtr;

using TestSupport::CheckErrorOf;
using TestSupport::WaitUntil;

namespace {

// A task with this id (1000 in the call log) runs until it is cancelled. Tests wait for IsRunning
// before they go on, since a cancel that came earlier would find the task still queued and give it
// a failure result instead of "cancelled".
constexpr int32_t Blocking = CFakeTaskRunner::BlockingTaskIds;

// A station as the background process sees it: a connection with the
// remote object, and the task ids of the notices it received.
class CStation : public VeltNet::IClientConnectionNotifyTarget {
public:
    // The members have their initial values before this body runs, so an object id that
    // OnConnected stores during Connect is not overwritten. AddTask and CancelTask need that id,
    // so OnConnected must have run before either is called.
    CStation() : m_client(VeltNet::CreateVeltNetClient()) {
        VeltNet::CConnectParams params;
        // Bounds a call that gets no answer. The first test adds task 7 before it cancels the
        // blocking task, so a server that answered only after the running task would fail here
        // instead of hanging the test.
        params.CallTimeoutMs = 5000;
        m_client->Connect(m_connection, {}, PaperlaneBR::GetBRConnectionName(), this, params);
    }
    // The idle test relies on this: leaving the station's scope is what disconnects it from the
    // server.
    ~CStation() override { m_client->Close(m_connection.Get()); }

    void OnConnected(VeltNet::IConnection* connection) override {
        VObj::CMemoryFile reply;
        // The constructor call goes to object 0, as no remote object exists yet. The file goes in
        // empty and comes back with the new object's id, which is read as 64 bits and kept as 32
        // for the later calls.
        Call(connection, 0, PaperlaneBR::ConstructorMethod, reply);
        VObj::CArchive archive(reply, VObj::CArchive::Load);
        int64_t id = 0;
        archive >> id;
        m_objectId = static_cast<int32_t>(id);
    }
    void OnConnectionClosed(VeltNet::IConnection*) override { Closed = true; }
    // Keeps the ids in order of arrival, so tests can compare the whole sequence. Processed has no
    // lock, so notices must be handled on the thread that reads it.
    bool OnNotice(VeltNet::IConnection*, const VObj::CUnicodeString& name,
                  VObj::CMemoryFile& data) override {
        EXPECT_EQ(name, PaperlaneBR::TaskProcessedNotice);
        Processed.push_back(PaperlaneBR::ReadTaskId(data));
        return true;
    }

    void AddTask(int32_t taskId) { CallWithTask(PaperlaneBR::AddTaskMethod, taskId); }
    void CancelTask(int32_t taskId) { CallWithTask(PaperlaneBR::CancelTaskMethod, taskId); }

    // Waits until notices of that many tasks arrived.
    bool WaitForProcessed(size_t count) {
        // One deadline covers all the notices together. Input is awaited in slices of 100 ms so
        // that the count and the clock are looked at again in between.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Processed.size() < count && std::chrono::steady_clock::now() < deadline)
            m_client->WaitForInput(100);
        // Compares the count again instead of reporting a timeout, so a notice that came in the
        // last slice still counts. More notices than asked for also pass, and a count of 0
        // succeeds without waiting.
        return Processed.size() >= count;
    }

    std::vector<int32_t> Processed;
    bool Closed = false;

private:
    static void Call(VeltNet::IConnection* connection, int32_t objectId,
                     const VObj::CUnicodeString& method, VObj::CMemoryFile& file) {
        VObj::CheckedCast<VeltNet::IConnectionClientPrivate>(connection)
            ->Call(objectId, PaperlaneBR::RemoteClassName, method, file);
    }
    void CallWithTask(const VObj::CUnicodeString& method, int32_t taskId) {
        VObj::CMemoryFile file;
        PaperlaneBR::WriteTaskId(file, taskId);
        Call(m_connection.Get(), m_objectId, method, file);
    }

    CPtr<VeltNet::IVeltNetClient> m_client;
    CPtr<VeltNet::IConnection> m_connection;
    int32_t m_objectId = 0;
};

class ExportTaskServerTest : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        CIsolatedEnvironment::SetUp();
        SetStationRoots();
    }
    // The server goes before the environment it works in. Joining here also matters because
    // destroying a std::thread that is still joinable ends the whole test process.
    void TearDown() override {
        StopServer();
        CIsolatedEnvironment::TearDown();
    }

    // Starts the server and runs it on a thread of its own, as the main
    // thread of the background process would.
    void StartServer(int idleExitDelayMs = 10000) {
        CExportTaskServer::CParams params;
        params.IdleExitDelayMs = idleExitDelayMs;
        m_server = std::make_unique<CExportTaskServer>(m_runner, params);
        // Start runs on the test thread, before the thread for Run exists, so its result can be
        // asserted here.
        ASSERT_TRUE(m_server->Start());
        m_thread = std::thread([this] {
            m_server->Run();
            // Set only after Run has returned, which lets a test see that the server ended by
            // itself.
            m_ended = true;
        });
    }
    // The order matters: Stop makes Run return, join waits for that, and only then may the server
    // object be destroyed, as its thread uses it until the end. A second call finds no server and
    // does nothing, so a test may stop the server itself before TearDown does.
    void StopServer() {
        if (!m_server)
            return;
        m_server->Stop();
        m_thread.join();
        m_server.reset();
    }

    // Declared before the server that uses it, so it is destroyed after it. Tests also read its
    // call log once the server is gone.
    CFakeTaskRunner m_runner;
    std::unique_ptr<CExportTaskServer> m_server;
    std::thread m_thread;
    std::atomic<bool> m_ended{false};
};

} // namespace

TEST_F(ExportTaskServerTest, AddTask_IsAnsweredWhileATaskRunsAndEveryStationHearsTheResults) {
    StartServer();
    CStation first, second;
    first.AddTask(Blocking);
    ASSERT_TRUE(WaitUntil([] { return CFakeTaskRunner::IsRunning(Blocking); }));
    // Answered at once, although the one task runner is busy.
    first.AddTask(7);
    second.AddTask(8);
    first.CancelTask(Blocking);
    ASSERT_TRUE(first.WaitForProcessed(3));
    ASSERT_TRUE(second.WaitForProcessed(3));
    EXPECT_EQ(first.Processed, (std::vector<int32_t>{Blocking, 7, 8}));
    // The second station asked only for task 8 but hears of the other two as well: notices go to
    // both connected stations, whoever added the task.
    EXPECT_EQ(second.Processed, first.Processed);
    EXPECT_EQ(CFakeTaskRunner::ReadResult(Blocking), "cancelled");
    EXPECT_EQ(CFakeTaskRunner::ReadResult(7), "success");
    EXPECT_EQ(m_runner.GetCalls(), (std::vector<std::string>{"run 1000", "run 7", "run 8"}));
}

TEST_F(ExportTaskServerTest, CancelTask_OfAQueuedOrUnknownTask_GivesItAFailureResult) {
    StartServer();
    CStation station;
    station.AddTask(Blocking);
    ASSERT_TRUE(WaitUntil([] { return CFakeTaskRunner::IsRunning(Blocking); }));
    station.AddTask(5);
    station.CancelTask(5);  // queued
    station.CancelTask(42); // never handed over
    station.AddTask(6);
    station.CancelTask(Blocking);
    // Four notices for two tasks that ran: the cancelled tasks 5 and 42 are reported too, so a
    // station waiting for them is not left without an answer.
    ASSERT_TRUE(station.WaitForProcessed(4));
    // The failure results are written on the runner's thread, once the
    // running task has ended, and before the next task.
    EXPECT_EQ(station.Processed, (std::vector<int32_t>{Blocking, 5, 42, 6}));
    EXPECT_EQ(CFakeTaskRunner::ReadResult(5),
              "failure: The export was cancelled before it started.");
    EXPECT_NE(CFakeTaskRunner::ReadResult(42).find("had not received the export task 42"),
              std::string::npos);
    // Neither runs later, and cancelling a finished task does nothing.
    EXPECT_EQ(CheckErrorOf([&] { station.AddTask(5); }).Id,
              VeltNet::ERR_VELTNET_REMOTE_CALL_FAILED);
    EXPECT_EQ(CheckErrorOf([&] { station.AddTask(42); }).Id,
              VeltNet::ERR_VELTNET_REMOTE_CALL_FAILED);
    station.CancelTask(Blocking);
    // The failure results precede "run 6" because both cancels came before the blocking task
    // ended. The last cancel, of a finished task, adds no entry.
    EXPECT_EQ(m_runner.GetCalls(),
              (std::vector<std::string>{"run 1000", "failure 5", "failure 42", "run 6"}));
}

TEST_F(ExportTaskServerTest, Start_GivesTasksAKilledProcessLeftTheirFailureResults) {
    // Has to be filled before the server starts, since the failure results are written as part of
    // its start, without any station asking.
    m_runner.Interrupted = {7, 9};
    StartServer();
    // Waiting for 9 is enough for 7 as well, because the results are written in the order of the
    // list.
    ASSERT_TRUE(WaitUntil([] { return !CFakeTaskRunner::ReadResult(9).empty(); }));
    EXPECT_NE(CFakeTaskRunner::ReadResult(7).find("ended while it ran export task 7"),
              std::string::npos)
        << CFakeTaskRunner::ReadResult(7);
    CStation station;
    // Id 7 counts as taken although this server did not run it, so a task left by a killed process
    // is not exported a second time.
    EXPECT_EQ(CheckErrorOf([&] { station.AddTask(7); }).Id,
              VeltNet::ERR_VELTNET_REMOTE_CALL_FAILED);
    EXPECT_EQ(m_runner.GetCalls(), (std::vector<std::string>{"failure 7", "failure 9"}));
}

TEST_F(ExportTaskServerTest, AddTask_NeverRunsATaskTwice) {
    StartServer();
    CStation station;
    station.AddTask(Blocking);
    ASSERT_TRUE(WaitUntil([] { return CFakeTaskRunner::IsRunning(Blocking); }));
    station.AddTask(3);
    station.AddTask(3); // waiting: ignored
    // A running task is treated like a waiting one: the repeated id is ignored without an error.
    // Only once the task is done does adding it raise one, as the call below shows.
    station.AddTask(Blocking);
    station.CancelTask(Blocking);
    ASSERT_TRUE(station.WaitForProcessed(2));
    auto [id, params] = CheckErrorOf([&] { station.AddTask(3); });
    EXPECT_EQ(id, VeltNet::ERR_VELTNET_REMOTE_CALL_FAILED);
    // The caller's error id is the same for any failed remote call here; the server's own text
    // arrives as the second parameter.
    EXPECT_NE(params[1].find("does not run twice"), std::string::npos) << params[1];
    EXPECT_EQ(m_runner.GetCalls(), (std::vector<std::string>{"run 1000", "run 3"}));
}

TEST_F(ExportTaskServerTest, TaskIdThatIsNotPositive_IsRefused) {
    StartServer();
    CStation station;
    // Zero and a negative id, each through both methods, so that adding and cancelling share the
    // same check.
    for (int32_t taskId : {0, -4}) {
        for (bool add : {true, false}) {
            auto [id, params] =
                CheckErrorOf([&] { add ? station.AddTask(taskId) : station.CancelTask(taskId); });
            EXPECT_EQ(id, VeltNet::ERR_VELTNET_REMOTE_CALL_FAILED);
            EXPECT_NE(params[1].find("is not the number of an export task"), std::string::npos)
                << params[1];
        }
    }
}

TEST_F(ExportTaskServerTest, RunnerThatRaises_StillGivesTheTaskAFailureResult) {
    TestSupport::CWarningRecorder warnings;
    StartServer();
    CStation station;
    station.AddTask(CFakeTaskRunner::ThrowingTaskIds);
    // The notice is sent although the runner threw, so the exception neither ends the runner's
    // thread nor leaves the station waiting.
    ASSERT_TRUE(station.WaitForProcessed(1));
    EXPECT_NE(
        CFakeTaskRunner::ReadResult(900).find("failure: System error fake: the runner failed"),
        std::string::npos)
        << CFakeTaskRunner::ReadResult(900);
    // Stopped before the warnings are counted, so that the server cannot add one while they are
    // read.
    StopServer();
    EXPECT_EQ(warnings.Warnings.size(), 1u);
}

TEST_F(ExportTaskServerTest, IdleServer_EndsAfterTheDelayOnceNoStationIsConnected) {
    StartServer(50);
    {
        CStation station;
        station.AddTask(1);
        ASSERT_TRUE(station.WaitForProcessed(1));
        // More than twice the 50 ms delay, with no task left to run: only the open connection can
        // keep the server alive here.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        EXPECT_FALSE(m_ended) << "ended while a station was connected";
    }
    EXPECT_TRUE(WaitUntil([&] { return m_ended.load(); }));
    // It no longer answers.
    EXPECT_EQ(CheckErrorOf([] { CStation(); }).Id, VeltNet::ERR_VELTNET_SERVER_NOT_FOUND);
}

TEST_F(ExportTaskServerTest, SecondServerOfTheUserAndEdition_IsRefused) {
    StartServer();
    CExportTaskServer second(m_runner);
    EXPECT_FALSE(second.Start());
    // The refusal lasts as long as the first server does. Once that one is stopped and destroyed,
    // another can start in the same process.
    StopServer();
    CExportTaskServer third(m_runner);
    EXPECT_TRUE(third.Start());
}

TEST_F(ExportTaskServerTest, Stop_CancelsTheRunningTaskAndEnds) {
    StartServer();
    CStation station;
    station.AddTask(Blocking);
    ASSERT_TRUE(WaitUntil([] { return CFakeTaskRunner::IsRunning(Blocking); }));
    station.AddTask(2);
    StopServer();
    EXPECT_EQ(CFakeTaskRunner::ReadResult(Blocking), "cancelled");
    // Task 2 was still queued when the server stopped. It is neither run nor given a failure
    // result, so the log holds the one entry.
    EXPECT_EQ(m_runner.GetCalls(), std::vector<std::string>{"run 1000"});
    EXPECT_TRUE(station.WaitForProcessed(0));
}

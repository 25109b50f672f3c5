#pragma once

#include "background/TaskQueue.h"
#include "background/TaskRunner.h"
#include "platform/veltnet/VeltNetServer.h"
#include "platform/veltobj/UnicodeString.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

// The server side of the background export process: accepts the stations
// of its user and edition, queues the tasks they hand over with AddTask
// (answered at once), runs them one after the other through the runner,
// cancels queued and running tasks, and tells every connected station when
// a task has its result. It ends once it has been idle (nothing queued or
// running, no station connected) for the idle delay. One process per user
// and edition: Start refuses a second one.
//
// Threads: Start, Run and the destructor on one thread (the process's main
// thread), which also runs the tasks. Stations are served on the messaging
// layer's I/O thread, so AddTask and CancelTask are answered while a task
// runs. Stop from any thread.
class CExportTaskServer : private VeltNet::IServerNotifyTarget {
public:
    struct CParams {
        VObj::CUnicodeString ConnectionName; // empty: PaperlaneBR::GetBRConnectionName()
        int IdleExitDelayMs = -1;            // negative: the setting (BackgroundSettings.h)
        uint32_t MaxMessageSize = VeltNet::CServerParams().MaxMessageSize;
    };

    // The runner must outlive the server.
    explicit CExportTaskServer(ITaskRunner& runner);
    CExportTaskServer(ITaskRunner& runner, CParams params);
    ~CExportTaskServer() override;
    CExportTaskServer(const CExportTaskServer&) = delete;
    CExportTaskServer& operator=(const CExportTaskServer&) = delete;

    // Starts accepting stations. False when another background process
    // serves this user and edition; the messaging layer's errors raise.
    bool Start();
    // Runs tasks and writes the results of tasks that will not run, until
    // the server has been idle for the delay or Stop was called; then stops
    // accepting stations and returns. A task that runs when Stop comes is
    // asked to cancel and ends first; queued tasks stay unrun.
    void Run();
    void Stop();

    // The remote calls of a station (I/O thread). A task id must be
    // positive (ERR_PL_BACKGROUND_BAD_TASK_ID). AddTask queues a new task
    // and ignores one that waits or runs already; a task taken before
    // raises ERR_PL_BACKGROUND_TASK_ALREADY_RUN, and after Stop or the idle
    // end ERR_PL_BACKGROUND_ENDING. CancelTask stops the running task, or
    // takes a queued one out and gives it a failure result; a task never
    // handed over gets a failure result too, so that no batch waits for a
    // result for ever. Each such result is announced like a finished task.
    void AddTask(int32_t taskId);
    void CancelTask(int32_t taskId);

private:
    using CClock = std::chrono::steady_clock;

    bool OnClientConnected(VeltNet::IServerConnection& connection) override;
    void OnClientDisconnected(VeltNet::IServerConnection& connection) override;

    void RunTask(int32_t taskId);
    void WriteFailureResult(int32_t taskId, const VObj::CUnicodeString& reason);
    void AnnounceResult(int32_t taskId);
    void Changed(); // under m_mutex: something the idle end waits for changed

    ITaskRunner& m_runner;
    CParams m_params;
    VObj::CPtr<VeltNet::IVeltNetServer> m_server;
    std::atomic<bool> m_cancelRunning{false};

    std::mutex m_mutex; // guards what follows
    std::condition_variable m_wake;
    CTaskQueue m_queue;
    std::deque<std::pair<int32_t, VObj::CUnicodeString>> m_failures; // results to write
    int m_stations = 0;
    CClock::time_point m_lastChange;
    bool m_started = false;
    bool m_stopping = false;
    bool m_ending = false;
};

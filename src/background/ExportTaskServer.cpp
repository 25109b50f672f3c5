/*
 * Two threads meet here under m_mutex: the I/O thread turns remote calls into queue entries,
 * pending failures and a cancel flag, and the thread in Run takes them out and does the slow work
 * with the mutex released. Start has to succeed before Run, which closes the server itself when it
 * ends. New tasks, failures from cancels and changes in the station count go through Changed,
 * which restarts the idle period and wakes Run. A task is announced to the stations once Run is
 * through with it, whether it ran or only got a failure.
 */
#include "background/ExportTaskServer.h"

#include "background/BackgroundSettings.h"
#include "background/PaperlaneBR.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/background.h"

namespace {

// The object a station creates on connecting; it hands the calls on.
class CRemotePaperlaneBR final : public VeltNet::IRemoteObject, public PaperlaneBR::IPaperlaneBR {
public:
    explicit CRemotePaperlaneBR(CExportTaskServer& server) : m_server(server) {}

    void AddTask(int32_t taskId) override { m_server.AddTask(taskId); }
    void CancelTask(int32_t taskId) override { m_server.CancelTask(taskId); }

    // False means the method name is unknown; errors from reading the id or from the server's own
    // checks leave as exceptions.
    bool Invoke(const VObj::CUnicodeString& method, VObj::CMemoryFile& arguments) override {
        if (method == PaperlaneBR::AddTaskMethod)
            AddTask(PaperlaneBR::ReadTaskId(arguments));
        else if (method == PaperlaneBR::CancelTaskMethod)
            CancelTask(PaperlaneBR::ReadTaskId(arguments));
        else
            return false;
        return true;
    }

private:
    CExportTaskServer& m_server;
};

void CheckTaskId(int32_t taskId) {
    // 0 names the workspace's save marker, not a task.
    if (taskId <= 0)
        VObj::GenerateCheck(ERR_PL_BACKGROUND_BAD_TASK_ID, VObj::UnicodeStr(taskId));
}

} // namespace

CExportTaskServer::CExportTaskServer(ITaskRunner& runner) : CExportTaskServer(runner, CParams()) {}

CExportTaskServer::CExportTaskServer(ITaskRunner& runner, CParams params)
    : m_runner(runner), m_params(std::move(params)) {
    if (m_params.ConnectionName.IsEmpty())
        m_params.ConnectionName = PaperlaneBR::GetBRConnectionName();
}

CExportTaskServer::~CExportTaskServer() {
    // Ends the I/O thread, and with it the remote objects that point here.
    if (m_server)
        m_server->Close();
}

bool CExportTaskServer::Start() {
    VOBJ_VERIFY(!m_started);
    if (m_params.IdleExitDelayMs < 0)
        m_params.IdleExitDelayMs = BackgroundSettings::GetIdleExitDelay();
    VeltNet::CServerParams serverParams;
    serverParams.MaxMessageSize = m_params.MaxMessageSize;
    m_server = VeltNet::CreateVeltNetServer(this, serverParams);
    // The class is registered before Listen, since a station may connect and ask for its object as
    // soon as the name is open.
    m_server->RegisterClass(PaperlaneBR::RemoteClassName, [this](VeltNet::IServerConnection&) {
        return VObj::CPtr<VeltNet::IRemoteObject>(VObj::MakeObject<CRemotePaperlaneBR>(*this));
    });
    if (!m_server->Listen(m_params.ConnectionName)) {
        m_server.Reset();
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_started = true;
    m_lastChange = CClock::now();
    // Only one process serves the user: what a killed one left unfinished
    // gets its failure result first, so that its batch can be resumed.
    for (int32_t taskId : m_runner.FindInterruptedTasks()) {
        m_queue.MarkTaken(taskId);
        m_failures.emplace_back(taskId, VObj::GetMessageText(MSG_PL_BACKGROUND_TASK_INTERRUPTED,
                                                             VObj::UnicodeStr(taskId)));
    }
    return true;
}

void CExportTaskServer::Run() {
    VOBJ_VERIFY(m_started);
    const auto delay = std::chrono::milliseconds(m_params.IdleExitDelayMs);
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // Results of tasks that will not run come first: they cost little,
        // and their batches wait.
        if (!m_failures.empty()) {
            auto [taskId, reason] = std::move(m_failures.front());
            m_failures.pop_front();
            lock.unlock();
            WriteFailureResult(taskId, reason);
            AnnounceResult(taskId);
            lock.lock();
            continue;
        }
        int32_t taskId = 0;
        if (m_queue.TakeNext(taskId)) {
            // Cleared under the same lock that checked m_stopping and took the task, so a Stop or
            // CancelTask arriving later sets it again and is not lost.
            m_cancelRunning = false;
            lock.unlock();
            RunTask(taskId);
            lock.lock();
            // The task leaves the running state before its notice goes out, so a station reacting
            // to the notice finds it finished.
            m_queue.FinishRunning();
            Changed();
            lock.unlock();
            AnnounceResult(taskId);
            lock.lock();
            continue;
        }
        if (m_stations > 0) {
            // No time limit while a station is connected; Changed and Stop wake the loop, which
            // then checks everything anew.
            m_wake.wait(lock);
            continue;
        }
        // Worked out anew on each pass: with a delay of 10000 ms and the last change at 3 s the
        // end is 13 s, and a station leaving at 8 s moves it to 18 s.
        CClock::time_point end = m_lastChange + delay;
        if (CClock::now() >= end) {
            // From here on stations are turned away, so that none connects
            // to a server that is about to go.
            m_ending = true;
            break;
        }
        m_wake.wait_until(lock, end);
    }
    m_ending = true;
    lock.unlock();
    // Closed without the mutex: Close ends the I/O thread, which may be waiting for the mutex in
    // one of the callbacks.
    m_server->Close();
}

void CExportTaskServer::Stop() {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    m_cancelRunning = true;
    m_wake.notify_all();
}

void CExportTaskServer::AddTask(int32_t taskId) {
    CheckTaskId(taskId);
    std::lock_guard lock(m_mutex);
    if (m_stopping || m_ending)
        VObj::GenerateCheck(ERR_PL_BACKGROUND_ENDING);
    switch (m_queue.Add(taskId)) {
    case CTaskQueue::arQueued:
        Changed();
        break;
    case CTaskQueue::arAlreadyQueued:
        break;
    case CTaskQueue::arAlreadyTaken:
        VObj::GenerateCheck(ERR_PL_BACKGROUND_TASK_ALREADY_RUN, VObj::UnicodeStr(taskId));
    }
}

void CExportTaskServer::CancelTask(int32_t taskId) {
    CheckTaskId(taskId);
    std::lock_guard lock(m_mutex);
    switch (m_queue.Cancel(taskId)) {
    case CTaskQueue::crRunning:
        m_cancelRunning = true;
        break;
    case CTaskQueue::crRemoved:
        // Only noted here; Run writes the result on its own thread, so the station's call does not
        // wait for file work.
        m_failures.emplace_back(taskId, VObj::GetMessageText(MSG_PL_BACKGROUND_TASK_CANCELLED));
        Changed();
        break;
    case CTaskQueue::crUnknown:
        m_failures.emplace_back(
            taskId, VObj::GetMessageText(MSG_PL_BACKGROUND_TASK_UNKNOWN, VObj::UnicodeStr(taskId)));
        Changed();
        break;
    case CTaskQueue::crDone:
        break;
    }
}

bool CExportTaskServer::OnClientConnected(VeltNet::IServerConnection&) {
    std::lock_guard lock(m_mutex);
    // Checked under the mutex that Run holds when it decides to end: a station is either counted
    // first and keeps Run going, or turned away.
    if (m_stopping || m_ending)
        return false;
    ++m_stations;
    Changed();
    return true;
}

void CExportTaskServer::OnClientDisconnected(VeltNet::IServerConnection&) {
    std::lock_guard lock(m_mutex);
    --m_stations;
    Changed();
}

void CExportTaskServer::Changed() {
    m_lastChange = CClock::now();
    m_wake.notify_all();
}

void CExportTaskServer::RunTask(int32_t taskId) {
    try {
        // A false from the runner needs no handling, as CExportTaskRunner has then written the
        // failure result itself; an exception may leave the batch without one.
        m_runner.RunTask(taskId, m_cancelRunning);
    } catch (...) {
        VObj::WarningForCurrentException();
        // The batch waits for a result: give it the failure.
        WriteFailureResult(taskId, VObj::GetExceptionText(std::current_exception()));
    }
}

void CExportTaskServer::WriteFailureResult(int32_t taskId, const VObj::CUnicodeString& reason) {
    try {
        m_runner.WriteFailureResult(taskId, reason);
    } catch (...) {
        // Goes no further than the warning, so that one result that cannot be written does not end
        // Run and strand the tasks behind it.
        VObj::WarningForCurrentException();
    }
}

void CExportTaskServer::AnnounceResult(int32_t taskId) {
    VObj::CMemoryFile data;
    PaperlaneBR::WriteTaskId(data, taskId);
    m_server->Broadcast(PaperlaneBR::TaskProcessedNotice, data.GetData());
}

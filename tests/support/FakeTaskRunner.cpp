/*
 * Stands in for an export by writing one line of text to the task's result file, with the id alone
 * choosing between finishing at once, raising and waiting for a cancel. Calls are kept in a list
 * under a mutex, while results and the running state live as files in the data folder, so the
 * static readers need no runner object.
 */
#include "support/FakeTaskRunner.h"

#include "foundation/SharedDefs.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/veltobj.h"

#include <chrono>
#include <thread>

namespace TestSupport {

namespace {

void WriteResult(int32_t taskId, const std::string& text) {
    MakeStationFolder(GetDataFolder());
    VObj::FileSystem::WriteFileAtomic(GetBatchXmlFilePath(taskId, false), text);
}

VObj::CUnicodeString RunningMarker(int32_t taskId) {
    return VObj::FileSystem::Merge(GetDataFolder(), VObj::UnicodeStr(taskId) + u".running");
}

} // namespace

bool CFakeTaskRunner::RunTask(int32_t taskId, const std::atomic<bool>& cancel) {
    Record("run " + std::to_string(taskId));
    // Id 950 raises here, with its call recorded but no result written; 1000 waits in the block
    // below, and 899 goes straight to its result.
    if (taskId >= ThrowingTaskIds && taskId < BlockingTaskIds)
        VObj::GenerateCheck(VObj::ERR_SYSTEM_ERROR, u"fake", u"the runner failed");
    if (taskId >= BlockingTaskIds) {
        MakeStationFolder(GetDataFolder());
        VObj::FileSystem::WriteFileAtomic(RunningMarker(taskId), "");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!cancel && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        VObj::FileSystem::RemoveIgnoreErrors(RunningMarker(taskId));
    }
    // A waiting task that reaches its deadline uncancelled ends as a success too.
    WriteResult(taskId, cancel ? "cancelled" : "success");
    return !cancel;
}

void CFakeTaskRunner::WriteFailureResult(int32_t taskId, const VObj::CUnicodeString& reason) {
    Record("failure " + std::to_string(taskId));
    // A result that the task already left is kept; the call is recorded either way.
    if (!VObj::FileSystem::Exists(GetBatchXmlFilePath(taskId, false)))
        WriteResult(taskId, "failure: " + reason.ToUtf8());
}

std::vector<std::string> CFakeTaskRunner::GetCalls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void CFakeTaskRunner::Record(std::string call) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}

std::string CFakeTaskRunner::ReadResult(int32_t taskId) {
    VObj::CUnicodeString path = GetBatchXmlFilePath(taskId, false);
    return VObj::FileSystem::Exists(path) ? VObj::FileSystem::ReadFileBytes(path) : std::string();
}

bool CFakeTaskRunner::IsRunning(int32_t taskId) {
    return VObj::FileSystem::Exists(RunningMarker(taskId));
}

} // namespace TestSupport

#pragma once

#include "background/TaskRunner.h"

#include <mutex>
#include <string>
#include <vector>

namespace TestSupport {

// A task runner of the background process that exports nothing. Every
// task leaves its result file (GetBatchXmlFilePath of the id) holding one
// line of text instead of XML: "success", "cancelled", "failure: <reason>"
// for WriteFailureResult. Task ids from BlockingTaskIds on run until they
// are cancelled (ten seconds at most); while one runs, "<id>.running" lies
// in the data folder. Ids listed in ThrowingTaskIds raise instead. Safe to
// watch from another thread.
class CFakeTaskRunner : public ITaskRunner {
public:
    static constexpr int32_t BlockingTaskIds = 1000;
    static constexpr int32_t ThrowingTaskIds = 900; // 900 to 999

    bool RunTask(int32_t taskId, const std::atomic<bool>& cancel) override;
    void WriteFailureResult(int32_t taskId, const VObj::CUnicodeString& reason) override;
    std::vector<int32_t> FindInterruptedTasks() override { return Interrupted; }

    // What FindInterruptedTasks answers.
    std::vector<int32_t> Interrupted;

    // "run <id>" and "failure <id>", in the order of the calls.
    std::vector<std::string> GetCalls() const;

    // The text of a task's result file, empty when there is none.
    static std::string ReadResult(int32_t taskId);
    // Whether the task is running now (its marker is there).
    static bool IsRunning(int32_t taskId);

private:
    void Record(std::string call);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

} // namespace TestSupport

#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <atomic>
#include <cstdint>
#include <vector>

// What the background process does with a task: the export side, plugged
// into CExportTaskServer. Both calls come from the thread that runs
// CExportTaskServer::Run, one at a time, never twice for one task id. They
// should not raise: an exception is shown as a warning and, for RunTask,
// followed by WriteFailureResult with its text, so that the task still
// gets a result.
class ITaskRunner {
public:
    virtual ~ITaskRunner() = default;
    // Takes the task file of the id (keeping it until the result is
    // written), runs the export without an operator and writes the result
    // file. Checks the flag
    // often; once it is set, stops and writes the result of a cancelled
    // export. Answers whether the export succeeded.
    virtual bool RunTask(int32_t taskId, const std::atomic<bool>& cancel) = 0;
    // Writes the result file of a task that will not run (cancelled while
    // queued, or never handed over) as a failure with the reason as its
    // notes, taking what it can from the task file when that is still
    // there (and consuming it). A result file that is already there is
    // left as it is.
    virtual void WriteFailureResult(int32_t taskId, const VObj::CUnicodeString& reason) = 0;
    // Tasks that a killed process left unfinished; the server gives each a
    // failure result when it starts.
    virtual std::vector<int32_t> FindInterruptedTasks() { return {}; }
};

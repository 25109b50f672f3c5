#pragma once

#include "background/TaskRunner.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The export side of paperlane-br: each task's task file is renamed to its
// running task file, which stays, with the journal of the resume values
// reached (CExportTaskJournal), until the result file is written; the
// batch is read from it into a workspace of its own that is never saved,
// exported with CBatchExporter without an operator, and its outcome written
// as the task's result file. Every question of the exporter is answered
// with Abort and its text becomes the failure's notes; a cancel stops the
// export at its next check. Start and end of each task go to the station
// log. Runs on the thread of CExportTaskServer::Run, one task at a time.
class CExportTaskRunner : public ITaskRunner {
public:
    bool RunTask(int32_t taskId, const std::atomic<bool>& cancel) override;
    void WriteFailureResult(int32_t taskId, const VObj::CUnicodeString& reason) override;
    // The tasks whose running task file a killed process left.
    std::vector<int32_t> FindInterruptedTasks() override;
};

#pragma once

#include <cstdint>
#include <deque>
#include <unordered_set>

// The rules of the background process's tasks, without threads: tasks run
// one at a time in the order they came, and a task id is taken once for the
// life of the process, whatever became of it. Not thread-safe: its owner
// guards it.
class CTaskQueue {
public:
    enum TAddResult {
        arQueued,        // new: waits for its turn
        arAlreadyQueued, // handed over again while waiting or running: nothing changes
        arAlreadyTaken,  // run, cancelled or refused before: must not run again
    };
    enum TCancelResult {
        crRemoved, // taken out of the queue; it never runs
        crRunning, // it is the running task: ask it to stop
        crUnknown, // never handed over: it never runs now either
        crDone,    // finished or cancelled before: nothing to do
    };

    TAddResult Add(int32_t taskId);
    // A task an earlier process took (and was killed in): it never runs here.
    void MarkTaken(int32_t taskId) { m_taken.insert(taskId); }
    TCancelResult Cancel(int32_t taskId);
    // The next queued task becomes the running one; false when none waits.
    // A running task must be finished first.
    bool TakeNext(int32_t& taskId);
    // The running task ended.
    void FinishRunning();

    bool HasRunning() const { return m_hasRunning; }
    int32_t GetRunning() const { return m_running; }
    bool HasQueued() const { return !m_queued.empty(); }
    // Nothing queued and nothing running.
    bool IsIdle() const { return m_queued.empty() && !m_hasRunning; }

private:
    std::deque<int32_t> m_queued;
    std::unordered_set<int32_t> m_taken; // queued, running or done
    int32_t m_running = 0;
    bool m_hasRunning = false;
};

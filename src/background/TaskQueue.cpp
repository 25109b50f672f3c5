/*
 * Tracks each task id by where it is: waiting in a queue, running in a single slot, or merely
 * remembered in a set that nothing here removes from, which is what rules out a second run.
 */
#include "background/TaskQueue.h"

#include "platform/veltobj/Exception.h"

#include <algorithm>

CTaskQueue::TAddResult CTaskQueue::Add(int32_t taskId) {
    // The set alone can't tell a waiting task from an ended one, so the running slot and the queue
    // are searched too.
    if (m_taken.contains(taskId)) {
        bool waiting = (m_hasRunning && m_running == taskId) ||
                       std::find(m_queued.begin(), m_queued.end(), taskId) != m_queued.end();
        return waiting ? arAlreadyQueued : arAlreadyTaken;
    }
    m_taken.insert(taskId);
    m_queued.push_back(taskId);
    return arQueued;
}

CTaskQueue::TCancelResult CTaskQueue::Cancel(int32_t taskId) {
    if (m_hasRunning && m_running == taskId)
        return crRunning;
    auto queued = std::find(m_queued.begin(), m_queued.end(), taskId);
    if (queued != m_queued.end()) {
        m_queued.erase(queued);
        return crRemoved;
    }
    // A task cancelled before it came must not run when it comes late.
    return m_taken.insert(taskId).second ? crUnknown : crDone;
}

bool CTaskQueue::TakeNext(int32_t& taskId) {
    VOBJ_VERIFY(!m_hasRunning);
    if (m_queued.empty())
        return false;
    taskId = m_running = m_queued.front();
    m_queued.pop_front();
    m_hasRunning = true;
    return true;
}

void CTaskQueue::FinishRunning() {
    VOBJ_VERIFY(m_hasRunning);
    m_hasRunning = false;
    m_running = 0;
}

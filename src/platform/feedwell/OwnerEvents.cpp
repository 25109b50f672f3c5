/*
 * Carries work from any thread to one owner thread through a locked queue. PostToOwner appends an
 * event, wakes a waiting owner and, where Qt runs, queues a delivery in the owner's event loop.
 * DeliverOwnerEvents then empties the queue with the lock released around each event.
 * SetOwnerThread must have been called before anything can be delivered; events posted earlier
 * wait.
 */
#include "platform/feedwell/OwnerEvents.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Warning.h"

#include <QCoreApplication>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Feedwell {

namespace {

// Lock guards every other field except Posted.
struct CQueue {
    std::mutex Lock;
    std::condition_variable Posted;
    std::deque<std::function<void()>> Events;
    std::thread::id Owner;
    bool HasOwner = false;
    QObject* Hub = nullptr; // lives on the owner thread
};

CQueue& Queue() {
    static CQueue* queue = new CQueue; // never destroyed: workers may post late
    return *queue;
}

} // namespace

void SetOwnerThread() {
    CQueue& q = Queue();
    std::lock_guard lock(q.Lock);
    if (q.HasOwner)
        return;
    q.Owner = std::this_thread::get_id();
    q.HasOwner = true;
    // A QObject belongs to the thread that creates it, which is why queued calls through the hub
    // run on the owner thread.
    q.Hub = new QObject;
}

bool IsOwnerThread() {
    CQueue& q = Queue();
    std::lock_guard lock(q.Lock);
    return q.HasOwner && q.Owner == std::this_thread::get_id();
}

void PostToOwner(std::function<void()> event) {
    CQueue& q = Queue();
    QObject* hub = nullptr;
    {
        std::lock_guard lock(q.Lock);
        q.Events.push_back(std::move(event));
        hub = q.Hub;
    }
    q.Posted.notify_all();
    // Done after the lock is released, on a copied pointer. One delivery may drain several posts;
    // the calls left over find the queue empty and do nothing.
    if (hub && QCoreApplication::instance())
        QMetaObject::invokeMethod(
            hub,
            [] {
                try {
                    DeliverOwnerEvents();
                } catch (...) {
                    // Nothing may leave a Qt event handler.
                }
            },
            Qt::QueuedConnection);
}

bool DeliverOwnerEvents() {
    VOBJ_VERIFY(IsOwnerThread());
    CQueue& q = Queue();
    bool delivered = false;
    for (;;) {
        std::function<void()> event;
        {
            std::lock_guard lock(q.Lock);
            if (q.Events.empty())
                break;
            // Taken out before it runs, so an event that posts or delivers again neither deadlocks
            // nor runs twice.
            event = std::move(q.Events.front());
            q.Events.pop_front();
        }
        delivered = true;
        try {
            event();
        } catch (...) {
            VObj::WarningForCurrentException();
        }
    }
    return delivered;
}

bool WaitForOwnerEvents(int timeoutMs) {
    CQueue& q = Queue();
    {
        // The lock must be gone before DeliverOwnerEvents takes it again. Events already queued
        // end the wait at once.
        std::unique_lock lock(q.Lock);
        q.Posted.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return !q.Events.empty(); });
    }
    return DeliverOwnerEvents();
}

} // namespace Feedwell

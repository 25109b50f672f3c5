#pragma once

#include <QObject>
#include <QThread>

#include <functional>
#include <mutex>

// Inside the messaging layer only: the thread on which a connection's or a
// server's sockets live, with its own Qt event loop.
namespace VeltNet {

// Makes sure the process has a Qt application object, which Qt's event
// loops need: the station's own, or a plain one that the layer creates on
// the calling thread at its first use (background process, tests) and
// keeps for the life of the process.
void EnsureApplication();

// Hands queued work from any thread to the owner thread of a client: work
// posted here runs in that thread's Qt event loop, when it runs one.
// Created on first use per thread and kept for the thread's life.
QObject* GetThreadHub();

class CIoThread {
public:
    // Starts the thread.
    CIoThread();
    // Stop, when not done yet.
    ~CIoThread();
    CIoThread(const CIoThread&) = delete;
    CIoThread& operator=(const CIoThread&) = delete;

    // The parent of every Qt object that lives on the thread; deleted,
    // with its children, on the thread by Stop.
    QObject* GetContext() const { return m_context; }
    bool IsCurrent() const { return QThread::currentThread() == &m_thread; }

    // Runs the work on the thread after the work posted before; dropped
    // once stopped. Any thread.
    void Post(std::function<void()> work);
    // Runs the work on the thread and waits for it; an exception of the
    // work is raised here. Not on the thread itself.
    void RunAndWait(const std::function<void()>& work);
    // Deletes the context's objects on the thread, ends the thread and
    // waits for it. Not on the thread itself.
    void Stop();

private:
    void PostLocked(std::function<void()> work);

    QThread m_thread;
    QObject* m_context = nullptr;
    std::mutex m_lock;       // guards m_accepting against Post from other threads
    bool m_accepting = true; // false from the moment Stop posts the context's deletion
    bool m_stopped = false;
};

} // namespace VeltNet

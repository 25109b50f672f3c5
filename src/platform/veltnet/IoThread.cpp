#include "platform/veltnet/IoThread.h"

#include "platform/veltobj/Exception.h"

#include <QCoreApplication>

#include <exception>
#include <future>
#include <mutex>

namespace VeltNet {

void EnsureApplication() {
    static std::mutex lock;
    std::lock_guard guard(lock);
    if (QCoreApplication::instance())
        return;
    // Qt keeps references to argc and argv for the application's life.
    static int argc = 1;
    static char name[] = "paperlane";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;
}

QObject* GetThreadHub() {
    thread_local QObject* hub = new QObject;
    return hub;
}

CIoThread::CIoThread() {
    EnsureApplication();
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("veltnet"));
    m_thread.start();
}

CIoThread::~CIoThread() {
    try {
        Stop();
    } catch (...) {
        // Stop raises only when misused from the thread itself.
    }
}

void CIoThread::PostLocked(std::function<void()> work) {
    QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}

void CIoThread::Post(std::function<void()> work) {
    std::lock_guard guard(m_lock);
    if (m_accepting)
        PostLocked(std::move(work));
}

void CIoThread::RunAndWait(const std::function<void()>& work) {
    VOBJ_VERIFY(!IsCurrent());
    std::promise<void> done;
    {
        std::lock_guard guard(m_lock);
        VOBJ_VERIFY(m_accepting);
        PostLocked([&] {
            try {
                work();
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        });
    }
    done.get_future().get();
}

void CIoThread::Stop() {
    if (m_stopped)
        return;
    VOBJ_VERIFY(!IsCurrent());
    std::promise<void> done;
    {
        std::lock_guard guard(m_lock);
        m_accepting = false;
        // Runs after everything posted before; what is posted later is dropped.
        QObject* context = m_context;
        PostLocked([context, &done] {
            delete context;
            done.set_value();
        });
    }
    done.get_future().get();
    m_context = nullptr;
    m_thread.quit();
    m_thread.wait();
    m_stopped = true;
}

} // namespace VeltNet

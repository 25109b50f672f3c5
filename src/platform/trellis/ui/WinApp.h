#pragma once

#include "platform/trellis/ui/IdleHandler.h"

#include <QApplication>

#include <memory>
#include <vector>

namespace Trellis {

class CQtTimerFactory;
class CBoxWarningSink;

// The application object: the Qt application with the station's idle
// processing, its warning sink (warnings and message boxes of GUI-free code
// become message boxes), its timers and the registered messages' event
// types. One per process, on the main thread, created before any window.
class CWinApp : public QApplication {
public:
    // Keeps argc and argv, as Qt does: they must outlive the object.
    CWinApp(int& argc, char** argv);
    ~CWinApp() override;

    static CWinApp* GetApp();

    // Idle handlers run once after events arrived, when the loop is about to
    // wait (so a burst of events costs one pass); events that idle handlers
    // cause themselves do not start another pass. The caller removes a
    // handler before destroying it.
    void AddIdleHandler(IIdleHandler* handler);
    void RemoveIdleHandler(IIdleHandler* handler);
    // One idle pass now; the loop calls it, tests may too.
    void RunIdleProcessing();
    // Whether events arrived since the last idle pass.
    bool IsIdleDue() const { return m_idleDue; }

    // Makes the loop run its idle processing soon; from any thread.
    static void WakeUp();
    // Delivers the events waiting now, without waiting for more and without
    // an idle pass (the seam of long operations on the main thread).
    static void PumpMessages();

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* event) override;

private:
    void OnAboutToBlock();

    std::vector<IIdleHandler*> m_idleHandlers;
    bool m_idleDue = true;
    bool m_idlePosted = false;
    bool m_inIdle = false;
    std::unique_ptr<CQtTimerFactory> m_timers;
    std::unique_ptr<CBoxWarningSink> m_warningSink;
};

} // namespace Trellis

/*
 * Runs the Qt application and gives registered handlers an idle pass once the event queue has
 * drained. notify sees events on their way to a receiver and marks idle work as due; when the
 * dispatcher is about to block, OnAboutToBlock posts a single idle event, and event() answers it
 * by running the handlers. While the object lives it also supplies the default timer factory and
 * the warning sink.
 */
#include "platform/trellis/ui/WinApp.h"

#include "platform/trellis/ui/ErrorGuard.h"
#include "platform/trellis/ui/MessageBoxes.h"
#include "platform/trellis/ui/QtTimer.h"
#include "platform/trellis/ui/RegisteredMessage.h"
#include "platform/veltobj/Warning.h"

#include <QAbstractEventDispatcher>

#include <algorithm>

namespace Trellis {

// Warnings and message boxes of GUI-free code, shown as boxes.
class CBoxWarningSink : public VObj::IWarningSink {
public:
    void ShowWarning(const VObj::CUnicodeString& text) override {
        MessageBox(nullptr, text, mbOk | mbIconWarning);
    }
    int ShowMessageBox(const VObj::CUnicodeString& text, int type) override {
        return MessageBox(nullptr, text, type);
    }
};

namespace {

CWinApp* g_app = nullptr;
// Both numbers are drawn at run time; None means not yet. They outlive the application object, so
// a later one in the same process reuses them.
QEvent::Type g_idleEvent = QEvent::None;
QEvent::Type g_wakeEvent = QEvent::None;

// Events that mean something may have changed for the update rules: input,
// window state, timers, queued calls and posted messages. Painting, layout
// and the other events that updating controls causes are left out, so an
// idle pass cannot keep itself going.
bool StartsIdleWork(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Show:
    case QEvent::Close:
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::Clipboard:
        return true;
    default:
        // Registered messages and the wake event lie in this range and count as changes. That is
        // how WakeUp brings about an idle pass though its event does nothing itself.
        return type >= QEvent::User && type != g_idleEvent;
    }
}

} // namespace

CWinApp::CWinApp(int& argc, char** argv)
    : QApplication(argc, argv), m_timers(std::make_unique<CQtTimerFactory>()),
      m_warningSink(std::make_unique<CBoxWarningSink>()) {
    VOBJ_VERIFY(g_app == nullptr);
    g_app = this;
    setApplicationDisplayName(QStringLiteral("Paperlane"));
    // Reserved before the two numbers below are drawn, so that Qt cannot hand out a message's
    // number for them.
    CRegisteredMessageEvent::RegisterEventTypes();
    if (g_idleEvent == QEvent::None) {
        g_idleEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
        g_wakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
    }
    SetDefaultTimerFactory(m_timers.get());
    VObj::SetWarningSink(m_warningSink.get());
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { OnAboutToBlock(); });
}

CWinApp::~CWinApp() {
    // The global pointers are cleared before the members they point to are destroyed.
    VObj::SetWarningSink(nullptr);
    SetDefaultTimerFactory(nullptr);
    g_app = nullptr;
}

CWinApp* CWinApp::GetApp() {
    return g_app;
}

void CWinApp::AddIdleHandler(IIdleHandler* handler) {
    if (std::find(m_idleHandlers.begin(), m_idleHandlers.end(), handler) == m_idleHandlers.end())
        m_idleHandlers.push_back(handler);
}

void CWinApp::RemoveIdleHandler(IIdleHandler* handler) {
    std::erase(m_idleHandlers, handler);
}

void CWinApp::RunIdleProcessing() {
    // Cleared before the handlers run, while m_inIdle makes notify ignore events they deliver
    // directly. Events they leave in the queue arrive after the pass and can make another one due.
    m_idleDue = false;
    m_inIdle = true;
    // A handler may remove others (a window closing); each one still
    // registered when its turn comes runs.
    std::vector<IIdleHandler*> handlers = m_idleHandlers;
    // The loop walks a copy, so a handler added during the pass waits for the next one.
    for (IIdleHandler* handler : handlers)
        if (std::find(m_idleHandlers.begin(), m_idleHandlers.end(), handler) !=
            m_idleHandlers.end())
            GuardQuiet("idle", [handler] { handler->OnIdleUpdate(); });
    m_inIdle = false;
}

void CWinApp::WakeUp() {
    if (g_app)
        postEvent(g_app, new QEvent(g_wakeEvent));
}

void CWinApp::PumpMessages() {
    processEvents(QEventLoop::AllEvents);
}

bool CWinApp::notify(QObject* receiver, QEvent* event) {
    if (!m_inIdle && StartsIdleWork(event->type()))
        m_idleDue = true;
    // An exception must not travel through Qt's event loop, so it is reported here and the event
    // counts as handled.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Handlers run inside Guard; this is the last line behind them.
        ReportException(std::current_exception());
        return true;
    }
}

bool CWinApp::event(QEvent* event) {
    if (event->type() == g_idleEvent) {
        // Cleared before the pass, so that a nested event loop opened by a handler can post an
        // idle event of its own.
        m_idlePosted = false;
        RunIdleProcessing();
        return true;
    }
    if (event->type() == g_wakeEvent)
        return true;
    return QApplication::event(event);
}

void CWinApp::OnAboutToBlock() {
    // m_idlePosted keeps a second idle event out of the queue. With no handlers m_idleDue stays
    // set, and the pass follows once one is registered. Posting keeps the loop from going to sleep
    // before the event is delivered.
    if (m_idleDue && !m_idlePosted && !m_idleHandlers.empty()) {
        m_idlePosted = true;
        postEvent(this, new QEvent(g_idleEvent));
    }
}

} // namespace Trellis

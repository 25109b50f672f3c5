/*
 * Carries registered messages through Qt's event queue: the poster wraps the number and its two
 * parameters in an event, and the receiver recovers them with From.
 */
#include "platform/trellis/ui/RegisteredMessage.h"

#include "foundation/SharedDefs.h"
#include "platform/trellis/ui/WinApp.h"

#include <QCoreApplication>

namespace Trellis {

namespace {

constexpr int g_firstMessage = WM_TOVIN_PAPERLANE_WINDOW_SEARCH;
constexpr int g_lastMessage = WM_TOVIN_PAPERLANE_SOURCE_CHANGED;

} // namespace

CRegisteredMessageEvent::CRegisteredMessageEvent(int message, intptr_t wParam, intptr_t lParam)
    : QEvent(static_cast<QEvent::Type>(message)), m_wParam(wParam), m_lParam(lParam) {}

const CRegisteredMessageEvent* CRegisteredMessageEvent::From(const QEvent* event) {
    // The range test comes first; the cast then rejects an event of another class whose type falls
    // within the range.
    if (!event || event->type() < g_firstMessage || event->type() > g_lastMessage)
        return nullptr;
    return dynamic_cast<const CRegisteredMessageEvent*>(event);
}

void CRegisteredMessageEvent::RegisterEventTypes() {
    for (int message = g_firstMessage; message <= g_lastMessage; ++message)
        QEvent::registerEventType(message);
}

CRegisteredMessagePoster::CRegisteredMessagePoster(QObject* target)
    : m_target(target), m_previous(SetMessagePoster(this)) {}

CRegisteredMessagePoster::~CRegisteredMessagePoster() {
    // Waits for a post under way; events already queued die with the target.
    SetMessagePoster(m_previous);
}

void CRegisteredMessagePoster::PostRegisteredMessage(int message, intptr_t wParam,
                                                     intptr_t lParam) {
    if (message == 0) {
        CWinApp::WakeUp();
        return;
    }
    // Qt's queue owns the event from here and deletes it after delivery.
    QCoreApplication::postEvent(m_target, new CRegisteredMessageEvent(message, wParam, lParam));
}

} // namespace Trellis

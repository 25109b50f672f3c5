#pragma once

#include "foundation/MessagePoster.h"

#include <QEvent>

#include <cstdint>

namespace Trellis {

// A registered message (SharedDefs.h) delivered as an event whose type is
// the message's number.
class CRegisteredMessageEvent : public QEvent {
public:
    CRegisteredMessageEvent(int message, intptr_t wParam, intptr_t lParam);

    int GetMessage() const { return static_cast<int>(type()); }
    intptr_t GetWParam() const { return m_wParam; }
    intptr_t GetLParam() const { return m_lParam; }

    // The registered message an event carries, null for any other event.
    static const CRegisteredMessageEvent* From(const QEvent* event);
    // Reserves the message numbers among Qt's event types; the application
    // object calls it once.
    static void RegisterEventTypes();

private:
    intptr_t m_wParam;
    intptr_t m_lParam;
};

// The process's message poster while it lives: GUI-free code's registered
// messages are posted, from any thread, as events to the target (the main
// window) and handled there on the main thread. Message 0 only wakes the
// loop up for its idle processing.
class CRegisteredMessagePoster : public IMessagePoster {
public:
    explicit CRegisteredMessagePoster(QObject* target);
    ~CRegisteredMessagePoster() override;
    CRegisteredMessagePoster(const CRegisteredMessagePoster&) = delete;
    CRegisteredMessagePoster& operator=(const CRegisteredMessagePoster&) = delete;

    void PostRegisteredMessage(int message, intptr_t wParam, intptr_t lParam) override;

private:
    QObject* m_target;
    IMessagePoster* m_previous;
};

} // namespace Trellis

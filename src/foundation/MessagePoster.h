#pragma once

#include <cstdint>

// Delivery of the station's registered messages (SharedDefs.h) to the main
// window without GUI code below it: the main window installs a poster, and
// code anywhere posts through PostRegisteredMessage.
class IMessagePoster {
public:
    virtual ~IMessagePoster() = default;
    // Queues the message for the main thread and returns at once; may be
    // called from any thread.
    virtual void PostRegisteredMessage(int message, intptr_t wParam, intptr_t lParam) = 0;
};

// Installs the process-wide poster (null removes it) and answers the
// previous one. The caller keeps the poster alive while it is set, and
// removes it before destroying it.
IMessagePoster* SetMessagePoster(IMessagePoster* poster);
// Posts through the installed poster; false, with nothing posted, when none
// is installed (no main window yet or any more).
bool PostRegisteredMessage(int message, intptr_t wParam = 0, intptr_t lParam = 0);

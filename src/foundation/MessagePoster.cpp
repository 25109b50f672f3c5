#include "foundation/MessagePoster.h"

#include <mutex>

namespace {

// Held while posting, so that removing the poster waits for a post under way.
std::mutex g_posterLock;
IMessagePoster* g_poster = nullptr;

} // namespace

IMessagePoster* SetMessagePoster(IMessagePoster* poster) {
    std::lock_guard lock(g_posterLock);
    IMessagePoster* previous = g_poster;
    g_poster = poster;
    return previous;
}

bool PostRegisteredMessage(int message, intptr_t wParam, intptr_t lParam) {
    std::lock_guard lock(g_posterLock);
    if (!g_poster)
        return false;
    g_poster->PostRegisteredMessage(message, wParam, lParam);
    return true;
}

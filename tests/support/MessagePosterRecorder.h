/*
 * Takes the place of the current message poster from construction to destruction, then puts the
 * former one back. Posted messages are kept in order under a mutex, so posting and reading may
 * happen on different threads.
 */
#pragma once

#include "foundation/MessagePoster.h"

#include <mutex>
#include <vector>

namespace TestSupport {

// Collects the registered messages posted while it lives, in place of the
// main window.
class CMessagePosterRecorder : public IMessagePoster {
public:
    struct CMessage {
        int Message;
        intptr_t WParam;
        intptr_t LParam;
        friend bool operator==(const CMessage&, const CMessage&) = default;
    };

    CMessagePosterRecorder() : m_previous(SetMessagePoster(this)) {}
    ~CMessagePosterRecorder() override { SetMessagePoster(m_previous); }

    void PostRegisteredMessage(int message, intptr_t wParam, intptr_t lParam) override {
        std::lock_guard lock(m_mutex);
        m_posted.push_back({message, wParam, lParam});
    }
    // Returns a copy made under the lock, so a caller can walk it while more messages arrive.
    std::vector<CMessage> GetPosted() const {
        std::lock_guard lock(m_mutex);
        return m_posted;
    }

private:
    IMessagePoster* m_previous;
    mutable std::mutex m_mutex;
    std::vector<CMessage> m_posted;
};

} // namespace TestSupport

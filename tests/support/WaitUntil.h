#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace TestSupport {

// Looks at the condition every millisecond until it holds (true) or the
// time has passed (false): for what another thread or process does.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace TestSupport

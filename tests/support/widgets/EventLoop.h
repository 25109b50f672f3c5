#pragma once

#include <functional>

namespace TestSupport {

// Runs the event loop for the time given, waiting for events as the
// station's loop does (so idle processing runs).
void RunEventLoop(int milliseconds);
// Runs it until the condition holds or the time is up; answers the
// condition.
bool RunEventLoopUntil(const std::function<bool()>& condition, int milliseconds = 5000);

} // namespace TestSupport

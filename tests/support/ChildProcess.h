#pragma once

#include <functional>
#include <sys/types.h>

namespace TestSupport {

// Runs the body in a forked copy of the test process. The child never
// returns into the test runner: it exits with 0 when the body returned
// without a failed assertion, 1 when an assertion failed and 2 when the body
// threw. Fork only while the process has a single thread.
pid_t StartChildProcess(const std::function<void()>& body);
// Waits for a child and answers its exit code (-1 when it did not exit).
int WaitForChildProcess(pid_t child);
// Both in one.
int RunInChildProcess(const std::function<void()>& body);

} // namespace TestSupport

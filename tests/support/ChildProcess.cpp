/*
 * Runs a body in a forked copy of the test process and hands its outcome to the parent as an exit
 * code.
 */
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

pid_t StartChildProcess(const std::function<void()>& body) {
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child > 0)
        return child;
    int code = 0;
    try {
        body();
        code = ::testing::Test::HasFailure() ? 1 : 0;
    } catch (...) {
        code = 2;
    }
    // _exit flushes no stdio buffers, so the child's output has to go out here.
    std::fflush(nullptr);
    ::_exit(code);
}

int WaitForChildProcess(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunInChildProcess(const std::function<void()>& body) {
    return WaitForChildProcess(StartChildProcess(body));
}

} // namespace TestSupport

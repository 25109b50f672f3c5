/*
 * Runs a child program with its output on a pipe and gathers what it reads in a buffer that
 * ReadLine cuts into lines. Start comes first; Wait reaps the child and clears the process id,
 * after which Kill and the destructor leave that number alone.
 */
#include "support/SpawnedProgram.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

CSpawnedProgram::~CSpawnedProgram() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        Wait();
    }
    if (m_output >= 0)
        ::close(m_output);
}

bool CSpawnedProgram::Start(const std::vector<std::string>& arguments, bool mergeErrors) {
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; the copies made by dup2 below do not
    // inherit the flag.
    if (arguments.empty() || ::pipe2(out, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (mergeErrors)
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The argument array needs writable strings, and these copies must live until the spawn call
    // returns.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent's write end is closed too, otherwise reading would never see the end of the
    // output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        m_pid = -1;
        return false;
    }
    m_output = out[0];
    return true;
}

bool CSpawnedProgram::ReadLine(std::string& line, int timeoutMs) {
    // Set once for the whole call, so output arriving in small pieces does not extend the time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{m_output, POLLIN, 0};
        if (m_output < 0 || left.count() <= 0 || ::poll(&wait, 1, int(left.count())) <= 0)
            return false;
        char buffer[256];
        const ssize_t n = ::read(m_output, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_buffer.append(buffer, size_t(n));
    }
}

int CSpawnedProgram::Wait(int timeoutMs) {
    if (m_pid <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        // waitpid has no timeout of its own, so it is polled without blocking every 2 ms.
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (done < 0 && errno != EINTR) {
            m_pid = -1;
            return -1;
        }
        // The process id is kept here, so the caller can wait again or kill the program.
        if (std::chrono::steady_clock::now() > deadline)
            return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void CSpawnedProgram::Kill(int signal) {
    // Without this test an id of -1 would signal every process the user may signal.
    if (m_pid > 0)
        ::kill(m_pid, signal);
}

int CSpawnedProgram::Run(const std::vector<std::string>& arguments, std::string& output,
                         int timeoutMs) {
    CSpawnedProgram program;
    if (!program.Start(arguments, true))
        return -1;
    output.clear();
    std::string line;
    // Output is drained before waiting, since a child facing a full pipe would block and never
    // exit. The time applies to each line, then again to the wait.
    while (program.ReadLine(line, timeoutMs))
        output += line + "\n";
    return program.Wait(timeoutMs);
}

} // namespace TestSupport

#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace TestSupport {

// Another program run by a test: its standard output read line by line,
// standard input from /dev/null, its error to /dev/null unless merged, the
// test's environment.
// The program is killed (SIGKILL) and reaped when the object goes.
class CSpawnedProgram {
public:
    CSpawnedProgram() = default;
    ~CSpawnedProgram();
    CSpawnedProgram(const CSpawnedProgram&) = delete;
    CSpawnedProgram& operator=(const CSpawnedProgram&) = delete;

    // Starts the program (looked up on PATH when the name has no '/');
    // false when it cannot be started. With mergeErrors its standard error
    // is read with its output.
    bool Start(const std::vector<std::string>& arguments, bool mergeErrors = false);
    // The next line of its output without the line break; false when none
    // came within the time or the output ended.
    bool ReadLine(std::string& line, int timeoutMs = 10000);
    // Waits for the end and answers the exit code (-1 for a signal or no
    // program, -2 when it did not end within the time).
    int Wait(int timeoutMs = 10000);
    void Kill(int signal);
    pid_t GetPid() const { return m_pid; }

    // Runs a program to its end; the exit code, its output and error in
    // `output`.
    static int Run(const std::vector<std::string>& arguments, std::string& output,
                   int timeoutMs = 10000);

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_buffer;
};

} // namespace TestSupport

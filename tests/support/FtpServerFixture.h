#pragma once

#include <string>
#include <sys/types.h>

namespace TestSupport {

// A real FTP server on 127.0.0.1 and a free port: pyftpdlib, run by the
// system's python3, serving a folder to one user with a password and full
// rights, and to anonymous logins when asked. Start it once per suite; it
// ends with the object. Not for use from several threads.
class CFtpServerFixture {
public:
    struct COptions {
        std::string User = "user";
        std::string Password = "secret";
        bool Anonymous = false;
        // The user's rights in pyftpdlib's letters (all of them by default;
        // without "l" every listing is refused).
        std::string Permissions = "elradfmwMT";
        // Passive mode (PASV and EPSV) refused, as by a server that allows
        // only active transfers.
        bool RefusePassive = false;
    };

    CFtpServerFixture() = default;
    ~CFtpServerFixture();
    CFtpServerFixture(const CFtpServerFixture&) = delete;
    CFtpServerFixture& operator=(const CFtpServerFixture&) = delete;

    // Starts the server over the folder and waits until it listens. False
    // when it cannot run (no python3 with pyftpdlib); GetError says why, so
    // that a test can skip with the reason.
    bool Start(const std::string& root, const COptions& options);
    bool Start(const std::string& root) { return Start(root, COptions()); }
    void Stop();

    bool IsRunning() const { return m_pid > 0; }
    int Port() const { return m_port; }
    const std::string& GetError() const { return m_error; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_error;
};

} // namespace TestSupport

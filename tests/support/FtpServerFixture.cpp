/*
 * Runs a small Python FTP server as a child process and learns its port through a pipe. Start
 * spawns the interpreter with the script and the options as arguments, then reads the first line
 * the script prints: a port means the server listens, anything else becomes the error text. Stop
 * ends and reaps the child, and both a new Start and the destructor go through it, so an object
 * has one server at most.
 */
#include "support/FtpServerFixture.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace TestSupport {

namespace {

// Prints the port once the server listens, "missing" without pyftpdlib.
constexpr const char* ServerScript = R"(
import sys, logging, warnings
warnings.simplefilter("ignore")
try:
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
except ImportError:
    print("missing", flush=True)
    sys.exit(3)
logging.disable(logging.CRITICAL)
root, user, password, anonymous, perm, refuse_passive = sys.argv[1:7]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm=perm)
if anonymous == "1":
    authorizer.add_anonymous(root, perm="elradfmwMT")
class Handler(FTPHandler):
    if refuse_passive == "1":
        def ftp_PASV(self, line):
            self.respond("502 Passive mode is not allowed here.")
        def ftp_EPSV(self, line):
            self.respond("502 Passive mode is not allowed here.")
Handler.authorizer = authorizer
# Refused logins answer at once, not after the usual pause.
Handler.auth_failed_timeout = 0.01
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";

// The system's python3 first: other installations lack pyftpdlib.
std::string FindPython() {
    for (const char* candidate : {"/usr/bin/python3", "/usr/local/bin/python3"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    // A bare name, which posix_spawnp looks up in PATH.
    return "python3";
}

} // namespace

CFtpServerFixture::~CFtpServerFixture() {
    Stop();
}

bool CFtpServerFixture::Start(const std::string& root, const COptions& options) {
    Stop();
    m_error.clear();
    int out[2];
    // Close-on-exec keeps both pipe ends out of the server; the adddup2 below gives it the write
    // end as its standard output, a copy without that flag.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        m_error = std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string python = FindPython();
    std::vector<std::string> args = {python,
                                     "-c",
                                     ServerScript,
                                     root,
                                     options.User,
                                     options.Password,
                                     options.Anonymous ? "1" : "0",
                                     options.Permissions,
                                     options.RefusePassive ? "1" : "0"};
    // The pointers lead into the strings of args, which must stay alive and unchanged until the
    // spawn; the list ends with a null pointer.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns its error number instead of setting errno, hence strerror(spawned)
    // below.
    const int spawned =
        ::posix_spawnp(&pid, python.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's write end is closed next, before reading: while it stayed open, a child that
    // died early would cause no end of file, and the poll would run out its time.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        m_error = "python3 cannot be started: " + std::string(std::strerror(spawned));
        return false;
    }
    m_pid = pid;

    // The first line: the port, within ten seconds.
    std::string line;
    pollfd wait{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&wait, 1, 10000) > 0) {
        char buffer[64];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, size_t(n));
    }
    ::close(out[0]);
    // atoi turns "40213\n" into 40213, and "missing" or an empty line into 0, which counts as a
    // failure.
    m_port = std::atoi(line.c_str());
    if (m_port <= 0) {
        m_error = line.rfind("missing", 0) == 0 ? "python3-pyftpdlib is not installed"
                                                : "the FTP server did not start";
        // Reaps the child and resets the state, but leaves m_error for the caller.
        Stop();
        return false;
    }
    return true;
}

void CFtpServerFixture::Stop() {
    // The check matters beyond a repeated Stop: kill with a pid of -1 would signal every process
    // the user may signal.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
    m_port = 0;
}

} // namespace TestSupport

/*
 * Runs an HTTP server on the loopback address, with an optional TLS port, that feeds SOAP requests
 * to the in-memory model and can misbehave on demand. One thread accepts connections and starts a
 * serving thread for each. A request is read, recorded, then passed through redirects,
 * authentication and injected faults before it reaches the model. m_mutex guards the settings, the
 * recorded requests, the connection list and the model, and is released before an answer is
 * written. Start fixes the ports, so it comes before GetAddress; Stop wakes the blocked threads
 * and joins them.
 */
#include "support/fakeserver/FakeCaptureServer.h"

#include "support/fakeserver/FakeSoap.h"

#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

namespace {

// The server's own TLS writes go through OpenSSL's socket calls; a client
// that hangs up must not raise SIGPIPE (blocked for the server's threads
// only, so the client under test keeps its own handling).
void BlockSigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Header names are compared this way because HTTP ignores their case. The casts matter, as tolower
// is undefined for negative char values.
bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string ReasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 202:
        return "Accepted";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    // A status without an entry still gives a valid line, such as "HTTP/1.1 413 Status"; clients
    // go by the number.
    default:
        return "Status";
    }
}

} // namespace

// One accepted socket with its unread bytes and login state. The serving thread holds it by
// shared_ptr while m_connections can only lock it on demand, so the socket closes when serving
// ends.
struct CFakeCaptureServer::CConnection {
    int Id = 0;
    int Fd = -1;
    SSL* Ssl = nullptr;
    // Bytes received but not yet used; what follows one request is the start of the next.
    std::string Buffer;
    // The challenge last sent on this connection; empty before the first one and after a failed
    // reply.
    std::string NtlmChallenge;
    // Once true it stays so for the connection, since NTLM logs in a connection and not a single
    // request.
    bool NtlmAuthenticated = false;

    // SSL_set_fd does not hand over the descriptor, so it is closed separately, after the SSL
    // object that uses it.
    ~CConnection() {
        if (Ssl)
            SSL_free(Ssl);
        if (Fd >= 0)
            ::close(Fd);
    }
    // Brings both transports to the convention of recv: a positive count, 0 when the peer ended
    // the stream in order, -1 on failure.
    long ReadSome(char* data, size_t size) {
        if (Ssl) {
            int n = SSL_read(Ssl, data, static_cast<int>(size));
            return n > 0 ? n : (SSL_get_error(Ssl, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1);
        }
        for (;;) {
            ssize_t n = ::recv(Fd, data, size, 0);
            if (n < 0 && errno == EINTR)
                continue;
            return static_cast<long>(n);
        }
    }
    bool WriteAll(const std::string& data) {
        size_t done = 0;
        // One call may take just a part: if 4000 of 10000 bytes go out, the next round starts at
        // offset 4000.
        while (done < data.size()) {
            long n;
            if (Ssl) {
                n = SSL_write(Ssl, data.data() + done, static_cast<int>(data.size() - done));
            } else {
                n = static_cast<long>(
                    ::send(Fd, data.data() + done, data.size() - done, MSG_NOSIGNAL));
                if (n < 0 && errno == EINTR)
                    continue;
            }
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Reads one request: request line, headers, a Content-Length body; a
    // body longer than maxBody (when not 0) is left unread and tooLarge set.
    bool ReadRequest(CRecordedRequest& request, size_t maxBody, bool& tooLarge) {
        tooLarge = false;
        size_t end;
        // The buffer is searched before the socket is read, so a request that arrived together
        // with the previous one is served at once. End of input here is how a kept-alive
        // connection normally ends.
        while ((end = Buffer.find("\r\n\r\n")) == std::string::npos) {
            char chunk[8192];
            long n = ReadSome(chunk, sizeof(chunk));
            if (n <= 0)
                return false;
            Buffer.append(chunk, static_cast<size_t>(n));
        }
        std::string head = Buffer.substr(0, end);
        Buffer.erase(0, end + 4);
        size_t lineEnd = head.find("\r\n");
        std::string line = head.substr(0, lineEnd);
        size_t space1 = line.find(' ');
        // The path lies between the first and the last space: "POST /a HTTP/1.1" gives "POST" and
        // "/a". A line with a single space has both at the same place and is rejected.
        size_t space2 = line.rfind(' ');
        if (space1 == std::string::npos || space2 == space1)
            return false;
        request.Method = line.substr(0, space1);
        request.Path = line.substr(space1 + 1, space2 - space1 - 1);
        size_t length = 0;
        // lineEnd marks the end of the previous line, and the next header starts two characters
        // later. The head was cut before its final line break, so the last header finds npos,
        // which takes the rest of the text and also ends the loop.
        while (lineEnd != std::string::npos) {
            size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            std::string header = head.substr(start, lineEnd == std::string::npos ? std::string::npos
                                                                                 : lineEnd - start);
            size_t colon = header.find(':');
            if (colon == std::string::npos)
                continue;
            std::string value = header.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.erase(0, 1);
            request.Headers.emplace_back(header.substr(0, colon), value);
            // Without this header the length stays 0 and the body is empty.
            if (SameNoCase(header.substr(0, colon), "Content-Length"))
                length = std::stoul(value);
        }
        // Returns true so that Serve can tell this case from a lost connection and still answer;
        // method, path and headers are filled by now.
        if (maxBody != 0 && length > maxBody) {
            tooLarge = true;
            return true;
        }
        // Part of the body often came with the headers: with 30 of 100 bytes buffered, reading
        // goes on until at least 100 are there.
        while (Buffer.size() < length) {
            char chunk[65536];
            long n = ReadSome(chunk, sizeof(chunk));
            if (n <= 0)
                return false;
            Buffer.append(chunk, static_cast<size_t>(n));
        }
        // Takes exactly the announced length and leaves any surplus for the next call.
        request.Body = Buffer.substr(0, length);
        Buffer.erase(0, length);
        return true;
    }
};

// Gives the first header of that name. An absent header and one with an empty value both give an
// empty string; HasHeader tells them apart.
std::string CRecordedRequest::Header(const std::string& name) const {
    for (const auto& header : Headers)
        if (SameNoCase(header.first, name))
            return header.second;
    return std::string();
}

bool CRecordedRequest::HasHeader(const std::string& name) const {
    for (const auto& header : Headers)
        if (SameNoCase(header.first, name))
            return true;
    return false;
}

CFakeCaptureServer::CFakeCaptureServer() {
    // Loaded before any thread exists, so no lock is needed yet.
    m_model.AddSampleData();
}

CFakeCaptureServer::~CFakeCaptureServer() {
    // Destroying a thread object that is still joinable would end the program, so the threads are
    // joined here.
    Stop();
}

int CFakeCaptureServer::Listen(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    // The port stays 0, which lets the system choose a free one, so test runs side by side do not
    // collide. getsockname below reads back the chosen port; the caller owns the returned
    // descriptor.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 64) != 0)
        throw std::runtime_error("fake server: cannot listen");
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// With an empty certificateFile there is no TLS listener. A clientCaFile makes the TLS side ask
// clients for a certificate as well.
void CFakeCaptureServer::Start(const std::string& certificateFile, const std::string& keyFile,
                               const std::string& clientCaFile) {
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("fake server: no pipe");
    m_listener = Listen(m_port);
    if (!certificateFile.empty()) {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_chain_file(context, certificateFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("fake server: bad certificate");
        if (!clientCaFile.empty()) {
            SSL_CTX_set_client_CA_list(context, SSL_load_client_CA_file(clientCaFile.c_str()));
            SSL_CTX_load_verify_locations(context, clientCaFile.c_str(), nullptr);
            // The callback returns 1 whatever the check found, so the handshake goes on. A client
            // without a certificate gets through too, as SSL_VERIFY_FAIL_IF_NO_PEER_CERT is not
            // set; Serve records the subject for tests to compare.
            SSL_CTX_set_verify(context, SSL_VERIFY_PEER, [](int, X509_STORE_CTX*) { return 1; });
        }
        m_tlsContext = context;
        m_tlsListener = Listen(m_tlsPort);
    }
    // Started last, because AcceptLoop reads the pipe, the listeners and the TLS context without a
    // lock.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

void CFakeCaptureServer::Stop() {
    // Covers a server that was not started and a second Stop, such as the destructor's after an
    // explicit call.
    if (!m_acceptThread.joinable())
        return;
    // poll waits without a time limit, so the flag alone would not be noticed; the byte in the
    // pipe wakes it.
    m_stopping = true;
    char byte = 1;
    (void)!::write(m_stopPipe[1], &byte, 1);
    // Joined first: from here on no connection or thread is added, so m_threads can be walked
    // without the lock.
    m_acceptThread.join();
    {
        // Shutting the sockets down wakes threads blocked in a read. The lock must be released
        // before the joins below, because a serving thread may need it to finish its request.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& weak : m_connections)
            if (auto connection = weak.lock())
                ::shutdown(connection->Fd, SHUT_RDWR);
    }
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
    // Setting each to -1 keeps a later pass from closing a number that the system has since given
    // to something else.
    for (int* fd : {&m_listener, &m_tlsListener, &m_stopPipe[0], &m_stopPipe[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    if (m_tlsContext)
        SSL_CTX_free(static_cast<SSL_CTX*>(m_tlsContext));
    m_tlsContext = nullptr;
}

std::string CFakeCaptureServer::GetAddress(bool tls, const std::string& host) const {
    return std::string(tls ? "https://" : "http://") + host + ":" +
           std::to_string(tls ? m_tlsPort : m_port);
}

void CFakeCaptureServer::AcceptLoop() {
    BlockSigpipe();
    while (!m_stopping) {
        pollfd fds[3] = {
            {m_stopPipe[0], POLLIN, 0}, {m_listener, POLLIN, 0}, {m_tlsListener, POLLIN, 0}};
        // Without TLS the third entry holds -1 and is left out of the poll.
        int count = m_tlsListener >= 0 ? 3 : 2;
        // After an interrupted poll the revents are still 0, so the code below does nothing and
        // the loop polls again.
        if (::poll(fds, static_cast<nfds_t>(count), -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents)
            return;
        for (int i = 1; i < count; ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            int fd = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // TCP_NODELAY sends small answers at once, where they could otherwise wait for an
            // acknowledgement.
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            auto connection = std::make_shared<CConnection>();
            connection->Fd = fd;
            connection->Id = ++m_connectionCount;
            // Entry 2 is the TLS listener. The handshake is left to the serving thread, so a slow
            // client does not hold up other connections.
            if (i == 2) {
                connection->Ssl = SSL_new(static_cast<SSL_CTX*>(m_tlsContext));
                SSL_set_fd(connection->Ssl, fd);
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_connections.push_back(connection);
            // The lambda's copy of the shared_ptr keeps the connection alive for as long as its
            // thread runs.
            m_threads.emplace_back([this, connection] { Serve(connection); });
        }
    }
}

namespace {
// Declared here for Serve, which comes before the definition. The default arguments appear only
// there, so the call in Serve passes all six.
std::string MakeAnswer(int status, const std::string& body, bool close,
                       const std::vector<std::string>& extraHeaders, const std::string& contentType,
                       long announcedLength);
} // namespace

void CFakeCaptureServer::Serve(std::shared_ptr<CConnection> connection) {
    BlockSigpipe();
    if (connection->Ssl) {
        // After a failed handshake there is no request to answer. OpenSSL's error queue belongs to
        // the thread and is emptied before leaving.
        if (SSL_accept(connection->Ssl) != 1) {
            ERR_clear_error();
            return;
        }
        // Null when the client sent no certificate; otherwise a counted reference that has to be
        // freed. Clearing the subject first makes it describe the latest TLS connection and not an
        // earlier one.
        X509* peer = SSL_get1_peer_certificate(connection->Ssl);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clientSubject.clear();
        if (peer) {
            char buffer[256];
            X509_NAME_oneline(X509_get_subject_name(peer), buffer, sizeof(buffer));
            m_clientSubject = buffer;
            X509_free(peer);
        }
    }
    while (!m_stopping) {
        CRecordedRequest request;
        request.Connection = connection->Id;
        // The limit is read before the wait for the request, so on an idle open connection a new
        // limit counts from the request after next.
        size_t maxBody = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            maxBody = m_maxRequestBody;
        }
        bool tooLarge = false;
        if (!connection->ReadRequest(request, maxBody, tooLarge))
            break;
        if (tooLarge) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
            }
            // The unread body would be taken for the next request, so the connection has to close.
            connection->WriteAll(MakeAnswer(413, "too large", true, {}, "text/plain", -1));
            break;
        }
        bool close = false;
        bool hang = false;
        std::string answer = Answer(*connection, request, close, hang);
        if (hang) {
            // Keeps the connection open without an answer, dropping what arrives, until the client
            // gives up or Stop shuts the socket down.
            char sink[256];
            while (connection->ReadSome(sink, sizeof(sink)) > 0) {
            }
            break;
        }
        // An empty answer means that nothing is written, not even a status line.
        if (!answer.empty() && !connection->WriteAll(answer))
            break;
        if (close)
            break;
    }
    // The TLS closing message has to go out while the socket can still send.
    if (connection->Ssl)
        SSL_shutdown(connection->Ssl);
    ::shutdown(connection->Fd, SHUT_RDWR);
    ERR_clear_error();
    ++m_closedCount;
}

namespace {

// extraHeaders are whole lines without a line break. An announcedLength of 0 or more replaces the
// true body size in Content-Length, which lets a reply promise more than it sends; -1 announces
// the true size.
std::string MakeAnswer(int status, const std::string& body, bool close,
                       const std::vector<std::string>& extraHeaders = {},
                       const std::string& contentType = "text/xml; charset=utf-8",
                       long announcedLength = -1) {
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\n";
    text += "Content-Type: " + contentType + "\r\n";
    text +=
        "Content-Length: " +
        std::to_string(announcedLength >= 0 ? static_cast<size_t>(announcedLength) : body.size()) +
        "\r\n";
    if (close)
        text += "Connection: close\r\n";
    for (const std::string& header : extraHeaders)
        text += header + "\r\n";
    return text + "\r\n" + body;
}

} // namespace

// True lets the request go on; false comes with a finished 401 in answer. The settings are copied
// under the lock, so the checks run without it.
bool CFakeCaptureServer::Authenticate(CConnection& connection, const CRecordedRequest& request,
                                      std::string& answer) {
    TAuthentication mode;
    FakeNtlm::CAccount account;
    std::string basicChallenge;
    bool timestamp;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        mode = m_authentication;
        account = m_account;
        basicChallenge = m_basicChallenge;
        timestamp = m_ntlmTimestamp;
    }
    // A connection logged in by NTLM is not asked again, while Basic credentials are checked on
    // each request.
    if (mode == authNone || connection.NtlmAuthenticated)
        return true;
    bool offerBasic = mode == authBasic || mode == authBasicAndNtlm;
    bool offerNtlm = mode == authNtlm || mode == authBasicAndNtlm;
    std::vector<std::string> offers;
    if (offerNtlm)
        offers.push_back("WWW-Authenticate: NTLM");
    if (offerBasic)
        offers.push_back("WWW-Authenticate: " + basicChallenge);
    std::string authorization = request.Header("Authorization");
    // The text after the six characters of "Basic " is the base64 form of "user:password".
    if (offerBasic && authorization.compare(0, 6, "Basic ") == 0) {
        std::string decoded;
        if (FakeSoap::Base64Decode(authorization.substr(6), decoded) &&
            decoded == account.User + ":" + account.Password)
            return true;
    }
    if (offerNtlm && authorization.compare(0, 5, "NTLM ") == 0) {
        std::string token;
        // An NTLM message has an 8-byte signature and then its type, a 4-byte little-endian
        // number, so 12 bytes are needed and byte 8 tells the types apart: 1 opens the handshake
        // and 3 answers the challenge.
        if (FakeSoap::Base64Decode(authorization.substr(5), token) && token.size() >= 12) {
            if (token[8] == 1) {
                // Each handshake gets new random bytes, kept to check the reply against. This 401
                // leaves the connection open, as the client must reply on the same one.
                connection.NtlmChallenge.assign(8, '\0');
                RAND_bytes(reinterpret_cast<unsigned char*>(connection.NtlmChallenge.data()), 8);
                std::string challenge = FakeNtlm::MakeChallenge(
                    connection.NtlmChallenge, account.Domain, "FAKESERVER", timestamp);
                answer = MakeAnswer(401, "", false,
                                    {"WWW-Authenticate: NTLM " + FakeSoap::Base64Encode(challenge)},
                                    "text/plain");
                return false;
            }
            // A type 3 message without a pending challenge is refused, since there is nothing to
            // check it against.
            if (token[8] == 3 && !connection.NtlmChallenge.empty() &&
                FakeNtlm::VerifyAuthenticate(token, connection.NtlmChallenge, account)) {
                connection.NtlmAuthenticated = true;
                return true;
            }
        }
        // After a failed reply the challenge cannot be used again; the client starts over with a
        // type 1 message.
        connection.NtlmChallenge.clear();
    }
    answer = MakeAnswer(401, "", false, offers, "text/plain");
    return false;
}

std::string CFakeCaptureServer::Answer(CConnection& connection, CRecordedRequest& request,
                                       bool& close, bool& hang) {
    FakeSoap::CCall call;
    // Parsing comes first so that the recorded request carries its operation name even when it is
    // redirected or refused. A body that is not SOAP is reported after authentication.
    bool parsed = FakeSoap::ParseRequest(request.Body, call);
    if (parsed)
        request.Operation = call.Operation;
    std::string serviceNamespace;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        close = m_closeAfterAnswer;
        serviceNamespace = m_namespace;
        // Redirects are used up in the order added and come before authentication. One with Times
        // 2 answers two requests of whatever operation and is then removed; 0 and 1 both answer
        // one.
        if (!m_redirects.empty()) {
            CRedirect redirect = m_redirects.front();
            if (--m_redirects.front().Times <= 0)
                m_redirects.erase(m_redirects.begin());
            return MakeAnswer(redirect.Status, "", close, {"Location: " + redirect.Location},
                              "text/plain");
        }
    }
    std::string answer;
    // A refused login uses up no injected fault and does not reach the model's call counts.
    if (!Authenticate(connection, request, answer))
        return answer;
    if (!parsed)
        return MakeAnswer(500, FakeSoap::MakeFault("soap:Client", "Bad request", "ERR_NOT_SOAP"),
                          close);

    CFakeFault fault;
    bool faulted = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
            // An empty operation name matches every call.
            if (!it->first.empty() && it->first != call.Operation)
                continue;
            // A skipped call goes on to the model, and later entries are not looked at. With Skip
            // 2, the first two matching calls are served and the third fails.
            if (it->second.Skip > 0) {
                --it->second.Skip;
                break;
            }
            // Copied before the entry may be erased. Times 1 fails one call; Times 0 fails
            // matching calls until ClearFaults.
            fault = it->second;
            faulted = true;
            if (it->second.Times > 0 && --it->second.Times == 0)
                m_faults.erase(it);
            break;
        }
        // Faulted calls do not reach Handle, so they are counted apart, under a key such as
        // "GetBatch#faulted".
        if (faulted)
            ++m_model.Calls[call.Operation + "#faulted"];
    }
    if (faulted) {
        switch (fault.Kind) {
        case CFakeFault::fkSoapFault:
            return MakeAnswer(
                500, FakeSoap::MakeFault(fault.FaultCode, "Server error", fault.Detail), close);
        case CFakeFault::fkHttpStatus:
            return MakeAnswer(fault.Status, "failure", close, {}, "text/plain");
        case CFakeFault::fkMalformedXml:
            // The status is 200, so the client meets the error in its XML parser and not in its
            // status check.
            return MakeAnswer(200, "<soap:Envelope><soap:Body><Broken", close);
        case CFakeFault::fkTruncatedReply:
            // The reply announces 5000 bytes and sends far fewer; closing the connection is what
            // shows the client that the rest will not come.
            close = true;
            return MakeAnswer(200, "<?xml version=\"1.0\"?><soap:Envelope", true, {},
                              "text/xml; charset=utf-8", 5000);
        case CFakeFault::fkCloseConnection:
            close = true;
            return std::string();
        case CFakeFault::fkHang:
            // Serve does the waiting, outside the lock, so other connections go on being served.
            hang = true;
            return std::string();
        case CFakeFault::fkEmptyReply:
            return MakeAnswer(200, "", close);
        case CFakeFault::fkAccepted:
            return MakeAnswer(202, "", close);
        }
    }
    bool isFault = false;
    std::string body;
    {
        // The model runs under the lock, so calls from several connections are handled one at a
        // time.
        std::lock_guard<std::mutex> lock(m_mutex);
        body = m_model.Handle(call, serviceNamespace, isFault);
    }
    return MakeAnswer(isFault ? 500 : 200, body, close);
}

void CFakeCaptureServer::SetNamespace(const std::string& serviceNamespace) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_namespace = serviceNamespace;
}

// Takes effect at the next check, but a connection already logged in by NTLM stays logged in under
// the new settings.
void CFakeCaptureServer::SetAuthentication(TAuthentication mode, FakeNtlm::CAccount account,
                                           std::string basicChallenge) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_authentication = mode;
    m_account = std::move(account);
    m_basicChallenge = std::move(basicChallenge);
}

void CFakeCaptureServer::SetNtlmTimestamp(bool withTimestamp) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ntlmTimestamp = withTimestamp;
}

void CFakeCaptureServer::InjectFault(const std::string& operation, CFakeFault fault) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Entries are tried in the order added, so a fault for one operation waits behind an earlier
    // one with an empty name.
    m_faults.emplace_back(operation, std::move(fault));
}

void CFakeCaptureServer::ClearFaults() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.clear();
}

void CFakeCaptureServer::AddRedirect(int status, const std::string& location, int times) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_redirects.push_back({status, location, times});
}

void CFakeCaptureServer::SetMaxRequestBody(size_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // 0 lifts the limit.
    m_maxRequestBody = bytes;
}

void CFakeCaptureServer::CloseIdleConnections() {
    // The serving thread sees the end of its input, leaves its loop and
    // closes as it does for a client that went away.
    std::lock_guard<std::mutex> lock(m_mutex);
    // Closing just the reading side lets an answer in progress still go out, where Stop cuts both
    // directions. Connections already gone are skipped, as their weak pointers no longer lock.
    for (auto& weak : m_connections)
        if (auto connection = weak.lock())
            ::shutdown(connection->Fd, SHUT_RD);
}

void CFakeCaptureServer::SetCloseAfterEachAnswer(bool close) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closeAfterAnswer = close;
}

// Counts calls that reached the model, including those it refused; add "#faulted" to the name for
// injected faults. Using find keeps a question from adding an entry.
int CFakeCaptureServer::GetCallCount(const std::string& operation) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_model.Calls.find(operation);
    return found == m_model.Calls.end() ? 0 : found->second;
}

std::vector<CRecordedRequest> CFakeCaptureServer::GetRequests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, because serving threads may add requests while the caller reads.
    return m_requests;
}

void CFakeCaptureServer::ClearRequests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

// Empty when the latest TLS client to finish its handshake sent no certificate.
std::string CFakeCaptureServer::GetClientCertificateSubject() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clientSubject;
}

} // namespace TestSupport

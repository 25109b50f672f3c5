/*
 * Offers blocking transfers with time-outs over a non-blocking TCP descriptor, with TLS on top
 * when it is switched on. Connect opens the descriptor and runs the handshake. Write and Read then
 * use PlainWrite and PlainRead directly, or go through OpenSSL, which reaches the same two
 * functions by way of a custom BIO. Both layers share the last error, and one recorded by a plain
 * transfer is kept in preference to OpenSSL's text. A fatal TLS error marks the session broken,
 * and Close then sends no close notification.
 */
#include "platform/net/SecureEvtSyncSocket.h"

#include "platform/net/ClientCertificateChooser.h"
#include "platform/net/OpenSslError.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/net.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace Net {

struct CSecureEvtSyncSocket::CTls {
    SSL_CTX* Context = nullptr;
    SSL* Ssl = nullptr;
    // Set once the handshake has succeeded; Close sends a notification only in that case.
    bool Established = false;
    bool Broken = false; // a fatal TLS error: no close notification any more
    VObj::CUnicodeString CertificateFolder;
    bool SentCertificate = false;

    // SSL_free also frees the BIO that SSL_set_bio handed to the session, so the BIO needs no
    // release of its own.
    ~CTls() {
        if (Ssl)
            SSL_free(Ssl);
        if (Context)
            SSL_CTX_free(Context);
    }
};

// OpenSSL reads and writes through the socket's own bounded transfers, so
// that the time-outs hold for the handshake too and no write raises
// SIGPIPE.
struct CSocketBio {
    // The BIO holds a bare pointer to the socket, so the socket must stay at its address while a
    // TLS session exists.
    static CSecureEvtSyncSocket* Owner(BIO* bio) {
        return static_cast<CSecureEvtSyncSocket*>(BIO_get_data(bio));
    }
    static int Write(BIO* bio, const char* data, int size) {
        BIO_clear_retry_flags(bio);
        if (size <= 0)
            return 0;
        // PlainWrite either sends all bytes or fails, so there is no partial count to report and
        // no retry to ask for.
        return Owner(bio)->PlainWrite(data, static_cast<size_t>(size)) ? size : -1;
    }
    // A result of 0 means that the peer closed. A -1 without the retry flag is final for OpenSSL.
    static int Read(BIO* bio, char* buffer, int size) {
        BIO_clear_retry_flags(bio);
        size_t length = static_cast<size_t>(std::max(size, 0));
        CSecureEvtSyncSocket* owner = Owner(bio);
        if (!owner->PlainRead(buffer, length)) {
            // A look without waiting: nothing more is there yet.
            if (owner->m_noWait && owner->m_lastError == EAGAIN)
                BIO_set_retry_read(bio);
            return -1;
        }
        return static_cast<int>(length);
    }
    // Flush has to answer 1: OpenSSL flushes during the handshake and takes 0 as a failure.
    // Nothing is buffered here, so there is nothing else to do.
    static long Control(BIO*, int command, long, void*) {
        return command == BIO_CTRL_FLUSH ? 1 : 0;
    }
    static int Create(BIO* bio) {
        // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
        BIO_set_init(bio, 1);
        return 1;
    }
    static const BIO_METHOD* Method() {
        // Built once for the process, and C++ guards the initialisation against concurrent first
        // calls. A null result is kept too, and StartTls then reports a setup failure.
        static BIO_METHOD* method = [] {
            BIO_METHOD* m =
                BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "paperlane socket");
            if (m) {
                BIO_meth_set_write(m, Write);
                BIO_meth_set_read(m, Read);
                BIO_meth_set_ctrl(m, Control);
                BIO_meth_set_create(m, Create);
            }
            return m;
        }();
        return method;
    }
};

namespace {

template <typename TTls>
int ClientCertificateCallback(SSL* ssl, void* argument) {
    auto* tls = static_cast<TTls*>(argument);
    // StartTls copies this flag to the socket after the handshake, whether that succeeded or not.
    if (ChooseClientCertificate(ssl, tls->CertificateFolder))
        tls->SentCertificate = true;
    return 1; // without a certificate the handshake goes on
}

// The buffer has the size of an IPv6 address and so serves both families. "::1" counts as a
// literal, "[::1]" with brackets does not.
bool IsIpLiteral(const std::string& host) {
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), address) == 1 ||
           inet_pton(AF_INET6, host.c_str(), address) == 1;
}

} // namespace

CSecureEvtSyncSocket::CSecureEvtSyncSocket() = default;

CSecureEvtSyncSocket::~CSecureEvtSyncSocket() {
    Close();
}

void CSecureEvtSyncSocket::SetError(int code, VObj::CUnicodeString text) {
    m_lastError = code;
    m_lastErrorText = std::move(text);
}

// A text stored with the error wins; otherwise the code is turned into the system's text.
VObj::CUnicodeString CSecureEvtSyncSocket::GetLastErrorText() const {
    if (!m_lastErrorText.IsEmpty() || m_lastError == 0)
        return m_lastErrorText;
    return VObj::CLastErrorException::GetErrorText(m_lastError);
}

// An open connection is kept whatever host and port are asked for, so a caller that wants another
// one has to close first.
bool CSecureEvtSyncSocket::Connect(const std::string& host, int port) {
    if (IsConnected())
        return true;
    SetError(0);
    m_sentClientCertificate = false;
    if (!ConnectTcp(host, port))
        return false;
    if (m_tlsOn && !StartTls(host)) {
        // The error is carried over the close, so the caller sees why the handshake failed.
        int code = m_lastError;
        VObj::CUnicodeString text = m_lastErrorText;
        Close();
        SetError(code, text);
        return false;
    }
    return true;
}

// Tries the resolved addresses in turn until one connects; when all fail, the error of the last
// one remains. The time-out holds for each attempt, so two silent addresses can take twice as
// long.
bool CSecureEvtSyncSocket::ConnectTcp(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* addresses = nullptr;
    std::string service = std::to_string(port);
    int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses);
    if (resolved != 0) {
        SetError(EHOSTUNREACH, VObj::GetMessageText(ERR_PL_NET_HOST_NOT_FOUND, host.c_str(),
                                                    gai_strerror(resolved)));
        return false;
    }
    for (addrinfo* a = addresses; a; a = a->ai_next) {
        // The descriptor is non-blocking from the start, so that poll can bound the wait for the
        // connection.
        int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            SetError(errno);
            continue;
        }
        int result = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int ready;
            do {
                ready = ::poll(&p, 1, m_connectTimeout);
            } while (ready < 0 && errno == EINTR);
            if (ready == 0) {
                errno = ETIMEDOUT;
            } else if (ready > 0) {
                // Being ready only tells that the attempt has ended; SO_ERROR holds its outcome.
                // That goes to errno, where the failure path below reads it.
                int error = 0;
                socklen_t length = sizeof(error);
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
                result = error == 0 ? 0 : -1;
                errno = error;
            }
        }
        if (result == 0) {
            int one = 1;
            // Requests go out as header and body writes; waiting for the
            // peer's acknowledgement between them costs a round trip each.
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            m_fd = fd;
            freeaddrinfo(addresses);
            // Clears the errors left by addresses that failed before this one.
            SetError(0);
            return true;
        }
        // Taken before the descriptor is closed, since close may change errno.
        SetError(errno);
        ::close(fd);
    }
    freeaddrinfo(addresses);
    return false;
}

// The context must be set up before SSL_new, because a session takes over its settings, and the
// expected host must be known before SSL_connect. A failure leaves m_tls in place; Connect
// releases it through Close.
bool CSecureEvtSyncSocket::StartTls(const std::string& host) {
    ClearOpenSslErrors();
    m_tls = std::make_unique<CTls>();
    m_tls->Context = SSL_CTX_new(TLS_client_method());
    const BIO_METHOD* method = CSocketBio::Method();
    if (!m_tls->Context || !method) {
        SetError(EPROTO,
                 VObj::GetMessageText(ERR_PL_NET_TLS_SETUP_FAILED, TakeOpenSslError().c_str()));
        return false;
    }
    if (m_verifyCertificate) {
        SSL_CTX_set_default_verify_paths(m_tls->Context);
        SSL_CTX_set_verify(m_tls->Context, SSL_VERIFY_PEER, nullptr);
    } else {
        SSL_CTX_set_verify(m_tls->Context, SSL_VERIFY_NONE, nullptr);
    }
    // A close without close notification ends a reply like any close; the
    // HTTP layer finds out whether the reply was complete.
    SSL_CTX_set_options(m_tls->Context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    m_tls->CertificateFolder = m_certificateFolder;
    if (!m_certificateFolder.IsEmpty())
        SSL_CTX_set_cert_cb(m_tls->Context, ClientCertificateCallback<CTls>, m_tls.get());

    m_tls->Ssl = SSL_new(m_tls->Context);
    BIO* bio = m_tls->Ssl ? BIO_new(method) : nullptr;
    if (!bio) {
        SetError(EPROTO,
                 VObj::GetMessageText(ERR_PL_NET_TLS_SETUP_FAILED, TakeOpenSslError().c_str()));
        return false;
    }
    BIO_set_data(bio, this);
    // The session now owns the BIO. One BIO serves both directions and is released once.
    SSL_set_bio(m_tls->Ssl, bio, bio);
    // Handshake records that arrive among the data, such as session tickets, are then handled
    // inside a read instead of ending it with a request to retry.
    SSL_set_mode(m_tls->Ssl, SSL_MODE_AUTO_RETRY);
    // Certificates list addresses apart from names, and the server name extension admits no
    // address literal, so an address only sets the expected IP.
    if (IsIpLiteral(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_tls->Ssl), host.c_str());
    } else {
        SSL_set_tlsext_host_name(m_tls->Ssl, host.c_str());
        SSL_set1_host(m_tls->Ssl, host.c_str());
    }

    int result = SSL_connect(m_tls->Ssl);
    // Copied before the result is examined, so a server that refuses the connection after seeing
    // the certificate still leaves the flag set.
    m_sentClientCertificate = m_tls->SentCertificate;
    if (result == 1) {
        m_tls->Established = true;
        ClearOpenSslErrors();
        return true;
    }
    m_tls->Broken = true;
    long verify = SSL_get_verify_result(m_tls->Ssl);
    // The most telling cause wins: a rejected certificate, then an error that the BIO's transfer
    // left in m_lastError, such as a time-out, then OpenSSL's own reason. An empty queue means
    // that the connection ended silently and is worded as a reset.
    if (m_verifyCertificate && verify != X509_V_OK) {
        SetError(EPROTO, VObj::GetMessageText(ERR_PL_NET_TLS_CERTIFICATE_REJECTED,
                                              X509_verify_cert_error_string(verify)));
    } else if (m_lastError == 0) {
        std::string reason = TakeOpenSslError();
        if (reason.empty())
            reason = VObj::CLastErrorException::GetErrorText(ECONNRESET).ToUtf8();
        SetError(EPROTO, VObj::GetMessageText(ERR_PL_NET_TLS_HANDSHAKE_FAILED, reason.c_str()));
    }
    ClearOpenSslErrors();
    return false;
}

// An error or hang-up also counts as ready; the caller repeats its transfer and gets the actual
// error there. An interrupted poll starts again with the full time-out.
bool CSecureEvtSyncSocket::WaitFor(short events, int timeout) {
    pollfd p{m_fd, events, 0};
    for (;;) {
        int ready = ::poll(&p, 1, timeout);
        if (ready > 0)
            return true;
        if (ready == 0) {
            SetError(ETIMEDOUT);
            return false;
        }
        if (errno != EINTR) {
            SetError(errno);
            return false;
        }
    }
}

// m_timeout bounds each wait, not the whole transfer, so a slow peer that keeps reading can take
// longer. After a failure part of the data may have gone out. Under TLS the bytes counted are the
// encrypted ones.
bool CSecureEvtSyncSocket::PlainWrite(const char* data, size_t size) {
    if (m_fd < 0) {
        SetError(ENOTCONN);
        return false;
    }
    while (size > 0) {
        ssize_t n = ::send(m_fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            m_bytesSent += static_cast<uint64_t>(n);
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(POLLOUT, m_timeout))
                return false;
            continue;
        }
        // A send that returns 0 sets no errno, so EPIPE stands in for it.
        SetError(n < 0 ? errno : EPIPE);
        return false;
    }
    return true;
}

// On entry length is the room in the buffer, on return the number of bytes read. The first bytes
// to arrive end the call, even when there is room for more. True with length 0 means that the peer
// closed; a failure also sets length to 0.
bool CSecureEvtSyncSocket::PlainRead(char* buffer, size_t& length) {
    if (m_fd < 0) {
        SetError(ENOTCONN);
        length = 0;
        return false;
    }
    for (;;) {
        ssize_t n = ::recv(m_fd, buffer, length, 0);
        if (n >= 0) {
            length = static_cast<size_t>(n);
            return true;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (m_noWait) {
                SetError(EAGAIN);
                length = 0;
                return false;
            }
            if (!WaitFor(POLLIN, m_timeout)) {
                length = 0;
                return false;
            }
            continue;
        }
        SetError(errno);
        length = 0;
        return false;
    }
}

bool CSecureEvtSyncSocket::Write(const std::string_view* buffers, int count, size_t& sent) {
    // Stays 0 on failure, even when earlier buffers have already gone out.
    sent = 0;
    if (!IsConnected()) {
        SetError(ENOTCONN);
        return false;
    }
    SetError(0);
    size_t total = 0;
    if (m_tls) {
        // All sizes are checked before the first write, so one buffer that is too large fails the
        // call with nothing sent.
        for (int i = 0; i < count; ++i) {
            if (buffers[i].size() >= kMaxTlsMessage) {
                SetError(EMSGSIZE, VObj::GetMessageText(
                                       ERR_PL_NET_TLS_WRITE_TOO_LARGE,
                                       VObj::UnicodeStr(static_cast<uint64_t>(buffers[i].size()))));
                return false;
            }
        }
        for (int i = 0; i < count; ++i) {
            if (buffers[i].empty())
                continue;
            size_t written = 0;
            if (SSL_write_ex(m_tls->Ssl, buffers[i].data(), buffers[i].size(), &written) != 1) {
                m_tls->Broken = true;
                // The error was cleared on entry, so a code found here comes from PlainWrite and
                // says more than OpenSSL's text would.
                if (m_lastError == 0)
                    SetError(EPROTO, VObj::GetMessageText(ERR_PL_NET_TLS_HANDSHAKE_FAILED,
                                                          TakeOpenSslError().c_str()));
                ClearOpenSslErrors();
                return false;
            }
            total += written;
        }
    } else {
        for (int i = 0; i < count; ++i) {
            if (!PlainWrite(buffers[i].data(), buffers[i].size()))
                return false;
            total += buffers[i].size();
        }
    }
    sent = total;
    return true;
}

// True with length 0 is the end of the data, for plain and TLS connections alike, unless the
// caller asked for no bytes.
bool CSecureEvtSyncSocket::Read(char* buffer, size_t& length) {
    if (!IsConnected()) {
        SetError(ENOTCONN);
        length = 0;
        return false;
    }
    SetError(0);
    if (!m_tls)
        return PlainRead(buffer, length);
    size_t wanted = length;
    length = 0;
    if (wanted == 0)
        return true;
    size_t got = 0;
    if (SSL_read_ex(m_tls->Ssl, buffer, wanted, &got) == 1) {
        length = got;
        return true;
    }
    int error = SSL_get_error(m_tls->Ssl, 0);
    // The peer sent its close notification. This is an orderly end, so the session is not marked
    // broken and Close can still send its own.
    if (error == SSL_ERROR_ZERO_RETURN) {
        ClearOpenSslErrors();
        return true;
    }
    m_tls->Broken = true;
    if (m_lastError == 0) {
        std::string reason = TakeOpenSslError();
        if (reason.empty()) // the peer went away without a word
            return true;
        SetError(EPROTO, VObj::GetMessageText(ERR_PL_NET_TLS_HANDSHAKE_FAILED, reason.c_str()));
    }
    ClearOpenSslErrors();
    return false;
}

// Tells whether a kept connection can take another request. Nothing waiting on the descriptor
// means that it is still open. Over TLS a byte of data may be consumed here and is lost, so after
// false the connection must not be read on.
bool CSecureEvtSyncSocket::IsIdleConnectionOpen() {
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&p, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return true;
    if (ready < 0 || (p.revents & (POLLERR | POLLNVAL)))
        return false;
    // Plain HTTP: the end, or bytes that no request of ours asked for.
    if (!m_tls)
        return false;
    // TLS: records after the handshake (session tickets) may be waiting;
    // the connection is done when application data or the end arrived.
    char byte = 0;
    size_t got = 0;
    // Makes PlainRead fail with EAGAIN instead of waiting. The BIO turns that into a retry, which
    // shows below as SSL_ERROR_WANT_READ: only records without application data were there.
    m_noWait = true;
    const int read = SSL_read_ex(m_tls->Ssl, &byte, 1, &got);
    m_noWait = false;
    const int error = read == 1 ? SSL_ERROR_NONE : SSL_get_error(m_tls->Ssl, 0);
    ClearOpenSslErrors();
    // Removes the EAGAIN that the look may have left, so it does not appear as a transfer error.
    SetError(0);
    if (error == SSL_ERROR_WANT_READ)
        return true;
    if (error != SSL_ERROR_ZERO_RETURN)
        m_tls->Broken = true;
    return false;
}

// May be called again after a close: without a descriptor, only the TLS objects are released.
void CSecureEvtSyncSocket::Close() {
    if (m_fd >= 0 && m_tls && m_tls->Established && !m_tls->Broken) {
        // A peer that stopped reading must not hold the close for a full
        // transfer time-out.
        int timeout = m_timeout;
        m_timeout = std::min(m_timeout, 1000);
        // A single call sends our notification and does not wait for the peer's. It has to run
        // while the descriptor is open, as the BIO writes through it.
        SSL_shutdown(m_tls->Ssl);
        m_timeout = timeout;
        ClearOpenSslErrors();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    ReleaseTls();
}

void CSecureEvtSyncSocket::ReleaseTls() {
    m_tls.reset();
}

} // namespace Net

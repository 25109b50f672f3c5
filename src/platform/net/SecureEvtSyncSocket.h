#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Net {

// The transport under the station's HTTP client: a TCP connection bounded
// by time-outs, speaking TLS when switched on.
//
// TLS uses the system's trust store (OpenSSL's default paths, so
// SSL_CERT_FILE and SSL_CERT_DIR apply), SNI, and checks the server's chain
// and its name against the host name unless verification is switched off.
// When the server asks for a client certificate, one is chosen from the
// certificate folder (PEM files holding certificate and key, or PKCS#12
// files without password): the first, in name order, that carries the
// client-authentication usage and was issued under one of the issuers the
// server accepts; without one the handshake goes on without a certificate.
//
// Every step answers false on failure and leaves an errno-style code in
// GetLastError (ETIMEDOUT for a wait that ran out, EPROTO for TLS failures)
// with an operator's text in GetLastErrorText. Owned by one HTTP client and
// used from one thread at a time.
class CSecureEvtSyncSocket {
public:
    static constexpr int kDefaultTimeout = 10000;
    static constexpr int kConnectTimeout = 10000;
    // Longest block one TLS record carries; a longer single write fails.
    static constexpr size_t kMaxTlsMessage = 16384;

    CSecureEvtSyncSocket();
    virtual ~CSecureEvtSyncSocket();
    CSecureEvtSyncSocket(const CSecureEvtSyncSocket&) = delete;
    CSecureEvtSyncSocket& operator=(const CSecureEvtSyncSocket&) = delete;

    // Options, read at the next Connect.
    void SetTlsOn(bool on) { m_tlsOn = on; }
    bool IsTlsOn() const { return m_tlsOn; }
    void SetVerifyCertificate(bool verify) { m_verifyCertificate = verify; }
    void SetClientCertificateFolder(const VObj::CUnicodeString& folder) {
        m_certificateFolder = folder;
    }
    // Milliseconds for every wait on a transfer.
    void SetTimeout(int milliseconds) { m_timeout = milliseconds; }
    int GetTimeout() const { return m_timeout; }
    // Milliseconds for the TCP connect (the TLS handshake uses the transfer
    // time-out).
    void SetConnectTimeout(int milliseconds) { m_connectTimeout = milliseconds; }

    // Resolves the host, connects to the first address that answers and,
    // with TLS on, runs the handshake and the verification. The host name is
    // the TLS target. Already connected: true.
    bool Connect(const std::string& host, int port);
    bool IsConnected() const { return m_fd >= 0; }
    // Sends all buffers; sent receives the plain bytes sent, 0 on failure.
    bool Write(const std::string_view* buffers, int count, size_t& sent);
    bool Write(std::string_view data) {
        size_t sent = 0;
        return Write(&data, 1, sent);
    }
    // Reads what is there, up to length bytes, waiting at most the time-out;
    // length receives the count, 0 when the peer closed the connection.
    bool Read(char* buffer, size_t& length);
    // TLS close notification (when TLS is up), then the socket is closed and
    // the TLS state released. Never fails.
    void Close();
    // Before a kept-alive connection is used again: false when the peer
    // ended it meanwhile (or sent what nobody asked for), without waiting.
    bool IsIdleConnectionOpen();
    // Bytes handed to the network so far, TLS records included: whether
    // anything of a request left before a send failed.
    uint64_t GetBytesSent() const { return m_bytesSent; }

    int GetLastError() const { return m_lastError; }
    VObj::CUnicodeString GetLastErrorText() const;
    // Whether the peer presented our client certificate (for the tests).
    bool HasSentClientCertificate() const { return m_sentClientCertificate; }

private:
    struct CTls;
    friend struct CSocketBio;

    bool ConnectTcp(const std::string& host, int port);
    bool StartTls(const std::string& host);
    bool WaitFor(short events, int timeout);
    bool PlainWrite(const char* data, size_t size);
    bool PlainRead(char* buffer, size_t& length);
    void SetError(int code, VObj::CUnicodeString text = {});
    void ReleaseTls();

    int m_fd = -1;
    int m_lastError = 0;
    VObj::CUnicodeString m_lastErrorText;
    int m_timeout = kDefaultTimeout;
    int m_connectTimeout = kConnectTimeout;
    bool m_tlsOn = false;
    bool m_verifyCertificate = true;
    bool m_sentClientCertificate = false;
    bool m_noWait = false; // reads answer EAGAIN instead of waiting
    uint64_t m_bytesSent = 0;
    VObj::CUnicodeString m_certificateFolder;
    std::unique_ptr<CTls> m_tls;
};

} // namespace Net

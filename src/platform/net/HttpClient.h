#pragma once

#include "platform/net/HttpResponse.h"
#include "platform/net/HttpResponseParser.h"
#include "platform/net/SecureEvtSyncSocket.h"
#include "platform/net/Url.h"

#include <string>
#include <string_view>
#include <vector>

namespace Net {

class IAuthObject;

// The station's HTTP/1.1 client: POST requests to one endpoint over one
// kept-alive connection (TLS for https), challenges answered by the
// registered authentication objects, redirects followed.
//
// Redirects: at most kMaxRedirects hops per request; an https request is
// never sent on to http; credentials (challenge answers and the remembered
// Basic header) go only to the endpoint's own scheme, host and port.
// A refused redirect ends the request with the redirect's status.
//
// Keep-alive: an idle connection is checked before it is used again and
// replaced when the server ended it. A request is sent again (once, on a
// new connection) only when nothing of it left the client; once a byte of
// it may have reached the server, a failure is the call's failure, since
// the server may have carried the request out. An answer that arrives
// although the send broke off (413 and a close) is the call's answer.
//
// The body is sent in blocks of kBlockSize bytes and answers are read in
// blocks of the same size. One thread at a time; the client owns its
// socket, not the authentication objects.
class CHttpClient {
public:
    enum TResult {
        hrOk,         // a complete answer with its status arrived
        hrSendFailed, // no answer: connect, send or the status line failed
        hrReadFailed, // the answer began but did not arrive whole
    };
    static constexpr size_t kBlockSize = 4096;
    static constexpr int kMaxRedirects = 5;

    CHttpClient();
    ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // False when the text is no http or https URL; requests then fail.
    bool SetUrl(std::string_view url);
    const CUrl& GetUrl() const { return m_url; }
    void SetTimeout(int milliseconds) { m_socket.SetTimeout(milliseconds); }
    void SetConnectTimeout(int milliseconds) { m_socket.SetConnectTimeout(milliseconds); }
    void SetVerifyCertificate(bool verify) { m_socket.SetVerifyCertificate(verify); }
    void SetClientCertificateFolder(const VObj::CUnicodeString& folder) {
        m_socket.SetClientCertificateFolder(folder);
    }
    void SetUserAgent(std::string agent) { m_userAgent = std::move(agent); }
    void SetMaxResponseSize(size_t bytes) { m_maxResponseSize = bytes; }
    // Registers the object for a scheme ("Basic", "NTLM"; compared without
    // regard to case). The caller keeps the object alive.
    void AddAuthObject(const std::string& scheme, IAuthObject* object);

    // Sends one POST with the body and the extra headers.
    TResult Post(std::string_view body, const std::vector<CHttpHeader>& headers);
    const CHttpResponse& GetResponse() const { return m_parser.Response(); }
    int GetStatus() const { return m_parser.Response().Status; }
    // errno-style code of the last failure (0 when none) and its text.
    int GetLastError() const { return m_lastError; }
    VObj::CUnicodeString GetLastErrorText() const { return m_lastErrorText; }
    void Close() { m_socket.Close(); }
    CSecureEvtSyncSocket& GetSocket() { return m_socket; }
    // Connections opened so far (for the tests of keep-alive).
    int GetConnectCount() const { return m_connectCount; }

    // For authentication objects inside Authenticate: resend the current
    // request with one more header; true when it was answered.
    bool ResendRequest(const CHttpHeader& header);
    // Stops the scheme from being tried again for the current request.
    void MarkSchemeTried(const std::string& scheme);
    // A header sent with every later request to the endpoint's origin
    // (Basic credentials once accepted); an empty name forgets it.
    void SetRememberedAuthorization(CHttpHeader header) { m_remembered = std::move(header); }

private:
    struct CAuthEntry {
        std::string Scheme;
        IAuthObject* Object = nullptr;
        bool Tried = false;
    };

    TResult Exchange(const std::vector<CHttpHeader>& extra);
    TResult ExchangeOnce(const std::vector<CHttpHeader>& extra, bool& retry);
    TResult ReadResponse();
    bool SendRequest(const std::vector<CHttpHeader>& extra);
    bool AnswerChallenge();
    bool FollowRedirect(bool& follow);
    void SetError(int code, VObj::CUnicodeString text = {});

    CSecureEvtSyncSocket m_socket;
    CUrl m_url;             // the endpoint
    std::string m_badUrl;   // what SetUrl refused
    CUrl m_requestUrl;      // where the current request goes (after redirects)
    CUrl m_connectedOrigin; // what the socket is connected to
    std::string m_userAgent = "Paperlane/1.0";
    size_t m_maxResponseSize = 256u << 20;
    std::vector<CAuthEntry> m_auth;
    CHttpHeader m_remembered;
    CHttpResponseParser m_parser;
    std::string_view m_body;
    const std::vector<CHttpHeader>* m_headers = nullptr;
    TResult m_lastResult = hrOk;
    int m_lastError = 0;
    VObj::CUnicodeString m_lastErrorText;
    int m_connectCount = 0;
};

} // namespace Net

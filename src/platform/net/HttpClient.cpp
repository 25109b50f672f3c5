/*
 * Carries one POST through connection reuse, authentication and redirects until a final answer or
 * a failure. Post loops over Exchange, which runs ExchangeOnce and repeats it at most once; that
 * sends the request and lets ReadResponse feed the parser. A challenge leads through
 * AnswerChallenge to an authentication object, which calls back into ResendRequest while Post is
 * still running. These steps share the parser's response, the request URL and the last error, so
 * each exchange replaces the answer before it.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/AuthObject.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/net.h"

#include <cerrno>
#include <cstring>

namespace Net {

namespace {

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void AppendHeader(std::string& head, const CHttpHeader& header) {
    // Header texts come from this program; a line break would split the
    // request.
    VOBJ_VERIFY(header.Name.find_first_of("\r\n:") == std::string::npos &&
                header.Value.find_first_of("\r\n") == std::string::npos);
    head += header.Name;
    head += ": ";
    head += header.Value;
    head += "\r\n";
}

} // namespace

CHttpClient::CHttpClient() = default;

CHttpClient::~CHttpClient() = default;

// A refused URL empties the endpoint, which makes Post fail with the refused text in its message.
// A new path on the same origin keeps both the connection and the remembered header.
bool CHttpClient::SetUrl(std::string_view url) {
    CUrl parsed;
    if (!CUrl::Parse(url, parsed)) {
        m_socket.Close();
        m_url = CUrl();
        m_badUrl = std::string(url);
        return false;
    }
    m_badUrl.clear();
    if (!m_url.IsSameOrigin(parsed)) {
        m_socket.Close();
        m_remembered = CHttpHeader();
    }
    m_url = std::move(parsed);
    return true;
}

// Registering a scheme again replaces its object in place. A null object switches the scheme off,
// because AnswerChallenge passes over such entries.
void CHttpClient::AddAuthObject(const std::string& scheme, IAuthObject* object) {
    for (CAuthEntry& entry : m_auth) {
        if (EqualsNoCase(entry.Scheme, scheme)) {
            entry.Object = object;
            return;
        }
    }
    m_auth.push_back({scheme, object, false});
}

// A nonzero code without a text gets the system's text for that code; code 0 without a text clears
// the error.
void CHttpClient::SetError(int code, VObj::CUnicodeString text) {
    m_lastError = code;
    m_lastErrorText = text.IsEmpty() && code != 0 ? VObj::CLastErrorException::GetErrorText(code)
                                                  : std::move(text);
}

CHttpClient::TResult CHttpClient::Post(std::string_view body,
                                       const std::vector<CHttpHeader>& headers) {
    // Body and headers are kept by reference for resends and redirects, so the caller's data must
    // stay unchanged until Post returns.
    m_body = body;
    m_headers = &headers;
    // Redirects change only m_requestUrl, so each Post starts at the endpoint again.
    m_requestUrl = m_url;
    for (CAuthEntry& entry : m_auth)
        entry.Tried = false;
    SetError(0);
    m_parser.Reset();
    if (m_url.Host.empty()) {
        SetError(EINVAL, VObj::GetMessageText(ERR_PL_NET_BAD_URL, m_badUrl.c_str()));
        return hrSendFailed;
    }
    int hops = 0;
    for (;;) {
        std::vector<CHttpHeader> extra;
        if (!m_remembered.Name.empty() && m_requestUrl.IsSameOrigin(m_url))
            extra.push_back(m_remembered);
        TResult result = Exchange(extra);
        if (result != hrOk)
            return result;
        int status = GetStatus();
        if ((status == 401 || status == 407) && m_requestUrl.IsSameOrigin(m_url)) {
            // Reset first, because an object may decline without resending; an old failure would
            // then be taken for a failure of this request.
            m_lastResult = hrOk;
            if (AnswerChallenge() && m_lastResult != hrOk)
                return m_lastResult;
        }
        bool follow = false;
        // The response may by now be the one to the authenticated repeat, and it is that one whose
        // redirect is followed. A refused redirect still returns hrOk, with the reason left in the
        // last error.
        if (!FollowRedirect(follow) || !follow)
            return hrOk;
        // Five redirects are followed; a sixth raises hops to 6 and ends the call with that
        // redirect's status and ELOOP.
        if (++hops > kMaxRedirects) {
            SetError(ELOOP, VObj::GetMessageText(ERR_PL_NET_TOO_MANY_REDIRECTS,
                                                 VObj::UnicodeStr(kMaxRedirects)));
            return hrOk;
        }
    }
}

// The server's order of challenges decides, not the order of registration. At most one object is
// asked per call, and true means that one was asked, not that it succeeded.
bool CHttpClient::AnswerChallenge() {
    bool proxy = GetStatus() == 407;
    // Copied: answering replaces the response.
    std::vector<std::string> challenges =
        GetResponse().FindHeaders(proxy ? "Proxy-Authenticate" : "WWW-Authenticate");
    for (const std::string& challenge : challenges) {
        std::string scheme = challenge.substr(0, challenge.find_first_of(" \t,"));
        for (CAuthEntry& entry : m_auth) {
            if (!entry.Object || entry.Tried || !EqualsNoCase(entry.Scheme, scheme))
                continue;
            entry.Tried = true; // once per request, so a refused password cannot loop
            // The object's own result is not needed: Post reads the outcome of a resend from
            // m_lastResult and the current response.
            entry.Object->Authenticate(challenge, proxy);
            return true;
        }
    }
    return false;
}

// False means that the redirect was refused and an error set. True with follow unset means that
// the response is simply the final answer, including a redirect status without a Location.
bool CHttpClient::FollowRedirect(bool& follow) {
    follow = false;
    const std::string* location = GetResponse().FindHeader("Location");
    if (!IsRedirect(GetStatus()) || !location)
        return true;
    CUrl target;
    if (!m_requestUrl.Resolve(*location, target)) {
        SetError(EINVAL, VObj::GetMessageText(ERR_PL_NET_BAD_REDIRECT, location->c_str()));
        return false;
    }
    if (m_requestUrl.IsSecure() && !target.IsSecure()) {
        SetError(EACCES,
                 VObj::GetMessageText(ERR_PL_NET_INSECURE_REDIRECT, target.ToString().c_str()));
        return false;
    }
    m_requestUrl = std::move(target);
    follow = true;
    return true;
}

// Only the given header is added, not the remembered one, so the repeat does not carry two
// authorizations from the client.
bool CHttpClient::ResendRequest(const CHttpHeader& header) {
    m_lastResult = Exchange({header});
    return m_lastResult == hrOk;
}

void CHttpClient::MarkSchemeTried(const std::string& scheme) {
    for (CAuthEntry& entry : m_auth)
        if (EqualsNoCase(entry.Scheme, scheme))
            entry.Tried = true;
}

CHttpClient::TResult CHttpClient::Exchange(const std::vector<CHttpHeader>& extra) {
    // A request goes again on a fresh connection only when nothing of it
    // left: one that may have reached the server may have been carried out.
    bool retry = false;
    TResult result = ExchangeOnce(extra, retry);
    // The second result is final, whatever it does to retry.
    if (retry)
        result = ExchangeOnce(extra, retry);
    if (result == hrOk)
        SetError(0); // what failed on the stale connection is no error of the answer
    return result;
}

CHttpClient::TResult CHttpClient::ExchangeOnce(const std::vector<CHttpHeader>& extra, bool& retry) {
    retry = false;
    bool reused = m_socket.IsConnected() && m_connectedOrigin.IsSameOrigin(m_requestUrl);
    // A server ends idle kept-alive connections: that is seen before the
    // request is sent, not after.
    if (reused && !m_socket.IsIdleConnectionOpen())
        reused = false;
    if (!reused) {
        m_socket.Close();
        m_socket.SetTlsOn(m_requestUrl.IsSecure());
        ++m_connectCount;
        if (!m_socket.Connect(m_requestUrl.Host, m_requestUrl.Port)) {
            SetError(m_socket.GetLastError(), m_socket.GetLastErrorText());
            return hrSendFailed;
        }
        // Recorded only after a successful connect, since the reuse test compares later requests
        // with it.
        m_connectedOrigin = m_requestUrl;
    }
    m_parser.SetMaxBodySize(m_maxResponseSize);
    m_parser.Reset();
    // The socket's counter covers earlier requests too, so only the difference shows whether part
    // of this request left.
    const uint64_t sentBefore = m_socket.GetBytesSent();
    if (!SendRequest(extra)) {
        // Code and text are saved before the socket is read or closed, as either may replace them.
        const int code = m_socket.GetLastError();
        const VObj::CUnicodeString text = m_socket.GetLastErrorText();
        if (m_socket.GetBytesSent() == sentBefore) {
            m_socket.Close();
            SetError(code, text);
            // Only a reused connection earns a retry; a new one that fails at once would most
            // likely fail again.
            retry = reused;
            return hrSendFailed;
        }
        // A server may answer and close before it took the whole body
        // (413): its answer says more than the broken send.
        if (ReadResponse() == hrOk) {
            m_socket.Close();
            return hrOk;
        }
        m_socket.Close();
        // Drops the partly read answer, so its status is not taken for a result of the failed
        // send.
        m_parser.Reset();
        SetError(code, text);
        return hrSendFailed;
    }
    return ReadResponse();
}

CHttpClient::TResult CHttpClient::ReadResponse() {
    char buffer[kBlockSize];
    bool closed = false;
    bool leftover = false;
    while (!m_parser.IsDone() && !m_parser.IsError()) {
        size_t length = sizeof(buffer);
        if (!m_socket.Read(buffer, length)) {
            SetError(m_socket.GetLastError(), m_socket.GetLastErrorText());
            m_socket.Close();
            // The parsed headers draw the line: a failure before they are complete counts as no
            // answer, a later one as an answer cut short.
            return m_parser.HasHeaders() ? hrReadFailed : hrSendFailed;
        }
        if (length == 0) {
            closed = true;
            // The parser has to learn of the end, because closing may properly finish a body or
            // may cut it off; the error check below tells which.
            m_parser.FeedEnd();
            if (!m_parser.HasStarted()) {
                m_socket.Close();
                SetError(ECONNRESET, VObj::GetMessageText(ERR_PL_NET_CONNECTION_CLOSED));
                return hrSendFailed;
            }
            break;
        }
        size_t used = m_parser.Feed(buffer, length);
        // Bytes left unused after a complete answer mean that the stream is no longer at the start
        // of a response.
        leftover = m_parser.IsDone() && used < length;
    }
    if (m_parser.IsError()) {
        m_socket.Close();
        switch (m_parser.GetError()) {
        case CHttpResponseParser::peTooLarge:
            SetError(EFBIG, VObj::GetMessageText(
                                ERR_PL_NET_RESPONSE_TOO_LARGE,
                                VObj::UnicodeStr(static_cast<uint64_t>(m_maxResponseSize))));
            break;
        case CHttpResponseParser::peTruncated:
            SetError(ECONNRESET, VObj::GetMessageText(ERR_PL_NET_CONNECTION_CLOSED));
            break;
        default:
            SetError(EPROTO, VObj::GetMessageText(ERR_PL_NET_BAD_RESPONSE));
            break;
        }
        return m_parser.HasHeaders() ? hrReadFailed : hrSendFailed;
    }
    // Pipelined or stray bytes would be taken for the next answer.
    if (closed || leftover || !m_parser.Response().KeepsConnection())
        m_socket.Close();
    return hrOk;
}

bool CHttpClient::SendRequest(const std::vector<CHttpHeader>& extra) {
    std::string head = "POST " + m_requestUrl.PathAndQuery + " HTTP/1.1\r\n";
    AppendHeader(head, {"Host", m_requestUrl.GetHostHeader()});
    AppendHeader(head, {"User-Agent", m_userAgent});
    if (m_headers)
        for (const CHttpHeader& header : *m_headers)
            AppendHeader(head, header);
    for (const CHttpHeader& header : extra)
        AppendHeader(head, header);
    AppendHeader(head, {"Content-Length", std::to_string(m_body.size())});
    head += "\r\n";

    // Head and body leave in blocks of kBlockSize without being joined in
    // memory, so a large body is never copied.
    char block[kBlockSize];
    size_t filled = 0;
    std::string_view parts[2] = {head, m_body};
    for (std::string_view part : parts) {
        while (!part.empty()) {
            // Head and body share blocks. With a head of 200 bytes and a body of 5000, the first
            // block takes 200 + 3896 = 4096 bytes and the last write sends the remaining 1104.
            size_t take = std::min(part.size(), sizeof(block) - filled);
            std::memcpy(block + filled, part.data(), take);
            filled += take;
            part.remove_prefix(take);
            if (filled == sizeof(block)) {
                if (!m_socket.Write(std::string_view(block, filled)))
                    return false;
                filled = 0;
            }
        }
    }
    // Nothing is left when the total is an exact multiple of the block size.
    return filled == 0 || m_socket.Write(std::string_view(block, filled));
}

} // namespace Net

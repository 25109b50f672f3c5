#pragma once

#include "platform/net/HttpResponse.h"

#include <cstddef>
#include <string>

namespace Net {

// Incremental parser of one HTTP/1.x response: status line, headers,
// then a body by Content-Length, chunked transfer coding or up to the close
// of the connection. Interim 1xx responses are skipped. Tolerates bare LF
// line ends and folded header lines. Never raises: bad input ends in the
// error state.
class CHttpResponseParser {
public:
    enum TError { peNone, peSyntax, peTooLarge, peTruncated };

    static constexpr size_t kMaxHeaderBytes = 65536;
    static constexpr size_t kMaxHeaderCount = 200;

    explicit CHttpResponseParser(size_t maxBodySize = 256u << 20);

    // Starts a new response; a response to HEAD has no body.
    void Reset(bool noBody = false);
    // Consumes bytes of the response; answers how many were used. Bytes
    // after the end of the response are not used.
    size_t Feed(const char* data, size_t size);
    // The connection closed: ends a body read up to the close; any other
    // unfinished response becomes peTruncated.
    void FeedEnd();

    bool IsDone() const { return m_state == sDone; }
    bool IsError() const { return m_state == sError; }
    TError GetError() const { return m_error; }
    // True once the status line and headers are complete.
    bool HasHeaders() const { return m_hasHeaders; }
    // True once any byte of the response arrived.
    bool HasStarted() const { return m_started; }
    size_t GetMaxBodySize() const { return m_maxBodySize; }
    void SetMaxBodySize(size_t bytes) { m_maxBodySize = bytes; }

    CHttpResponse& Response() { return m_response; }
    const CHttpResponse& Response() const { return m_response; }

private:
    enum TState {
        sHeaders,
        sBody,
        sChunkSize,
        sChunkData,
        sChunkEnd,
        sTrailers,
        sUntilClose,
        sDone,
        sError
    };

    bool TakeLine(const char*& data, size_t& size, std::string& line, bool& complete);
    bool HandleHeaderBlock();
    bool ParseStatusLine(const std::string& line);
    bool ParseHeaderLine(const std::string& line);
    bool StartBody();
    bool AppendBody(const char* data, size_t size);
    void Fail(TError error);

    size_t m_maxBodySize;
    bool m_noBody = false;
    bool m_started = false;
    bool m_hasHeaders = false;
    TState m_state = sHeaders;
    TError m_error = peNone;
    std::string m_line;
    std::vector<std::string> m_headerLines;
    size_t m_headerBytes = 0;
    unsigned long long m_remaining = 0;
    CHttpResponse m_response;
};

} // namespace Net

/*
 * Turns bytes that arrive in pieces of any size into one HTTP response, through a state machine
 * driven by Feed. Header lines are gathered until a blank line and then parsed as a block, after
 * which StartBody picks the way the body is delimited. Body bytes pass through AppendBody, which
 * holds the size limit; a chunked body cycles through size, data and end states before its
 * trailers. Once the state is done or failed, Feed uses no more bytes until Reset. FeedEnd settles
 * what a closed connection means for the state reached.
 */
#include "platform/net/HttpResponseParser.h"

#include <cstring>

namespace Net {

namespace {

// The result points into the caller's text and must not outlive it.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The range test drops controls, the space and bytes from 0x7f up. It also has to come first
// because strchr would find a zero byte as the terminator of its list.
bool IsTokenCharacter(unsigned char c) {
    return c > 0x20 && c < 0x7f && !std::strchr("()<>@,;:\\\"/[]?={}", c);
}

// At most 18 digits are taken, so the value cannot overflow 64 bits. Signs, blanks and an empty
// text fail. After a failure value may hold a partial number: "12x" leaves 12.
bool ParseDecimal(std::string_view text, unsigned long long& value) {
    if (text.empty() || text.size() > 18)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

// Fifteen hex digits fill 60 bits, so the multiplication cannot overflow; leading zeros count
// towards the limit. "1aF" gives 1 * 256 + 10 * 16 + 15 = 431.
bool ParseHex(std::string_view text, unsigned long long& value) {
    if (text.empty() || text.size() > 15)
        return false;
    value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return true;
}

} // namespace

CHttpResponseParser::CHttpResponseParser(size_t maxBodySize) : m_maxBodySize(maxBodySize) {}

// The body limit survives a reset; the rest of the state belongs to one response and starts
// afresh.
void CHttpResponseParser::Reset(bool noBody) {
    m_noBody = noBody;
    m_started = false;
    m_hasHeaders = false;
    m_state = sHeaders;
    m_error = peNone;
    m_line.clear();
    m_headerLines.clear();
    m_headerBytes = 0;
    m_remaining = 0;
    m_response.Clear();
}

void CHttpResponseParser::Fail(TError error) {
    m_state = sError;
    m_error = error;
}

// Moves bytes up to and including the next LF out of the input. A true result with complete false
// means that the input ran out, and line keeps the partial text for the next call. One trailing CR
// is dropped only when the line is complete, since a CR and its LF may arrive in different calls.
bool CHttpResponseParser::TakeLine(const char*& data, size_t& size, std::string& line,
                                   bool& complete) {
    const char* newline = static_cast<const char*>(std::memchr(data, '\n', size));
    size_t take = newline ? static_cast<size_t>(newline - data) + 1 : size;
    // Counted before anything is stored, so a line that never ends cannot grow past
    // kMaxHeaderBytes.
    m_headerBytes += take;
    if (m_headerBytes > kMaxHeaderBytes) {
        Fail(peTooLarge);
        return false;
    }
    line.append(data, newline ? take - 1 : take);
    data += take;
    size -= take;
    complete = newline != nullptr;
    if (complete && !line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// The shortest line that passes has 12 characters, as "HTTP/1.1 200"; the reason, when there is
// one, starts at index 13.
bool CHttpResponseParser::ParseStatusLine(const std::string& line) {
    // HTTP/1.x SP 3DIGIT [SP reason]
    if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0 || line[7] < '0' || line[7] > '9' ||
        line[8] != ' ')
        return false;
    for (int i = 9; i < 12; ++i)
        if (line[static_cast<size_t>(i)] < '0' || line[static_cast<size_t>(i)] > '9')
            return false;
    if (line.size() > 12 && line[12] != ' ')
        return false;
    m_response.MinorVersion = line[7] - '0';
    // Three digits were checked above, so stoi cannot raise. A code below 100, such as 099, still
    // fails at the return.
    m_response.Status = std::stoi(line.substr(9, 3));
    m_response.Reason = line.size() > 13 ? line.substr(13) : std::string();
    return m_response.Status >= 100;
}

// Needs a line that is not empty, as front() is read at once; Feed stores only such lines.
bool CHttpResponseParser::ParseHeaderLine(const std::string& line) {
    if (line.front() == ' ' || line.front() == '\t') {
        // An obsolete folded line continues the previous value.
        if (m_response.Headers.empty())
            return false;
        std::string& value = m_response.Headers.back().Value;
        value += ' ';
        value += TrimBlanks(line);
        return true;
    }
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    // This also refuses a blank before the colon: "Host : x" fails because the space is not a
    // token character.
    for (size_t i = 0; i < colon; ++i)
        if (!IsTokenCharacter(static_cast<unsigned char>(line[i])))
            return false;
    if (m_response.Headers.size() >= kMaxHeaderCount)
        return false;
    m_response.Headers.push_back(
        {line.substr(0, colon), std::string(TrimBlanks(std::string_view(line).substr(colon + 1)))});
    return true;
}

// False means that Fail has already set the error state, which ends the loop in Feed, so Feed need
// not look at the result.
bool CHttpResponseParser::HandleHeaderBlock() {
    m_response.Clear();
    if (m_headerLines.empty() || !ParseStatusLine(m_headerLines.front())) {
        Fail(peSyntax);
        return false;
    }
    for (size_t i = 1; i < m_headerLines.size(); ++i) {
        if (!ParseHeaderLine(m_headerLines[i])) {
            Fail(m_response.Headers.size() >= kMaxHeaderCount ? peTooLarge : peSyntax);
            return false;
        }
    }
    m_headerLines.clear();
    int status = m_response.Status;
    // 101 goes on to StartBody, which ends it without a body. For the other interim codes the
    // state stays sHeaders, so the next block is parsed as a new response with its own byte
    // allowance.
    if (status >= 100 && status < 200 && status != 101) {
        // An interim answer; the real one follows.
        m_response.Clear();
        m_headerBytes = 0;
        return true;
    }
    return StartBody();
}

// The order of the tests decides. A response that cannot have a body ends here whatever its
// headers say, and Transfer-Encoding wins over Content-Length. With neither header the body runs
// to the close.
bool CHttpResponseParser::StartBody() {
    m_hasHeaders = true;
    int status = m_response.Status;
    if (m_noBody || status == 204 || status == 304 || (status >= 100 && status < 200)) {
        m_state = sDone;
        return true;
    }
    std::vector<std::string> codings = m_response.FindHeaders("Transfer-Encoding");
    if (!codings.empty()) {
        // Only a final "chunked" delimits the body; any other coding runs
        // to the close of the connection.
        std::string_view last = codings.back();
        // Only the last coding of the last field counts: "gzip, chunked" yields "chunked".
        size_t comma = last.rfind(',');
        std::string_view final =
            TrimBlanks(comma == std::string_view::npos ? last : last.substr(comma + 1));
        m_state = EqualsNoCase(final, "chunked") ? sChunkSize : sUntilClose;
        // From here on the counter bounds the chunk framing lines instead of the headers.
        m_headerBytes = 0;
        return true;
    }
    std::vector<std::string> lengths = m_response.FindHeaders("Content-Length");
    if (!lengths.empty()) {
        unsigned long long length = 0;
        // Repeated lengths must agree: 5 and 5 pass, 5 and 6 fail. A text such as "5, 5" fails in
        // ParseDecimal.
        for (const std::string& text : lengths) {
            unsigned long long value = 0;
            if (!ParseDecimal(TrimBlanks(text), value) ||
                (&text != &lengths.front() && value != length)) {
                Fail(peSyntax);
                return false;
            }
            length = value;
        }
        // Tested before the reserve below, so a length over the limit fails without allocating and
        // before any body byte is read.
        if (length > m_maxBodySize) {
            Fail(peTooLarge);
            return false;
        }
        m_remaining = length;
        m_response.Body.reserve(static_cast<size_t>(length));
        // An empty body is done at once; in sBody it would wait for further input that may never
        // come.
        m_state = length == 0 ? sDone : sBody;
        return true;
    }
    m_state = sUntilClose;
    return true;
}

// On failure nothing is appended and the callers leave the input where it is, so Feed does not
// count the refused bytes as used.
bool CHttpResponseParser::AppendBody(const char* data, size_t size) {
    if (m_response.Body.size() + size > m_maxBodySize) {
        Fail(peTooLarge);
        return false;
    }
    m_response.Body.append(data, size);
    return true;
}

size_t CHttpResponseParser::Feed(const char* data, size_t size) {
    const char* start = data;
    if (size > 0)
        m_started = true;
    while (size > 0 && m_state != sDone && m_state != sError) {
        switch (m_state) {
        case sHeaders: {
            bool complete = false;
            if (!TakeLine(data, size, m_line, complete))
                break;
            if (!complete)
                break;
            if (m_line.empty()) {
                if (m_headerLines.empty())
                    break; // blank lines before the status line are skipped
                HandleHeaderBlock();
            } else {
                m_headerLines.push_back(std::move(m_line));
            }
            // A moved-from string has no certain content, so it is emptied before the next line is
            // appended to it.
            m_line.clear();
            break;
        }
        case sBody:
        case sChunkData: {
            // Bytes past the body or chunk stay in the input: with 5 remaining and 8 given, 5 are
            // taken, and in sBody the other 3 are left to the caller.
            size_t take = static_cast<size_t>(std::min<unsigned long long>(m_remaining, size));
            if (!AppendBody(data, take))
                break;
            data += take;
            size -= take;
            m_remaining -= take;
            if (m_remaining == 0 && m_state == sBody) {
                m_state = sDone;
            } else if (m_remaining == 0) {
                m_state = sChunkEnd;
                // The allowance restarts with each chunk; otherwise a long body of small chunks
                // would run into kMaxHeaderBytes.
                m_headerBytes = 0;
            }
            break;
        }
        case sChunkSize:
        case sChunkEnd:
        case sTrailers: {
            bool complete = false;
            if (!TakeLine(data, size, m_line, complete) || !complete)
                break;
            std::string line = std::move(m_line);
            m_line.clear();
            if (m_state == sChunkEnd) {
                if (!line.empty()) {
                    Fail(peSyntax);
                    break;
                }
                m_state = sChunkSize;
            } else if (m_state == sChunkSize) {
                // Chunk extensions are ignored: "1a;x=1" gives 26. Without a ';' find answers npos
                // and the whole line is taken.
                std::string_view sizeText = std::string_view(line).substr(0, line.find(';'));
                unsigned long long chunk = 0;
                if (!ParseHex(TrimBlanks(sizeText), chunk)) {
                    Fail(peSyntax);
                    break;
                }
                // Comparing with the room left refuses a chunk that is too large before its data
                // arrives.
                if (chunk > m_maxBodySize - m_response.Body.size()) {
                    Fail(peTooLarge);
                    break;
                }
                m_remaining = chunk;
                // A chunk of size zero is the last one. The trailer lines after it are read and
                // dropped until an empty line ends the response.
                m_state = chunk == 0 ? sTrailers : sChunkData;
            } else if (line.empty()) {
                m_state = sDone;
            }
            break;
        }
        case sUntilClose:
            if (AppendBody(data, size)) {
                data += size;
                size = 0;
            }
            break;
        case sDone:
        case sError:
            break;
        }
    }
    return static_cast<size_t>(data - start);
}

// A close before the first byte is also reported as truncated; HasStarted tells that case apart.
void CHttpResponseParser::FeedEnd() {
    if (m_state == sUntilClose)
        m_state = sDone;
    else if (m_state != sDone && m_state != sError)
        Fail(peTruncated);
}

} // namespace Net

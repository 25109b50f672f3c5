#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Net {

struct CHttpHeader {
    std::string Name;
    std::string Value;
};

// One HTTP response as received: status, headers in order, decoded body.
struct CHttpResponse {
    int Status = -1; // -1 until a status line was read
    int MinorVersion = 1;
    std::string Reason;
    std::vector<CHttpHeader> Headers;
    std::string Body;

    // The first header of that name (without regard to case), null when none.
    const std::string* FindHeader(std::string_view name) const;
    std::vector<std::string> FindHeaders(std::string_view name) const;
    // Whether the server keeps the connection open after this response.
    bool KeepsConnection() const;
    void Clear() { *this = CHttpResponse(); }
};

// Whether a comma-separated header value holds the token (without regard
// to case): "keep-alive, close" holds "close".
bool HeaderHasToken(std::string_view value, std::string_view token);
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace Net

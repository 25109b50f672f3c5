/*
 * Looks up response headers without regard to case and derives from them whether the connection
 * may be used again. KeepsConnection gathers the Connection values through FindHeaders and
 * searches each as a comma-separated list.
 */
#include "platform/net/HttpResponse.h"

#include <cctype>

namespace Net {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // The casts are needed because std::tolower is undefined for negative char values.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool HeaderHasToken(std::string_view value, std::string_view token) {
    size_t start = 0;
    // The bound includes the size, so an empty value is still examined as one empty item. The last
    // item sets start to size + 1, which ends the loop.
    while (start <= value.size()) {
        size_t end = value.find(',', start);
        if (end == std::string_view::npos)
            end = value.size();
        std::string_view item = value.substr(start, end - start);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
            item.remove_suffix(1);
        if (EqualsNoCase(item, token))
            return true;
        start = end + 1;
    }
    return false;
}

// The pointer refers into Headers and is valid only while that list stays unchanged; the first
// match wins.
const std::string* CHttpResponse::FindHeader(std::string_view name) const {
    for (const CHttpHeader& header : Headers)
        if (EqualsNoCase(header.Name, name))
            return &header.Value;
    return nullptr;
}

std::vector<std::string> CHttpResponse::FindHeaders(std::string_view name) const {
    std::vector<std::string> values;
    for (const CHttpHeader& header : Headers)
        if (EqualsNoCase(header.Name, name))
            values.push_back(header.Value);
    return values;
}

// HTTP/1.1 keeps the connection by default, HTTP/1.0 only with "keep-alive". A "close" wins
// wherever it stands, so "keep-alive, close" gives false.
bool CHttpResponse::KeepsConnection() const {
    bool keep = MinorVersion >= 1;
    for (const std::string& value : FindHeaders("Connection")) {
        if (HeaderHasToken(value, "close"))
            return false;
        if (HeaderHasToken(value, "keep-alive"))
            keep = true;
    }
    return keep;
}

} // namespace Net

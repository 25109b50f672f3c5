#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace HollinderWebService {

// Writes one SOAP 1.1 request (document/literal): the envelope with the
// prefixes soap, xsi, xsd and soapenc, its body, and one element named
// after the operation with the service namespace as default namespace;
// the caller adds the fields in order. Text is escaped; characters XML
// cannot carry become U+FFFD. Empty strings and empty byte blocks are
// written nil, as the server expects of absent values.
class CSoapWriter {
public:
    CSoapWriter(std::string_view operation, const VObj::CUnicodeString& serviceNamespace);

    void Open(std::string_view name);
    void Close(std::string_view name);
    void Nil(std::string_view name);
    void Int(std::string_view name, int32_t value);
    void Unsigned(std::string_view name, uint32_t value);
    void Long(std::string_view name, int64_t value);
    void Bool(std::string_view name, bool value);
    void String(std::string_view name, const VObj::CUnicodeString& value);
    // base64Binary, encoded straight into the request.
    void Bytes(std::string_view name, std::string_view bytes);
    void Reserve(size_t bytes) { m_text.reserve(bytes); }

    // The finished request; the writer is spent.
    std::string Finish();

private:
    void Value(std::string_view name, std::string_view text);
    void AppendEscaped(const VObj::CUnicodeString& text);

    std::string m_operation;
    std::string m_text;
};

} // namespace HollinderWebService

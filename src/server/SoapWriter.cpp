/*
 * Builds the request by appending to one string, m_text, with no tree in between. The constructor
 * writes everything up to the open operation element, the field methods add to it in call order,
 * and Finish closes what the constructor opened. Nothing checks the nesting: an Open needs its
 * Close with the same name, and names are written unescaped.
 */
#include "server/SoapWriter.h"

#include "platform/net/Base64.h"
#include "platform/xml/TextConversion.h"

namespace HollinderWebService {

// Ends inside the operation element; the name is kept because Finish needs it for the end tag.
CSoapWriter::CSoapWriter(std::string_view operation, const VObj::CUnicodeString& serviceNamespace)
    : m_operation(operation) {
    m_text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
             "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
             "xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\"><soap:Body><";
    m_text += m_operation;
    m_text += " xmlns=\"";
    AppendEscaped(serviceNamespace);
    m_text += "\">";
}

void CSoapWriter::AppendEscaped(const VObj::CUnicodeString& text) {
    // Runs without markup characters go through the XML layer's conversion,
    // which also replaces what XML cannot carry.
    std::u16string_view units = text.View();
    size_t start = 0;
    // The loop runs one step past the end to flush the last run. For the text a&b, index 1 appends
    // a and the entity and sets start to 2; index 3, the length, appends b with no entity.
    for (size_t i = 0; i <= units.size(); ++i) {
        const char* entity = nullptr;
        if (i < units.size()) {
            switch (units[i]) {
            case u'&':
                entity = "&amp;";
                break;
            case u'<':
                entity = "&lt;";
                break;
            case u'>':
                entity = "&gt;";
                break;
            case u'"':
                entity = "&quot;";
                break;
            case u'\r':
                entity = "&#13;"; // a raw CR would arrive as LF
                break;
            default:
                continue;
            }
        }
        Xml::Detail::AppendUtf16AsXmlUtf8(m_text, units.substr(start, i - start));
        if (entity)
            m_text += entity;
        start = i + 1;
    }
}

void CSoapWriter::Open(std::string_view name) {
    m_text += '<';
    m_text += name;
    m_text += '>';
}

void CSoapWriter::Close(std::string_view name) {
    m_text += "</";
    m_text += name;
    m_text += '>';
}

void CSoapWriter::Nil(std::string_view name) {
    m_text += '<';
    m_text += name;
    m_text += " xsi:nil=\"1\"/>";
}

// The text goes in unescaped, so this suits numbers and the literals true and false, not free
// text.
void CSoapWriter::Value(std::string_view name, std::string_view text) {
    Open(name);
    m_text += text;
    Close(name);
}

void CSoapWriter::Int(std::string_view name, int32_t value) {
    Value(name, std::to_string(value));
}

void CSoapWriter::Unsigned(std::string_view name, uint32_t value) {
    Value(name, std::to_string(value));
}

void CSoapWriter::Long(std::string_view name, int64_t value) {
    Value(name, std::to_string(value));
}

void CSoapWriter::Bool(std::string_view name, bool value) {
    Value(name, value ? "true" : "false");
}

void CSoapWriter::String(std::string_view name, const VObj::CUnicodeString& value) {
    // An empty string and an absent one look the same on the wire; CSoapReader reads a nil element
    // back as empty.
    if (value.IsEmpty()) {
        Nil(name);
        return;
    }
    Open(name);
    AppendEscaped(value);
    Close(name);
}

void CSoapWriter::Bytes(std::string_view name, std::string_view bytes) {
    if (bytes.empty()) {
        Nil(name);
        return;
    }
    Open(name);
    Net::AppendBase64(m_text, bytes);
    Close(name);
}

std::string CSoapWriter::Finish() {
    m_text += "</";
    m_text += m_operation;
    m_text += "></soap:Body></soap:Envelope>";
    // Moves the text out so that a large request is not copied; nothing may be added afterwards.
    return std::move(m_text);
}

} // namespace HollinderWebService

#include "server/SoapWriter.h"

#include "platform/net/Base64.h"

namespace HollinderWebService {

namespace {

void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

constexpr uint32_t kReplacement = 0xfffd;

} // namespace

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
    std::u16string_view units = text.View();
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t c = units[i];
        if (c >= 0xd800 && c <= 0xdbff && i + 1 < units.size() && units[i + 1] >= 0xdc00 &&
            units[i + 1] <= 0xdfff) {
            c = 0x10000 + ((c - 0xd800) << 10) + (units[++i] - 0xdc00);
        } else if (c >= 0xd800 && c <= 0xdfff) {
            c = kReplacement; // half of a pair
        }
        switch (c) {
        case '&':
            m_text += "&amp;";
            continue;
        case '<':
            m_text += "&lt;";
            continue;
        case '>':
            m_text += "&gt;";
            continue;
        case '"':
            m_text += "&quot;";
            continue;
        case '\r':
            m_text += "&#13;"; // a raw CR would arrive as LF
            continue;
        default:
            break;
        }
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0xfffe || c == 0xffff)
            c = kReplacement;
        AppendUtf8(m_text, c);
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
    return std::move(m_text);
}

} // namespace HollinderWebService

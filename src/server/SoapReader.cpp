/*
 * Pulls the answer out of a SOAP response in one forward pass. EnterBody must come first: it
 * checks the envelope, stops on the first element of the body and records whether that is a fault.
 * From there ReadFault or ForEachChild walks the children, and the value readers consume the
 * element the stream stands on. The calls therefore share the position of m_reader, and a value
 * can be read once. Values that do not parse end in RaiseBadValue.
 */
#include "server/SoapReader.h"

#include "platform/net/Base64.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/server.h"

namespace HollinderWebService {

namespace {

constexpr char16_t kEnvelopeNamespace[] = u"http://schemas.xmlsoap.org/soap/envelope/";

} // namespace

// Works on the raw text, passing over the declaration, comments and a document type until the
// first real tag. With an XML declaration followed by soap:Envelope, the first hit starts with a
// question mark; the second gives the name soap:Envelope, a colon at index 4 and the prefix soap.
std::string FindRootPrefix(std::string_view document) {
    size_t at = 0;
    while ((at = document.find('<', at)) != std::string_view::npos) {
        std::string_view rest = document.substr(at + 1);
        // Comments are tested before other markup that starts with an exclamation mark, since a
        // comment may hold a greater-than sign and ends only at its own terminator.
        if (rest.substr(0, 3) == "!--") {
            size_t end = document.find("-->", at);
            if (end == std::string_view::npos)
                return std::string();
            at = end + 3;
        } else if (!rest.empty() && (rest.front() == '?' || rest.front() == '!')) {
            at = document.find('>', at);
            if (at == std::string_view::npos)
                return std::string();
        } else {
            size_t end = rest.find_first_of(" \t\r\n/>");
            std::string_view name = rest.substr(0, end);
            size_t colon = name.find(':');
            return colon == std::string_view::npos ? std::string()
                                                   : std::string(name.substr(0, colon));
        }
    }
    return std::string();
}

// The view is kept for ReadFault, so the caller's text must outlive the reader.
CSoapReader::CSoapReader(std::string_view document) : m_document(document), m_reader(document) {}

void CSoapReader::RaiseBadValue(const VObj::CUnicodeString& text) const {
    VObj::GenerateCheck(ERR_PL_SOAP_BAD_VALUE, text.Left(64));
}

VObj::CUnicodeString CSoapReader::EnterBody() {
    using R = Xml::CStreamReader;
    if (!m_reader.Read() || m_reader.NodeType() != R::ntStartElement ||
        m_reader.LocalName() != u"Envelope" || m_reader.NamespaceUri() != kEnvelopeNamespace ||
        m_reader.IsEmptyElement())
        RaiseBadValue(u"Envelope");
    // The depth of the start element is kept to recognise its own end tag among those of nested
    // elements.
    int envelopeDepth = m_reader.Depth();
    while (m_reader.Read()) {
        if (m_reader.NodeType() == R::ntEndElement && m_reader.Depth() == envelopeDepth)
            break;
        if (m_reader.NodeType() != R::ntStartElement)
            continue;
        if (m_reader.LocalName() != u"Body" || m_reader.NamespaceUri() != kEnvelopeNamespace) {
            m_reader.SkipElement(); // a header the station does not use
            continue;
        }
        if (m_reader.IsEmptyElement())
            break;
        int bodyDepth = m_reader.Depth();
        // Text and other nodes before the first element are passed over; a body without an element
        // falls through to the error at the end.
        while (m_reader.Read()) {
            if (m_reader.NodeType() == R::ntStartElement) {
                VObj::CUnicodeString name = m_reader.LocalName();
                // The local name alone does not decide: an answer element called Fault in another
                // namespace is no fault.
                m_isFault = name == u"Fault" && m_reader.NamespaceUri() == kEnvelopeNamespace;
                return name;
            }
            if (m_reader.NodeType() == R::ntEndElement && m_reader.Depth() == bodyDepth)
                break;
        }
        break;
    }
    RaiseBadValue(u"Body");
}

void CSoapReader::ForEachChild(const std::function<bool(const VObj::CUnicodeString&)>& visit) {
    if (m_reader.NodeType() != Xml::CStreamReader::ntStartElement)
        VOBJ_INTERNAL_ERROR();
    if (m_reader.IsEmptyElement())
        return;
    int depth = m_reader.Depth();
    while (m_reader.Read()) {
        Xml::CStreamReader::TNodeType type = m_reader.NodeType();
        if (type == Xml::CStreamReader::ntEndElement && m_reader.Depth() == depth)
            return;
        if (type != Xml::CStreamReader::ntStartElement)
            continue;
        // visit must leave a child it accepts fully consumed and one it refuses untouched, because
        // SkipElement acts on the current element.
        if (!visit(m_reader.LocalName()))
            m_reader.SkipElement();
    }
    RaiseBadValue(u"end of document");
}

CSoapFault CSoapReader::ReadFault() {
    CSoapFault fault;
    ForEachChild([&](const VObj::CUnicodeString& name) {
        if (name == u"faultcode")
            fault.Code = ReadString().Trimmed();
        else if (name == u"faultstring")
            fault.String = ReadString();
        else if (name == u"faultactor")
            fault.Actor = ReadString();
        else if (name == u"detail")
            fault.Detail = m_reader.ReadElementText();
        else
            return false;
        return true;
    });
    // For soap:Client the colon is at 4, giving soap and Client. Without a colon the prefix is
    // empty, which matches an envelope written without a prefix.
    int colon = fault.Code.Find(u':');
    VObj::CUnicodeString prefix = colon < 0 ? VObj::CUnicodeString() : fault.Code.Left(colon);
    VObj::CUnicodeString local = fault.Code.Mid(colon + 1);
    fault.IsRecognised = prefix == VObj::CUnicodeString::FromUtf8(FindRootPrefix(m_document)) &&
                         (local == u"VersionMismatch" || local == u"MustUnderstand" ||
                          local == u"Client" || local == u"Server");
    return fault;
}

bool CSoapReader::IsNil() const {
    VObj::CUnicodeString value;
    return m_reader.GetAttribute(u"nil", value) &&
           (value.Trimmed() == u"1" || value.Trimmed() == u"true");
}

VObj::CUnicodeString CSoapReader::ReadString() {
    if (IsNil()) {
        m_reader.SkipElement();
        return VObj::CUnicodeString();
    }
    return m_reader.ReadElementText();
}

template <typename T>
T CSoapReader::ReadNumber() {
    // An empty or nil element counts as 0; other text must parse as T or the call raises.
    VObj::CUnicodeString text = ReadString().Trimmed();
    T value = 0;
    if (!text.IsEmpty() && !text.Value(value))
        RaiseBadValue(text);
    return value;
}

int32_t CSoapReader::ReadInt() {
    return ReadNumber<int32_t>();
}

uint32_t CSoapReader::ReadUnsigned() {
    return ReadNumber<uint32_t>();
}

int64_t CSoapReader::ReadLong() {
    return ReadNumber<int64_t>();
}

bool CSoapReader::ReadBool() {
    VObj::CUnicodeString text = ReadString().Trimmed();
    if (text == u"true" || text == u"1")
        return true;
    if (text.IsEmpty() || text == u"false" || text == u"0")
        return false;
    RaiseBadValue(text);
}

std::string CSoapReader::ReadBytes() {
    VObj::CUnicodeString text = ReadString();
    std::string bytes;
    // The message names the type instead of quoting the data.
    if (!Net::Base64Decode(text.View(), bytes))
        RaiseBadValue(u"base64Binary");
    return bytes;
}

} // namespace HollinderWebService

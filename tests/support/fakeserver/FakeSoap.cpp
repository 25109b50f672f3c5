/*
 * Turns SOAP request text into a tree of CNode objects and builds the answer text. ParseRequest
 * lets libxml2 parse the body, then copies the operation element through Convert, so the result
 * does not depend on the libxml2 document. The CNode accessors look up direct children by name and
 * turn their text into values. CWriter appends to one string: its constructor opens the envelope,
 * the calls in between add elements in order, and Finish supplies the closing tags. MakeFault
 * builds a complete fault envelope without a CWriter.
 */
#include "support/fakeserver/FakeSoap.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>

#include <cstring>

namespace TestSupport::FakeSoap {

namespace {

constexpr char kInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";

// Copies an element and, by recursion, everything below it. The names are local names without
// prefix, so a client may choose any prefix.
std::unique_ptr<CNode> Convert(xmlNode* element) {
    auto node = std::make_unique<CNode>();
    node->Name = reinterpret_cast<const char*>(element->name);
    if (element->ns && element->ns->href)
        node->Namespace = reinterpret_cast<const char*>(element->ns->href);
    for (xmlAttr* a = element->properties; a; a = a->next) {
        // Only nil in the schema instance namespace counts; a plain attribute named nil is
        // ignored.
        if (std::strcmp(reinterpret_cast<const char*>(a->name), "nil") == 0 && a->ns &&
            std::strcmp(reinterpret_cast<const char*>(a->ns->href), kInstanceNamespace) == 0) {
            // libxml2 allocates this string, so it has to be released with xmlFree.
            xmlChar* value = xmlNodeListGetString(element->doc, a->children, 1);
            node->Nil = value && (std::strcmp(reinterpret_cast<char*>(value), "1") == 0 ||
                                  std::strcmp(reinterpret_cast<char*>(value), "true") == 0);
            xmlFree(value);
        }
    }
    // Text is gathered over all text and CDATA pieces, so a value that mixes them arrives whole:
    // a<![CDATA[<b]]> gives "a<b". Comments add nothing.
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            node->Children.push_back(Convert(child));
        else if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) &&
                 child->content)
            node->Text += reinterpret_cast<const char*>(child->content);
    }
    return node;
}

// Skips the white space and comments between elements, which libxml2 keeps as nodes of their own.
xmlNode* FirstElement(xmlNode* node) {
    for (; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE)
            return node;
    return nullptr;
}

} // namespace

// Gives the first match among the direct children, or null. The pointer belongs to this node and
// is valid only while the node keeps that child.
const CNode* CNode::Child(const std::string& name) const {
    for (const auto& child : Children)
        if (child->Name == name)
            return child.get();
    return nullptr;
}

std::vector<const CNode*> CNode::ChildrenNamed(const std::string& name) const {
    std::vector<const CNode*> found;
    for (const auto& child : Children)
        if (child->Name == name)
            found.push_back(child.get());
    return found;
}

// A missing, a nil and an empty element all give ""; IsNilOrMissing tells the empty one from the
// other two.
std::string CNode::String(const std::string& name) const {
    const CNode* child = Child(name);
    return child && !child->Nil ? child->Text : std::string();
}

bool CNode::IsNilOrMissing(const std::string& name) const {
    const CNode* child = Child(name);
    return !child || child->Nil;
}

// Missing, nil or empty counts as 0, which also keeps stol from throwing on empty text. Other text
// that does not start with a number still throws std::invalid_argument.
int32_t CNode::Int(const std::string& name) const {
    std::string text = String(name);
    return text.empty() ? 0 : static_cast<int32_t>(std::stol(text));
}

int64_t CNode::Long(const std::string& name) const {
    std::string text = String(name);
    // stoll rather than stol, because long has only 32 bits on some platforms.
    return text.empty() ? 0 : std::stoll(text);
}

// Takes both XML Schema spellings of true; everything else, a missing element included, is false.
bool CNode::Bool(const std::string& name) const {
    std::string text = String(name);
    return text == "true" || text == "1";
}

// Returns true only for an Envelope in the SOAP namespace whose first child element is Body and
// holds an element; that element is the operation. An envelope that starts with a Header is
// therefore turned down. On false the call is left untouched.
bool ParseRequest(const std::string& body, CCall& call) {
    // NONET keeps libxml2 from fetching anything over the network, and the other two options keep
    // its messages about malformed input off the test output.
    xmlDoc* document =
        xmlReadMemory(body.data(), static_cast<int>(body.size()), "request.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document)
        return false;
    bool ok = false;
    xmlNode* envelope = xmlDocGetRootElement(document);
    if (envelope && envelope->ns &&
        std::strcmp(reinterpret_cast<const char*>(envelope->name), "Envelope") == 0 &&
        std::strcmp(reinterpret_cast<const char*>(envelope->ns->href), kEnvelopeNamespace) == 0) {
        xmlNode* bodyNode = FirstElement(envelope->children);
        if (bodyNode && std::strcmp(reinterpret_cast<const char*>(bodyNode->name), "Body") == 0) {
            xmlNode* operation = FirstElement(bodyNode->children);
            if (operation) {
                call.Parameters = Convert(operation);
                call.Operation = call.Parameters->Name;
                call.Namespace = call.Parameters->Namespace;
                ok = true;
            }
        }
    }
    // Reached on every path once a document exists; the call holds copies, so nothing points into
    // the freed tree.
    xmlFreeDoc(document);
    return ok;
}

// Goes character by character, so the ampersands it writes are not escaped again: a<b&c becomes
// a&lt;b&amp;c. Apostrophes stay as they are, so an attribute value escaped here has to stand in
// double quotes.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Base64Encode(const std::string& bytes) {
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock writes. Five bytes need 4 * (7 / 3) + 1 = 9; the call returns 8 and the
    // resize drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// White space is removed first, so line-wrapped input is accepted. On false the output argument
// keeps its old value.
bool Base64Decode(const std::string& text, std::string& bytes) {
    std::string clean;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            clean += c;
    if (clean.size() % 4 != 0)
        return false;
    std::string out(clean.size() / 4 * 3 + 1, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()),
                            static_cast<int>(clean.size()));
    if (n < 0)
        return false;
    // EVP_DecodeBlock counts padding as zero bytes: "TQ==" returns 3, although only one byte is
    // data. The one or two "=" at the end are therefore subtracted.
    size_t padding = 0;
    if (!clean.empty() && clean.back() == '=')
        ++padding;
    if (clean.size() > 1 && clean[clean.size() - 2] == '=')
        ++padding;
    out.resize(static_cast<size_t>(n) - padding);
    bytes = std::move(out);
    return true;
}

// Leaves the Body and the response element open for Finish to close. The service namespace is set
// as the default there, so elements written without a prefix belong to it.
CWriter::CWriter(const std::string& operation, const std::string& serviceNamespace)
    : m_operation(operation) {
    m_text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
             "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><" +
             operation + "Response xmlns=\"" + Escape(serviceNamespace) + "\">";
}

// The name goes in unescaped, and nothing tracks open elements: each Open needs its own Close, in
// nested order.
CWriter& CWriter::Open(const std::string& name) {
    m_text += "<" + name + ">";
    return *this;
}

CWriter& CWriter::Close(const std::string& name) {
    m_text += "</" + name + ">";
    return *this;
}

CWriter& CWriter::Value(const std::string& name, const std::string& text) {
    m_text += "<" + name + ">" + Escape(text) + "</" + name + ">";
    return *this;
}

// Empty text is written as nil; use Value where an empty element is wanted.
CWriter& CWriter::String(const std::string& name, const std::string& text) {
    return text.empty() ? Nil(name) : Value(name, text);
}

CWriter& CWriter::Nil(const std::string& name) {
    m_text += "<" + name + " xsi:nil=\"1\"/>";
    return *this;
}

CWriter& CWriter::Int(const std::string& name, int64_t value) {
    return Value(name, std::to_string(value));
}

CWriter& CWriter::Bool(const std::string& name, bool value) {
    return Value(name, value ? "true" : "false");
}

// Inserted without escaping, so the caller has to pass well-formed XML.
CWriter& CWriter::Raw(const std::string& xml) {
    m_text += xml;
    return *this;
}

// Returns the completed text without changing the writer. Elements opened by the caller must be
// closed before this.
std::string CWriter::Finish() {
    return m_text + "</" + m_operation + "Response></soap:Body></soap:Envelope>";
}

// The envelope declares the soap prefix, which a code such as "soap:Server" relies on.
std::string MakeFault(const std::string& faultCode, const std::string& faultString,
                      const std::string& detail) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                       "<soap:Body><soap:Fault><faultcode>" +
                       Escape(faultCode) + "</faultcode><faultstring>" + Escape(faultString) +
                       "</faultstring>";
    // An empty detail leaves the element out altogether rather than writing an empty one.
    if (!detail.empty())
        text += "<detail>" + Escape(detail) + "</detail>";
    return text + "</soap:Fault></soap:Body></soap:Envelope>";
}

} // namespace TestSupport::FakeSoap

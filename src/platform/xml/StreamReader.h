#pragma once

#include "platform/veltobj/UnicodeString.h"
#include "resources/messages/xml.h"

#include <memory>
#include <string_view>

namespace Xml {

using ::ERR_XML_MALFORMED;

namespace Detail {
struct TStreamState;
}

// A forward-only pull reader over an XML document in memory, for SOAP
// responses: Read moves to the next node, the accessors describe it.
//
// The reader keeps its own copy of the document. No DTD is read, no entity
// other than the five predefined ones and character references is known, a
// document type declaration is malformed input, and nothing is fetched
// from the network. Malformed input raises VObj::CCheckException
// ERR_XML_MALFORMED with a short reason from the Read that reaches it;
// running out of memory raises the memory exception.
//
// Nodes: a start element; an end element, except for an element with
// nothing between its tags (`<a/>` or `<a></a>`), which is reported once,
// as a start element with IsEmptyElement true; text, where adjacent text
// and CDATA sections are one node. Whitespace-only text between the tags of
// different elements (indentation) is not reported; whitespace-only text
// that is all an element holds is. Comments and processing instructions
// are skipped. The document element has depth 0; its text and children
// depth 1, and so on; an end element has the depth of its start.
// One thread at a time.
class CStreamReader {
public:
    enum TNodeType { ntNone, ntStartElement, ntEndElement, ntText, ntEnd };

    explicit CStreamReader(std::string_view utf8Document);
    ~CStreamReader();
    CStreamReader(const CStreamReader&) = delete;
    CStreamReader& operator=(const CStreamReader&) = delete;

    // The next node; false (node type ntEnd) after the last one.
    bool Read();
    // ntNone before the first Read.
    TNodeType NodeType() const;
    // The element name without prefix (start and end elements; else empty).
    VObj::CUnicodeString LocalName() const;
    // The element's namespace name; empty when it has none.
    VObj::CUnicodeString NamespaceUri() const;
    // The text for ntText (entities and character references resolved);
    // else empty.
    VObj::CUnicodeString Value() const;
    bool IsEmptyElement() const;
    int Depth() const;
    // On a start element: the value of the first attribute with that local
    // name, whatever its namespace. False (value unchanged) when there is
    // none or the node is not a start element.
    bool GetAttribute(const VObj::CUnicodeString& localName, VObj::CUnicodeString& value) const;
    // On a start element: the text of everything up to its end tag
    // (deeper elements' text included), which becomes the current node; on
    // an empty element the empty text, and the element stays current. An
    // internal error on any other node.
    VObj::CUnicodeString ReadElementText();
    // On a start element: reads past everything inside it; its end tag (or
    // the empty element itself) becomes the current node, so the next Read
    // gives the node after the element. An internal error on any other node.
    void SkipElement();

private:
    std::unique_ptr<Detail::TStreamState> m_state;
};

} // namespace Xml

/*
 * Implements element handles directly on libxml2 nodes, converting names and text between UTF-16
 * and the library's UTF-8 at each call. Lookups walk the linked lists of attributes or siblings
 * and compare qualified names, so their cost grows with the list. Writers convert first, then let
 * the library copy the text into a node that AppendChildNode attaches to the tree. Both the
 * single-step navigation and the CChildElements range rest on SeekElement.
 */
#include "platform/xml/Element.h"

#include "platform/veltobj/Exception.h"
#include "platform/xml/Library.h"
#include "platform/xml/TextConversion.h"

#include <libxml/tree.h>

#include <cstring>

namespace Xml {

using VObj::CUnicodeString;

namespace {

// Reused buffer of the text being written, so that writing many values
// does not allocate for each.
std::string& TextBuffer(const CUnicodeString& text) {
    thread_local std::string buffer;
    // Overwrites what the previous call on this thread returned, so callers must pass the result
    // to the library, which copies it, before converting another text.
    buffer.clear();
    Detail::AppendUtf16AsXmlUtf8(buffer, text.View());
    return buffer;
}

const char* Chars(const xmlChar* text) {
    return reinterpret_cast<const char*>(text);
}

const xmlChar* XmlChars(const std::string& text) {
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

// Compares a node's qualified name ("prefix:name" or "name") with a UTF-8
// name without building the qualified name.
bool NameMatches(const xmlChar* localName, const xmlNs* ns, const char* name) {
    // For the prefix "a" and the name "a:item", prefixLength is 1, name[1] is the colon, and
    // "item" is compared with the local name. When strncmp finds the prefix equal, name has at
    // least that many characters, so the index reaches the terminator at worst. A node without a
    // prefix is compared whole.
    if (ns && ns->prefix) {
        size_t prefixLength = std::strlen(Chars(ns->prefix));
        if (std::strncmp(name, Chars(ns->prefix), prefixLength) != 0 || name[prefixLength] != ':')
            return false;
        name += prefixLength + 1;
    }
    return std::strcmp(Chars(localName), name) == 0;
}

CUnicodeString QualifiedName(const xmlChar* localName, const xmlNs* ns) {
    std::u16string name;
    if (ns && ns->prefix) {
        Detail::AppendUtf8AsUtf16(name, Chars(ns->prefix), std::strlen(Chars(ns->prefix)));
        name += u':';
    }
    Detail::AppendUtf8AsUtf16(name, Chars(localName), std::strlen(Chars(localName)));
    return CUnicodeString(std::move(name));
}

xmlAttr* FindAttribute(xmlNode* node, const char* name) {
    for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        if (NameMatches(attribute->name, attribute->ns, name))
            return attribute;
    }
    return nullptr;
}

// The text of the text and CDATA nodes of a list, concatenated.
CUnicodeString ConcatenateText(const xmlNode* first) {
    // The UTF-8 byte count is an upper bound for the UTF-16 length: a two-byte "ß" becomes one
    // unit and a four-byte character two. One reservation is therefore enough.
    size_t bytes = 0;
    for (const xmlNode* n = first; n; n = n->next) {
        if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content)
            bytes += std::strlen(Chars(n->content));
    }
    std::u16string text;
    text.reserve(bytes);
    for (const xmlNode* n = first; n; n = n->next) {
        if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content)
            Detail::AppendUtf8AsUtf16(text, Chars(n->content), std::strlen(Chars(n->content)));
    }
    return CUnicodeString(std::move(text));
}

// Attaches a freshly created node, where null means that its allocation failed. On success the
// parent owns the child, but the library merges a text node into a preceding text node and frees
// it, so only an element pointer may be used afterwards.
void AppendChildNode(xmlNode* parent, xmlNode* child) {
    Detail::CheckAllocated(child);
    if (!xmlAddChild(parent, child)) {
        // A node that was not attached still belongs to this function.
        xmlFreeNode(child);
        VOBJ_INTERNAL_ERROR();
    }
}

} // namespace

xmlNode* CElement::SeekElement(xmlNode* node, const char* name) {
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && (!name || NameMatches(node->name, node->ns, name)))
            return node;
    }
    return nullptr;
}

CUnicodeString CElement::Name() const {
    VOBJ_VERIFY(m_node);
    return QualifiedName(m_node->name, m_node->ns);
}

bool CElement::HasName(const CUnicodeString& name) const {
    VOBJ_VERIFY(m_node);
    return NameMatches(m_node->name, m_node->ns, Detail::ToNameUtf8(name).c_str());
}

bool CElement::HasAttribute(const CUnicodeString& name) const {
    VOBJ_VERIFY(m_node);
    return FindAttribute(m_node, Detail::ToNameUtf8(name).c_str()) != nullptr;
}

bool CElement::GetAttribute(const CUnicodeString& name, CUnicodeString& value) const {
    VOBJ_VERIFY(m_node);
    xmlAttr* attribute = FindAttribute(m_node, Detail::ToNameUtf8(name).c_str());
    if (!attribute)
        return false;
    // The library keeps an attribute's value as a list of text nodes, so it is read like element
    // text.
    value = ConcatenateText(attribute->children);
    return true;
}

void CElement::SetAttribute(const CUnicodeString& name, const CUnicodeString& value) {
    VOBJ_VERIFY(m_node);
    std::string utf8Name = Detail::ToNewNameUtf8(name);
    // The value is passed unescaped; markup characters are escaped when the document is saved.
    Detail::CheckAllocated(xmlSetProp(m_node, XmlChars(utf8Name), XmlChars(TextBuffer(value))));
}

bool CElement::RemoveAttribute(const CUnicodeString& name) {
    VOBJ_VERIFY(m_node);
    xmlAttr* attribute = FindAttribute(m_node, Detail::ToNameUtf8(name).c_str());
    if (!attribute)
        return false;
    // Unlinks the attribute and frees it together with its value.
    xmlRemoveProp(attribute);
    return true;
}

CElement CElement::AppendChildElement(const CUnicodeString& name) {
    VOBJ_VERIFY(m_node);
    std::string utf8Name = Detail::ToNewNameUtf8(name);
    xmlNode* child = xmlNewDocNode(m_node->doc, nullptr, XmlChars(utf8Name), nullptr);
    AppendChildNode(m_node, child);
    return CElement(child);
}

void CElement::AppendText(const CUnicodeString& text) {
    VOBJ_VERIFY(m_node);
    const std::string& utf8 = TextBuffer(text);
    AppendChildNode(m_node,
                    xmlNewDocTextLen(m_node->doc, XmlChars(utf8), static_cast<int>(utf8.size())));
}

void CElement::AppendCData(const CUnicodeString& text) {
    VOBJ_VERIFY(m_node);
    const std::string& utf8 = TextBuffer(text);
    // Checked on the converted text and before a node exists, so a refusal leaves the element
    // unchanged.
    VOBJ_VERIFY(utf8.find("]]>") == std::string::npos);
    AppendChildNode(m_node,
                    xmlNewCDataBlock(m_node->doc, XmlChars(utf8), static_cast<int>(utf8.size())));
}

CUnicodeString CElement::Text() const {
    VOBJ_VERIFY(m_node);
    return ConcatenateText(m_node->children);
}

CElement CElement::FirstChildElement() const {
    VOBJ_VERIFY(m_node);
    return CElement(SeekElement(m_node->children, nullptr));
}

CElement CElement::FirstChildElement(const CUnicodeString& name) const {
    VOBJ_VERIFY(m_node);
    // The temporary UTF-8 name lives until the end of this statement, which is enough because
    // SeekElement does not keep the pointer. ChildElements has to store the name in the range
    // instead.
    return CElement(SeekElement(m_node->children, Detail::ToNameUtf8(name).c_str()));
}

CElement CElement::NextSiblingElement() const {
    VOBJ_VERIFY(m_node);
    return CElement(SeekElement(m_node->next, nullptr));
}

CElement CElement::NextSiblingElement(const CUnicodeString& name) const {
    VOBJ_VERIFY(m_node);
    return CElement(SeekElement(m_node->next, Detail::ToNameUtf8(name).c_str()));
}

CChildElements CElement::ChildElements() const {
    VOBJ_VERIFY(m_node);
    return CChildElements(m_node, std::string(), false);
}

CChildElements CElement::ChildElements(const CUnicodeString& name) const {
    VOBJ_VERIFY(m_node);
    return CChildElements(m_node, Detail::ToNameUtf8(name), true);
}

CChildElements::iterator CChildElements::begin() const {
    // The flag, not an empty name, decides whether to filter. The iterator borrows this pointer
    // from the range, so the range must outlive it.
    const char* name = m_filtered ? m_name.c_str() : nullptr;
    return iterator(CElement::SeekElement(m_parent->children, name), name);
}

CChildElements::iterator& CChildElements::iterator::operator++() {
    // The next link is read only now: siblings appended during a loop are visited too, and the
    // current element must still be in the tree. The end iterator has no node and must not be
    // advanced.
    m_node = CElement::SeekElement(m_node->next, m_name);
    return *this;
}

} // namespace Xml

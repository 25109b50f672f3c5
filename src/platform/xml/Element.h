#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <iterator>
#include <string>

struct _xmlNode;

namespace Xml {

class CChildElements;

// A light handle to an element of a CDocument: it neither owns nor
// counts; it stays valid while the document lives and is not reloaded.
// A default handle is null; every operation except IsNull on a null handle
// is an internal error. Names are compared exactly, letter case included.
// Text and CDATA children are kept as they were written or loaded.
// Characters that XML 1.0 cannot carry are written as U+FFFD.
// One thread at a time, the document's.
class CElement {
public:
    CElement() = default;

    bool IsNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    friend bool operator==(const CElement&, const CElement&) = default;

    // The qualified name ("prefix:name" when the element has a prefix).
    VObj::CUnicodeString Name() const;
    bool HasName(const VObj::CUnicodeString& name) const;

    bool HasAttribute(const VObj::CUnicodeString& name) const;
    // False (value unchanged) when the attribute is absent.
    bool GetAttribute(const VObj::CUnicodeString& name, VObj::CUnicodeString& value) const;
    // Replaces the value of an existing attribute in place; a new one goes
    // after the others.
    void SetAttribute(const VObj::CUnicodeString& name, const VObj::CUnicodeString& value);
    // Answers whether there was one.
    bool RemoveAttribute(const VObj::CUnicodeString& name);

    // A new element appended as the last child.
    CElement AppendChildElement(const VObj::CUnicodeString& name);
    // Appends a text node; adjacent text nodes are one in the file.
    void AppendText(const VObj::CUnicodeString& text);
    // Appends a CDATA section; the text must not hold "]]>" (internal error).
    void AppendCData(const VObj::CUnicodeString& text);

    // The text of the element's text and CDATA children, concatenated in
    // document order (not that of deeper elements).
    VObj::CUnicodeString Text() const;

    // Child elements in document order; null when there is none.
    CElement FirstChildElement() const;
    CElement FirstChildElement(const VObj::CUnicodeString& name) const;
    CElement NextSiblingElement() const;
    CElement NextSiblingElement(const VObj::CUnicodeString& name) const;

    // For range-for over the child elements (all, or those of one name), in
    // document order: for (Xml::CElement item : items.ChildElements(u"Item")).
    CChildElements ChildElements() const;
    CChildElements ChildElements(const VObj::CUnicodeString& name) const;

private:
    friend class CDocument;
    friend class CChildElements;
    explicit CElement(_xmlNode* node) : m_node(node) {}
    // The next element sibling from `node` on (itself included) whose name
    // is `name` (any name when null).
    static _xmlNode* SeekElement(_xmlNode* node, const char* name);

    _xmlNode* m_node = nullptr;
};

// The child elements of one element, as a range. Holds the name it filters
// by; iterators are valid while the range and the document live.
class CChildElements {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CElement;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = CElement;

        iterator() = default;
        CElement operator*() const { return CElement(m_node); }
        iterator& operator++();
        iterator operator++(int) {
            iterator previous = *this;
            ++*this;
            return previous;
        }
        friend bool operator==(const iterator& a, const iterator& b) {
            return a.m_node == b.m_node;
        }

    private:
        friend class CChildElements;
        iterator(_xmlNode* node, const char* name) : m_node(node), m_name(name) {}
        _xmlNode* m_node = nullptr;
        const char* m_name = nullptr;
    };

    iterator begin() const;
    iterator end() const { return iterator(); }
    bool IsEmpty() const { return begin() == end(); }

private:
    friend class CElement;
    CChildElements(_xmlNode* parent, std::string name, bool filtered)
        : m_parent(parent), m_name(std::move(name)), m_filtered(filtered) {}

    _xmlNode* m_parent;
    std::string m_name; // UTF-8
    bool m_filtered;
};

} // namespace Xml

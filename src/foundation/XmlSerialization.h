#pragma once

#include "foundation/EnumItem.h"
#include "platform/veltobj/UnicodeString.h"
#include "platform/xml/Document.h"
#include "platform/xml/Element.h"
#include "resources/messages/xml.h"

#include <cstdint>
#include <type_traits>

// How every record of the station reads and writes its XML: documents,
// child elements, element text and typed values. Each record has one
// Serialize routine that reads (loading true) or writes through these.
//
// Values live either as the text of a child element named after the value
// ("child form") or as an attribute of the record's element ("attribute
// form"). Element text is written as a text node, or as CDATA when it holds
// two blanks in a row; characters below U+0020 are written as the literal
// text "<scrp>&#<code>;</scrp>" and decoded again on reading (the older
// "<test>&#<code>;</test>" is read as well). Attribute values are written
// as they are. Characters XML 1.0 cannot carry are written as U+FFFD.
//
// Loading a typed value answers false and leaves the value as it was when
// its element or attribute is absent; a present text that does not
// convert raises ERR_XML_UNCONVERTABLE_VALUE with the stored text. Storing
// always writes and answers true. A null element or document is an
// internal error. Child elements of one name are read in document order
// with `for (Xml::CElement e : parent.ChildElements(u"Item"))`; an
// element's name is `Name()`.

// Documents.
Xml::CDocument CreateXmlDocument();
// False when the file is missing, unreadable, not well-formed or holds a
// document type declaration; the caller reports its own error.
bool LoadXmlDocument(Xml::CDocument& document, const VObj::CUnicodeString& path);
// Replaces the file atomically (the old file stays when saving fails);
// raises CFileException. `mode` is 0600 for files that hold stored
// passwords.
void SaveXmlDocument(const Xml::CDocument& document, const VObj::CUnicodeString& path,
                     unsigned mode = 0644);

// Elements.
// Loading: the document element whatever its name (null when there is
// none); storing: a new document element of that name.
Xml::CElement GetOrCreateRootElement(Xml::CDocument& document, bool loading,
                                     const VObj::CUnicodeString& name);
// Loading: FindChildElement; storing: CreateChildElement.
Xml::CElement GetOrCreateChildElement(Xml::CElement parent, bool loading,
                                      const VObj::CUnicodeString& name);
// The first child element of that name; null when there is none.
Xml::CElement FindChildElement(Xml::CElement parent, const VObj::CUnicodeString& name);
// A new element appended as the parent's last child.
Xml::CElement CreateChildElement(Xml::CElement parent, const VObj::CUnicodeString& name);
// CreateChildElement, then WriteElementText into it.
Xml::CElement AppendTextElement(Xml::CElement parent, const VObj::CUnicodeString& name,
                                const VObj::CUnicodeString& text);
// Appends the text to the element as text and CDATA nodes (see above).
void WriteElementText(Xml::CElement element, const VObj::CUnicodeString& text);
// The element's text and CDATA children, concatenated and decoded.
VObj::CUnicodeString ReadElementText(Xml::CElement element);
void SetXmlAttribute(Xml::CElement element, const VObj::CUnicodeString& name,
                     const VObj::CUnicodeString& value);
// False (value unchanged) when the attribute is absent.
bool GetXmlAttribute(Xml::CElement element, const VObj::CUnicodeString& name,
                     VObj::CUnicodeString& value);

// Typed values in child form.
bool SerializeChildValue(Xml::CElement parent, bool loading, bool& value,
                         const VObj::CUnicodeString& name);
bool SerializeChildValue(Xml::CElement parent, bool loading, int32_t& value,
                         const VObj::CUnicodeString& name);
// The station's "unsigned long".
bool SerializeChildValue(Xml::CElement parent, bool loading, uint32_t& value,
                         const VObj::CUnicodeString& name);
bool SerializeChildValue(Xml::CElement parent, bool loading, VObj::CUnicodeString& value,
                         const VObj::CUnicodeString& name);

// Typed values in attribute form.
bool SerializeAttributeValue(Xml::CElement element, bool loading, bool& value,
                             const VObj::CUnicodeString& name);
bool SerializeAttributeValue(Xml::CElement element, bool loading, int32_t& value,
                             const VObj::CUnicodeString& name);
bool SerializeAttributeValue(Xml::CElement element, bool loading, VObj::CUnicodeString& value,
                             const VObj::CUnicodeString& name);
// An enumeration stored by the name its table gives the value; read
// without regard to letter case. A value missing from the table is an
// internal error when storing.
bool SerializeEnumAttributeValue(Xml::CElement element, bool loading, int& value,
                                 const VObj::CUnicodeString& name, const VObj::CEnumItem* table);
template <typename TEnum>
requires std::is_enum_v<TEnum>
bool SerializeAttributeValue(Xml::CElement element, bool loading, TEnum& value,
                             const VObj::CUnicodeString& name, const VObj::CEnumItem* table) {
    int number = static_cast<int>(value);
    bool found = SerializeEnumAttributeValue(element, loading, number, name, table);
    value = static_cast<TEnum>(number);
    return found;
}

// The same routines under the names other parts of the station use.
inline bool SerializeIntElement(Xml::CElement parent, bool loading, int32_t& value,
                                const VObj::CUnicodeString& name) {
    return SerializeChildValue(parent, loading, value, name);
}
inline bool SerializeStringElement(Xml::CElement parent, bool loading, VObj::CUnicodeString& value,
                                   const VObj::CUnicodeString& name) {
    return SerializeChildValue(parent, loading, value, name);
}
inline bool SerializeIntAttributeAsVariant(Xml::CElement element, bool loading, int32_t& value,
                                           const VObj::CUnicodeString& name) {
    return SerializeAttributeValue(element, loading, value, name);
}
inline bool SerializeBoolAttributeAsVariant(Xml::CElement element, bool loading, bool& value,
                                            const VObj::CUnicodeString& name) {
    return SerializeAttributeValue(element, loading, value, name);
}
inline bool SerializeStringAttributeAsVariant(Xml::CElement element, bool loading,
                                              VObj::CUnicodeString& value,
                                              const VObj::CUnicodeString& name) {
    return SerializeAttributeValue(element, loading, value, name);
}

/*
 * Reads and writes record values as XML, with one routine per value for both directions, chosen by
 * the loading flag. Typed values turn into text through two converting templates. Element text is
 * first escaped and then split into text and CDATA nodes; reading joins the nodes and undoes the
 * escapes. Attributes skip both steps and are stored as given. Nothing is kept between calls: the
 * state lives in the document that the caller's elements belong to.
 */
#include "foundation/XmlSerialization.h"

#include "platform/veltobj/Exception.h"

#include <string>
#include <string_view>

using VObj::CUnicodeString;

namespace {

// The code stands between opening and closing part as a decimal number. The "&#" is literal text
// here, not an XML character reference. New text gets only the "<scrp>" form; the "<test>" form is
// recognised but not written.
constexpr std::u16string_view kScrpOpen = u"<scrp>&#";
constexpr std::u16string_view kScrpClose = u";</scrp>";
constexpr std::u16string_view kTestOpen = u"<test>&#";
constexpr std::u16string_view kTestClose = u";</test>";
constexpr std::u16string_view kCDataEnd = u"]]>";

// The index must not exceed the text's length, or compare raises std::out_of_range. Near the end
// compare takes the shorter tail, which differs from the marker, so no length check is needed.
bool IsMarkerAt(const std::u16string& text, size_t index) {
    return text.compare(index, kScrpOpen.size(), kScrpOpen) == 0 ||
           text.compare(index, kTestOpen.size(), kTestOpen) == 0;
}

// The code unit is written in decimal: a tab gives "<scrp>&#9;</scrp>", a "<" gives
// "<scrp>&#60;</scrp>".
void AppendEscape(std::u16string& out, char16_t c) {
    out += kScrpOpen;
    out += VObj::UnicodeStr(static_cast<int32_t>(c)).Str();
    out += kScrpClose;
}

// Characters below U+0020 become escape sequences. The "<" of a marker the
// operator typed is escaped too, so that the text reads back as typed
// rather than as the character the marker would stand for.
bool EscapeText(const CUnicodeString& text, CUnicodeString& escaped) {
    // The first loop only looks for something to escape. Without it the answer is false and
    // escaped stays untouched, so callers must go on with the original text.
    const std::u16string& s = text.Str();
    size_t i = 0;
    while (i < s.size() && s[i] >= u' ' && !(s[i] == u'<' && IsMarkerAt(s, i)))
        ++i;
    if (i == s.size())
        return false;
    std::u16string out(s, 0, i);
    out.reserve(s.size() + 32);
    for (; i < s.size(); ++i) {
        char16_t c = s[i];
        // A typed "<scrp>&#9;</scrp>" is stored as "<scrp>&#60;</scrp>scrp>&#9;</scrp>": only the
        // "<" is replaced, and what follows no longer reads as a marker.
        if (c < u' ' || (c == u'<' && IsMarkerAt(s, i)))
            AppendEscape(out, c);
        else
            out += c;
    }
    escaped = CUnicodeString(std::move(out));
    return true;
}

// A decimal number from 1 to 65535, nothing else.
bool ParseCharacterCode(std::u16string_view digits, char16_t& code) {
    if (digits.empty())
        return false;
    unsigned value = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            return false;
        // The limit is tested after each digit, so value is at most 65535 before the next one and
        // 655359 after it; a long digit string cannot overflow. Leading zeros are accepted: "009"
        // is 9.
        value = value * 10 + (c - u'0');
        if (value > 0xFFFF)
            return false;
    }
    if (value == 0)
        return false;
    code = static_cast<char16_t>(value);
    return true;
}

// Decodes one kind of marker: "<scrp>&#" when the text holds it anywhere,
// otherwise "<test>&#". False when the text holds neither.
bool DecodeText(const CUnicodeString& text, CUnicodeString& decoded) {
    const std::u16string& s = text.Str();
    std::u16string_view open = kScrpOpen, close = kScrpClose;
    if (s.find(kScrpOpen) == std::u16string::npos) {
        if (s.find(kTestOpen) == std::u16string::npos)
            return false;
        open = kTestOpen;
        close = kTestClose;
    }
    std::u16string out;
    out.reserve(s.size());
    size_t position = 0;
    for (;;) {
        size_t start = s.find(open, position);
        if (start == std::u16string::npos)
            break;
        out.append(s, position, start - position);
        size_t digits = start + open.size();
        // Searched after the opening marker: a closing marker in front of it
        // is ordinary text.
        size_t end = s.find(close, digits);
        // An opening marker that is never closed is ordinary text: position goes back to its
        // start, and the final append copies it with the rest.
        if (end == std::u16string::npos) {
            position = start;
            break;
        }
        char16_t code;
        // A number that does not parse, such as "0" or "70000", adds no character, and its marker
        // is left out of the result all the same.
        if (ParseCharacterCode(std::u16string_view(s).substr(digits, end - digits), code))
            out += code;
        // The search goes on behind the marker in the source text, so a decoded "<" cannot form a
        // new marker with the characters after it.
        position = end + close.size();
    }
    out.append(s, position);
    decoded = CUnicodeString(std::move(out));
    return true;
}

// Text without two blanks in a row is one text node; other text goes into
// CDATA, and each "]]>" in it into a text node of its own.
void AppendTextNodes(Xml::CElement element, const CUnicodeString& text) {
    std::u16string_view rest = text.View();
    if (rest.find(u"  ") == std::u16string_view::npos) {
        element.AppendText(text);
        return;
    }
    // A CDATA section ends at the first "]]>", so that sequence cannot stand inside one. "a
    // b]]>c" becomes CDATA "a  b", text "]]>" and text "c", which reading joins again.
    for (;;) {
        if (rest.find(u"  ") == std::u16string_view::npos) {
            element.AppendText(CUnicodeString(rest));
            return;
        }
        size_t end = rest.find(kCDataEnd);
        if (end == std::u16string_view::npos) {
            element.AppendCData(CUnicodeString(rest));
            return;
        }
        // The part in front of "]]>" goes into CDATA even if the two blanks come later. A "]]>" at
        // the very start has nothing in front and makes no empty section.
        if (end > 0)
            element.AppendCData(CUnicodeString(rest.substr(0, end)));
        element.AppendText(CUnicodeString(kCDataEnd));
        rest = rest.substr(end + kCDataEnd.size());
    }
}

// Child form for types that convert to and from text: T needs a UnicodeStr overload for storing
// and a Value overload for loading.
template <typename T>
bool SerializeConvertedChild(Xml::CElement parent, bool loading, T& value,
                             const CUnicodeString& name) {
    if (!loading) {
        AppendTextElement(parent, name, VObj::UnicodeStr(value));
        return true;
    }
    Xml::CElement child = FindChildElement(parent, name);
    if (!child)
        return false;
    CUnicodeString stored = child.Text();
    CUnicodeString decoded;
    // The decoded text is converted, but the error below names the stored one. The reference binds
    // to one of the two locals, so neither string is copied.
    const CUnicodeString& text = DecodeText(stored, decoded) ? decoded : stored;
    if (!text.Value(value))
        VObj::GenerateCheck(ERR_XML_UNCONVERTABLE_VALUE, stored);
    return true;
}

// Attribute form of the same conversion. Nothing is decoded here, because attribute values are
// stored without escapes.
template <typename T>
bool SerializeConvertedAttribute(Xml::CElement element, bool loading, T& value,
                                 const CUnicodeString& name) {
    if (!loading) {
        SetXmlAttribute(element, name, VObj::UnicodeStr(value));
        return true;
    }
    CUnicodeString text;
    if (!GetXmlAttribute(element, name, text))
        return false;
    if (!text.Value(value))
        VObj::GenerateCheck(ERR_XML_UNCONVERTABLE_VALUE, text);
    return true;
}

} // namespace

Xml::CDocument CreateXmlDocument() {
    return Xml::CDocument();
}

bool LoadXmlDocument(Xml::CDocument& document, const CUnicodeString& path) {
    return document.LoadFile(path);
}

void SaveXmlDocument(const Xml::CDocument& document, const CUnicodeString& path, unsigned mode) {
    document.SaveFile(path, mode);
}

Xml::CElement GetOrCreateRootElement(Xml::CDocument& document, bool loading,
                                     const CUnicodeString& name) {
    return loading ? document.GetRootElement() : document.CreateRootElement(name);
}

Xml::CElement GetOrCreateChildElement(Xml::CElement parent, bool loading,
                                      const CUnicodeString& name) {
    return loading ? FindChildElement(parent, name) : CreateChildElement(parent, name);
}

Xml::CElement FindChildElement(Xml::CElement parent, const CUnicodeString& name) {
    return parent.FirstChildElement(name);
}

Xml::CElement CreateChildElement(Xml::CElement parent, const CUnicodeString& name) {
    return parent.AppendChildElement(name);
}

Xml::CElement AppendTextElement(Xml::CElement parent, const CUnicodeString& name,
                                const CUnicodeString& text) {
    Xml::CElement element = CreateChildElement(parent, name);
    WriteElementText(element, text);
    return element;
}

void WriteElementText(Xml::CElement element, const CUnicodeString& text) {
    VOBJ_VERIFY(element);
    CUnicodeString escaped;
    // Escaping comes before the split, so that the split sees the final text. The markers hold
    // neither blanks nor "]]>" and cause no extra sections. The nodes are appended: a second call
    // adds to the element's text.
    AppendTextNodes(element, EscapeText(text, escaped) ? escaped : text);
}

// Decoding runs on the joined text, so a marker is recognised even when its characters are spread
// over several nodes.
CUnicodeString ReadElementText(Xml::CElement element) {
    CUnicodeString text = element.Text();
    CUnicodeString decoded;
    return DecodeText(text, decoded) ? decoded : text;
}

void SetXmlAttribute(Xml::CElement element, const CUnicodeString& name,
                     const CUnicodeString& value) {
    element.SetAttribute(name, value);
}

bool GetXmlAttribute(Xml::CElement element, const CUnicodeString& name, CUnicodeString& value) {
    return element.GetAttribute(name, value);
}

bool SerializeChildValue(Xml::CElement parent, bool loading, bool& value,
                         const CUnicodeString& name) {
    return SerializeConvertedChild(parent, loading, value, name);
}

bool SerializeChildValue(Xml::CElement parent, bool loading, int32_t& value,
                         const CUnicodeString& name) {
    return SerializeConvertedChild(parent, loading, value, name);
}

bool SerializeChildValue(Xml::CElement parent, bool loading, uint32_t& value,
                         const CUnicodeString& name) {
    return SerializeConvertedChild(parent, loading, value, name);
}

// Text needs no conversion, so a present element is accepted whatever it holds; an empty one is
// not the same as an absent one.
bool SerializeChildValue(Xml::CElement parent, bool loading, CUnicodeString& value,
                         const CUnicodeString& name) {
    if (!loading) {
        AppendTextElement(parent, name, value);
        return true;
    }
    Xml::CElement child = FindChildElement(parent, name);
    if (!child)
        return false;
    value = ReadElementText(child);
    return true;
}

bool SerializeAttributeValue(Xml::CElement element, bool loading, bool& value,
                             const CUnicodeString& name) {
    return SerializeConvertedAttribute(element, loading, value, name);
}

bool SerializeAttributeValue(Xml::CElement element, bool loading, int32_t& value,
                             const CUnicodeString& name) {
    return SerializeConvertedAttribute(element, loading, value, name);
}

bool SerializeAttributeValue(Xml::CElement element, bool loading, CUnicodeString& value,
                             const CUnicodeString& name) {
    if (!loading) {
        SetXmlAttribute(element, name, value);
        return true;
    }
    return GetXmlAttribute(element, name, value);
}

// The value travels as int so that one routine serves every enumeration; the template in the
// header converts on the way in and out.
bool SerializeEnumAttributeValue(Xml::CElement element, bool loading, int& value,
                                 const CUnicodeString& name, const VObj::CEnumItem* table) {
    if (!loading) {
        SetXmlAttribute(element, name, VObj::GetEnumItemName(table, value));
        return true;
    }
    VOBJ_VERIFY(table);
    CUnicodeString text;
    if (!GetXmlAttribute(element, name, text))
        return false;
    if (!VObj::FindEnumItemValue(table, text, value))
        VObj::GenerateCheck(ERR_XML_UNCONVERTABLE_VALUE, text);
    return true;
}

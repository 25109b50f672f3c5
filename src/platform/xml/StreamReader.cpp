/*
 * Turns libxml2's push parser, which calls back, into a reader that the caller pulls from. Read
 * feeds pieces of the document until two nodes are queued or the input is used up, then moves the
 * front node into Current, which the accessors look at. During a feed the SAX callbacks reach the
 * shared TStreamState through the context pointer and add nodes at the back of the queue, so the
 * parse state runs ahead of what the caller sees. Callbacks only record an error and stop the
 * parser; the exception is raised after the parser has returned.
 */
#include "platform/xml/StreamReader.h"

#include "platform/veltobj/Exception.h"
#include "platform/xml/Library.h"
#include "platform/xml/TextConversion.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace Xml {

using VObj::CUnicodeString;

namespace {

// The document is handed to the parser in pieces of this size, so that
// only a few nodes are ever waiting in the queue.
constexpr size_t kChunkSize = 64 * 1024;

struct TAttribute {
    const xmlChar* LocalName; // interned in the parser's dictionary
    std::string Value;
};

// Empty is filled in late: the start element is queued first, and EndElement sets the flag if
// nothing came in between. The name pointers are valid only while the parser's dictionary lives,
// so nodes must not outlive TStreamState::Parser.
struct TNode {
    CStreamReader::TNodeType Type = CStreamReader::ntNone;
    const xmlChar* LocalName = nullptr; // interned in the parser's dictionary
    const xmlChar* NamespaceUri = nullptr;
    int Depth = 0;
    bool Empty = false;
    std::string Text;
    std::vector<TAttribute> Attributes;
};

bool IsXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

CUnicodeString ToUnicode(const char* utf8, size_t length) {
    std::u16string text;
    Detail::AppendUtf8AsUtf16(text, utf8, length);
    return CUnicodeString(std::move(text));
}

CUnicodeString ToUnicode(const xmlChar* utf8) {
    if (!utf8)
        return CUnicodeString();
    const char* chars = reinterpret_cast<const char*>(utf8);
    return ToUnicode(chars, std::strlen(chars));
}

} // namespace

struct Detail::TStreamState {
    using TNodeType = CStreamReader::TNodeType;
    static constexpr TNodeType ntStartElement = CStreamReader::ntStartElement;
    static constexpr TNodeType ntEndElement = CStreamReader::ntEndElement;
    static constexpr TNodeType ntText = CStreamReader::ntText;

    std::string Document;
    size_t Fed = 0;
    bool Done = false; // every byte handed to the parser, parse ended
    xmlParserCtxtPtr Parser = nullptr;

    std::deque<TNode> Queue;
    std::vector<TNode> Spare; // nodes read, kept for their buffers
    TNode Current;

    // State of the parse, ahead of the reader.
    std::string PendingText;
    bool PendingHasNonBlank = false;
    // Set by a start tag and cleared by the next end tag. Text in between leaves it set, so
    // EndElement also has to look at the last queued node.
    bool LastWasStart = false;
    // Depth the next node gets. For `<a><b>x</b></a>` the nodes get 0, 1, 2, 1, 0.
    int ParseDepth = 0;

    bool OutOfMemory = false;
    std::string Failure; // the first error's reason

    ~TStreamState() {
        if (Parser)
            xmlFreeParserCtxt(Parser);
    }

    TNode& NewNode(TNodeType type) {
        if (Spare.empty()) {
            Queue.emplace_back();
        } else {
            Queue.push_back(std::move(Spare.back()));
            Spare.pop_back();
        }
        // A recycled node brings the capacity of its Text and Attributes along, so the fields are
        // reset one by one; assigning a new TNode would give that memory back.
        TNode& node = Queue.back();
        node.Type = type;
        node.LocalName = nullptr;
        node.NamespaceUri = nullptr;
        node.Depth = ParseDepth;
        node.Empty = false;
        node.Text.clear();
        node.Attributes.clear();
        return node;
    }

    // The node stays queued after the callback returns, so its names must point into the
    // dictionary, which lives as long as the parser. Guarded catches the bad_alloc.
    const xmlChar* Intern(const xmlChar* name) {
        if (!name)
            return nullptr;
        const xmlChar* interned = xmlDictLookup(Parser->dict, name, -1);
        if (!interned)
            throw std::bad_alloc();
        return interned;
    }

    // Text ends at the next tag. Whitespace alone counts only as the whole
    // content of an element (it ends at the element's own end tag).
    void FlushText(bool atEndTag) {
        if (PendingText.empty())
            return;
        // In `<a>\n<b/>\n</a>` both line feeds are dropped: the first ends at a start tag, the
        // second at an end tag when b has already cleared LastWasStart. In `<a> </a>` the blank is
        // kept.
        if (PendingHasNonBlank || (atEndTag && LastWasStart)) {
            TNode& node = NewNode(ntText);
            node.Text.swap(PendingText);
        }
        PendingText.clear();
        PendingHasNonBlank = false;
    }

    void AddText(const xmlChar* text, int length) {
        const char* chars = reinterpret_cast<const char*>(text);
        if (!PendingHasNonBlank) {
            for (int i = 0; i < length; ++i) {
                if (!IsXmlBlank(chars[i])) {
                    PendingHasNonBlank = true;
                    break;
                }
            }
        }
        PendingText.append(chars, static_cast<size_t>(length));
    }

    void StartElement(const xmlChar* localName, const xmlChar* uri, int attributeCount,
                      const xmlChar** attributes) {
        FlushText(false);
        TNode& node = NewNode(ntStartElement);
        node.LocalName = Intern(localName);
        node.NamespaceUri = Intern(uri);
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar** a = attributes + 5 * i; // name, prefix, URI, value, end
            TAttribute& attribute = node.Attributes.emplace_back();
            attribute.LocalName = Intern(a[0]);
            // Without entity substitution the parser hands out "&" in
            // attribute values as "&#38;" (for the tree builder to resolve
            // again); every other reference it has already resolved.
            const char* value = reinterpret_cast<const char*>(a[3]);
            const char* end = reinterpret_cast<const char*>(a[4]);
            attribute.Value.reserve(static_cast<size_t>(end - value));
            while (value < end) {
                // The length test keeps memcmp inside the value. For `a&#38;b` the loop copies
                // `a`, turns the next five bytes into `&` and copies `b`, giving `a&b`.
                if (*value == '&' && end - value >= 5 && std::memcmp(value, "&#38;", 5) == 0) {
                    attribute.Value += '&';
                    value += 5;
                } else {
                    attribute.Value += *value++;
                }
            }
        }
        ++ParseDepth;
        LastWasStart = true;
    }

    void EndElement(const xmlChar* localName, const xmlChar* uri) {
        // Must come before the decrement, so that the text gets the depth of the element's
        // content, and before LastWasStart is cleared, because FlushText tests it.
        FlushText(true);
        --ParseDepth;
        // With text inside, FlushText has just put a text node at the back, so the element gets a
        // separate end node. An unclosed start node is still queued here if it was the last one
        // added, because Read does not hand out the last queued node before the parse is done.
        if (LastWasStart && !Queue.empty() && Queue.back().Type == ntStartElement) {
            Queue.back().Empty = true;
        } else {
            TNode& node = NewNode(ntEndElement);
            node.LocalName = Intern(localName);
            node.NamespaceUri = Intern(uri);
        }
        LastWasStart = false;
    }

    void Fail(std::string reason) {
        if (Failure.empty())
            Failure = reason.empty() ? std::string("the document is not well-formed") : reason;
        xmlStopParser(Parser);
    }

    // Hands the next piece to the parser; raises on malformed input.
    void Feed() {
        // A document of 150000 bytes goes in as 65536, 65536 and 18928 bytes, the third with last
        // set. An empty document still makes one call, with size 0 and last set.
        size_t size = std::min(kChunkSize, Document.size() - Fed);
        bool last = Fed + size == Document.size();
        xmlParseChunk(Parser, Document.data() + Fed, static_cast<int>(size), last ? 1 : 0);
        Fed += size;
        Done = last;
        CheckParse();
    }

    void CheckParse() {
        // Memory is tested first: a parse stopped by Guarded may also look malformed, and the
        // caller has to get the memory exception then.
        if (OutOfMemory)
            VObj::ThrowMemoryException();
        // The two flags catch a parse that went wrong without a recorded reason; nsWellFormed
        // covers namespace errors such as an undeclared prefix.
        if (!Failure.empty() || !Parser->wellFormed || !Parser->nsWellFormed) {
            Done = true;
            // Nodes queued ahead of the error are dropped, so the Read that fed the bad piece
            // raises even if intact nodes came before it.
            Queue.clear();
            if (Failure.empty())
                Failure = "the document is not well-formed";
            VObj::GenerateCheck(ERR_XML_MALFORMED, CUnicodeString::FromUtf8(Failure));
        }
    }
};

namespace {

using TState = Detail::TStreamState;

TState& StateOf(void* context) {
    return *static_cast<TState*>(context);
}

// The parser is C: exceptions must not cross it. A callback that cannot
// allocate stops the parse and the reader raises afterwards.
template <typename TFunction>
void Guarded(void* context, TFunction function) {
    TState& state = StateOf(context);
    try {
        function(state);
    } catch (...) {
        state.OutOfMemory = true;
        xmlStopParser(state.Parser);
    }
}

void OnStartElement(void* context, const xmlChar* localName, const xmlChar*, const xmlChar* uri,
                    int, const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
    Guarded(context,
            [&](TState& state) { state.StartElement(localName, uri, attributeCount, attributes); });
}

void OnEndElement(void* context, const xmlChar* localName, const xmlChar*, const xmlChar* uri) {
    Guarded(context, [&](TState& state) { state.EndElement(localName, uri); });
}

void OnText(void* context, const xmlChar* text, int length) {
    Guarded(context, [&](TState& state) { state.AddText(text, length); });
}

void OnDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    Guarded(context,
            [&](TState& state) { state.Fail("document type declarations are not accepted"); });
}

void OnError(void* context, xmlErrorPtr error) {
    if (!error || error->level < XML_ERR_ERROR)
        return;
    Guarded(context, [&](TState& state) {
        if (error->code == XML_ERR_NO_MEMORY) {
            state.OutOfMemory = true;
            return;
        }
        std::string reason = error->message ? error->message : "";
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
            reason.pop_back();
        if (error->line > 0)
            reason += " (line " + std::to_string(error->line) + ")";
        state.Fail(reason);
    });
}

} // namespace

CStreamReader::CStreamReader(std::string_view utf8Document)
    : m_state(std::make_unique<Detail::TStreamState>()) {
    Detail::EnsureLibrary();
    // Copied because Feed reads from it during later Read calls, when the caller's buffer may be
    // gone.
    m_state->Document.assign(utf8Document);

    xmlSAXHandler sax;
    // A null callback means that the event is ignored; this is how comments and processing
    // instructions are skipped.
    std::memset(&sax, 0, sizeof sax);
    // Without this mark libxml2 would use neither the namespace-aware element callbacks nor
    // serror.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = OnStartElement;
    sax.endElementNs = OnEndElement;
    sax.characters = OnText;
    sax.ignorableWhitespace = OnText;
    sax.cdataBlock = OnText;
    sax.internalSubset = OnDocumentType;
    sax.serror = OnError;
    // libxml2 copies the handler table into the context, so sax may be a local. The state pointer
    // passed here is the context that StateOf casts back.
    m_state->Parser =
        Detail::CheckAllocated(xmlCreatePushParserCtxt(&sax, m_state.get(), nullptr, 0, nullptr));
    // XML_PARSE_NOENT is left off, which is why StartElement has to unfold `&#38;`.
    xmlCtxtUseOptions(m_state->Parser, XML_PARSE_NONET);
}

// Defined here because unique_ptr needs the complete TStreamState to delete it.
CStreamReader::~CStreamReader() = default;

bool CStreamReader::Read() {
    Detail::TStreamState& s = *m_state;
    if (!s.Failure.empty())
        VObj::GenerateCheck(ERR_XML_MALFORMED, CUnicodeString::FromUtf8(s.Failure));
    // One node of look-ahead: whether a start element is empty is known
    // only once the parser has seen what follows it.
    while (!s.Done && s.Queue.size() < 2)
        s.Feed();
    if (s.Current.Type != ntNone && s.Current.Type != ntEnd)
        s.Spare.push_back(std::move(s.Current));
    if (s.Queue.empty()) {
        // A fresh node resets names, text and depth, so the accessors return empty values after
        // the end.
        s.Current = TNode();
        s.Current.Type = ntEnd;
        return false;
    }
    s.Current = std::move(s.Queue.front());
    s.Queue.pop_front();
    return true;
}

CStreamReader::TNodeType CStreamReader::NodeType() const {
    return m_state->Current.Type;
}

CUnicodeString CStreamReader::LocalName() const {
    return ToUnicode(m_state->Current.LocalName);
}

CUnicodeString CStreamReader::NamespaceUri() const {
    return ToUnicode(m_state->Current.NamespaceUri);
}

CUnicodeString CStreamReader::Value() const {
    const TNode& node = m_state->Current;
    if (node.Type != ntText)
        return CUnicodeString();
    return ToUnicode(node.Text.data(), node.Text.size());
}

bool CStreamReader::IsEmptyElement() const {
    return m_state->Current.Type == ntStartElement && m_state->Current.Empty;
}

int CStreamReader::Depth() const {
    return m_state->Current.Depth;
}

bool CStreamReader::GetAttribute(const CUnicodeString& localName, CUnicodeString& value) const {
    const TNode& node = m_state->Current;
    if (node.Type != ntStartElement)
        return false;
    std::string name = Detail::ToNameUtf8(localName);
    for (const TAttribute& attribute : node.Attributes) {
        if (name == reinterpret_cast<const char*>(attribute.LocalName)) {
            value = ToUnicode(attribute.Value.data(), attribute.Value.size());
            return true;
        }
    }
    return false;
}

CUnicodeString CStreamReader::ReadElementText() {
    Detail::TStreamState& s = *m_state;
    VOBJ_VERIFY(s.Current.Type == ntStartElement);
    if (s.Current.Empty)
        return CUnicodeString();
    // Kept aside because Read replaces Current. If a is the document element, `<a>x<b>y</b>z</a>`
    // gives `xyz`: the end tag of b has depth 1, not 0, and is passed over.
    int depth = s.Current.Depth;
    std::u16string text;
    while (Read()) {
        if (s.Current.Type == ntText)
            Detail::AppendUtf8AsUtf16(text, s.Current.Text.data(), s.Current.Text.size());
        else if (s.Current.Type == ntEndElement && s.Current.Depth == depth)
            return CUnicodeString(std::move(text));
    }
    // The parser reports an element that is never closed as malformed.
    VOBJ_INTERNAL_ERROR();
}

void CStreamReader::SkipElement() {
    Detail::TStreamState& s = *m_state;
    VOBJ_VERIFY(s.Current.Type == ntStartElement);
    // An empty element has no end node, so the loop below would run on to the end tag of a later
    // sibling or fail.
    if (s.Current.Empty)
        return;
    int depth = s.Current.Depth;
    while (Read()) {
        if (s.Current.Type == ntEndElement && s.Current.Depth == depth)
            return;
    }
    VOBJ_INTERNAL_ERROR();
}

} // namespace Xml

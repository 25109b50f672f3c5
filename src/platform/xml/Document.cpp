/*
 * Keeps a libxml2 tree in m_doc and moves it between files, bytes and memory. LoadFile reads the
 * bytes for LoadMemory, which parses them and passes the tree to Reset, where a load replaces the
 * old content. SaveFile writes what SaveMemory has collected through an output callback. A
 * moved-from object can still be assigned to or destroyed, while loading, saving and root access
 * verify m_doc first.
 */
#include "platform/xml/Document.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/xml/Library.h"
#include "platform/xml/TextConversion.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <climits>
#include <new>

namespace Xml {

using VObj::CUnicodeString;

namespace {

// No network, no entity substitution, no DTD loading or validation, and
// whitespace-only text kept (no XML_PARSE_NOBLANKS). Small text nodes are
// stored inside their node, which makes large workspaces load faster.
constexpr int kLoadOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;

// A document type declaration stops the parse before its internal subset
// is read, so no entity is ever declared, let alone expanded.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    // A document that is not well-formed makes xmlCtxtReadMemory discard the partial tree and
    // answer null, so the load fails.
    parser->wellFormed = 0;
    xmlStopParser(parser);
}

// Parse errors only make the load answer false; nothing goes to stderr.
void IgnoreError(void*, xmlErrorPtr) {}

struct TSaveTarget {
    std::string* Bytes;
    bool OutOfMemory = false;
};

// Output callback of the save: answers the number of bytes taken, or -1 to report a failure to the
// library.
int AppendToString(void* context, const char* buffer, int length) {
    auto* target = static_cast<TSaveTarget*>(context);
    try {
        target->Bytes->append(buffer, static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
        // Exceptions must not cross the library's C frames.
        target->OutOfMemory = true;
        return -1;
    }
    return length;
}

} // namespace

CDocument::CDocument() {
    Detail::EnsureLibrary();
    m_doc = Detail::CheckAllocated(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
}

CDocument::~CDocument() {
    if (m_doc)
        xmlFreeDoc(m_doc);
}

CDocument::CDocument(CDocument&& other) noexcept : m_doc(other.m_doc) {
    other.m_doc = nullptr;
}

CDocument& CDocument::operator=(CDocument&& other) noexcept {
    if (this != &other) {
        if (m_doc)
            xmlFreeDoc(m_doc);
        m_doc = other.m_doc;
        other.m_doc = nullptr;
    }
    return *this;
}

// Takes ownership of doc; null stands for a new empty document. The replacement is allocated
// before the old tree is freed, so a memory exception leaves the content as it was.
void CDocument::Reset(xmlDoc* doc) {
    if (!doc)
        doc = Detail::CheckAllocated(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    if (m_doc)
        xmlFreeDoc(m_doc);
    m_doc = doc;
}

bool CDocument::LoadFile(const CUnicodeString& path) {
    VOBJ_VERIFY(m_doc);
    std::string bytes;
    try {
        bytes = VObj::FileSystem::ReadFileBytes(path);
    } catch (const VObj::CFileException&) {
        Reset(nullptr);
        return false;
    }
    return LoadMemory(bytes);
}

bool CDocument::LoadMemory(std::string_view bytes) {
    VOBJ_VERIFY(m_doc);
    // The parser takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        Reset(nullptr);
        return false;
    }
    xmlParserCtxtPtr parser = Detail::CheckAllocated(xmlNewParserCtxt());
    parser->sax->internalSubset = RefuseDocumentType;
    parser->sax->serror = IgnoreError;
    xmlDoc* doc = xmlCtxtReadMemory(parser, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                    nullptr, kLoadOptions);
    // Read before the context is freed; the parsed tree does not belong to the context and
    // outlives it.
    bool outOfMemory = parser->errNo == XML_ERR_NO_MEMORY;
    xmlFreeParserCtxt(parser);
    if (doc && (doc->intSubset || doc->extSubset || !xmlDocGetRootElement(doc))) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    // Raised before Reset, so running out of memory while parsing keeps the previous content,
    // unlike a refused document.
    if (outOfMemory) {
        if (doc)
            xmlFreeDoc(doc);
        Detail::RaiseOutOfMemory();
    }
    Reset(doc);
    // Tests the local pointer, because after a failed parse m_doc already holds the empty
    // replacement.
    return doc != nullptr;
}

void CDocument::SaveFile(const CUnicodeString& path, unsigned mode) const {
    // The whole text is built before the file system is touched, so a failure in SaveMemory never
    // reaches the target file.
    VObj::FileSystem::WriteFileAtomic(path, SaveMemory(), mode);
}

std::string CDocument::SaveMemory() const {
    VOBJ_VERIFY(m_doc);
    std::string bytes;
    TSaveTarget target{&bytes};
    xmlSaveCtxtPtr save = Detail::CheckAllocated(
        xmlSaveToIO(AppendToString, nullptr, &target, "UTF-8", XML_SAVE_FORMAT));
    long written = xmlSaveDoc(save, m_doc);
    // The library buffers its output and may call AppendToString for the last part only here, so
    // the results are checked after closing.
    int closed = xmlSaveClose(save);
    // Checked first, since the -1 from the callback would otherwise be reported as a library error
    // instead of the memory exception.
    if (target.OutOfMemory)
        Detail::RaiseOutOfMemory();
    if (written < 0 || closed < 0)
        Detail::RaiseLibraryError(xmlGetLastError(), "the document cannot be written");
    return bytes;
}

CElement CDocument::GetRootElement() const {
    VOBJ_VERIFY(m_doc);
    return CElement(xmlDocGetRootElement(m_doc));
}

CElement CDocument::CreateRootElement(const CUnicodeString& name) {
    VOBJ_VERIFY(m_doc && !xmlDocGetRootElement(m_doc));
    std::string utf8Name = Detail::ToNewNameUtf8(name);
    xmlNode* root = Detail::CheckAllocated(
        xmlNewDocNode(m_doc, nullptr, reinterpret_cast<const xmlChar*>(utf8Name.c_str()), nullptr));
    xmlDocSetRootElement(m_doc, root);
    return CElement(root);
}

} // namespace Xml

#pragma once

#include "platform/veltobj/UnicodeString.h"
#include "platform/xml/Element.h"

#include <string>
#include <string_view>

struct _xmlDoc;

namespace Xml {

// An XML document in memory: the station's document object model.
//
// Loading is safe for outside files: no DTD is read, no entity is expanded,
// nothing is fetched from the network, and a document that holds a
// document type declaration is refused. Text, CDATA sections and
// whitespace-only text are kept exactly as they are in the file.
// Saving writes UTF-8 with indentation where an element has no text of
// its own, atomically: the target is the complete old or the complete new
// file, whatever happens during the save.
//
// The document owns its nodes; CElement handles into it stay valid until
// it is destroyed or loaded again. Movable, not copyable. One thread at a
// time.
class CDocument {
public:
    // An empty document without root element.
    CDocument();
    ~CDocument();
    CDocument(CDocument&& other) noexcept;
    CDocument& operator=(CDocument&& other) noexcept;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // Replaces the content with that of the file or the bytes (encoding
    // from the byte-order mark or the declaration, UTF-8 otherwise). False
    // when the file cannot be read, is not well-formed or holds a document
    // type declaration; the document is then empty. Running out of memory
    // raises the memory exception.
    bool LoadFile(const VObj::CUnicodeString& path);
    bool LoadMemory(std::string_view bytes);

    // Writes the document to the file through a temporary file in the same
    // folder, synced and renamed over the target; raises CFileException
    // and leaves the old file in place on failure. `mode` is the new file's
    // permission (0600 for files that hold stored passwords).
    void SaveFile(const VObj::CUnicodeString& path, unsigned mode = 0644) const;
    // The document as UTF-8 text with its declaration.
    std::string SaveMemory() const;

    // The document element; null when there is none.
    CElement GetRootElement() const;
    // Creates the document element; an internal error when there is one.
    CElement CreateRootElement(const VObj::CUnicodeString& name);

    // Null only after being moved from.
    bool IsNull() const { return m_doc == nullptr; }

private:
    void Reset(_xmlDoc* doc);

    _xmlDoc* m_doc = nullptr;
};

} // namespace Xml

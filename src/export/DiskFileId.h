#pragma once

#include "export/GenericFileId.h"

// A file on disk. A temporary id deletes its file when it is destroyed,
// unless MoveTo made the file permanent first.
class CDiskFileId : public IGenericFileId {
public:
    explicit CDiskFileId(VObj::CUnicodeString path, bool temporary = false);
    ~CDiskFileId() override;

    const VObj::CUnicodeString& GetPath() const { return m_path; }
    bool IsTemporary() const { return m_temporary; }

    std::unique_ptr<VObj::CBaseFile> Open(unsigned mode) override;
    // A temporary file is renamed into place and stops being temporary; any
    // other file is moved. The answer is a new, non-temporary id.
    VObj::CPtr<IGenericFileId> MoveTo(const VObj::CUnicodeString& target) override;
    // Onto another disk id: a file copy. Otherwise through both streams in
    // pieces of 4096 bytes; a short read raises VObj::CFileException.
    void CopyTo(IGenericFileId& other) override;
    void SetAttributes(unsigned attributes) override;

private:
    VObj::CUnicodeString m_path;
    bool m_temporary;
};

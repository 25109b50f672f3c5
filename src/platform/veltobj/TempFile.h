#pragma once

#include "platform/veltobj/UnicodeString.h"

namespace VObj {

// A temporary file: created empty (mode 0600) under a fresh name in a
// folder (FileSystem::CreateTemporaryFile) and removed when the object
// goes, unless it was made permanent.
// The object only names the file; writers open it by its path. Movable,
// not copyable. Main thread only.
class TempFile {
public:
    TempFile() = default;
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    // The system's temporary folder ($TMPDIR or /tmp), shared by every
    // user: for nothing that holds the user's data.
    static CUnicodeString GetTemporaryDir();
    // Where scratch copies of the user's data go (pages on their way into
    // an export): the application-data folder, private to the user (0700,
    // made when missing). The station's start removes what a killed
    // process left there.
    static CUnicodeString GetScratchDir();
    // Creates the file in the folder; the name ends in the extension when
    // one is given. Raises CFileException when the folder cannot take it.
    static TempFile NewInDir(const CUnicodeString& folder, const CUnicodeString& extension = {});

    // Empty once deleted or made permanent.
    const CUnicodeString& GetPath() const { return m_path; }
    bool IsEmpty() const { return m_path.IsEmpty(); }

    // Removes the file now; a file already gone is fine.
    void Delete();
    // Syncs the file and renames it over the path, replacing what was
    // there; the file is kept. On failure the temporary file stays owned.
    void MakePermanent(const CUnicodeString& path);

private:
    explicit TempFile(CUnicodeString path) : m_path(std::move(path)) {}

    CUnicodeString m_path;
};

} // namespace VObj

/*
 * Ties a temporary file to one object through its path: a filled path means this object must still
 * remove the file, and an empty one means it owns nothing.
 */
#include "platform/veltobj/TempFile.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"

#include <unistd.h>

#include <utility>

namespace VObj {

TempFile::TempFile(TempFile&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
    if (this != &other) {
        // The file held so far goes first, since overwriting its path would leave it on disk
        // without an owner.
        Delete();
        m_path = std::exchange(other.m_path, {});
    }
    return *this;
}

TempFile::~TempFile() {
    Delete();
}

CUnicodeString TempFile::GetTemporaryDir() {
    return FileSystem::GetTemporaryDir();
}

TempFile TempFile::NewInDir(const CUnicodeString& folder, const CUnicodeString& extension) {
    CUnicodeString path;
    ::close(FileSystem::CreateTemporaryFile(folder, extension, path));
    return TempFile(std::move(path));
}

CUnicodeString TempFile::GetScratchDir() {
    CUnicodeString folder = FileSystem::GetApplicationDataPath();
    FileSystem::MakeDir(folder, 0700);
    return folder;
}

void TempFile::Delete() {
    if (!m_path.IsEmpty())
        FileSystem::RemoveIgnoreErrors(m_path);
    m_path.Empty();
}

void TempFile::MakePermanent(const CUnicodeString& path) {
    VOBJ_VERIFY(!m_path.IsEmpty());
    // The path is emptied only once the commit has returned; if that raises, the destructor still
    // removes the file.
    FileSystem::CommitFile(m_path, path);
    m_path.Empty();
}

} // namespace VObj

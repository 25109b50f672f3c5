#include "platform/veltobj/TempFile.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace VObj {

TempFile::TempFile(TempFile&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
    if (this != &other) {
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
    VOBJ_VERIFY(extension.Find(u'/') < 0);
    std::string suffix = extension.IsEmpty() ? std::string() : "." + extension.ToUtf8();
    std::string name = FileSystem::Merge(folder, u"pl-tmp-XXXXXX").ToUtf8() + suffix;
    int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0)
        ThrowFileException(errno, folder);
    ::close(fd);
    return TempFile(CUnicodeString::FromUtf8(name));
}

void TempFile::Delete() {
    if (!m_path.IsEmpty())
        FileSystem::RemoveIgnoreErrors(m_path);
    m_path.Empty();
}

void TempFile::MakePermanent(const CUnicodeString& path) {
    VOBJ_VERIFY(!m_path.IsEmpty());
    FileSystem::CommitFile(m_path, path);
    m_path.Empty();
}

} // namespace VObj

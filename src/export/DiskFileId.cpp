/*
 * Stands for a file on disk by its path and, when temporary, deletes it on destruction; copying
 * and moving work on the path, with a piecewise copy for targets of another kind.
 */
#include "export/DiskFileId.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"

#include <cerrno>
#include <sys/stat.h>

CDiskFileId::CDiskFileId(VObj::CUnicodeString path, bool temporary)
    : m_path(std::move(path)), m_temporary(temporary) {}

CDiskFileId::~CDiskFileId() {
    if (m_temporary)
        VObj::FileSystem::RemoveIgnoreErrors(m_path);
}

std::unique_ptr<VObj::CBaseFile> CDiskFileId::Open(unsigned mode) {
    return std::make_unique<VObj::CFile>(m_path, mode);
}

VObj::CPtr<IGenericFileId> CDiskFileId::MoveTo(const VObj::CUnicodeString& target) {
    // A temporary file becomes permanent by the move itself.
    VObj::FileSystem::Move(m_path, target);
    // Cleared only after the move has succeeded: if it raises, the file is still temporary and
    // goes with this object.
    m_temporary = false;
    return VObj::MakeObject<CDiskFileId>(target, false);
}

void CDiskFileId::CopyTo(IGenericFileId& other) {
    if (auto* disk = dynamic_cast<CDiskFileId*>(&other)) {
        VObj::FileSystem::Copy(m_path, disk->m_path);
        return;
    }
    std::unique_ptr<VObj::CBaseFile> source = Open(VObj::CFile::modeRead);
    std::unique_ptr<VObj::CBaseFile> target =
        other.Open(VObj::CFile::modeCreate | VObj::CFile::modeWrite);
    char piece[4096];
    // The length is taken once, so 10000 bytes go in pieces of 4096, 4096 and 1808; a read that
    // comes up short raises instead of leaving a truncated copy unnoticed.
    for (int64_t left = source->GetLength(); left > 0;) {
        const size_t wanted = static_cast<size_t>(std::min<int64_t>(left, sizeof piece));
        if (source->Read(piece, wanted) != wanted)
            VObj::ThrowFileException(EIO, source->GetFileName());
        target->Write(piece, wanted);
        left -= static_cast<int64_t>(wanted);
    }
    target->Close();
}

void CDiskFileId::SetAttributes(unsigned attributes) {
    struct stat st {};
    const std::string path = m_path.ToUtf8();
    if (stat(path.c_str(), &st) != 0)
        VObj::ThrowFileException(errno, m_path);
    mode_t mode = st.st_mode & 07777;
    // Read-only drops write permission for everyone, but clearing it gives it back to the owner
    // alone: 0666 becomes 0444, then 0644.
    mode = (attributes & faReadOnly) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    if (chmod(path.c_str(), mode) != 0)
        VObj::ThrowFileException(errno, m_path);
}

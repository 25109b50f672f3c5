/*
 * Implements one byte-file interface twice, over a POSIX descriptor and over a string in memory.
 * CFile gains its descriptor in TryOpen, which Open also uses, and gives it up in Close or the
 * destructor; reading, writing, seeking and locking verify that it is held. Reads, writes and lock
 * requests interrupted by a signal are repeated, and other errors are raised with the file's name.
 * CMemoryFile keeps a position of its own beside the data and follows the same rules for short
 * reads and seeks.
 */
#include "platform/veltobj/File.h"

#include "platform/veltobj/Exception.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace VObj {

CBaseFile::~CBaseFile() = default;

void CBaseFile::ReadExact(void* buffer, size_t size) {
    size_t got = Read(buffer, size);
    // Reaching the end early sets no errno, so EIO stands for the missing bytes.
    if (got != size)
        ThrowFileException(EIO, GetFileName());
}

CFile::~CFile() {
    // Closes directly because Close can throw, which a destructor must not. A caller that needs to
    // know whether closing worked calls Close first.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CFile::TryOpen(const CUnicodeString& path, unsigned flags, unsigned mode) {
    // The previous file is given up first, so a failed open leaves the object closed.
    Close();
    int oflags = O_CLOEXEC;
    // modeReadWrite is modeRead and modeWrite together, so both bits are compared, and before the
    // test for modeWrite alone. Flags without either bit open for reading.
    if ((flags & modeReadWrite) == modeReadWrite)
        oflags |= O_RDWR;
    else if (flags & modeWrite)
        oflags |= O_WRONLY;
    else
        oflags |= O_RDONLY;
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (flags & modeExclusive)
            oflags |= O_EXCL;
        else if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    std::string native = path.ToUtf8();
    int fd = ::open(native.c_str(), oflags, mode);
    if (fd < 0)
        return false;
    if (flags & (lockExclusive | lockShared)) {
        int op = (flags & lockExclusive) ? LOCK_EX : LOCK_SH;
        // Waits for the lock, and waits again when a signal interrupts. With both lock flags
        // given, the exclusive one counts.
        while (::flock(fd, op) != 0) {
            if (errno != EINTR) {
                // close may change errno, which Open reads after the false answer.
                int code = errno;
                ::close(fd);
                errno = code;
                return false;
            }
        }
    }
    // Set only once the open and any lock have succeeded, so IsOpen stays false after a failure.
    m_fd = fd;
    m_path = path;
    return true;
}

void CFile::Open(const CUnicodeString& path, unsigned flags, unsigned mode) {
    if (!TryOpen(path, flags, mode))
        ThrowFileException(errno, path);
}

size_t CFile::Read(void* buffer, size_t size) {
    VOBJ_VERIFY(m_fd >= 0);
    size_t total = 0;
    char* out = static_cast<char*>(buffer);
    // read may deliver less than asked, so the loop goes on to the full size or the end; a short
    // total therefore means the end of the file.
    while (total < size) {
        ssize_t n = ::read(m_fd, out + total, size - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowFileException(errno, m_path);
        }
        if (n == 0)
            break;
        total += static_cast<size_t>(n);
    }
    return total;
}

void CFile::Write(const void* data, size_t size) {
    VOBJ_VERIFY(m_fd >= 0);
    const char* in = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(m_fd, in, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowFileException(errno, m_path);
        }
        in += n;
        // A partial write continues behind the accepted bytes: of 10 with 4 taken, 6 remain.
        size -= static_cast<size_t>(n);
    }
}

int64_t CFile::Seek(int64_t offset, int whence) {
    VOBJ_VERIFY(m_fd >= 0);
    off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (pos < 0)
        ThrowFileException(errno, m_path);
    return static_cast<int64_t>(pos);
}

int64_t CFile::GetPosition() const {
    VOBJ_VERIFY(m_fd >= 0);
    // Moving by 0 from the current place reports the position without changing it.
    off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        ThrowFileException(errno, m_path);
    return static_cast<int64_t>(pos);
}

int64_t CFile::GetLength() const {
    VOBJ_VERIFY(m_fd >= 0);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        ThrowFileException(errno, m_path);
    return static_cast<int64_t>(st.st_size);
}

void CFile::Flush() {
    VOBJ_VERIFY(m_fd >= 0);
    // fsync answers EINVAL for descriptors that cannot be synced, such as pipes; that is not
    // counted as a failure.
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        ThrowFileException(errno, m_path);
}

void CFile::Close() {
    if (m_fd >= 0) {
        int fd = m_fd;
        // Cleared before closing, so that after an error the destructor does not close the number
        // again, when it may already belong to another file.
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            ThrowFileException(errno, m_path);
    }
}

void CFile::SetLength(int64_t length) {
    VOBJ_VERIFY(m_fd >= 0);
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0)
        ThrowFileException(errno, m_path);
}

void CFile::SetPermissions(unsigned mode) {
    VOBJ_VERIFY(m_fd >= 0);
    if (::fchmod(m_fd, static_cast<mode_t>(mode)) != 0)
        ThrowFileException(errno, m_path);
}

bool CFile::TryLock(bool exclusive) {
    VOBJ_VERIFY(m_fd >= 0);
    for (;;) {
        // LOCK_NB makes flock answer EWOULDBLOCK instead of waiting.
        if (::flock(m_fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            return true;
        if (errno == EWOULDBLOCK)
            return false;
        if (errno != EINTR)
            ThrowFileException(errno, m_path);
    }
}

void CFile::Lock(bool exclusive) {
    VOBJ_VERIFY(m_fd >= 0);
    while (::flock(m_fd, exclusive ? LOCK_EX : LOCK_SH) != 0)
        if (errno != EINTR)
            ThrowFileException(errno, m_path);
}

void CFile::Unlock() {
    VOBJ_VERIFY(m_fd >= 0);
    ::flock(m_fd, LOCK_UN);
}

bool CFile::RefersTo(const CUnicodeString& path) const {
    VOBJ_VERIFY(m_fd >= 0);
    struct stat open {};
    struct stat named {};
    if (::fstat(m_fd, &open) != 0 || ::stat(path.ToUtf8().c_str(), &named) != 0)
        return false;
    // Inode numbers are unique only within one device, so both values are compared.
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

CMemoryFile::CMemoryFile(size_t growthStep, CUnicodeString name)
    : m_growthStep(growthStep ? growthStep : 1024), m_name(std::move(name)) {}

CMemoryFile::CMemoryFile(std::string data, CUnicodeString name)
    : m_data(std::move(data)), m_growthStep(1024), m_name(std::move(name)) {}

size_t CMemoryFile::Read(void* buffer, size_t size) {
    // Seek may have put the position past the end; leaving here also keeps the subtraction below
    // from wrapping.
    if (m_position >= m_data.size())
        return 0;
    size_t n = std::min(size, m_data.size() - m_position);
    std::memcpy(buffer, m_data.data() + m_position, n);
    m_position += n;
    return n;
}

void CMemoryFile::Write(const void* data, size_t size) {
    size_t end = m_position + size;
    if (end > m_data.size()) {
        // With capacity 1024 and step 1024, a write ending at 1100 reserves 2048, one ending at
        // 5000 reserves 5000. This spares a reallocation for each small write.
        if (end > m_data.capacity())
            m_data.reserve(std::max(end, m_data.capacity() + m_growthStep));
        // Bytes between the old end and a position beyond it become zeros.
        m_data.resize(end);
    }
    std::memcpy(m_data.data() + m_position, data, size);
    m_position = end;
}

int64_t CMemoryFile::Seek(int64_t offset, int whence) {
    int64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<int64_t>(m_position)
                                        : static_cast<int64_t>(m_data.size());
    int64_t pos = base + offset;
    if (pos < 0)
        ThrowFileException(EINVAL, m_name);
    // A position past the end is allowed; the data grows at the next Write.
    m_position = static_cast<size_t>(pos);
    return pos;
}

std::string CMemoryFile::DetachData() {
    // Reset together with the data, so the emptied file can be written again from its start.
    m_position = 0;
    return std::exchange(m_data, {});
}

} // namespace VObj

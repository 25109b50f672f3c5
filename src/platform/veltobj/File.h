#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <string>

namespace VObj {

// A sequential, seekable byte file. Failures raise CFileException with the
// file's name.
class CBaseFile {
public:
    virtual ~CBaseFile();

    // Reads up to size bytes; answers how many were read (0 at the end).
    virtual size_t Read(void* buffer, size_t size) = 0;
    virtual void Write(const void* data, size_t size) = 0;
    virtual int64_t Seek(int64_t offset, int whence) = 0; // SEEK_SET, SEEK_CUR, SEEK_END
    virtual int64_t GetPosition() const = 0;
    virtual int64_t GetLength() const = 0;
    virtual void Flush() {}
    virtual void Close() {}
    virtual CUnicodeString GetFileName() const = 0;

    void SeekToBegin() { Seek(0, 0); }
    int64_t SeekToEnd() { return Seek(0, 2); }
    // Reads exactly size bytes or raises (a short file is a damaged file).
    void ReadExact(void* buffer, size_t size);
};

// A file on disk over a POSIX descriptor.
class CFile : public CBaseFile {
public:
    enum TOpenFlags : unsigned {
        modeRead = 0x1,
        modeWrite = 0x2,
        modeReadWrite = 0x3,
        modeCreate = 0x4,     // create when missing, emptied unless modeNoTruncate
        modeNoTruncate = 0x8, // with modeCreate: keep an existing file's content
        modeExclusive = 0x10, // with modeCreate: fail when the file exists
        lockExclusive = 0x20, // take an exclusive advisory lock, waiting for it
        lockShared = 0x40,    // take a shared advisory lock, waiting for it
    };

    CFile() = default;
    CFile(const CUnicodeString& path, unsigned flags, unsigned mode = 0644) {
        Open(path, flags, mode);
    }
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    void Open(const CUnicodeString& path, unsigned flags, unsigned mode = 0644);
    // Like Open, but answers false with errno kept instead of raising.
    bool TryOpen(const CUnicodeString& path, unsigned flags, unsigned mode = 0644);
    bool IsOpen() const { return m_fd >= 0; }

    size_t Read(void* buffer, size_t size) override;
    void Write(const void* data, size_t size) override;
    int64_t Seek(int64_t offset, int whence) override;
    int64_t GetPosition() const override;
    int64_t GetLength() const override;
    void Flush() override; // fsync
    void Close() override;
    void SetLength(int64_t length);
    // Permission bits of the open file (a temporary file made 0600 that
    // becomes a file for others to read).
    void SetPermissions(unsigned mode);
    CUnicodeString GetFileName() const override { return m_path; }

    // Advisory lock of the whole file (flock); TryLock answers false when
    // another holder has it.
    bool TryLock(bool exclusive);
    void Lock(bool exclusive);
    void Unlock();
    // Whether the path still names this open file (same device and inode):
    // false once the file was renamed over or removed. A holder of a lock
    // checks it after waiting, because a waiter's lock on a replaced file
    // guards nothing.
    bool RefersTo(const CUnicodeString& path) const;

private:
    int m_fd = -1;
    CUnicodeString m_path;
};

// A file in memory; the data grows by at least the growth step.
class CMemoryFile : public CBaseFile {
public:
    explicit CMemoryFile(size_t growthStep = 1024, CUnicodeString name = u"memory");
    CMemoryFile(std::string data, CUnicodeString name = u"memory");

    size_t Read(void* buffer, size_t size) override;
    void Write(const void* data, size_t size) override;
    int64_t Seek(int64_t offset, int whence) override;
    int64_t GetPosition() const override { return static_cast<int64_t>(m_position); }
    int64_t GetLength() const override { return static_cast<int64_t>(m_data.size()); }
    CUnicodeString GetFileName() const override { return m_name; }

    const std::string& GetData() const { return m_data; }
    std::string DetachData();

private:
    std::string m_data;
    size_t m_position = 0;
    size_t m_growthStep;
    CUnicodeString m_name;
};

} // namespace VObj

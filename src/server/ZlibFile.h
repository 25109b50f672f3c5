#pragma once

#include "platform/veltobj/File.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zlib {

// A streaming zlib file over another file: in direction 0 it inflates what
// it reads from the underlying file, in direction 1 it deflates what is
// written to it into the underlying file. A zlib stream followed by more
// data is read on as a further stream. The underlying file is not owned
// and must outlive the open state.
//
// Failures: a wrong call (reading while writing, an open file opened
// again, a level above 9) is an internal error; corrupt data raises
// CFileException(EBADMSG) with the underlying file's name; running out of
// memory the memory exception. Seeking goes forward only (ESPIPE
// otherwise, ENODATA past the end when reading); the length cannot be
// known or set (ENOTSUP).
class CZlibFile : public VObj::CBaseFile {
public:
    enum TDirection { dRead = 0, dWrite = 1 };
    static constexpr size_t kMinBufferSize = 4096;

    explicit CZlibFile(size_t bufferSize = kMinBufferSize);
    CZlibFile(VObj::CBaseFile& file, int direction, size_t bufferSize = kMinBufferSize);
    // Closes an open file; a failure there becomes a warning.
    ~CZlibFile() override;
    CZlibFile(const CZlibFile&) = delete;
    CZlibFile& operator=(const CZlibFile&) = delete;

    void Open(VObj::CBaseFile& file, int direction);
    bool IsOpen() const { return m_file != nullptr; }
    // Below 0 the zlib default; 0 to 9.
    void SetLevel(int level);

    size_t Read(void* buffer, size_t size) override;
    void Write(const void* data, size_t size) override;
    int64_t Seek(int64_t offset, int whence) override;
    int64_t GetPosition() const override;
    int64_t GetLength() const override;
    void SetLength(int64_t length);
    // Writes what the deflater holds (sync flush).
    void Flush() override;
    // Finishes the stream when writing, then ends it.
    void Close() override;
    // Ends the stream without writing anything more.
    void Abort();
    VObj::CUnicodeString GetFileName() const override;
    // Writing: always true. Reading: whether no byte is left (reads one
    // byte ahead).
    bool IsEof();

private:
    struct CStream;

    void Check(int result, bool finalFlush = true) const;
    void Deflate(int flush);
    void End();
    size_t ReadRaw(char* buffer, size_t size);

    std::unique_ptr<CStream> m_stream;
    VObj::CBaseFile* m_file = nullptr;
    int m_direction = dRead;
    int m_level = -1;
    std::string m_buffer;
    uint64_t m_position = 0;
    bool m_hasLookAhead = false;
    char m_lookAhead = 0;
    bool m_midStream = false; // reading: input taken since the last stream ended
};

} // namespace Zlib

/*
 * Presents zlib data inside another file as a sequential file of its own. Open picks one
 * direction: reads pull compressed blocks from m_file through m_buffer into inflate, writes push
 * the output of deflate through the same buffer to m_file. m_position counts uncompressed bytes,
 * including one that IsEof has fetched ahead. A written stream is complete only after Close, which
 * adds its end; Abort leaves that out. The underlying file is borrowed, must stay alive while this
 * one is open, and is not closed here.
 */
#include "server/ZlibFile.h"

#include "platform/veltobj/Warning.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Zlib {

// Started tells End whether zlib holds memory to release, so that it is released once.
struct CZlibFile::CStream {
    z_stream Z{};
    bool Started = false;
};

CZlibFile::CZlibFile(size_t bufferSize)
    : m_stream(std::make_unique<CStream>()), m_buffer(std::max(bufferSize, kMinBufferSize), '\0') {}

CZlibFile::CZlibFile(VObj::CBaseFile& file, int direction, size_t bufferSize)
    : CZlibFile(bufferSize) {
    Open(file, direction);
}

// Close can raise while writing the end of the stream, and a destructor must not, so errors become
// warnings; call Close directly to learn of them.
CZlibFile::~CZlibFile() {
    if (!IsOpen())
        return;
    try {
        Close();
    } catch (const VObj::CException& error) {
        VObj::Warning(error);
    } catch (...) {
        VObj::WarningForCurrentException();
    }
}

void CZlibFile::Check(int result, bool finalFlush) const {
    if (result == Z_OK || result == Z_STREAM_END)
        return;
    if (result == Z_BUF_ERROR && !finalFlush)
        return; // nothing to do is no failure while the stream goes on
    if (result == Z_MEM_ERROR)
        VObj::ThrowMemoryException();
    VObj::ThrowFileException(EBADMSG, m_file ? m_file->GetFileName() : VObj::CUnicodeString());
}

void CZlibFile::Open(VObj::CBaseFile& file, int direction) {
    VOBJ_VERIFY(!IsOpen());
    VOBJ_VERIFY(direction == dRead || direction == dWrite);
    // A cleared z_stream selects zlib's default allocator and has avail_in 0, so the first read
    // fetches from the file.
    m_stream->Z = z_stream{};
    m_file = &file;
    m_direction = direction;
    int result =
        direction == dRead ? inflateInit(&m_stream->Z) : deflateInit(&m_stream->Z, m_level);
    if (result != Z_OK) {
        m_file = nullptr;
        Check(result);
    }
    m_stream->Started = true;
    m_position = 0;
    m_hasLookAhead = false;
    m_midStream = false;
}

void CZlibFile::SetLevel(int level) {
    VOBJ_VERIFY(level <= 9);
    // Any negative level becomes -1, zlib's default; the value is also kept for later Open calls.
    m_level = level < 0 ? -1 : level;
    if (IsOpen() && m_direction == dWrite) {
        // Whatever was compressed so far goes out with the old level.
        m_stream->Z.next_in = nullptr;
        m_stream->Z.avail_in = 0;
        for (;;) {
            m_stream->Z.next_out = reinterpret_cast<Bytef*>(m_buffer.data());
            m_stream->Z.avail_out = static_cast<uInt>(m_buffer.size());
            int result = deflateParams(&m_stream->Z, m_level, Z_DEFAULT_STRATEGY);
            size_t produced = m_buffer.size() - m_stream->Z.avail_out;
            if (produced > 0)
                m_file->Write(m_buffer.data(), produced);
            // Z_BUF_ERROR with output means the buffer was too small, so another round follows;
            // without output a further round would gain nothing and the loop ends.
            if (result != Z_BUF_ERROR || produced == 0) {
                Check(result, false);
                break;
            }
        }
    }
}

size_t CZlibFile::ReadRaw(char* out, size_t size) {
    z_stream& z = m_stream->Z;
    size_t done = 0;
    while (done < size) {
        if (z.avail_in == 0) {
            size_t got = m_file->Read(m_buffer.data(), m_buffer.size());
            if (got == 0) {
                if (m_midStream) // the data ends inside a stream
                    Check(Z_DATA_ERROR);
                break;
            }
            // Set as soon as bytes arrive, so a file that stops before Z_STREAM_END raises, while
            // an empty file simply reads as empty.
            m_midStream = true;
            z.next_in = reinterpret_cast<Bytef*>(m_buffer.data());
            z.avail_in = static_cast<uInt>(got);
        }
        z.next_out = reinterpret_cast<Bytef*>(out + done);
        z.avail_out = static_cast<uInt>(std::min<size_t>(size - done, 1u << 30));
        int result = inflate(&z, Z_NO_FLUSH);
        done = static_cast<size_t>(reinterpret_cast<char*>(z.next_out) - out);
        if (result == Z_STREAM_END) {
            // Data that follows is read as a further stream.
            Check(inflateReset(&z));
            // With input left over, the next stream has already begun; with none, the end of the
            // file is a proper end.
            m_midStream = z.avail_in > 0;
            continue;
        }
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR)
            Check(Z_DATA_ERROR);
        Check(result, false);
    }
    return done;
}

size_t CZlibFile::Read(void* buffer, size_t size) {
    VOBJ_VERIFY(IsOpen() && m_direction == dRead);
    if (size == 0)
        return 0;
    VOBJ_VERIFY(buffer != nullptr);
    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    if (m_hasLookAhead) {
        out[done++] = m_lookAhead;
        m_hasLookAhead = false;
    }
    size_t got = ReadRaw(out + done, size - done);
    // IsEof has already counted the look-ahead byte, so just the new bytes are added: at
    // m_position 11 with one byte ahead, reading 5 fetches 4 and gives 15.
    m_position += got;
    return done + got;
}

void CZlibFile::Deflate(int flush) {
    z_stream& z = m_stream->Z;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(m_buffer.data());
        z.avail_out = static_cast<uInt>(m_buffer.size());
        int result = deflate(&z, flush);
        size_t produced = m_buffer.size() - z.avail_out;
        if (produced > 0)
            m_file->Write(m_buffer.data(), produced);
        if (result == Z_STREAM_END)
            return;
        Check(result, flush == Z_FINISH);
        // A full buffer may hide more output, so the loop goes on; without a flush, all input must
        // be taken as well. The extra call this can cause may give Z_BUF_ERROR, which Check lets
        // pass.
        if (z.avail_out != 0 && (flush != Z_NO_FLUSH || z.avail_in == 0))
            return;
    }
}

void CZlibFile::Write(const void* data, size_t size) {
    VOBJ_VERIFY(IsOpen() && m_direction == dWrite);
    if (size == 0)
        return;
    VOBJ_VERIFY(data != nullptr);
    const auto* in = static_cast<const Bytef*>(data);
    while (size > 0) {
        // zlib counts input in uInt, so large blocks go in pieces: 3 GiB makes three rounds of 1
        // GiB.
        uInt piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        m_stream->Z.next_in = const_cast<Bytef*>(in);
        m_stream->Z.avail_in = piece;
        Deflate(Z_NO_FLUSH);
        in += piece;
        size -= piece;
        m_position += piece;
    }
}

int64_t CZlibFile::Seek(int64_t offset, int whence) {
    VOBJ_VERIFY(IsOpen());
    // Movement is forward only, and SEEK_END is refused. From 100, a seek to 5000 covers 4900
    // bytes in steps of 4096 and 804, discarding them when reading and writing zeros otherwise.
    int64_t target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? GetPosition() + offset : -1;
    if (whence == SEEK_END || target < GetPosition())
        VObj::ThrowFileException(ESPIPE, GetFileName());
    char scratch[4096];
    while (GetPosition() < target) {
        size_t step = static_cast<size_t>(std::min<int64_t>(target - GetPosition(), 4096));
        if (m_direction == dRead) {
            if (Read(scratch, step) < step)
                VObj::ThrowFileException(ENODATA, GetFileName());
        } else {
            std::memset(scratch, 0, step);
            Write(scratch, step);
        }
    }
    return GetPosition();
}

int64_t CZlibFile::GetPosition() const {
    return static_cast<int64_t>(m_position) - (m_hasLookAhead ? 1 : 0);
}

int64_t CZlibFile::GetLength() const {
    VOBJ_VERIFY(IsOpen());
    VObj::ThrowFileException(ENOTSUP, GetFileName());
}

void CZlibFile::SetLength(int64_t) {
    VOBJ_VERIFY(IsOpen());
    VObj::ThrowFileException(ENOTSUP, GetFileName());
}

void CZlibFile::Flush() {
    VOBJ_VERIFY(IsOpen());
    if (m_direction == dWrite) {
        m_stream->Z.next_in = nullptr;
        m_stream->Z.avail_in = 0;
        // Z_SYNC_FLUSH brings out the pending output, so what was written so far can be unpacked,
        // while the stream stays open for more.
        Deflate(Z_SYNC_FLUSH);
    }
}

void CZlibFile::End() {
    if (m_stream->Started) {
        if (m_direction == dRead)
            inflateEnd(&m_stream->Z);
        else
            deflateEnd(&m_stream->Z);
        m_stream->Started = false;
    }
    m_file = nullptr;
    m_position = 0;
    m_hasLookAhead = false;
}

void CZlibFile::Close() {
    if (!IsOpen())
        return;
    if (m_direction == dWrite) {
        try {
            m_stream->Z.next_in = nullptr;
            m_stream->Z.avail_in = 0;
            Deflate(Z_FINISH);
        } catch (...) {
            // The state is released even when the last write fails, so the destructor does not try
            // to finish the stream again.
            End();
            throw;
        }
    }
    End();
}

void CZlibFile::Abort() {
    End();
}

VObj::CUnicodeString CZlibFile::GetFileName() const {
    return m_file ? m_file->GetFileName() : VObj::CUnicodeString();
}

bool CZlibFile::IsEof() {
    VOBJ_VERIFY(IsOpen());
    if (m_direction == dWrite)
        return true;
    if (m_hasLookAhead)
        return false;
    char byte;
    // Only fetching a byte can tell, since the stream's trailer may still be unread after its last
    // data byte.
    if (ReadRaw(&byte, 1) == 0)
        return true;
    m_lookAhead = byte;
    m_hasLookAhead = true;
    ++m_position;
    return false;
}

} // namespace Zlib

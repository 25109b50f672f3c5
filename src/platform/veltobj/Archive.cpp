/*
 * Turns typed values into bytes and back through one buffer in front of a file. Storing gathers
 * bytes until the next piece does not fit and then writes them out; loading refills the buffer
 * once it is used up. The typed operators all come down to WriteBytes and ReadBytes, which hold
 * the buffer logic and the check for the end of data. Stored bytes may stay in the buffer until
 * Flush or Close, so close before using the file's contents.
 */
#include "platform/veltobj/Archive.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/veltobj.h"

#include <cstring>

namespace VObj {

// A size of 0 becomes 4096, since an empty buffer could never be filled and every load would look
// finished.
CArchive::CArchive(CBaseFile& file, TDirection direction, size_t bufferSize)
    : m_file(file), m_direction(direction), m_buffer(bufferSize ? bufferSize : 4096, '\0') {}

CArchive::~CArchive() {
    // A store that was not closed is flushed here; errors cannot leave a
    // destructor, so callers that care call Close.
    if (!m_closed && IsStoring()) {
        try {
            Flush();
        } catch (...) {
        }
    }
}

void CArchive::RaiseBadArchive() const {
    GenerateCheck(ERR_BAD_ARCHIVE, m_file.GetFileName());
}

void CArchive::Flush() {
    if (IsStoring() && m_bufferSize > 0) {
        size_t n = m_bufferSize;
        // Reset before the write, so after a failed write the destructor does not try the same
        // bytes again.
        m_bufferSize = 0;
        m_file.Write(m_buffer.data(), n);
    }
}

void CArchive::Close() {
    if (m_closed)
        return;
    Flush();
    m_closed = true;
}

size_t CArchive::FillBuffer() {
    m_bufferPos = 0;
    m_bufferSize = m_file.Read(m_buffer.data(), m_buffer.size());
    return m_bufferSize;
}

// May refill the buffer, which moves the file's position ahead of what the caller has consumed.
bool CArchive::IsEof() {
    VOBJ_VERIFY(IsLoading());
    return m_bufferPos >= m_bufferSize && FillBuffer() == 0;
}

int64_t CArchive::RemainingBytes() {
    // Unread buffered bytes count too, as the file is already past them. With 100 bytes in the
    // file, 40 buffered and 10 of them consumed: 30 + 100 - 40 = 90.
    return static_cast<int64_t>(m_bufferSize - m_bufferPos) + m_file.GetLength() -
           m_file.GetPosition();
}

void CArchive::WriteBytes(const void* data, size_t size) {
    VOBJ_VERIFY(IsStoring() && !m_closed);
    const char* in = static_cast<const char*>(data);
    // A block as large as the buffer bypasses it; flushing first keeps the bytes in order.
    if (size >= m_buffer.size()) {
        Flush();
        m_file.Write(in, size);
        return;
    }
    // With 4090 of 4096 bytes waiting, 8 more force a flush and then start at 0.
    if (m_bufferSize + size > m_buffer.size())
        Flush();
    std::memcpy(m_buffer.data() + m_bufferSize, in, size);
    m_bufferSize += size;
}

void CArchive::ReadBytes(void* data, size_t size) {
    VOBJ_VERIFY(IsLoading());
    char* out = static_cast<char*>(data);
    while (size > 0) {
        // A value may span several fills; running out midway raises with part of the output
        // already written.
        if (m_bufferPos >= m_bufferSize && FillBuffer() == 0)
            RaiseBadArchive();
        size_t n = std::min(size, m_bufferSize - m_bufferPos);
        std::memcpy(out, m_buffer.data() + m_bufferPos, n);
        m_bufferPos += n;
        out += n;
        size -= n;
    }
}

CArchive& CArchive::WriteInt(uint64_t value, size_t size) {
    uint8_t bytes[8];
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    WriteBytes(bytes, size);
    return *this;
}

CArchive& CArchive::operator<<(bool v) {
    return WriteInt(v ? 1 : 0, 1);
}

CArchive& CArchive::operator<<(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return WriteInt(bits, 8);
}

CArchive& CArchive::operator<<(const CUnicodeString& v) {
    // Counts UTF-16 units, not bytes: a string of 3 units takes 4 + 6 = 10 bytes.
    WriteInt(static_cast<uint32_t>(v.Length()), 4);
    std::string bytes;
    bytes.resize(static_cast<size_t>(v.Length()) * 2);
    for (int i = 0; i < v.Length(); ++i) {
        bytes[2 * i] = static_cast<char>(v[i] & 0xff);
        bytes[2 * i + 1] = static_cast<char>(v[i] >> 8);
    }
    WriteBytes(bytes.data(), bytes.size());
    return *this;
}

CArchive& CArchive::operator>>(bool& v) {
    uint8_t b = 0;
    ReadInt(b);
    if (b > 1)
        RaiseBadArchive();
    v = b == 1;
    return *this;
}

CArchive& CArchive::operator>>(double& v) {
    uint64_t bits = 0;
    ReadInt(bits);
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

CArchive& CArchive::operator>>(CUnicodeString& v) {
    int32_t length = 0;
    ReadInt(length);
    // The length is checked against the data left before anything is
    // allocated, so a damaged count cannot ask for gigabytes.
    if (length < 0 || static_cast<int64_t>(length) * 2 > RemainingBytes())
        RaiseBadArchive();
    std::string bytes(static_cast<size_t>(length) * 2, '\0');
    ReadBytes(bytes.data(), bytes.size());
    // Each byte passes through uint8_t because a negative char would spread its sign into the high
    // half. v is assigned only after everything was read.
    std::u16string text(static_cast<size_t>(length), u'\0');
    for (int32_t i = 0; i < length; ++i)
        text[static_cast<size_t>(i)] = static_cast<char16_t>(
            static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    v = CUnicodeString(std::move(text));
    return *this;
}

bool CArchive::ReadUnicodeString(CUnicodeString& v) {
    // Only an end right before the string is a normal end; a cut-off count or text raises.
    if (IsEof())
        return false;
    *this >> v;
    return true;
}

void CArchive::SerializeVersion(int32_t& version, int32_t maxVersion) {
    if (IsStoring()) {
        *this << version;
        return;
    }
    // Read into a local, so a refused version leaves the caller's value unchanged.
    int32_t stored = 0;
    *this >> stored;
    if (stored <= 0 || stored > maxVersion)
        GenerateCheck(ERR_BAD_ARCHIVE_VERSION, m_file.GetFileName());
    version = stored;
}

} // namespace VObj

#pragma once

#include "platform/veltobj/File.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <string>

namespace VObj {

// Binary archive over a file: little-endian numbers, bools as one byte,
// strings as a 32-bit count of UTF-16 units followed by the units. Reading
// past the end or a value that cannot be right (a bool byte other than 0
// or 1, a string longer than the data left) raises ERR_BAD_ARCHIVE with the
// file's name. The archive does not own the file; Close flushes what was
// written.
class CArchive {
public:
    enum TDirection { Load, Store };

    CArchive(CBaseFile& file, TDirection direction, size_t bufferSize = 4096);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_direction == Load; }
    bool IsStoring() const { return m_direction == Store; }
    CUnicodeString GetFileName() const { return m_file.GetFileName(); }
    // True when a load has consumed every byte.
    bool IsEof();
    void Flush();
    void Close();

    void WriteBytes(const void* data, size_t size);
    void ReadBytes(void* data, size_t size);

    CArchive& operator<<(bool v);
    CArchive& operator<<(int8_t v) { return WriteInt(static_cast<uint8_t>(v), 1); }
    CArchive& operator<<(uint8_t v) { return WriteInt(v, 1); }
    CArchive& operator<<(int16_t v) { return WriteInt(static_cast<uint16_t>(v), 2); }
    CArchive& operator<<(uint16_t v) { return WriteInt(v, 2); }
    CArchive& operator<<(int32_t v) { return WriteInt(static_cast<uint32_t>(v), 4); }
    CArchive& operator<<(uint32_t v) { return WriteInt(v, 4); }
    CArchive& operator<<(int64_t v) { return WriteInt(static_cast<uint64_t>(v), 8); }
    CArchive& operator<<(uint64_t v) { return WriteInt(v, 8); }
    CArchive& operator<<(double v);
    CArchive& operator<<(const CUnicodeString& v);

    CArchive& operator>>(bool& v);
    CArchive& operator>>(int8_t& v) { return ReadInt(v); }
    CArchive& operator>>(uint8_t& v) { return ReadInt(v); }
    CArchive& operator>>(int16_t& v) { return ReadInt(v); }
    CArchive& operator>>(uint16_t& v) { return ReadInt(v); }
    CArchive& operator>>(int32_t& v) { return ReadInt(v); }
    CArchive& operator>>(uint32_t& v) { return ReadInt(v); }
    CArchive& operator>>(int64_t& v) { return ReadInt(v); }
    CArchive& operator>>(uint64_t& v) { return ReadInt(v); }
    CArchive& operator>>(double& v);
    CArchive& operator>>(CUnicodeString& v);

    void WriteUnicodeString(const CUnicodeString& v) { *this << v; }
    // False at the end of the data (nothing read); raises on a damaged string.
    bool ReadUnicodeString(CUnicodeString& v);

    // Writes the version, or reads it and refuses 0, negative values and
    // values above maxVersion (ERR_BAD_ARCHIVE_VERSION).
    void SerializeVersion(int32_t& version, int32_t maxVersion = 0x7fffffff);

    [[noreturn]] void RaiseBadArchive() const;

private:
    template <typename T>
    CArchive& ReadInt(T& v) {
        uint8_t bytes[sizeof(T)];
        ReadBytes(bytes, sizeof(T));
        uint64_t value = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
        v = static_cast<T>(value);
        return *this;
    }
    CArchive& WriteInt(uint64_t value, size_t size);
    size_t FillBuffer();
    int64_t RemainingBytes();

    CBaseFile& m_file;
    TDirection m_direction;
    std::string m_buffer;
    size_t m_bufferPos = 0;  // next byte to read (load)
    size_t m_bufferSize = 0; // valid bytes (load) or bytes waiting (store)
    bool m_closed = false;
};

} // namespace VObj

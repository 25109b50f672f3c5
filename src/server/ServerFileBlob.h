#pragma once

#include "platform/veltobj/File.h"

#include <cstdint>
#include <string>

// A file as the Bytes of the web service's File record: either the file's
// bytes unchanged, or "ZLIB" followed by one zlib stream of them.
struct CServerFileBlob {
    std::string Data;

    int64_t GetLength() const { return static_cast<int64_t>(Data.size()); }
    bool IsEmpty() const { return Data.empty(); }
};

// A received block expands to at most this many times the largest block
// that may be sent (Controller\Soap\MaxBlobSize).
inline constexpr int64_t kMaxBlobExpansion = 16;

// Reads the whole file (from its start; its position is restored) into the
// block. With compress, the zlib form (level 1) is taken when it is smaller
// than the file and than Controller\Soap\CompressBlobsNorm percent of it.
// A block of MaxBlobSize bytes or more raises
// ERR_PL_SOAP_FILE_SIZE_IS_TOO_LARGE (sizes in whole megabytes). A null
// file gives an empty block.
void PackSoapFile(CServerFileBlob& block, VObj::CBaseFile* file, bool compress);

// Writes the block to the file, expanded when it is in the zlib form
// (longer than the 4 bytes "ZLIB" and starting with them), then seeks the
// file to its start. An empty block writes nothing. Corrupt compressed data
// raises CFileException(EBADMSG); expansion beyond kMaxBlobExpansion times
// MaxBlobSize raises ERR_PL_SOAP_FILE_EXPANDS_TOO_FAR. What was written
// before a failure stays in the file: callers write to a temporary file.
void UnpackSoapFile(const CServerFileBlob& block, VObj::CBaseFile* file);

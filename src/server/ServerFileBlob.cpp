#include "server/ServerFileBlob.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/server.h"
#include "server/ServerSettings.h"
#include "server/ZlibFile.h"

#include <cstring>

namespace {

constexpr char kZlibPrefix[] = "ZLIB";
constexpr size_t kPrefixLength = 4;
constexpr int64_t kMegabyte = 1048576;

} // namespace

void PackSoapFile(CServerFileBlob& block, VObj::CBaseFile* file, bool compress) {
    block.Data.clear();
    if (!file)
        return;
    int64_t position = file->GetPosition();
    int64_t length = file->GetLength();
    file->SeekToBegin();
    block.Data.resize(static_cast<size_t>(length));
    file->ReadExact(block.Data.data(), block.Data.size());
    file->Seek(position, SEEK_SET);

    int32_t norm = ServerSettings::GetCompressBlobsNorm();
    if (compress && norm > 0 && length > 0) {
        VObj::CMemoryFile packed(1024);
        packed.Write(kZlibPrefix, kPrefixLength);
        Zlib::CZlibFile deflater(packed, Zlib::CZlibFile::dWrite, 4096);
        deflater.SetLevel(1);
        deflater.Write(block.Data.data(), block.Data.size());
        deflater.Close();
        // 64-bit arithmetic: the percentage of a large file does not wrap.
        int64_t compressed = packed.GetLength();
        if (compressed < length && compressed * 100 / length < norm)
            block.Data = packed.DetachData();
    }
    int32_t maxBlobSize = ServerSettings::GetMaxBlobSize();
    if (block.GetLength() >= maxBlobSize)
        VObj::GenerateCheck(ERR_PL_SOAP_FILE_SIZE_IS_TOO_LARGE,
                            VObj::UnicodeStr(static_cast<uint64_t>(block.GetLength()) /
                                             static_cast<uint64_t>(kMegabyte)),
                            VObj::UnicodeStr(maxBlobSize / static_cast<int32_t>(kMegabyte)));
}

void UnpackSoapFile(const CServerFileBlob& block, VObj::CBaseFile* file) {
    if (block.IsEmpty())
        return;
    VOBJ_VERIFY(file != nullptr);
    if (block.Data.size() > kPrefixLength &&
        std::memcmp(block.Data.data(), kZlibPrefix, kPrefixLength) == 0) {
        int64_t limit = std::max<int64_t>(ServerSettings::GetMaxBlobSize(), 1) * kMaxBlobExpansion;
        VObj::CMemoryFile packed(block.Data.substr(kPrefixLength), file->GetFileName());
        Zlib::CZlibFile inflater(packed, Zlib::CZlibFile::dRead, 4096);
        char piece[4096];
        int64_t total = 0;
        while (size_t got = inflater.Read(piece, sizeof(piece))) {
            total += static_cast<int64_t>(got);
            if (total > limit) {
                inflater.Abort();
                VObj::GenerateCheck(ERR_PL_SOAP_FILE_EXPANDS_TOO_FAR,
                                    VObj::UnicodeStr(limit / kMegabyte));
            }
            file->Write(piece, got);
        }
        inflater.Close();
    } else {
        file->Write(block.Data.data(), block.Data.size());
    }
    file->SeekToBegin();
}

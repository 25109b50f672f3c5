/*
 * Finds the codec for a format code or for a file's first bytes, checks sizes and resolutions read
 * from files, and gets output onto disk. COnePageSink holds the encoded page in memory until
 * Finish, while CTemporaryOutput streams into a temporary file that Commit renames over the
 * target.
 */
#include "platform/pixmere/FormatCodec.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/image.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Image {

void RaiseInvalidFile(const VObj::CUnicodeString& name) {
    VObj::GenerateCheck(ERR_IMAGE_INVALID_IMAGE_FILE, name);
}

void RaiseUnsupportedFile(const VObj::CUnicodeString& name) {
    VObj::GenerateCheck(ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT, name);
}

void CheckImageSize(const VObj::CUnicodeString& name, int64_t width, int64_t height,
                    int32_t colorType) {
    if (width < 1 || height < 1)
        RaiseInvalidFile(name);
    // The side limits come first, so DecodedBytes multiplies only values already bounded by
    // MaxDimension.
    if (width > MaxDimension || height > MaxDimension ||
        DecodedBytes(width, height, colorType) > MaxDecodedBytes)
        VObj::GenerateCheck(ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG, name);
}

int32_t CheckedResolution(const VObj::CUnicodeString& name, double dpi) {
    // Written as a negation because comparisons with NaN are false, which sends NaN here too.
    if (!(dpi >= 0 && dpi <= 65535))
        RaiseUnsupportedFile(name);
    return static_cast<int32_t>(std::lround(dpi));
}

CPageSink::~CPageSink() = default;
CFormatCodec::~CFormatCodec() = default;

const CFormatCodec* FindCodec(int32_t code) {
    switch (code) {
    case fcBmp:
        return &BmpCodec();
    case fcDcx:
        return &DcxCodec();
    case fcGif:
        return &GifCodec();
    case fcJpeg:
        return &JpegCodec();
    case fcJpeg2k:
        return &Jpeg2kCodec();
    case fcPcx:
        return &PcxCodec();
    case fcPng:
        return &PngCodec();
    case fcTiff:
        return &TiffCodec();
    default:
        return nullptr;
    }
}

namespace {

bool StartsWith(std::string_view head, std::string_view magic) {
    // A head shorter than the magic gives a shorter substr, which compares unequal.
    return head.substr(0, magic.size()) == magic;
}

} // namespace

int32_t SniffFormat(std::string_view head, const VObj::CUnicodeString& path) {
    // Formats we only name come first, so that they are reported as
    // unsupported instead of unrecognised.
    if (StartsWith(head, "%PDF"))
        return fcPdf;
    if (StartsWith(head, "AT&TFORM"))
        return fcDjVu;
    if (StartsWith(head, std::string_view("\x97JB2\r\n\x1a\n", 8)))
        return fcJbig2;
    // ZIP archives of many kinds start like this, so the extension decides; the others return 0
    // without asking the codecs.
    if (StartsWith(head, std::string_view("PK\x03\x04", 4))) {
        const VObj::CUnicodeString ext = VObj::FileSystem::GetExt(path).Lower();
        return ext == u"xps" || ext == u"oxps" ? fcXps : 0;
    }
    // The first codec to accept wins, so the order matters wherever two could accept the same
    // bytes.
    for (int32_t code : {fcTiff, fcDcx, fcJpeg, fcPng, fcBmp, fcGif, fcJpeg2k, fcPcx})
        if (FindCodec(code)->Sniff(head))
            return code;
    return 0;
}

void COnePageSink::AddPage(PIX* pix, const CSaveSettings& settings) {
    if (m_hasPage)
        VObj::GenerateCheck(ERR_IMAGE_ONE_PAGE_FORMAT, m_path);
    // If encoding throws, m_hasPage stays false and Finish writes nothing.
    m_bytes = m_encode(pix, settings, m_path);
    m_hasPage = true;
}

void COnePageSink::Finish() {
    if (m_hasPage)
        VObj::FileSystem::WriteFileAtomic(m_path, m_bytes);
}

CTemporaryOutput::CTemporaryOutput(VObj::CUnicodeString target) : m_target(std::move(target)) {
    VObj::CUnicodeString folder = VObj::FileSystem::GetDir(m_target);
    // A bare name such as scan.tif has no folder. The temporary file shares the target's folder
    // because rename cannot cross file systems.
    if (folder.IsEmpty())
        folder = u".";
    VObj::CUnicodeString path;
    m_fd = VObj::FileSystem::CreateTemporaryFile(folder, {}, path);
    m_tempPath = path.ToUtf8();
}

CTemporaryOutput::~CTemporaryOutput() {
    if (m_fd >= 0) {
        close(m_fd);
        unlink(m_tempPath.c_str());
    }
}

void CTemporaryOutput::WriteAt(int64_t offset, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // pwrite may take only a part: if 4096 of 10000 bytes go out, the next turn writes 5904 at
        // offset + 4096.
        const ssize_t written = pwrite(m_fd, bytes, size, offset);
        if (written < 0 && errno == EINTR)
            continue;
        // A zero result is reported as a full disk, since retrying could loop forever.
        if (written <= 0)
            VObj::ThrowFileException(written < 0 ? errno : ENOSPC, m_target);
        bytes += written;
        size -= static_cast<size_t>(written);
        offset += written;
    }
}

void CTemporaryOutput::Commit() {
    VOBJ_VERIFY(m_fd >= 0);
    // The data is flushed before the rename gives it the target's name. An error here leaves m_fd
    // set, so the destructor cleans up.
    if (fchmod(m_fd, 0644) != 0 || fsync(m_fd) != 0)
        VObj::ThrowFileException(errno, m_target);
    const int fd = m_fd;
    // Given up before close, so the destructor cannot close the number twice; from here on the
    // error paths unlink the file themselves.
    m_fd = -1;
    if (close(fd) != 0) {
        const int code = errno;
        unlink(m_tempPath.c_str());
        VObj::ThrowFileException(code, m_target);
    }
    if (rename(m_tempPath.c_str(), m_target.ToUtf8().c_str()) != 0) {
        const int code = errno;
        unlink(m_tempPath.c_str());
        VObj::ThrowFileException(code, m_target);
    }
}

} // namespace Image

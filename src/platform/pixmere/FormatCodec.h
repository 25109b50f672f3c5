#pragma once

#include "platform/pixmere/ImageTypes.h"
#include "platform/pixmere/Pix.h"
#include "platform/veltobj/UnicodeString.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The codecs behind the file formats: one CFormatCodec per format, which
// recognises, measures and decodes files, and makes page sinks that write
// them. Internal to the imaging layer.
namespace Image {

// The bytes of a file, read once at open.
struct CEncodedFile {
    VObj::CUnicodeString Name;
    std::string Bytes;

    std::string_view View() const { return Bytes; }
    const l_uint8* Data() const { return reinterpret_cast<const l_uint8*>(Bytes.data()); }
};

[[noreturn]] void RaiseInvalidFile(const VObj::CUnicodeString& name);
[[noreturn]] void RaiseUnsupportedFile(const VObj::CUnicodeString& name);
// Raises ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG or ERR_IMAGE_INVALID_IMAGE_FILE
// unless the size lies within MaxDimension and MaxDecodedBytes.
void CheckImageSize(const VObj::CUnicodeString& name, int64_t width, int64_t height,
                    int32_t colorType);
// A resolution from a file: rounded; 0 stays 0; beyond 65535 dpi, negative
// or not a number is an unsupported file.
int32_t CheckedResolution(const VObj::CUnicodeString& name, double dpi);

// TIFF compressions of the save modes.
enum TCompression : int32_t {
    cmNone,
    cmCcitt3,
    cmCcitt4,
    cmLzw,
    cmZip,
    cmPackBits,
    cmJpeg,
};

struct CSaveSettings {
    int32_t Mode = 0;
    int32_t Quality = 0; // 0: the codec's default
    TCompression Compression = cmNone;
};

// Receives the pages of one output file, each already in the colour of
// its save mode. The picture may be shared with an image: sinks only read it.
class CPageSink {
public:
    virtual ~CPageSink();
    virtual void AddPage(PIX* pix, const CSaveSettings& settings) = 0;
    // Completes the file and puts it in place.
    virtual void Finish() = 0;
};

class CFormatCodec {
public:
    virtual ~CFormatCodec();
    virtual bool Sniff(std::string_view head) const = 0;
    virtual int32_t CountPages(const CEncodedFile& file) const { return 1; }
    // True when ReadInfo decodes the page (the file object then keeps it).
    virtual bool InfoNeedsDecode() const { return false; }
    // Header values of a page; checks the size before anything is decoded.
    virtual CImageInfo ReadInfo(const CEncodedFile& file, int32_t page) const = 0;
    // The page in normalised form (Pix.h).
    virtual CPixOwner Decode(const CEncodedFile& file, int32_t page) const = 0;
    // Null for a format that is only read.
    virtual std::unique_ptr<CPageSink> CreateSink(const VObj::CUnicodeString& path) const {
        return nullptr;
    }
};

// The codecs of the readable formats, null for the other codes.
const CFormatCodec* FindCodec(int32_t code);
// The format of a file's first bytes (and, for XPS, its extension); 0 when
// none is known.
int32_t SniffFormat(std::string_view head, const VObj::CUnicodeString& path);

// The codecs, each defined beside its format's code.
const CFormatCodec& BmpCodec();
const CFormatCodec& GifCodec();
const CFormatCodec& PngCodec();
const CFormatCodec& JpegCodec();
const CFormatCodec& Jpeg2kCodec();
const CFormatCodec& PcxCodec();
const CFormatCodec& DcxCodec();
const CFormatCodec& TiffCodec();

// A PNG file decoded by libpng (messages routed, size checked first).
PIX* ReadPngFile(const CEncodedFile& file);
// The same for JPEG files through libjpeg; a file cut short is damaged.
PIX* ReadJpegFile(const CEncodedFile& file);

// A sink for formats of one page: Encode makes the file's bytes; a second
// page is ERR_IMAGE_ONE_PAGE_FORMAT; Finish writes the file atomically.
class COnePageSink : public CPageSink {
public:
    using TEncode = std::string (*)(PIX* pix, const CSaveSettings& settings,
                                    const VObj::CUnicodeString& path);
    COnePageSink(VObj::CUnicodeString path, TEncode encode)
        : m_path(std::move(path)), m_encode(encode) {}
    void AddPage(PIX* pix, const CSaveSettings& settings) override;
    void Finish() override;

private:
    VObj::CUnicodeString m_path;
    TEncode m_encode;
    bool m_hasPage = false;
    std::string m_bytes;
};

// A temporary file beside a target, streamed into and renamed over the
// target by Commit (after fsync); removed when destroyed uncommitted.
class CTemporaryOutput {
public:
    explicit CTemporaryOutput(VObj::CUnicodeString target);
    ~CTemporaryOutput();
    CTemporaryOutput(const CTemporaryOutput&) = delete;
    CTemporaryOutput& operator=(const CTemporaryOutput&) = delete;

    int Descriptor() const { return m_fd; }
    const VObj::CUnicodeString& Target() const { return m_target; }
    void WriteAt(int64_t offset, const void* data, size_t size);
    void Commit();

private:
    VObj::CUnicodeString m_target;
    std::string m_tempPath;
    int m_fd = -1;
};

} // namespace Image

// TIFF through libtiff: headers are read here, pages decoded by Leptonica,
// pages written here (one directory each, appended as they come).
#include "platform/pixmere/FormatCodec.h"

#include "platform/veltobj/Exception.h"

#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Image {

namespace {

// Read-only access to bytes in memory.
struct CMemoryStream {
    const char* Data;
    toff_t Size;
    toff_t Position = 0;
};

// Copies no more than what is left after Position: with Size 100 and Position 90, a request for 32
// bytes gets 10. At or past the end the answer is 0, so a truncated file reaches libtiff as a
// short read.
tmsize_t MemoryRead(thandle_t handle, void* buffer, tmsize_t size) {
    auto* s = static_cast<CMemoryStream*>(handle);
    if (size <= 0 || s->Position >= s->Size)
        return 0;
    const toff_t n = std::min<toff_t>(static_cast<toff_t>(size), s->Size - s->Position);
    std::memcpy(buffer, s->Data + s->Position, n);
    s->Position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t NoWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t MemorySeek(thandle_t handle, toff_t offset, int whence) {
    auto* s = static_cast<CMemoryStream*>(handle);
    const toff_t base = whence == SEEK_CUR ? s->Position : whence == SEEK_END ? s->Size : 0;
    s->Position = base + offset;
    return s->Position;
}

// Shared by the reader and the sink: neither the bytes in memory nor the descriptor of m_output is
// TIFFClose's to release.
int NoClose(thandle_t) {
    return 0;
}

toff_t MemorySize(thandle_t handle) {
    return static_cast<CMemoryStream*>(handle)->Size;
}

int MemoryMap(thandle_t handle, void** base, toff_t* size) {
    auto* s = static_cast<CMemoryStream*>(handle);
    *base = const_cast<char*>(s->Data);
    *size = s->Size;
    return 1;
}

void NoUnmap(thandle_t, void*, toff_t) {}

struct CTiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using CTiffOwner = std::unique_ptr<TIFF, CTiffCloser>;

// Keeps a file open for the length of one call. libtiff holds the address of Stream, so the object
// must not move, and Stream stands before Tiff so that it outlives TIFFClose. The file's bytes
// must outlive the reader too.
struct CTiffReader {
    CMemoryStream Stream;
    CTiffOwner Tiff;

    explicit CTiffReader(const CEncodedFile& file) : Stream{file.Bytes.data(), file.Bytes.size()} {
        Tiff.reset(TIFFClientOpen("memory", "rm", &Stream, MemoryRead, NoWrite, MemorySeek, NoClose,
                                  MemorySize, MemoryMap, NoUnmap));
        if (!Tiff)
            RaiseInvalidFile(file.Name);
    }
};

// True when each palette entry has equal red, green and blue; a palette of 4 bits has 1 << 4 = 16
// entries to compare. blackWhite is set only when the answer is true.
bool IsGreyColorMap(TIFF* tif, uint16_t bps, bool& blackWhite) {
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || bps > 8)
        return false;
    const int count = 1 << bps;
    for (int i = 0; i < count; ++i)
        if (r[i] != g[i] || g[i] != b[i])
            return false;
    // Entries are 16-bit and the high byte counts. 0 and 65535 give 0 and 255, in either order:
    // black and white. 0x3000 and 0xCF00 give 48 and 207, which also add up to 255, but 48 % 255
    // is not 0, so that palette is only grey.
    blackWhite = bps == 1 && ((r[0] >> 8) + (r[1] >> 8) == 255) && (r[0] >> 8) % 255 == 0;
    return true;
}

// Answers dots per inch: 100 per centimetre becomes 254. A missing tag or a unit of none, where
// the numbers give only an aspect ratio, answers 0.
double ResolutionField(TIFF* tif, ttag_t tag, uint16_t unit) {
    float value = 0;
    if (!TIFFGetField(tif, tag, &value) || unit == RESUNIT_NONE)
        return 0;
    return unit == RESUNIT_CENTIMETER ? value * 2.54 : value;
}

class CTiffCodec : public CFormatCodec {
public:
    // Accepts both byte orders of classic TIFF (the asterisk, 42) and of BigTIFF (the plus sign,
    // 43). The explicit length 4 keeps the zero byte in the pattern; a head shorter than 4 bytes
    // matches nothing.
    bool Sniff(std::string_view head) const override {
        return head.substr(0, 4) == std::string_view("II*\0", 4) ||
               head.substr(0, 4) == std::string_view("MM\0*", 4) ||
               head.substr(0, 4) == std::string_view("II+\0", 4) ||
               head.substr(0, 4) == std::string_view("MM\0+", 4);
    }

    int32_t CountPages(const CEncodedFile& file) const override {
        CTiffReader reader(file);
        const tdir_t count = TIFFNumberOfDirectories(reader.Tiff.get());
        if (count < 1)
            RaiseInvalidFile(file.Name);
        return static_cast<int32_t>(std::min<tdir_t>(count, 65535));
    }

    CImageInfo ReadInfo(const CEncodedFile& file, int32_t page) const override {
        CTiffReader reader(file);
        TIFF* tif = reader.Tiff.get();
        if (!TIFFSetDirectory(tif, static_cast<tdir_t>(page)))
            RaiseInvalidFile(file.Name);
        uint32_t width = 0, height = 0;
        // These values stand when a tag is missing, because TIFFGetField leaves its argument alone
        // when it fails: a page without a photometric tag counts as white-is-zero.
        uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, unit = RESUNIT_INCH;
        if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) ||
            !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
            RaiseInvalidFile(file.Name);
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        CImageInfo info;
        // Colour unless the tags prove less: only a grey palette, or a single sample with white or
        // black as zero, changes this.
        info.ColorType = ctColor;
        if (photometric == PHOTOMETRIC_PALETTE) {
            bool blackWhite = false;
            if (IsGreyColorMap(tif, bps, blackWhite))
                info.ColorType = blackWhite ? ctBlackWhite : ctGray;
        } else if (spp == 1 && (photometric == PHOTOMETRIC_MINISWHITE ||
                                photometric == PHOTOMETRIC_MINISBLACK)) {
            info.ColorType = bps == 1 ? ctBlackWhite : ctGray;
        }
        CheckImageSize(file.Name, width, height, info.ColorType);
        info.Width = static_cast<int32_t>(width);
        info.Height = static_cast<int32_t>(height);
        info.XResolution =
            CheckedResolution(file.Name, ResolutionField(tif, TIFFTAG_XRESOLUTION, unit));
        info.YResolution =
            CheckedResolution(file.Name, ResolutionField(tif, TIFFTAG_YRESOLUTION, unit));
        return info;
    }

    CPixOwner Decode(const CEncodedFile& file, int32_t page) const override {
        const CImageInfo info = ReadInfo(file, page);
        PIX* pix = pixReadMemTiff(file.Data(), file.Bytes.size(), page);
        if (!pix)
            RaiseInvalidFile(file.Name);
        CPixOwner result = NormalizePix(CPixOwner(pix));
        // ReadInfo has already reported the header's size to callers, so a page that decodes to
        // another size is treated as a broken file.
        if (pixGetWidth(result.get()) != info.Width || pixGetHeight(result.get()) != info.Height)
            RaiseInvalidFile(file.Name);
        pixSetResolution(result.get(), info.XResolution, info.YResolution);
        return result;
    }

    std::unique_ptr<CPageSink> CreateSink(const VObj::CUnicodeString& path) const override;
};

// Writing goes to the temporary file's descriptor, which libtiff must not close.
struct CFdStream {
    int Fd;
    toff_t Position = 0;
};

// libtiff reads back from the file it is writing, for one to link a new directory to the one
// before. pread works from Position and leaves the descriptor's own offset alone.
tmsize_t FdRead(thandle_t handle, void* buffer, tmsize_t size) {
    auto* s = static_cast<CFdStream*>(handle);
    const ssize_t n =
        pread(s->Fd, buffer, static_cast<size_t>(size), static_cast<off_t>(s->Position));
    if (n > 0)
        s->Position += static_cast<toff_t>(n);
    return n;
}

// Loops because pwrite may take only a part: of 8192 bytes 5000 may go first, then 3192 from where
// Position now stands. An interrupted call is repeated; another error or a zero count answers -1.
tmsize_t FdWrite(thandle_t handle, void* buffer, tmsize_t size) {
    auto* s = static_cast<CFdStream*>(handle);
    const char* bytes = static_cast<const char*>(buffer);
    tmsize_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(s->Fd, bytes + done, static_cast<size_t>(size - done),
                                 static_cast<off_t>(s->Position));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        done += n;
        s->Position += static_cast<toff_t>(n);
    }
    return done;
}

toff_t FdSeek(thandle_t handle, toff_t offset, int whence) {
    auto* s = static_cast<CFdStream*>(handle);
    struct stat st {};
    const toff_t end = fstat(s->Fd, &st) == 0 ? static_cast<toff_t>(st.st_size) : 0;
    const toff_t base = whence == SEEK_CUR ? s->Position : whence == SEEK_END ? end : 0;
    s->Position = base + offset;
    return s->Position;
}

toff_t FdSize(thandle_t handle) {
    struct stat st {};
    return fstat(static_cast<CFdStream*>(handle)->Fd, &st) == 0 ? static_cast<toff_t>(st.st_size)
                                                                : 0;
}

int NoMap(thandle_t, void**, toff_t*) {
    return 0;
}

// The order of the members matters: m_stream takes its descriptor from m_output, and m_tiff,
// destroyed first, may still write through m_stream while it closes. libtiff holds the address of
// m_stream, so a sink must not move.
class CTiffSink : public CPageSink {
public:
    explicit CTiffSink(const VObj::CUnicodeString& path)
        : m_output(path), m_stream{m_output.Descriptor()} {
        m_tiff.reset(TIFFClientOpen("output", "w", &m_stream, FdRead, FdWrite, FdSeek, NoClose,
                                    FdSize, NoMap, NoUnmap));
        if (!m_tiff)
            VObj::ThrowFileException(EIO, path);
    }

    void AddPage(PIX* pix, const CSaveSettings& settings) override;

    void Finish() override {
        // TIFFClose reports no errors, so the flush comes first, where a failure can still be
        // raised before Commit. The reset ends libtiff's writing and leaves m_tiff empty: no page
        // may be added after Finish.
        if (!TIFFFlush(m_tiff.get()))
            VObj::ThrowFileException(EIO, m_output.Target());
        m_tiff.reset();
        m_output.Commit();
    }

private:
    void Fail() { VObj::ThrowFileException(errno ? errno : EIO, m_output.Target()); }

    CTemporaryOutput m_output;
    CFdStream m_stream;
    CTiffOwner m_tiff;
};

uint16_t TiffCompression(TCompression compression) {
    switch (compression) {
    case cmCcitt3:
        return COMPRESSION_CCITTFAX3;
    case cmCcitt4:
        return COMPRESSION_CCITTFAX4;
    case cmLzw:
        return COMPRESSION_LZW;
    case cmZip:
        return COMPRESSION_ADOBE_DEFLATE;
    case cmPackBits:
        return COMPRESSION_PACKBITS;
    case cmJpeg:
        return COMPRESSION_JPEG;
    default:
        return COMPRESSION_NONE;
    }
}

void CTiffSink::AddPage(PIX* pix, const CSaveSettings& settings) {
    TIFF* tif = m_tiff.get();
    const uint32_t w = static_cast<uint32_t>(pixGetWidth(pix));
    const uint32_t h = static_cast<uint32_t>(pixGetHeight(pix));
    const int depth = pixGetDepth(pix);
    const uint16_t compression = TiffCompression(settings.Compression);
    const bool jpeg = compression == COMPRESSION_JPEG;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, depth == 1 ? 1 : 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, depth == 32 ? 3 : 1);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    // The codec must be chosen before the JPEG, predictor and Group 3 tags below, which libtiff
    // knows only once their codec is set.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    const uint16_t photometric = depth == 1   ? PHOTOMETRIC_MINISWHITE
                                 : depth == 8 ? PHOTOMETRIC_MINISBLACK
                                 : jpeg       ? PHOTOMETRIC_YCBCR
                                              : PHOTOMETRIC_RGB;
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    if (jpeg) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY,
                     settings.Quality > 0 ? std::clamp(settings.Quality, 1, 100) : 75);
        // The rows handed over are RGB; this mode makes the JPEG codec convert them to the YCbCr
        // that the photometric tag names.
        if (depth == 32)
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    // The predictor stores differences between neighbours, which pack better: 100, 101, 103
    // becomes 100, 1, 2. It needs samples of whole bytes, so 1-bit pages go without.
    if (depth != 1 && (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE))
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (compression == COMPRESSION_CCITTFAX3)
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, 0);
    const int32_t xres = pixGetXRes(pix), yres = pixGetYRes(pix);
    if (xres > 0 && yres > 0) {
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(xres));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(yres));
    }
    // Fax pages read best as one strip; JPEG strips must be whole MCU rows.
    const uint32_t rows =
        (compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4) ? h
        : jpeg                                                                         ? 64
               : TIFFDefaultStripSize(tif, 0);
    // 64 is a multiple of the MCU heights 8 and 16, so a JPEG page of 150 rows makes strips of 64,
    // 64 and 22. One of 40 rows becomes a single strip of 40.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::min(rows, h));

    // One packed row without the word padding of a PIX: 10 pixels take 30 bytes in colour, 10 in
    // grey and 2 in black and white.
    std::vector<uint8_t> line(depth == 32 ? w * 3 : depth == 8 ? w : (w + 7) / 8);
    const int32_t wpl = pixGetWpl(pix);
    for (uint32_t y = 0; y < h; ++y) {
        const l_uint32* row = pixGetData(pix) + static_cast<size_t>(y) * static_cast<size_t>(wpl);
        if (depth == 32) {
            for (uint32_t x = 0; x < w; ++x) {
                l_int32 r = 0, g = 0, b = 0;
                extractRGBValues(row[x], &r, &g, &b);
                line[3 * x] = static_cast<uint8_t>(r);
                line[3 * x + 1] = static_cast<uint8_t>(g);
                line[3 * x + 2] = static_cast<uint8_t>(b);
            }
        } else {
            // A PIX keeps its pixels from the high end of each 32-bit word. GET_DATA_BYTE picks
            // bytes in pixel order, where a plain copy on a little-endian machine would reverse
            // each group of four.
            for (size_t i = 0; i < line.size(); ++i)
                line[i] = static_cast<uint8_t>(GET_DATA_BYTE(row, i));
        }
        if (TIFFWriteScanline(tif, line.data(), y, 0) < 0)
            Fail();
    }
    // Ends the page and starts an empty directory, so the next AddPage has to set its tags anew.
    if (!TIFFWriteDirectory(tif))
        Fail();
}

std::unique_ptr<CPageSink> CTiffCodec::CreateSink(const VObj::CUnicodeString& path) const {
    return std::make_unique<CTiffSink>(path);
}

} // namespace

const CFormatCodec& TiffCodec() {
    // Made at the first call and shared by all callers; the codec adds no fields of its own.
    static const CTiffCodec codec;
    return codec;
}

} // namespace Image

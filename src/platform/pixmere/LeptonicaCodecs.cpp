// The formats whose files Leptonica reads and writes whole: BMP, GIF (read
// only), PNG, JPEG and JPEG 2000 (through OpenJPEG).
#include "platform/pixmere/FormatCodec.h"
#include "platform/pixmere/Jpeg2kBoxes.h"

#include "platform/veltobj/Exception.h"

#include <algorithm>

namespace Image {

namespace {

struct CLeptonicaBuffer {
    l_uint8* Data = nullptr;
    size_t Size = 0;
    ~CLeptonicaBuffer() { lept_free(Data); }
    std::string Take() const { return std::string(reinterpret_cast<char*>(Data), Size); }
};

// One page files: the header gives the size to check, the info comes from
// the decoded picture (the file object keeps it for GetPage).
class CLeptonicaCodec : public CFormatCodec {
public:
    using TRead = PIX* (*)(const l_uint8* data, size_t size);

    CLeptonicaCodec(std::string_view magic, TRead read, COnePageSink::TEncode encode)
        : m_magic(magic), m_read(read), m_encode(encode) {}

    bool Sniff(std::string_view head) const override {
        return head.substr(0, m_magic.size()) == m_magic;
    }

    bool InfoNeedsDecode() const override { return true; }

    CImageInfo ReadInfo(const CEncodedFile& file, int32_t page) const override {
        CPixOwner pix = Decode(file, page);
        return {pixGetWidth(pix.get()), pixGetHeight(pix.get()), pixGetXRes(pix.get()),
                pixGetYRes(pix.get()), static_cast<TColorType>(ColorTypeOfPix(pix.get()))};
    }

    CPixOwner Decode(const CEncodedFile& file, int32_t page) const override {
        VOBJ_VERIFY(page == 0);
        CheckHeader(file);
        VOBJ_VERIFY(m_read != nullptr);
        PIX* pix = m_read(file.Data(), file.Bytes.size());
        if (!pix)
            RaiseInvalidFile(file.Name);
        return NormalizePix(CPixOwner(pix));
    }

    std::unique_ptr<CPageSink> CreateSink(const VObj::CUnicodeString& path) const override {
        if (!m_encode)
            return nullptr;
        return std::make_unique<COnePageSink>(path, m_encode);
    }

protected:
    virtual void CheckHeader(const CEncodedFile& file) const {
        l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, cmap = 0;
        if (pixReadHeaderMem(file.Data(), file.Bytes.size(), &format, &w, &h, &bps, &spp, &cmap) !=
            0)
            RaiseInvalidFile(file.Name);
        const int32_t colorType = (bps == 1 && spp == 1 && !cmap) ? ctBlackWhite
                                  : (spp == 1 && !cmap)           ? ctGray
                                                                  : ctColor;
        CheckImageSize(file.Name, w, h, colorType);
    }

private:
    std::string_view m_magic;
    TRead m_read;
    COnePageSink::TEncode m_encode;
};

[[noreturn]] void RaiseWriteFailure(const VObj::CUnicodeString& path) {
    VOBJ_INTERNAL_ERROR();
}

std::string EncodeBmp(PIX* pix, const CSaveSettings&, const VObj::CUnicodeString& path) {
    CLeptonicaBuffer out;
    if (pixWriteMemBmp(&out.Data, &out.Size, pix) != 0)
        RaiseWriteFailure(path);
    return out.Take();
}

// A quality picks the deflate effort (1 fastest .. 100 smallest; the same
// pixels either way), else the library's default.
std::string EncodePng(PIX* pix, const CSaveSettings& settings, const VObj::CUnicodeString& path) {
    // The effort is a mark on the picture, which may be shared: a copy bears it.
    CPixOwner marked;
    if (settings.Quality > 0) {
        marked = PIXMERE_CHECKED(pixCopy(nullptr, pix));
        pixSetZlibCompression(marked.get(), std::clamp((settings.Quality * 9 + 99) / 100, 1, 9));
        pix = marked.get();
    }
    CLeptonicaBuffer out;
    if (pixWriteMemPng(&out.Data, &out.Size, pix, 0.0f) != 0)
        RaiseWriteFailure(path);
    return out.Take();
}

int32_t JpegQuality(const CSaveSettings& settings) {
    return settings.Quality > 0 ? std::clamp(settings.Quality, 1, 100) : 75;
}

std::string EncodeJpeg(PIX* pix, const CSaveSettings& settings, const VObj::CUnicodeString& path) {
    // Mode 3 keeps the colour at full resolution (no chroma subsampling);
    // the picture may be shared, so that mark goes on a copy.
    CPixOwner full;
    if (settings.Mode == 3 && pixGetDepth(pix) == 32) {
        full = PIXMERE_CHECKED(pixCopy(nullptr, pix));
        pixSetChromaSampling(full.get(), 0);
        pix = full.get();
    }
    CLeptonicaBuffer out;
    if (pixWriteMemJpeg(&out.Data, &out.Size, pix, JpegQuality(settings), 0) != 0)
        RaiseWriteFailure(path);
    return out.Take();
}

std::string EncodeJpeg2k(PIX* pix, const CSaveSettings& settings,
                         const VObj::CUnicodeString& path) {
    // Leptonica takes a signal-to-noise ratio; 100 means lossless.
    const int32_t percent = settings.Quality > 0 ? std::clamp(settings.Quality, 1, 100) : 100;
    const int32_t snr = percent >= 100 ? 100 : 20 + percent * 3 / 10;
    CLeptonicaBuffer out;
    // OpenJPEG needs 2^(levels - 1) pixels in each direction.
    int32_t levels = 1;
    while (levels < 5 && (2 << (levels - 1)) <= std::min(pixGetWidth(pix), pixGetHeight(pix)))
        ++levels;
    if (pixWriteMemJp2k(&out.Data, &out.Size, pix, snr, levels, 0, 0) != 0)
        RaiseWriteFailure(path);
    return AddJp2Resolution(out.Take(), pixGetXRes(pix), pixGetYRes(pix));
}

PIX* ReadJpeg2k(const l_uint8* data, size_t size) {
    PIX* pix = pixReadMemJp2k(data, size, 1, nullptr, 0, 0);
    if (pix) {
        int32_t xres = 0, yres = 0;
        if (ReadJp2Resolution(std::string_view(reinterpret_cast<const char*>(data), size), xres,
                              yres))
            pixSetResolution(pix, xres, yres);
    }
    return pix;
}

// PNG and JPEG decoders of our own over libpng and libjpeg (Leptonica's
// let those libraries print to stderr); they check sizes themselves.
class COwnReaderCodec : public CLeptonicaCodec {
public:
    using TOwnRead = PIX* (*)(const CEncodedFile& file);
    COwnReaderCodec(std::string_view magic, TOwnRead read, COnePageSink::TEncode encode)
        : CLeptonicaCodec(magic, nullptr, encode), m_ownRead(read) {}
    CPixOwner Decode(const CEncodedFile& file, int32_t page) const override {
        VOBJ_VERIFY(page == 0);
        return NormalizePix(CPixOwner(m_ownRead(file)));
    }

private:
    TOwnRead m_ownRead;
};

class CJpeg2kCodec : public CLeptonicaCodec {
public:
    CJpeg2kCodec() : CLeptonicaCodec("", ReadJpeg2k, EncodeJpeg2k) {}
    bool Sniff(std::string_view head) const override {
        return head.substr(0, 12) == std::string_view("\0\0\0\x0cjP  \r\n\x87\n", 12) ||
               head.substr(0, 4) == std::string_view("\xff\x4f\xff\x51", 4);
    }
};

} // namespace

const CFormatCodec& BmpCodec() {
    static const CLeptonicaCodec codec("BM", pixReadMemBmp, EncodeBmp);
    return codec;
}

const CFormatCodec& GifCodec() {
    static const CLeptonicaCodec codec("GIF8", pixReadMemGif, nullptr);
    return codec;
}

const CFormatCodec& PngCodec() {
    static const COwnReaderCodec codec("\x89PNG\r\n\x1a\n", ReadPngFile, EncodePng);
    return codec;
}

const CFormatCodec& JpegCodec() {
    static const COwnReaderCodec codec("\xff\xd8\xff", ReadJpegFile, EncodeJpeg);
    return codec;
}

const CFormatCodec& Jpeg2kCodec() {
    static const CJpeg2kCodec codec;
    return codec;
}

} // namespace Image

/*
 * Builds test images by filling one 32-bit value per pixel, row by row, and passing them through
 * MakeImage to the imaging services. Text rows and the generated pattern both end there. The two
 * service getters register the imaging objects before creating anything, so a test needs no set-up
 * of its own. The TIFF and GIF writers put file bytes together by hand and return them as a
 * string, with Put16 and Put32 fixing the byte order.
 */
#include "support/ImageBuilder.h"

#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"

#include <cstring>

namespace TestSupport {

VObj::CPtr<Image::IImageServices> ImageServices() {
    Image::RegisterImagingObjects();
    return VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
}

VObj::CPtr<Image::IImageTransformationServices> TransformationServices() {
    Image::RegisterImagingObjects();
    return VObj::CreateObject<Image::IImageTransformationServices>(
        Image::ImageTransformationServicesName);
}

VObj::CPtr<Image::IImage> MakeBlackWhiteImage(std::initializer_list<std::string_view> rows,
                                              int32_t xres, int32_t yres) {
    // The width comes from the first row, so the list is checked before begin() is dereferenced.
    VOBJ_VERIFY(rows.size() > 0);
    const int32_t width = static_cast<int32_t>(rows.begin()->size());
    std::vector<uint32_t> values;
    for (std::string_view row : rows) {
        VOBJ_VERIFY(static_cast<int32_t>(row.size()) == width);
        for (char c : row)
            values.push_back(c == '#' ? 1 : 0);
    }
    return MakeImage(Image::ctBlackWhite, width, static_cast<int32_t>(rows.size()),
                     std::move(values), xres, yres);
}

VObj::CPtr<Image::IImage> MakeImage(Image::TColorType type, int32_t width, int32_t height,
                                    std::vector<uint32_t> values, int32_t xres, int32_t yres) {
    Image::CPixelData data;
    data.Info = {width, height, xres, yres, type};
    data.Values = std::move(values);
    return ImageServices()->CreateImage(data);
}

VObj::CPtr<Image::IImage> MakePatternImage(Image::TColorType type, int32_t width, int32_t height,
                                           int32_t xres, int32_t yres, uint32_t seed) {
    std::vector<uint32_t> values(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Unsigned arithmetic wraps, so a seed gives the same sequence on every platform; the added 1
    // makes seed 0 start from 1.
    uint32_t random = seed * 2654435761u + 1;
    size_t i = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            random = random * 1103515245u + 12345u;
            // Takes bits 16 to 23, because the low bits of a generator with a power-of-two modulus
            // repeat after short periods.
            const uint32_t noise = (random >> 16) & 0xff;
            switch (type) {
            // Cells are 7 by 11 pixels and every third one along a row is inked. Inside those,
            // noise 41 to 255 gives black; elsewhere only 251 to 255 does.
            case Image::ctBlackWhite:
                // Text-like blocks with ragged edges and some specks.
                values[i++] = ((x / 7 + y / 11) % 3 == 0 && noise > 40) || noise > 250 ? 1 : 0;
                break;
            case Image::ctGray:
                // Dividing by width - 1 brings the last column to 255, and max keeps a one-pixel
                // width from dividing by zero. The sum may pass 255 and wraps: 255 + 31 + 15 = 301
                // becomes 45.
                values[i++] = (static_cast<uint32_t>(x * 255 / std::max(1, width - 1)) + noise / 8 +
                               static_cast<uint32_t>(y % 16)) &
                              0xff;
                break;
            default:
                values[i++] = (static_cast<uint32_t>(x * 255 / std::max(1, width - 1)) << 16) |
                              (static_cast<uint32_t>(y * 255 / std::max(1, height - 1)) << 8) |
                              ((noise + static_cast<uint32_t>(x ^ y)) & 0xff);
            }
        }
    }
    return MakeImage(type, width, height, std::move(values), xres, yres);
}

namespace {

// Appends the low byte first whatever the host's order: 0x0102 becomes 02 01. Bits above the
// sixteenth are dropped.
void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

} // namespace

std::string MakeStripTiff(int32_t width, int32_t height, int compression, int bitsPerSample,
                          std::string_view data) {
    struct CEntry {
        uint16_t Tag, Type;
        uint32_t Value;
    };
    // The header takes 8 bytes: "II", the number 42 and the 32-bit directory offset.
    const uint32_t dataOffset = 8;
    // TIFF wants the entries in ascending tag order. Type 3 is a 16-bit value and type 4 a 32-bit
    // one.
    const std::vector<CEntry> entries = {
        {256, 4, static_cast<uint32_t>(width)},
        {257, 4, static_cast<uint32_t>(height)},
        {258, 3, static_cast<uint32_t>(bitsPerSample)},
        {259, 3, static_cast<uint32_t>(compression)},
        {262, 3, bitsPerSample == 1 ? 0u : 1u}, // white is zero / black is zero
        {273, 4, dataOffset},
        {277, 3, 1},
        {278, 4, static_cast<uint32_t>(height)},
        {279, 4, static_cast<uint32_t>(data.size())},
    };
    std::string out = "II";
    Put16(out, 42);
    // The directory must begin on an even offset, so odd data is rounded up: 5 bytes give 8 + 6 =
    // 14, matched by the padding byte appended below.
    const uint32_t ifd = dataOffset + static_cast<uint32_t>((data.size() + 1) / 2 * 2);
    Put32(out, ifd);
    out.append(data);
    if (data.size() % 2)
        out += '\0';
    Put16(out, static_cast<uint32_t>(entries.size()));
    for (const CEntry& e : entries) {
        Put16(out, e.Tag);
        Put16(out, e.Type);
        Put32(out, 1);
        // A short value sits at the start of the four-byte field, so its padding follows it.
        if (e.Type == 3) {
            Put16(out, e.Value);
            Put16(out, 0);
        } else {
            Put32(out, e.Value);
        }
    }
    Put32(out, 0);
    return out;
}

std::string MakeGreyGif(const Image::CPixelData& grey) {
    const int32_t w = grey.Info.Width, h = grey.Info.Height;
    std::string out = "GIF89a";
    Put16(out, static_cast<uint32_t>(w));
    Put16(out, static_cast<uint32_t>(h));
    out += '\xf7'; // global table of 256 entries
    out += '\0';
    out += '\0';
    // Entry i is the grey i, so a pixel value serves directly as its colour index.
    for (int i = 0; i < 256; ++i)
        out.append(3, static_cast<char>(i));
    out += ',';
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(w));
    Put16(out, static_cast<uint32_t>(h));
    out += '\0';
    out += '\x08'; // minimum code size
    // Nine-bit literal codes with a clear code often enough that the
    // decoder's table never grows past nine bits.
    std::string packed;
    // Holds the bits not yet written, lowest first. At most 7 remain between calls, so a new code
    // never reaches past bit 15.
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t code) {
        bits |= code << count;
        count += 9;
        while (count >= 8) {
            packed += static_cast<char>(bits & 0xff);
            bits >>= 8;
            count -= 8;
        }
    };
    int sinceClear = 0;
    put(256);
    for (uint32_t v : grey.Values) {
        // Each literal after the first adds a decoder entry, starting at 258. After 250 literals
        // the last is 506, still below the 512 that would widen the codes.
        if (sinceClear == 250) {
            put(256);
            sinceClear = 0;
        }
        put(v);
        ++sinceClear;
    }
    put(257);
    if (count > 0)
        packed += static_cast<char>(bits & 0xff);
    // A data block carries its length in one byte, so 600 packed bytes go out as 255, 255 and 90.
    for (size_t at = 0; at < packed.size(); at += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - at);
        out += static_cast<char>(n);
        out.append(packed, at, n);
    }
    out += '\0';
    out += ';';
    return out;
}

std::vector<int32_t> RowRuns(const std::vector<uint32_t>& row) {
    std::vector<int32_t> runs;
    // Runs start with white, so a row that begins black gets a zero first: 1,1,0 gives 0, 2, 1 and
    // RleRowEnd.
    uint32_t colour = 0;
    int32_t run = 0;
    for (uint32_t v : row) {
        if (v != colour) {
            runs.push_back(run);
            run = 0;
            colour = v;
        }
        ++run;
    }
    runs.push_back(run);
    runs.push_back(Image::RleRowEnd);
    return runs;
}

} // namespace TestSupport

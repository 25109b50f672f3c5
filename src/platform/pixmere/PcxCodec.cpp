// PCX and DCX, our own codecs. PCX: a 128-byte header and run-length
// packed scan lines (a byte of 0xC0 | n repeats the next byte n times),
// planes one after another within each line; 8-bit pictures carry a
// 256-colour palette behind the marker 0x0C at the end. DCX: the magic
// number, up to 1023 page offsets closed by 0, and a PCX file at each.
#include "platform/pixmere/FormatCodec.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/image.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Image {

namespace {

constexpr size_t PcxHeaderSize = 128;
constexpr size_t PcxPaletteSize = 769; // marker and 256 RGB triples
constexpr uint32_t DcxMagic = 987654321;
constexpr int32_t DcxMaxPages = 1023;
// The magic number, 1023 offsets and a closing zero take 4 + 4 * 1024 = 4100 bytes; the first page
// written starts there.
constexpr size_t DcxHeaderSize = 4 + 4 * (DcxMaxPages + 1);

// Does no bounds check: the caller makes sure that both bytes exist. The casts to uint8_t keep a
// byte above 0x7f from spreading its sign over the result.
uint32_t Le16(std::string_view d, size_t at) {
    return static_cast<uint8_t>(d[at]) | static_cast<uint32_t>(static_cast<uint8_t>(d[at + 1]))
                                             << 8;
}

uint32_t Le32(std::string_view d, size_t at) {
    return Le16(d, at) | Le16(d, at + 2) << 16;
}

// Overwrites two bytes in place, so the string must already be that long.
void PutLe16(std::string& out, size_t at, uint32_t value) {
    out[at] = static_cast<char>(value & 0xff);
    out[at + 1] = static_cast<char>((value >> 8) & 0xff);
}

struct CPcxHeader {
    int32_t BitsPerPixel = 0;
    int32_t Planes = 0;
    int32_t BytesPerLine = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t XResolution = 0;
    int32_t YResolution = 0;
    // Also decides the depth of the decoded picture: 1, 8 or 32 bits for black and white, grey and
    // colour.
    int32_t ColorType = ctBlackWhite;
    // Points into the file's own bytes and is valid only as long as they are. Null when the file
    // carries no such palette.
    const uint8_t* Palette = nullptr; // 256 triples, 8-bit pictures only
    size_t DataEnd = 0;               // end of the packed lines
};

bool IsGreyPalette(const uint8_t* palette, int count) {
    for (int i = 0; i < count; ++i)
        if (palette[3 * i] != palette[3 * i + 1] || palette[3 * i + 1] != palette[3 * i + 2])
            return false;
    return true;
}

// Checks everything that DecodePcx relies on, so that the decoder can index its line buffer and
// palette without further tests.
CPcxHeader ParsePcxHeader(std::string_view d, const VObj::CUnicodeString& name) {
    if (d.size() < PcxHeaderSize || d[0] != 0x0a)
        RaiseInvalidFile(name);
    CPcxHeader h;
    // The window's corners are inclusive: from 0 to 639 is a width of 640.
    const uint32_t xmin = Le16(d, 4), ymin = Le16(d, 6), xmax = Le16(d, 8), ymax = Le16(d, 10);
    if (d[2] != 1 || xmax < xmin || ymax < ymin)
        RaiseInvalidFile(name);
    h.Width = static_cast<int32_t>(xmax - xmin + 1);
    h.Height = static_cast<int32_t>(ymax - ymin + 1);
    h.XResolution = static_cast<int32_t>(Le16(d, 12));
    h.YResolution = static_cast<int32_t>(Le16(d, 14));
    h.BitsPerPixel = static_cast<uint8_t>(d[3]);
    h.Planes = static_cast<uint8_t>(d[65]);
    h.BytesPerLine = static_cast<int32_t>(Le16(d, 66));
    h.DataEnd = d.size();
    const int32_t bpp = h.BitsPerPixel, planes = h.Planes;
    if (bpp == 1 && planes == 1) {
        h.ColorType = ctBlackWhite;
    } else if ((bpp == 1 && planes == 4) || (bpp == 8 && planes == 3)) {
        h.ColorType = ctColor;
    } else if (bpp == 8 && planes == 1) {
        h.ColorType = ctGray;
        // The size test keeps the marker and palette from overlapping the header. Without a
        // palette the pixel values are taken as grey levels.
        if (d.size() >= PcxHeaderSize + PcxPaletteSize && d[d.size() - PcxPaletteSize] == 0x0c) {
            h.Palette = reinterpret_cast<const uint8_t*>(d.data() + d.size() - 768);
            // Ends the packed lines before the marker, so that the palette is not unpacked as
            // pixels.
            h.DataEnd = d.size() - PcxPaletteSize;
            // An all-grey palette keeps the picture at 8 bits; one coloured entry is enough to
            // make it 32.
            if (!IsGreyPalette(h.Palette, 256))
                h.ColorType = ctColor;
        }
    } else {
        RaiseUnsupportedFile(name);
    }
    CheckImageSize(name, h.Width, h.Height, h.ColorType);
    // BytesPerLine counts one plane. Ten pixels of 8 bits need 80 bits, so 9 bytes (72 bits) are
    // refused; otherwise the decoder would read past the plane.
    if (static_cast<int64_t>(h.BytesPerLine) * 8 < static_cast<int64_t>(h.Width) * bpp)
        RaiseInvalidFile(name);
    // A packed pair gives at most 63 bytes: a file too short for its lines
    // is damaged, and decoding it cannot run long.
    const uint64_t unpacked = static_cast<uint64_t>(h.Height) * static_cast<uint64_t>(planes) *
                              static_cast<uint64_t>(h.BytesPerLine);
    // For 100 lines of 80 bytes, 8000 in all, at least 127 packed bytes are asked for, as 126 * 63
    // is only 7938. DataEnd is never below the header size here, so the subtraction cannot wrap.
    if (unpacked > static_cast<uint64_t>(h.DataEnd - PcxHeaderSize) * 63)
        RaiseInvalidFile(name);
    return h;
}

// Unpacks the lines one at a time; a run may go on into the next line.
class CPcxUnpacker {
public:
    CPcxUnpacker(std::string_view d, size_t end) : m_data(d), m_at(PcxHeaderSize), m_end(end) {}

    // Writes exactly size bytes, or answers false when the packed data ends first. What is left of
    // a run stays in m_repeat for the next call.
    bool Fill(uint8_t* out, size_t size) {
        size_t done = 0;
        while (done < size) {
            if (m_repeat == 0) {
                if (m_at >= m_end)
                    return false;
                const uint8_t b = static_cast<uint8_t>(m_data[m_at++]);
                if (b >= 0xc0) {
                    if (m_at >= m_end)
                        return false;
                    // The low six bits are the count: 0xC5 0x07 gives five bytes of 7. A count of
                    // 0 uses up its value byte and writes nothing.
                    m_repeat = b & 0x3f;
                    m_value = static_cast<uint8_t>(m_data[m_at++]);
                    continue;
                }
                out[done++] = b;
                continue;
            }
            // With a run of 10 and room for 4, four bytes are written now and six are kept.
            const size_t n = std::min<size_t>(m_repeat, size - done);
            std::memset(out + done, m_value, n);
            done += n;
            m_repeat -= static_cast<uint32_t>(n);
        }
        return true;
    }

private:
    std::string_view m_data;
    size_t m_at;
    size_t m_end;
    uint32_t m_repeat = 0;
    uint8_t m_value = 0;
};

// Unpacks one line of all planes at a time and converts it to the layout that the colour type
// calls for. The checks in ParsePcxHeader come first, before the picture is allocated.
CPixOwner DecodePcx(std::string_view d, const VObj::CUnicodeString& name) {
    const CPcxHeader h = ParsePcxHeader(d, name);
    const int32_t depth = h.ColorType == ctBlackWhite ? 1 : h.ColorType == ctGray ? 8 : 32;
    CPixOwner pix = PIXMERE_CHECKED(pixCreate(h.Width, h.Height, depth));
    pixSetResolution(pix.get(), h.XResolution, h.YResolution);
    const size_t bpl = static_cast<size_t>(h.BytesPerLine);
    // Holds the planes of one line back to back: plane p starts at p * bpl.
    std::vector<uint8_t> line(bpl * static_cast<size_t>(h.Planes));
    CPcxUnpacker unpacker(d, h.DataEnd);
    // Sixteen RGB triples inside the 128-byte header, so they are present in any file that was
    // parsed.
    const uint8_t* egaPalette = reinterpret_cast<const uint8_t*>(d.data() + 16);
    // One-bit PCX has 1 for white unless its palette says the opposite.
    const auto lum = [](const uint8_t* c) { return c[0] * 3 + c[1] * 6 + c[2]; };
    // Compares the weighted brightness of entries 0 and 1. Two equally bright entries give false,
    // which leaves 1 as white.
    const bool oneIsBlack = lum(egaPalette) > lum(egaPalette + 3);
    const int32_t wpl = pixGetWpl(pix.get());
    for (int32_t y = 0; y < h.Height; ++y) {
        if (!unpacker.Fill(line.data(), line.size()))
            RaiseInvalidFile(name);
        l_uint32* row = pixGetData(pix.get()) + static_cast<size_t>(y) * static_cast<size_t>(wpl);
        if (h.BitsPerPixel == 1 && h.Planes == 1) {
            // Leptonica has 1 for black, so the bits are inverted unless the file has it that way
            // too. SET_DATA_BYTE takes care of the byte order within the picture's 32-bit words.
            const int32_t bytes = (h.Width + 7) / 8;
            for (int32_t i = 0; i < bytes; ++i)
                SET_DATA_BYTE(row, i,
                              oneIsBlack ? line[static_cast<size_t>(i)]
                                         : static_cast<uint8_t>(~line[static_cast<size_t>(i)]));
        } else if (h.BitsPerPixel == 1) {
            // Each plane gives one bit of the palette index, plane 0 the lowest. Pixel 10 is in
            // byte 1 at shift 5; if it is set in planes 0 and 2, the index is 1 + 4 = 5.
            for (int32_t x = 0; x < h.Width; ++x) {
                int index = 0;
                for (int p = 0; p < 4; ++p)
                    index |= ((line[p * bpl + static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1) << p;
                const uint8_t* c = egaPalette + 3 * index;
                row[x] = RgbPixel(c[0], c[1], c[2]);
            }
        } else if (h.Planes == 3) {
            // The three planes are red, green and blue, in this order.
            for (int32_t x = 0; x < h.Width; ++x)
                row[x] = RgbPixel(line[static_cast<size_t>(x)], line[bpl + static_cast<size_t>(x)],
                                  line[2 * bpl + static_cast<size_t>(x)]);
        } else {
            for (int32_t x = 0; x < h.Width; ++x) {
                const uint8_t index = line[static_cast<size_t>(x)];
                // A grey palette still has to be looked up, since its entries need not be in
                // rising order; its three channels are equal, so the first one serves.
                if (!h.Palette)
                    SET_DATA_BYTE(row, x, index);
                else if (depth == 8)
                    SET_DATA_BYTE(row, x, h.Palette[3 * index]);
                else
                    row[x] = RgbPixel(h.Palette[3 * index], h.Palette[3 * index + 1],
                                      h.Palette[3 * index + 2]);
            }
        }
    }
    return pix;
}

// Packs one plane of one line. The count has six bits, so 100 equal bytes become runs of 63 and
// 37. A single byte below 0xC0 is written as it is; a single 0xC8 needs a count of one, 0xC1 0xC8,
// or it would be read as a count itself.
void PackLine(const uint8_t* line, size_t size, std::string& out) {
    size_t i = 0;
    while (i < size) {
        const uint8_t value = line[i];
        size_t n = 1;
        while (i + n < size && n < 63 && line[i + n] == value)
            ++n;
        if (n > 1 || value >= 0xc0)
            out += static_cast<char>(0xc0 | n);
        out += static_cast<char>(value);
        i += n;
    }
}

// Builds the whole file in memory: header, packed lines and, for grey pictures, the palette. The
// picture must be 1, 8 or 32 bits deep, as the plane count and the copying of pixels are chosen
// from these three.
std::string EncodePcx(PIX* pix, const CSaveSettings&, const VObj::CUnicodeString& path) {
    const int32_t w = pixGetWidth(pix), h = pixGetHeight(pix), depth = pixGetDepth(pix);
    if (w > 65535 || h > 65535)
        VObj::GenerateCheck(ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG, path);
    const int32_t planes = depth == 32 ? 3 : 1;
    // Rounds each plane's line up to an even number of bytes: 17 one-bit pixels take 4 bytes, and
    // 5 grey pixels take 6.
    const int32_t bpl = depth == 1 ? (w + 15) / 16 * 2 : (w + 1) / 2 * 2;
    std::string out(PcxHeaderSize, '\0');
    out[0] = 0x0a;
    out[1] = 5;
    out[2] = 1;
    out[3] = static_cast<char>(depth == 1 ? 1 : 8);
    // The window's first corner stays at 0, and the last one is inclusive, hence the minus one.
    PutLe16(out, 8, static_cast<uint32_t>(w - 1));
    PutLe16(out, 10, static_cast<uint32_t>(h - 1));
    // The field has 16 bits; a value outside them is clamped rather than wrapped.
    PutLe16(out, 12, static_cast<uint32_t>(std::clamp(pixGetXRes(pix), 0, 65535)));
    PutLe16(out, 14, static_cast<uint32_t>(std::clamp(pixGetYRes(pix), 0, 65535)));
    if (depth == 1)
        std::memset(out.data() + 19, 0xff, 3); // palette: 0 black, 1 white
    out[65] = static_cast<char>(planes);
    PutLe16(out, 66, static_cast<uint32_t>(bpl));
    PutLe16(out, 68, depth == 8 ? 2 : 1);
    std::vector<uint8_t> line(static_cast<size_t>(bpl) * static_cast<size_t>(planes));
    const int32_t wpl = pixGetWpl(pix);
    for (int32_t y = 0; y < h; ++y) {
        const l_uint32* row = pixGetData(pix) + static_cast<size_t>(y) * static_cast<size_t>(wpl);
        // The buffer is reused, so the padding after the last pixel is reset for each line: white
        // for one-bit pictures, where 1 is white, and 0 for the others.
        std::fill(line.begin(), line.end(), depth == 1 ? 0xff : 0);
        if (depth == 1) {
            // Turns Leptonica's 1 for black into the 1 for white that the header's palette
            // declares.
            for (int32_t i = 0; i < (w + 7) / 8; ++i)
                line[static_cast<size_t>(i)] = static_cast<uint8_t>(~GET_DATA_BYTE(row, i));
        } else if (depth == 8) {
            for (int32_t x = 0; x < w; ++x)
                line[static_cast<size_t>(x)] = static_cast<uint8_t>(GET_DATA_BYTE(row, x));
        } else {
            for (int32_t x = 0; x < w; ++x) {
                l_int32 r = 0, g = 0, b = 0;
                extractRGBValues(row[x], &r, &g, &b);
                line[static_cast<size_t>(x)] = static_cast<uint8_t>(r);
                line[static_cast<size_t>(bpl + x)] = static_cast<uint8_t>(g);
                line[static_cast<size_t>(2 * bpl + x)] = static_cast<uint8_t>(b);
            }
        }
        // Each plane is packed by itself, so no run crosses a plane or a line, although the reader
        // here would accept that.
        for (int32_t p = 0; p < planes; ++p)
            PackLine(line.data() + static_cast<size_t>(p) * static_cast<size_t>(bpl),
                     static_cast<size_t>(bpl), out);
    }
    // A rising grey palette makes each value stand for itself. ParsePcxHeader finds its marker 769
    // bytes from the end and reads the picture back as grey.
    if (depth == 8) {
        out += '\x0c';
        for (int i = 0; i < 256; ++i)
            out.append(3, static_cast<char>(i));
    }
    return out;
}

class CPcxCodec : public CFormatCodec {
public:
    bool Sniff(std::string_view head) const override {
        // A leading 0x0a is also a plain line feed, so the two bytes after it are tested as well.
        return head.size() >= 4 && head[0] == 0x0a && static_cast<uint8_t>(head[1]) <= 5 &&
               head[2] == 1;
    }
    CImageInfo ReadInfo(const CEncodedFile& file, int32_t page) const override {
        // Needs the header and palette only; no line is unpacked.
        const CPcxHeader h = ParsePcxHeader(file.View(), file.Name);
        return {h.Width, h.Height, h.XResolution, h.YResolution,
                static_cast<TColorType>(h.ColorType)};
    }
    CPixOwner Decode(const CEncodedFile& file, int32_t page) const override {
        VOBJ_VERIFY(page == 0);
        return DecodePcx(file.View(), file.Name);
    }
    std::unique_ptr<CPageSink> CreateSink(const VObj::CUnicodeString& path) const override {
        return std::make_unique<COnePageSink>(path, EncodePcx);
    }
};

// Where each page's PCX data lies: from its offset to the next higher one.
std::vector<std::string_view> DcxPages(const CEncodedFile& file) {
    const std::string_view d = file.View();
    if (d.size() < 8 || Le32(d, 0) != DcxMagic)
        RaiseInvalidFile(file.Name);
    std::vector<uint32_t> offsets;
    // The table ends at a zero, after 1023 entries or where the file ends, whichever comes first.
    for (size_t at = 4; at + 4 <= d.size() && offsets.size() < DcxMaxPages; at += 4) {
        const uint32_t offset = Le32(d, at);
        if (offset == 0)
            break;
        // The first 8 bytes hold the magic number and the first offset, so no page can start
        // there. The upper test keeps substr within the file.
        if (offset < 8 || offset >= d.size())
            RaiseInvalidFile(file.Name);
        offsets.push_back(offset);
    }
    // The offsets need not rise, so ends are looked up in a sorted copy while the pages keep the
    // table's order. In a file of 9000 bytes, offsets 5000 and 4100 give page 0 the bytes 5000 to
    // 9000 and page 1 the bytes 4100 to 5000.
    std::vector<uint32_t> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string_view> pages;
    for (uint32_t offset : offsets) {
        // Looks for a strictly higher offset, so two equal entries both get the full page instead
        // of an empty one.
        const auto next = std::upper_bound(sorted.begin(), sorted.end(), offset);
        const size_t end = next == sorted.end() ? d.size() : *next;
        pages.push_back(d.substr(offset, end - offset));
    }
    return pages;
}

// Reads the offset table anew for each call. The result points into the file's bytes, not into the
// local vector, and so outlives it.
std::string_view DcxPage(const CEncodedFile& file, int32_t page) {
    const std::vector<std::string_view> pages = DcxPages(file);
    VOBJ_VERIFY(page >= 0 && static_cast<size_t>(page) < pages.size());
    return pages[static_cast<size_t>(page)];
}

// Writes each page as it comes, behind the space kept for the header, and fills in the header
// last, when the offsets are known. Finish must therefore follow the last AddPage; it alone
// commits the output.
class CDcxSink : public CPageSink {
public:
    explicit CDcxSink(const VObj::CUnicodeString& path) : m_output(path) {}

    void AddPage(PIX* pix, const CSaveSettings& settings) override {
        // Stopping at 1023 pages leaves the last slot of the table for the closing zero.
        if (m_offsets.size() >= DcxMaxPages)
            VObj::GenerateCheck(ERR_IMAGE_TOO_MANY_PAGES, m_output.Target(),
                                VObj::UnicodeStr(DcxMaxPages));
        const std::string bytes = EncodePcx(pix, settings, m_output.Target());
        m_output.WriteAt(static_cast<int64_t>(m_end), bytes.data(), bytes.size());
        // Recorded before m_end moves on, as the page starts at the old end.
        m_offsets.push_back(static_cast<uint32_t>(m_end));
        m_end += bytes.size();
        // Keeps the start of the next page within 32 bits, so the cast above loses nothing. A page
        // that crosses the limit is refused even though its own offset still fits.
        if (m_end > 0xffffffffu)
            VObj::GenerateCheck(ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG, m_output.Target());
    }

    void Finish() override {
        // Filled with zeros, so the slots after the last page already close the table.
        std::string header(DcxHeaderSize, '\0');
        auto put32 = [&](size_t at, uint32_t v) {
            PutLe16(header, at, v & 0xffff);
            PutLe16(header, at + 2, v >> 16);
        };
        put32(0, DcxMagic);
        for (size_t i = 0; i < m_offsets.size(); ++i)
            put32(4 + 4 * i, m_offsets[i]);
        m_output.WriteAt(0, header.data(), header.size());
        m_output.Commit();
    }

private:
    CTemporaryOutput m_output;
    std::vector<uint32_t> m_offsets;
    size_t m_end = DcxHeaderSize;
};

class CDcxCodec : public CFormatCodec {
public:
    bool Sniff(std::string_view head) const override {
        return head.size() >= 4 && Le32(head, 0) == DcxMagic;
    }
    int32_t CountPages(const CEncodedFile& file) const override {
        return static_cast<int32_t>(DcxPages(file).size());
    }
    CImageInfo ReadInfo(const CEncodedFile& file, int32_t page) const override {
        // The page is parsed as a PCX file of its own. Its slice must end where the page does,
        // because an 8-bit palette is looked for at the slice's end.
        const CPcxHeader h = ParsePcxHeader(DcxPage(file, page), file.Name);
        return {h.Width, h.Height, h.XResolution, h.YResolution,
                static_cast<TColorType>(h.ColorType)};
    }
    CPixOwner Decode(const CEncodedFile& file, int32_t page) const override {
        return DecodePcx(DcxPage(file, page), file.Name);
    }
    std::unique_ptr<CPageSink> CreateSink(const VObj::CUnicodeString& path) const override {
        return std::make_unique<CDcxSink>(path);
    }
};

} // namespace

const CFormatCodec& PcxCodec() {
    // Made on the first call, which C++ keeps to a single thread, and then shared; the codec has
    // no state of its own.
    static const CPcxCodec codec;
    return codec;
}

const CFormatCodec& DcxCodec() {
    static const CDcxCodec codec;
    return codec;
}

} // namespace Image

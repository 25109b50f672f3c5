/*
 * Walks the length-prefixed boxes of a JP2 file to read the resolution inside its header box or to
 * append one there. Both directions rest on one box search that answers offsets into the whole
 * file, so a nested box is found by searching again within the content of the box just found.
 * Numbers are big-endian.
 */
#include "platform/pixmere/Jpeg2kBoxes.h"

#include <cmath>

namespace Image {

namespace {

// Does no bounds check: the caller makes sure that the bytes are there. Four bytes are the most
// that fit the result.
uint32_t ReadBE(std::string_view data, size_t offset, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | static_cast<uint8_t>(data[offset + static_cast<size_t>(i)]);
    return value;
}

void PutBE(std::string& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

struct CBox {
    size_t Begin = 0; // first byte of the box
    size_t Data = 0;  // first byte of its content
    size_t End = 0;
    // True for an 8-byte header, the only kind whose length can be rewritten in its first four
    // bytes.
    bool PlainLength = false;
};

// The first box of a type among the boxes between begin and end.
bool FindBox(std::string_view data, size_t begin, size_t end, std::string_view type, CBox& box) {
    size_t at = begin;
    while (at + 8 <= end) {
        uint64_t length = ReadBE(data, at, 4);
        size_t header = 8;
        if (length == 1) {
            if (at + 16 > end)
                return false;
            length = uint64_t(ReadBE(data, at + 8, 4)) << 32 | ReadBE(data, at + 12, 4);
            header = 16;
        } else if (length == 0) {
            // A length of 0 means that the box runs to the end of the enclosing range.
            length = end - at;
        }
        // A length below the header size would stall the walk or move it backwards, and one past
        // the end would lead outside the enclosing box.
        if (length < header || length > end - at)
            return false;
        if (data.substr(at + 4, 4) == type) {
            box = {at, at + header, at + static_cast<size_t>(length), header == 8};
            return true;
        }
        at += static_cast<size_t>(length);
    }
    return false;
}

bool ReadResolutionBox(std::string_view data, const CBox& box, int32_t& xres, int32_t& yres) {
    // Four two-byte numbers and two one-byte exponents make the 10 bytes read below.
    if (box.End - box.Data < 10)
        return false;
    const double vn = ReadBE(data, box.Data, 2), vd = ReadBE(data, box.Data + 2, 2);
    const double hn = ReadBE(data, box.Data + 4, 2), hd = ReadBE(data, box.Data + 6, 2);
    // The exponents are signed, so a byte of 0xff means 10^-1.
    const int ve = static_cast<int8_t>(data[box.Data + 8]);
    const int he = static_cast<int8_t>(data[box.Data + 9]);
    if (vd == 0 || hd == 0)
        return false;
    // Pixels per metre to dots per inch.
    const double y = vn / vd * std::pow(10.0, ve) * 0.0254;
    const double x = hn / hd * std::pow(10.0, he) * 0.0254;
    // Below 0.5 the value would round to 0 dpi. The negated form also turns away a NaN, for which
    // each comparison is false.
    if (!(x >= 0.5 && x <= 65535 && y >= 0.5 && y <= 65535))
        return false;
    xres = static_cast<int32_t>(std::lround(x));
    yres = static_cast<int32_t>(std::lround(y));
    return true;
}

} // namespace

std::string AddJp2Resolution(std::string file, int32_t xres, int32_t yres) {
    CBox header;
    if (xres <= 0 || yres <= 0 || xres > 65535 || yres > 65535 ||
        !FindBox(file, 0, file.size(), "jp2h", header) || !header.PlainLength)
        return file;
    // dpi / 254 * 10^4 pixels per metre.
    std::string res;
    // The outer box is its own 8-byte header plus the inner box of 18 bytes, which is again 8 of
    // header and 10 of content.
    PutBE(res, 8 + 18, 4);
    res += "res ";
    PutBE(res, 18, 4);
    res += "resc";
    // Vertical comes before horizontal, as in ReadResolutionBox. 300 dpi is stored as 300 / 254 *
    // 10^4, about 11811 pixels per metre, and times 0.0254 that gives 300 again.
    PutBE(res, static_cast<uint32_t>(yres), 2);
    PutBE(res, 254, 2);
    PutBE(res, static_cast<uint32_t>(xres), 2);
    PutBE(res, 254, 2);
    res += '\x04';
    res += '\x04';
    // The box grows by 26 bytes. Inserting at its end leaves Begin valid, so the four length bytes
    // can then be overwritten in place.
    const uint32_t length = static_cast<uint32_t>(header.End - header.Begin + res.size());
    file.insert(header.End, res);
    std::string lengthBytes;
    PutBE(lengthBytes, length, 4);
    file.replace(header.Begin, 4, lengthBytes);
    return file;
}

bool ReadJp2Resolution(std::string_view file, int32_t& xres, int32_t& yres) {
    CBox header, res, box;
    if (!FindBox(file, 0, file.size(), "jp2h", header) ||
        !FindBox(file, header.Data, header.End, "res ", res))
        return false;
    // A capture box that is present but unusable also falls through to the display box.
    if (FindBox(file, res.Data, res.End, "resc", box) && ReadResolutionBox(file, box, xres, yres))
        return true;
    return FindBox(file, res.Data, res.End, "resd", box) &&
           ReadResolutionBox(file, box, xres, yres);
}

} // namespace Image

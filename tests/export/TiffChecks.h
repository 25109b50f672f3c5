#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TiffTest {

// The compression tag (259) of every page of a little-endian TIFF file, in
// page order: 4 CCITT Group 4, 8 or 32946 deflate (ZIP). Read straight
// from the bytes, so that a wrong save mode cannot hide behind the
// imaging layer; an unreadable file gives no pages.
inline std::vector<int> PageCompressions(const std::string& bytes) {
    auto at = [&](size_t offset, int size) -> uint32_t {
        uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
        return value;
    };
    std::vector<int> pages;
    if (bytes.size() < 8 || bytes.compare(0, 4, std::string("II*\0", 4)) != 0)
        return pages;
    for (uint32_t ifd = at(4, 4); ifd != 0 && ifd + 2 <= bytes.size() && pages.size() < 100;) {
        const uint32_t entries = at(ifd, 2);
        if (ifd + 2 + entries * 12 + 4 > bytes.size())
            return {};
        int compression = 1;
        for (uint32_t e = 0; e < entries; ++e) {
            const size_t entry = ifd + 2 + e * 12;
            if (at(entry, 2) == 259)
                compression = static_cast<int>(at(entry + 8, 2));
        }
        pages.push_back(compression);
        ifd = at(ifd + 2 + entries * 12, 4);
    }
    return pages;
}

} // namespace TiffTest

#pragma once

#include <cstdint>

namespace PDFExport {

// What the image-only PDF writer makes of the pages it is given; a plain
// value record (the writer keeps a copy).
class CPDFImageOnlyParams {
public:
    // JPEG quality of grey and colour pictures, 1 to 100.
    int32_t Quality = 50;
    // Target resolution in dots per inch to which page pictures are scaled
    // down; 0 keeps the resolution of the page image.
    int32_t Resolution = 96;
    // A thumbnail image of 1/16 of the size per page.
    bool AddThumbnails = true;
    // Colour the pages are converted to: 0 black-and-white (CCITT Group 4),
    // 1 grey, 2 colour (JPEG).
    int32_t ColorKind = 2;
};

} // namespace PDFExport

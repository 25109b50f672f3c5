#pragma once

// A page image as the readers of this layer see it. Only the .cpp files of
// this folder include this header.
#include "platform/pixmere/ImageInterfaces.h"
#include "platform/veltobj/Geometry.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KerfForms {

struct CPixDeleter {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using CPixOwner = std::unique_ptr<PIX, CPixDeleter>;

// A result of Leptonica; null (refused or out of memory) raises the memory
// exception, the only way Leptonica fails on pictures we built ourselves.
CPixOwner CheckedPix(PIX* pix);

// Resolution assumed for an image that holds none.
inline constexpr int32_t DefaultResolution = 300;

// Black pixels [Start, End) of a row.
struct CRun {
    int32_t Start;
    int32_t End;
};

// A page read as black runs, row by row, from the imaging layer; grey and
// colour images are thresholded at the middle first. Nothing is decoded
// into a picture of full size unless asked for: a reduced picture and the
// few places worth a close look are all most analyses need.
class CBitonalPage {
public:
    explicit CBitonalPage(const VObj::CPtr<Image::IImage>& image);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    // DefaultResolution when the image holds none.
    int32_t XResolution() const { return m_xres; }
    int32_t YResolution() const { return m_yres; }
    VObj::CRect Bounds() const { return {0, 0, m_width, m_height}; }

    // The black runs of a row, clipped to [left, right).
    void GetRuns(int32_t row, int32_t left, int32_t right, std::vector<CRun>& runs) const;
    // Calls `f(start, end)` for each black run of a row (the fast path of
    // whole-page passes).
    template <typename F>
    void ForEachRun(int32_t row, F f) const {
        const int32_t* run = m_reader->GetRow(row);
        int32_t x = 0;
        for (bool black = false; *run != Image::RleRowEnd; ++run, black = !black) {
            const int32_t end = std::min(x + std::max(*run, 0), m_width);
            if (black && end > x)
                f(x, end);
            x = end;
        }
        m_reader->ReleaseRow(row);
    }
    // The black pixels inside the rectangle.
    int64_t CountBlack(const VObj::CRect& rect) const;
    // The rectangle (inside the page) as 8-bit grey, 0 black and 255
    // white, rows of its width without padding.
    std::vector<uint8_t> MakeGrey(const VObj::CRect& rect) const;

private:
    VObj::CPtr<Image::IImage> m_image;
    Image::IRLEImageReader* m_reader = nullptr;
    int32_t m_width = 0, m_height = 0;
    int32_t m_xres = DefaultResolution, m_yres = DefaultResolution;
};

// The page made smaller by a power of two while it stays at or above the
// resolution (at most 16 times). A reduced pixel is black when any page
// pixel it stands for is, so every trace of ink survives.
struct CReducedPage {
    CPixOwner Pix;
    int32_t Factor = 1; // page pixels per reduced pixel, each way
    double XResolution = 0;
    double YResolution = 0;
};
CReducedPage ReducePage(const CBitonalPage& page, int32_t minResolution);

// The share of black pixels of a 1-bit picture inside the rectangle.
double BlackShare(PIX* pix, const VObj::CRect& rect);

// The black runs of one row of a 1-bit picture.
void GetBlackRuns(const l_uint32* line, int32_t width, std::vector<CRun>& runs);

// A barcode as one reader found it, before it becomes a result object.
struct CFoundBarcode {
    std::string Text; // UTF-8
    uint32_t Type = 0;
    VObj::CRect Rect;
};

// The bounding box of a reader's corner points.
VObj::CRect BoundingRect(const std::vector<VObj::CPoint>& points);

} // namespace KerfForms

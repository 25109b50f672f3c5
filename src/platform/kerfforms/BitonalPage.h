#pragma once

// A page image as the readers of this layer see it. Only the .cpp files of
// this folder include this header.
#include "platform/pixmere/ImageInterfaces.h"
#include "platform/veltobj/Geometry.h"

#include <leptonica/allheaders.h>

#include <cstdint>
#include <memory>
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

// One bit a pixel, 1 black, with the image's resolution (DefaultResolution
// when it has none). Grey and colour images are thresholded at the middle.
struct CBitonalPage {
    CPixOwner Pix;
    int32_t XResolution = DefaultResolution;
    int32_t YResolution = DefaultResolution;
};

CBitonalPage MakeBitonalPage(const VObj::CPtr<Image::IImage>& image);

// The runs of one row of a 1-bit picture as [start, end) of black pixels.
struct CRun {
    int32_t Start;
    int32_t End;
};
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

#include "platform/kerfforms/BitonalPage.h"

#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"

#include <algorithm>

namespace KerfForms {

CPixOwner CheckedPix(PIX* pix) {
    if (!pix)
        throw std::bad_alloc();
    return CPixOwner(pix);
}

namespace {

// Sets the pixels [start, end) of a row; Leptonica keeps pixel 0 in the
// highest bit of the first word.
void SetBits(l_uint32* line, int32_t start, int32_t end) {
    while (start < end) {
        const int32_t word = start >> 5;
        const int32_t first = start & 31;
        const int32_t count = std::min(32 - first, end - start);
        const l_uint32 mask = count == 32 ? 0xffffffffu : ((0xffffffffu << (32 - count)) >> first);
        line[word] |= mask;
        start += count;
    }
}

} // namespace

CBitonalPage MakeBitonalPage(const VObj::CPtr<Image::IImage>& image) {
    VOBJ_VERIFY(image != nullptr);
    VObj::CPtr<Image::IImage> bitonal = image;
    if (image->GetColorType() != Image::ctBlackWhite) {
        auto transform = VObj::CreateObject<Image::IImageTransformationServices>(
            Image::ImageTransformationServicesName);
        bitonal = transform->ToBlackWhite(*image, 128);
    }
    const Image::CImageInfo info = bitonal->GetInfo();
    auto* reader = dynamic_cast<Image::IRLEImageReader*>(bitonal.Get());
    VOBJ_VERIFY(reader != nullptr);

    CBitonalPage page;
    page.Pix = CheckedPix(pixCreate(std::max(info.Width, 1), std::max(info.Height, 1), 1));
    page.XResolution = info.XResolution > 0 ? info.XResolution : DefaultResolution;
    page.YResolution = info.YResolution > 0 ? info.YResolution : DefaultResolution;
    pixSetResolution(page.Pix.get(), page.XResolution, page.YResolution);
    l_uint32* data = pixGetData(page.Pix.get());
    const int32_t wpl = pixGetWpl(page.Pix.get());
    for (int32_t y = 0; y < info.Height; ++y) {
        const int32_t* runs = reader->GetRow(y);
        l_uint32* line = data + static_cast<size_t>(y) * wpl;
        int32_t x = 0;
        bool black = false;
        for (const int32_t* run = runs; *run != Image::RleRowEnd; ++run) {
            const int32_t end = std::min(x + std::max(*run, 0), info.Width);
            if (black)
                SetBits(line, x, end);
            x = end;
            black = !black;
        }
        reader->ReleaseRow(y);
    }
    return page;
}

void GetBlackRuns(const l_uint32* line, int32_t width, std::vector<CRun>& runs) {
    runs.clear();
    const int32_t words = (width + 31) >> 5;
    int32_t start = -1;
    for (int32_t w = 0; w < words; ++w) {
        l_uint32 value = line[w];
        if (start < 0 && value == 0)
            continue;
        if (start >= 0 && value == 0xffffffffu)
            continue;
        for (int32_t bit = 0; bit < 32; ++bit) {
            const bool black = (value >> (31 - bit)) & 1;
            const int32_t x = (w << 5) + bit;
            if (x >= width)
                break;
            if (black && start < 0)
                start = x;
            else if (!black && start >= 0) {
                runs.push_back({start, x});
                start = -1;
            }
        }
    }
    if (start >= 0)
        runs.push_back({start, width});
}

VObj::CRect BoundingRect(const std::vector<VObj::CPoint>& points) {
    if (points.empty())
        return {};
    VObj::CRect rect(points[0].x, points[0].y, points[0].x + 1, points[0].y + 1);
    for (const VObj::CPoint& p : points)
        rect = rect.United(VObj::CRect(p.x, p.y, p.x + 1, p.y + 1));
    return rect;
}

} // namespace KerfForms

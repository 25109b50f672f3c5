/*
 * Turns a page image into black runs and builds pixel counts, grey cut-outs and a reduced 1-bit
 * picture from them. The constructor makes the image black and white where needed and finds its
 * run reader; later page reads go through that reader one row at a time, each row released after
 * use. The remaining helpers work on 1-bit pictures already in memory or on plain points.
 */
#include "platform/kerfforms/BitonalPage.h"

#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"

#include <algorithm>
#include <cstring>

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
        // A run that crosses a word boundary takes one pass per word: [30, 35) sets the last two
        // bits of word 0 (mask 0x3), then the top three of word 1 (mask 0xE0000000).
        const l_uint32 mask = count == 32 ? 0xffffffffu : ((0xffffffffu << (32 - count)) >> first);
        line[word] |= mask;
        start += count;
    }
}

} // namespace

CBitonalPage::CBitonalPage(const VObj::CPtr<Image::IImage>& image) {
    VOBJ_VERIFY(image != nullptr);
    m_image = image;
    if (image->GetColorType() != Image::ctBlackWhite) {
        auto transform = VObj::CreateObject<Image::IImageTransformationServices>(
            Image::ImageTransformationServicesName);
        m_image = transform->ToBlackWhite(*image, 128);
    }
    const Image::CImageInfo info = m_image->GetInfo();
    // A plain pointer into the object m_image holds, so m_image must stay set as long as the
    // reader is used.
    m_reader = dynamic_cast<Image::IRLEImageReader*>(m_image.Get());
    VOBJ_VERIFY(m_reader != nullptr);
    m_width = info.Width;
    m_height = info.Height;
    // Each axis falls back on its own: a value of zero or less leaves DefaultResolution in place,
    // so later divisions never see it.
    if (info.XResolution > 0)
        m_xres = info.XResolution;
    if (info.YResolution > 0)
        m_yres = info.YResolution;
}

void CBitonalPage::GetRuns(int32_t row, int32_t left, int32_t right,
                           std::vector<CRun>& runs) const {
    runs.clear();
    const int32_t* lengths = m_reader->GetRow(row);
    int32_t x = 0;
    bool black = false;
    // Lengths alternate white and black, white first. With lengths 3, 4, 10 and the range [5, 20),
    // black covers 3 to 7 and is stored as [5, 7). Negative lengths count as zero, and ends stop
    // at the page width.
    for (const int32_t* run = lengths; *run != Image::RleRowEnd && x < right; ++run) {
        const int32_t end = std::min(x + std::max(*run, 0), m_width);
        if (black && end > left && x < right)
            runs.push_back({std::max(x, left), std::min(end, right)});
        x = end;
        black = !black;
    }
    m_reader->ReleaseRow(row);
}

int64_t CBitonalPage::CountBlack(const VObj::CRect& rect) const {
    // Rectangles scaled up from a reduced picture can overhang the page, because its size is
    // rounded up; the part outside counts nothing.
    const VObj::CRect r = rect.Intersected(Bounds());
    int64_t count = 0;
    std::vector<CRun> runs;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        GetRuns(y, r.left, r.right, runs);
        for (const CRun& run : runs)
            count += run.End - run.Start;
    }
    return count;
}

std::vector<uint8_t> CBitonalPage::MakeGrey(const VObj::CRect& rect) const {
    // The result has the size of the clipped rectangle, so a caller must step through rows by that
    // width, not by the one it asked for.
    const VObj::CRect r = rect.Intersected(Bounds());
    std::vector<uint8_t> grey(static_cast<size_t>(r.Width()) * std::max(0, r.Height()), 255);
    std::vector<CRun> runs;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        GetRuns(y, r.left, r.right, runs);
        uint8_t* line = grey.data() + static_cast<size_t>(y - r.top) * r.Width();
        for (const CRun& run : runs)
            std::memset(line + (run.Start - r.left), 0, static_cast<size_t>(run.End - run.Start));
    }
    return grey;
}

CReducedPage ReducePage(const CBitonalPage& page, int32_t minResolution) {
    CReducedPage reduced;
    const int32_t resolution = std::min(page.XResolution(), page.YResolution());
    // The smaller resolution decides. At 300 dpi with a minimum of 60 the factor goes to 2 (150)
    // and 4 (75), then stops because 300 / 8 = 37.
    while (reduced.Factor < 16 && resolution / (reduced.Factor * 2) >= minResolution)
        reduced.Factor *= 2;
    const int32_t f = reduced.Factor;
    // Rounded up so that leftover pixels at the right and bottom get a cell: width 10 at factor 4
    // gives 3.
    const int32_t width = std::max(1, (page.Width() + f - 1) / f);
    const int32_t height = std::max(1, (page.Height() + f - 1) / f);
    reduced.Pix = CheckedPix(pixCreate(width, height, 1));
    reduced.XResolution = static_cast<double>(page.XResolution()) / f;
    reduced.YResolution = static_cast<double>(page.YResolution()) / f;
    l_uint32* data = pixGetData(reduced.Pix.get());
    const int32_t wpl = pixGetWpl(reduced.Pix.get());
    const int shift = __builtin_ctz(static_cast<unsigned>(f));
    for (int32_t y = 0; y < page.Height(); ++y) {
        l_uint32* line = data + static_cast<size_t>(y >> shift) * wpl;
        page.ForEachRun(y, [&](int32_t start, int32_t end) {
            // The end is exclusive, so the last black pixel is shifted and 1 added: [5, 9) at
            // factor 4 becomes [1, 3). SetBits only adds bits, which lets several page rows share
            // one reduced row.
            SetBits(line, start >> shift, ((end - 1) >> shift) + 1);
        });
    }
    return reduced;
}

double BlackShare(PIX* pix, const VObj::CRect& rect) {
    BOX* box = boxCreate(rect.left, rect.top, rect.Width(), rect.Height());
    if (!box)
        throw std::bad_alloc();
    l_int32 count = 0;
    pixCountPixelsInRect(pix, box, &count, nullptr);
    boxDestroy(&box);
    // Divides by the whole rectangle, even where it overhangs the picture.
    return static_cast<double>(count) / std::max<int64_t>(1, int64_t(rect.Width()) * rect.Height());
}

void GetBlackRuns(const l_uint32* line, int32_t width, std::vector<CRun>& runs) {
    runs.clear();
    if (width <= 0)
        return;
    const int32_t lastWord = (width - 1) >> 5;
    // The next pixel at or after x whose colour is `black`, or width.
    auto next = [&](int32_t x, bool black) {
        int32_t word = x >> 5;
        // Masks off the pixels before x, so the search never goes backwards.
        l_uint32 value = (black ? line[word] : ~line[word]) & (0xffffffffu >> (x & 31));
        while (value == 0 && word < lastWord) {
            ++word;
            value = black ? line[word] : ~line[word];
        }
        // Zero is tested first because __builtin_clz is undefined for it. The min keeps padding
        // bits behind the row's end from counting as pixels.
        return value == 0 ? width : std::min(width, (word << 5) + __builtin_clz(value));
    };
    for (int32_t x = next(0, true); x < width;) {
        const int32_t end = next(x, false);
        runs.push_back({x, end});
        // At end == width a further search could read past the last word, for example word 2 of a
        // 64-pixel row.
        x = end < width ? next(end, true) : width;
    }
}

VObj::CRect BoundingRect(const std::vector<VObj::CPoint>& points) {
    if (points.empty())
        return {};
    // Right and bottom are exclusive, hence the + 1: points (2, 3) and (5, 3) give columns 2 to 6
    // and rows 3 to 4.
    VObj::CRect rect(points[0].x, points[0].y, points[0].x + 1, points[0].y + 1);
    for (const VObj::CPoint& p : points)
        rect = rect.United(VObj::CRect(p.x, p.y, p.x + 1, p.y + 1));
    return rect;
}

} // namespace KerfForms

/*
 * Shrinks the page to a coarse picture, thickens its marks until the modules of a code merge, and
 * tests each connected blob for size, shape and share of black. Blobs that pass are scaled back to
 * page pixels, widened by a margin, clipped to the page and returned largest first.
 */
#include "platform/kerfforms/KerfFormsInterfaces.h"
#include "platform/kerfforms/SymbolReaders.h"

#include <algorithm>

namespace KerfForms {

namespace {

constexpr int32_t CandidateResolution = 75;
constexpr double MinSideInches = 0.18;
constexpr double MaxSideInches = 4;
constexpr double QuietZoneInches = 0.12;
constexpr size_t MaxCandidates = 30;

} // namespace

uint32_t MatrixTypes() {
    return KerfBarcodes::btQrCode | KerfBarcodes::btDataMatrix | KerfBarcodes::btAztec |
           KerfBarcodes::btPdf417;
}

std::vector<VObj::CRect> FindMatrixCandidates(const CBitonalPage& page, bool wide) {
    int32_t factor = 1;
    int32_t levels[4] = {0, 0, 0, 0};
    int levelCount = 0;
    const int32_t resolution = std::min(page.XResolution, page.YResolution);
    // Each level halves the picture while the coarser axis stays at 75 dpi or more: 300 dpi gives
    // two levels and factor 4, 600 dpi three levels and factor 8. Level value 1 keeps a pixel
    // black if any of its four sources was, so thin marks survive; a 0 ends the cascade.
    while (levelCount < 4 && resolution / (factor * 2) >= CandidateResolution) {
        levels[levelCount++] = 1;
        factor *= 2;
    }
    CPixOwner reduced =
        levelCount == 0 ? CheckedPix(pixClone(page.Pix.get()))
                        : CheckedPix(pixReduceRankBinaryCascade(page.Pix.get(), levels[0],
                                                                levels[1], levels[2], levels[3]));
    const double xres = static_cast<double>(page.XResolution) / factor;
    const double yres = static_cast<double>(page.YResolution) / factor;
    // Modules and the white between them close into one blob; the quiet
    // zone keeps it apart from its neighbours.
    CPixOwner closed = CheckedPix(pixDilateBrick(nullptr, reduced.get(), 5, 5));
    BOXA* boxa = pixConnCompBB(closed.get(), 8);
    if (!boxa)
        throw std::bad_alloc();
    struct CCandidate {
        VObj::CRect Rect;
        int64_t Area;
    };
    std::vector<CCandidate> candidates;
    const int32_t count = boxaGetCount(boxa);
    for (int32_t i = 0; i < count; ++i) {
        l_int32 x, y, w, h;
        boxaGetBoxGeometry(boxa, i, &x, &y, &w, &h);
        const double wi = w / xres, hi = h / yres;
        // The box comes from the dilated picture, so w and h hold up to 4 pixels more than the
        // marks themselves.
        if (wi < MinSideInches || hi < MinSideInches || wi > MaxSideInches || hi > MaxSideInches)
            continue;
        if (std::max(wi, hi) > (wide ? 6 : 1.6) * std::min(wi, hi))
            continue;
        BOX* box = boxCreate(x, y, w, h);
        l_int32 black = 0;
        // Black is counted before dilation, which would inflate the share and make open drawings
        // look filled.
        pixCountPixelsInRect(reduced.get(), box, &black, nullptr);
        boxDestroy(&box);
        const double fill = static_cast<double>(black) / (int64_t(w) * h);
        if (fill < 0.2 || fill > 0.9)
            continue; // a line drawing or a solid block
        const int32_t qx = static_cast<int32_t>(QuietZoneInches * page.XResolution);
        const int32_t qy = static_cast<int32_t>(QuietZoneInches * page.YResolution);
        // Scaling by factor returns to page pixels, where the margin was computed: 36 pixels at
        // 300 dpi. Near an edge the margin can pass the page, hence the clipping.
        VObj::CRect r(x * factor - qx, y * factor - qy, (x + w) * factor + qx,
                      (y + h) * factor + qy);
        r = r.Intersected(
            VObj::CRect(0, 0, pixGetWidth(page.Pix.get()), pixGetHeight(page.Pix.get())));
        candidates.push_back({r, int64_t(w) * h});
    }
    boxaDestroy(&boxa);
    // Sorting must come before the cut to MaxCandidates, so that the smallest blobs are the ones
    // dropped.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const CCandidate& a, const CCandidate& b) { return a.Area > b.Area; });
    std::vector<VObj::CRect> rects;
    for (size_t i = 0; i < candidates.size() && i < MaxCandidates; ++i)
        rects.push_back(candidates[i].Rect);
    return rects;
}

} // namespace KerfForms

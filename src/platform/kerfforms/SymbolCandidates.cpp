#include "platform/kerfforms/KerfFormsInterfaces.h"
#include "platform/kerfforms/SymbolReaders.h"

#include <algorithm>

namespace KerfForms {

namespace {

constexpr double MaxSideInches = 6;
constexpr size_t MaxCandidates = 24;

// Two-dimensional codes: at least this big each way.
constexpr double MatrixMinInches = 0.18;
constexpr double MatrixQuietZoneInches = 0.12;
// Bars of a one-dimensional code: at least this long, which the strokes of
// body text are not; a code at least this wide.
constexpr double BarMinInches = 0.15;
constexpr double LinearMinInches = 0.25;
constexpr double LinearQuietZoneInches = 0.2;
// The widest space inside a code that still joins its bars into one place:
// four modules of 0.04 inch in Code 128, three of 0.04 inch in Code 39.
// Narrower, a code printed large falls apart into pieces that each miss the
// start or the stop pattern.
constexpr double LinearJoinInches = 0.2;

// Bars a line across a one-dimensional code meets at the least (a Code 39
// of one character has 15).
constexpr int32_t MinBars = 10;

struct CCandidate {
    VObj::CRect Rect;
    int64_t Area;
};

// The blobs of a picture of the reduced page that pass the test, in page
// pixels with the margin added, largest first.
template <typename Test>
std::vector<VObj::CRect> Blobs(PIX* pix, const CReducedPage& reduced, const CBitonalPage& page,
                               double marginInches, Test test) {
    BOXA* boxa = pixConnCompBB(pix, 8);
    if (!boxa)
        throw std::bad_alloc();
    std::vector<CCandidate> candidates;
    const int32_t count = boxaGetCount(boxa);
    const int32_t qx = static_cast<int32_t>(marginInches * page.XResolution());
    const int32_t qy = static_cast<int32_t>(marginInches * page.YResolution());
    const VObj::CRect whole = page.Bounds();
    const int32_t f = reduced.Factor;
    const int32_t width = pixGetWidth(pix), height = pixGetHeight(pix);
    for (int32_t i = 0; i < count; ++i) {
        l_int32 x, y, w, h;
        boxaGetBoxGeometry(boxa, i, &x, &y, &w, &h);
        // Edge shadows and the scanner's background; a code there has no
        // quiet zone and cannot be read anyway.
        if (x == 0 || y == 0 || x + w >= width || y + h >= height)
            continue;
        const double wi = w / reduced.XResolution, hi = h / reduced.YResolution;
        if (wi > MaxSideInches || hi > MaxSideInches || !test(x, y, w, h, wi, hi))
            continue;
        const VObj::CRect r(x * f - qx, y * f - qy, (x + w) * f + qx, (y + h) * f + qy);
        candidates.push_back({r.Intersected(whole), int64_t(w) * h});
    }
    boxaDestroy(&boxa);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const CCandidate& a, const CCandidate& b) { return a.Area > b.Area; });
    std::vector<VObj::CRect> rects;
    for (size_t i = 0; i < candidates.size() && i < MaxCandidates; ++i)
        rects.push_back(candidates[i].Rect);
    return rects;
}

// The black runs on the middle line across the bars, at full resolution
// (the reduced page has merged the bars).
int32_t CountBarsAcross(const CBitonalPage& page, const VObj::CRect& r, bool vertical) {
    std::vector<CRun> runs;
    if (vertical) {
        page.GetRuns((r.top + r.bottom) / 2, r.left, r.right, runs);
        return static_cast<int32_t>(runs.size());
    }
    const int32_t x = (r.left + r.right) / 2;
    int32_t bars = 0;
    bool black = false;
    for (int32_t y = r.top; y < std::min(r.bottom, page.Height()); ++y) {
        page.GetRuns(y, x, x + 1, runs);
        const bool now = !runs.empty();
        bars += now && !black;
        black = now;
    }
    return bars;
}

} // namespace

uint32_t MatrixTypes() {
    return KerfBarcodes::btQrCode | KerfBarcodes::btDataMatrix | KerfBarcodes::btAztec |
           KerfBarcodes::btPdf417;
}

std::vector<VObj::CRect> FindMatrixCandidates(const CBitonalPage& page, const CReducedPage& reduced,
                                              bool wide) {
    // Modules and the white between them close into one blob; the quiet
    // zone keeps it apart from its neighbours.
    CPixOwner closed = CheckedPix(pixDilateBrick(nullptr, reduced.Pix.get(), 5, 5));
    PIX* source = reduced.Pix.get();
    return Blobs(closed.get(), reduced, page, MatrixQuietZoneInches,
                 [&](l_int32 x, l_int32 y, l_int32 w, l_int32 h, double wi, double hi) {
                     if (wi < MatrixMinInches || hi < MatrixMinInches ||
                         std::max(wi, hi) > (wide ? 6 : 1.6) * std::min(wi, hi))
                         return false;
                     const double fill = BlackShare(source, VObj::CRect(x, y, x + w, y + h));
                     return fill >= 0.2 && fill <= 0.9; // not a line drawing, not a block
                 });
}

std::vector<CLinearCandidate> FindLinearCandidates(const CBitonalPage& page,
                                                   const CReducedPage& reduced) {
    const int32_t barX = std::max(2, static_cast<int32_t>(BarMinInches * reduced.XResolution));
    const int32_t barY = std::max(2, static_cast<int32_t>(BarMinInches * reduced.YResolution));
    const int32_t joinX = std::max(2, static_cast<int32_t>(LinearJoinInches * reduced.XResolution));
    const int32_t joinY = std::max(2, static_cast<int32_t>(LinearJoinInches * reduced.YResolution));
    const int32_t quietX = static_cast<int32_t>(LinearQuietZoneInches * page.XResolution());
    const int32_t quietY = static_cast<int32_t>(LinearQuietZoneInches * page.YResolution());
    std::vector<CLinearCandidate> candidates;
    // Vertical bars, then horizontal ones (a code turned a quarter).
    for (bool vertical : {true, false}) {
        CPixOwner bars =
            CheckedPix(vertical ? pixOpenCompBrick(nullptr, reduced.Pix.get(), 1, barY)
                                : pixOpenCompBrick(nullptr, reduced.Pix.get(), barX, 1));
        CPixOwner joined = CheckedPix(vertical ? pixCloseCompBrick(nullptr, bars.get(), joinX, 1)
                                               : pixCloseCompBrick(nullptr, bars.get(), 1, joinY));
        for (const VObj::CRect& r :
             Blobs(joined.get(), reduced, page, LinearQuietZoneInches,
                   [&](l_int32 x, l_int32 y, l_int32 w, l_int32 h, double wi, double hi) {
                       if (vertical ? wi < LinearMinInches || hi < BarMinInches
                                    : hi < LinearMinInches || wi < BarMinInches)
                           return false;
                       const int32_t f = reduced.Factor;
                       return CountBarsAcross(page,
                                              VObj::CRect(x * f, y * f, (x + w) * f, (y + h) * f),
                                              vertical) >= MinBars;
                   }))
            candidates.push_back({r, vertical,
                                  static_cast<int32_t>(vertical ? r.Height() - 2 * quietY
                                                                : r.Width() - 2 * quietX)});
    }
    return candidates;
}

} // namespace KerfForms

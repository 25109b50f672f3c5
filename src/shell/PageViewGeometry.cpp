/*
 * Works out the sizes of page cells and fitted images with exact integer fractions, keeping no
 * state. CalculateCellSize tries the grids from CandidateGrids and keeps the one that allows the
 * largest page scale, while CalculateZoomCell grows or shrinks a single cell and FitSize scales a
 * single image. The latter two round through RoundHalfAway.
 */
#include "shell/PageViewGeometry.h"

#include "foundation/RoundedDivide.h"
#include "platform/veltobj/Exception.h"

#include <algorithm>
#include <vector>

using VObj::CSize;

namespace {

// A page scale a / b, compared exactly.
struct CFraction {
    int64_t Numerator = 0;
    int64_t Denominator = 1;

    bool operator<(const CFraction& o) const {
        // Cross-multiplying keeps the order only for positive denominators, which the page
        // proportions, the default of 1 and the size check in FitSize supply.
        return Numerator * o.Denominator < o.Numerator * Denominator;
    }
};

CFraction Min(CFraction a, CFraction b) {
    return b < a ? b : a;
}

// The grids of n cells: (i, n / i) for each divisor i up to the square
// root, then the swapped pairs walking back.
std::vector<CSize> CandidateGrids(int32_t n) {
    std::vector<CSize> grids;
    for (int32_t i = 1; int64_t{i} * i <= n; ++i)
        if (n % i == 0)
            grids.push_back({i, n / i});
    // The square grid is not repeated: 4 gives 1x4, 2x2, 4x1 and 8 gives 1x8, 2x4, 4x2, 8x1, so
    // the column count rises from front to back.
    for (size_t k = grids.size(); k-- > 0;)
        if (grids[k].cx != grids[k].cy)
            grids.push_back({grids[k].cy, grids[k].cx});
    return grids;
}

} // namespace

int32_t GetPagesPerScreen(TThumbnailScale scale) {
    switch (scale) {
    case tsTiny:
        return 24;
    case tsSmall:
        return 8;
    case tsMedium:
        return 4;
    case tsLarge:
        return 2;
    case tsSingle:
    case tsZoom:
        return 1;
    }
    VOBJ_INTERNAL_ERROR();
}

int64_t RoundHalfAway(int64_t numerator, int64_t divisor) {
    // Moving the sign to the numerator means RoundedDivide gets a positive divisor and no negative
    // numerator: -5 / 2 is computed as -(5 / 2), which is -3.
    if (divisor < 0) {
        numerator = -numerator;
        divisor = -divisor;
    }
    return numerator < 0 ? -RoundedDivide(-numerator, divisor) : RoundedDivide(numerator, divisor);
}

CSize CalculateCellSize(CSize client, TThumbnailScale scale) {
    int32_t w = client.cx;
    int32_t h = client.cy;
    CSize grid{1, 1};
    CSize size;
    if (w > 0 && h > 0) {
        std::vector<CSize> grids = CandidateGrids(GetPagesPerScreen(scale));
        CFraction best;
        const CSize* winner = nullptr;
        for (const CSize& candidate : grids) {
            int64_t across = std::max(0, w - candidate.cx * 2 * CellMarginX) / candidate.cx;
            int64_t down = std::max(0, h - candidate.cy * 2 * CellMarginY) / candidate.cy;
            CFraction allowed = Min({across, PageProportion.cx}, {down, PageProportion.cy});
            // As best starts at 0, a grid whose margins use up the client never wins; on a tie the
            // earlier grid, with fewer columns, stays.
            if (best < allowed) {
                best = allowed;
                winner = &candidate;
            }
        }
        if (!winner)
            winner = h < w ? &grids.back() : &grids.front();
        grid = *winner;
        size = {w / grid.cx, h / grid.cy};
    }
    if (size.cx >= MinimumCellSize.cx && size.cy >= MinimumCellSize.cy)
        return size;
    // At 24 pages a 200x1000 client picks 3x8 cells of 66x125, which is too narrow; only two
    // columns of 83 fit, so the cells become 100x125.
    int32_t columns = std::max(1, std::min(grid.cx, w / MinimumCellSize.cx));
    int32_t rows = std::max(1, std::min(grid.cy, h / MinimumCellSize.cy));
    return {std::max(w / columns, MinimumCellSize.cx), std::max(h / rows, MinimumCellSize.cy)};
}

CSize CalculateZoomCell(CSize zoomCell, CSize client, bool in) {
    int64_t iw = zoomCell.cx - 2 * CellMarginX;
    int64_t ih = zoomCell.cy - 2 * CellMarginY;
    if (in) {
        // An image of 210x297 steps to 263x371; the height allows the smaller scale, 371 / 297,
        // which fits 262x371, and grow takes that.
        int64_t w1 = iw + RoundHalfAway(iw, 4);
        int64_t h1 = ih + RoundHalfAway(ih, 4);
        // s = min(w1 / 210, h1 / 297), applied to the page shape.
        CFraction s = Min({w1, PageProportion.cx}, {h1, PageProportion.cy});
        int64_t fw = RoundHalfAway(s.Numerator * PageProportion.cx, s.Denominator);
        int64_t fh = RoundHalfAway(s.Numerator * PageProportion.cy, s.Denominator);
        auto grow = [](int64_t old, int64_t stepped, int64_t fitted) {
            if (fitted >= stepped)
                return stepped;
            return fitted <= old ? old : fitted;
        };
        iw = grow(iw, w1, fw);
        ih = grow(ih, h1, fh);
    } else {
        iw -= RoundHalfAway(iw, 5);
        ih -= RoundHalfAway(ih, 5);
    }
    // A sum past INT32_MAX stops there instead of being cut by the cast.
    auto side = [](int64_t value) {
        return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
    };
    return {std::max(side(iw + 2 * CellMarginX), client.cx),
            std::max(side(ih + 2 * CellMarginY), client.cy)};
}

CSize FitSize(CSize source, CSize area) {
    if (source.cx <= 0 || source.cy <= 0)
        return {};
    // A 400x200 source in a 100x100 area takes the scale 100 / 400 and gives 100x50.
    CFraction s = Min({area.cy, source.cy}, {area.cx, source.cx});
    return {static_cast<int32_t>(RoundHalfAway(s.Numerator * source.cx, s.Denominator)),
            static_cast<int32_t>(RoundHalfAway(s.Numerator * source.cy, s.Denominator))};
}

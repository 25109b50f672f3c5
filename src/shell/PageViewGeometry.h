#pragma once

#include "platform/veltobj/Geometry.h"
#include "shell/ThumbnailScale.h"

#include <cstdint>

// The page view's fixed geometry and the arithmetic of its scales. All
// coordinates are pixels of the screen as the windows count them (logical
// pixels); bitmaps are made in device pixels (CDeviceScale).

// Free space between a cell's border and its page image, on each side.
inline constexpr int32_t CellMarginX = 15;
inline constexpr int32_t CellMarginY = 25;
// The page shape cells are fitted to (A4 in millimetres).
inline constexpr VObj::CSize PageProportion{210, 297};
// The smallest cell: half the tiny thumbnail size plus both margins.
inline constexpr VObj::CSize MinimumCellSize{83, 125};
// The largest side of a zoom cell.
inline constexpr int32_t ZoomCellLimit = 64000;
// No zoom in while the view is higher than this.
inline constexpr int64_t ZoomTotalHeightLimit = 99999999;
// The caption strip at the top of a document band.
inline constexpr int32_t DocumentStripHeight = 20;
// The view's background, 0xRRGGBB.
inline constexpr uint32_t PageViewBackground = 0xECECEC;

// Pages a screen shows at the grid scales (1 at Single and Zoom); a value
// outside the scales is an internal error.
int32_t GetPagesPerScreen(TThumbnailScale scale);

// The quotient rounded to the nearest integer, halves away from zero: the
// rounding of every rational computation of the view.
int64_t RoundHalfAway(int64_t numerator, int64_t divisor);

// The grid cell of a scale for a client area: the grid of the scale's pages
// per screen whose cells hold the largest page, never below the minimum
// cell.
VObj::CSize CalculateCellSize(VObj::CSize client, TThumbnailScale scale);
// One zoom step of a zoom cell: in grows the page image by a quarter
// (steered by the page shape, never shrinking), out takes back one step;
// the result is never smaller than the client area.
VObj::CSize CalculateZoomCell(VObj::CSize zoomCell, VObj::CSize client, bool in);

// A source of that size scaled by min(area height / height, area width /
// width), each side rounded; (0, 0) for an empty source.
VObj::CSize FitSize(VObj::CSize source, VObj::CSize area);

// The ratio of device pixels to window pixels (2 on a high-density screen),
// in thousandths.
struct CDeviceScale {
    int32_t PerMille = 1000;

    int32_t ToDevice(int32_t length) const {
        return static_cast<int32_t>(RoundHalfAway(int64_t{length} * PerMille, 1000));
    }
    VObj::CSize ToDevice(VObj::CSize size) const { return {ToDevice(size.cx), ToDevice(size.cy)}; }
    friend bool operator==(const CDeviceScale&, const CDeviceScale&) = default;
};

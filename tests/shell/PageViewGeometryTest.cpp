/*
 * Checks the page view's pure arithmetic, with no view or window behind it: cell sizes for a
 * client area, zoom steps, the order of the scales, rounding and fitting. Sizes are compared as
 * text so that a failure prints both dimensions. The results are exact pixels, so a change in
 * rounding shows up here first.
 */
#include "shell/PageViewGeometry.h"

#include "platform/veltobj/Exception.h"

#include <gtest/gtest.h>

using VObj::CSize;

namespace {

std::string Text(CSize size) {
    return std::to_string(size.cx) + "x" + std::to_string(size.cy);
}

// A scale sets a number of pages, not of columns. Tiny wants 24 pages; a client 200 wide has room
// for two columns of at least 83, so each is 100 wide, and the 24 pages need 12 rows of 2000 / 12
// = 166.
TEST(PageViewGeometry, CellSize_FitsTheScalesPagesAndKeepsTheMinimum) {
    struct CCase {
        CSize Client;
        TThumbnailScale Scale;
        const char* Cell;
    } cases[] = {
        // 8 x 3, 4 x 2, 4 x 1, 2 x 1 and 1 x 1 cells of a 1000 x 600 client.
        {{1000, 600}, tsTiny, "125x200"},
        {{1000, 600}, tsSmall, "250x300"},
        {{1000, 600}, tsMedium, "250x600"},
        {{1000, 600}, tsLarge, "500x600"},
        {{1000, 600}, tsSingle, "1000x600"},
        {{1000, 600}, tsZoom, "1000x600"},
        // Too small for any page: the minimum cell, and the view scrolls.
        {{50, 50}, tsTiny, "83x125"},
        {{50, 50}, tsSmall, "83x125"},
        {{50, 50}, tsSingle, "83x125"},
        {{0, 0}, tsSmall, "83x125"},
        {{0, 600}, tsSmall, "83x600"},
        // Narrow: as many columns as the minimum width allows.
        {{200, 2000}, tsTiny, "100x166"},
        // A tall window stacks the pages.
        {{600, 1000}, tsLarge, "600x500"},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(Text(CalculateCellSize(c.Client, c.Scale)), c.Cell)
            << Text(c.Client) << " scale " << c.Scale;
}

// Each step starts from the previous result, so a rounding error would carry on into the later
// sizes. The second list is the first one backwards, down to the one-page cell of 1000x600.
TEST(PageViewGeometry, ZoomSteps_FollowThePageShapeAndRetraceOut) {
    CSize client{1000, 600};
    CSize cell = CalculateCellSize(client, tsSingle);
    const char* in[] = {"1000x738", "1000x910", "1000x1125", "1000x1394"};
    for (const char* expected : in) {
        cell = CalculateZoomCell(cell, client, true);
        EXPECT_EQ(Text(cell), expected);
    }
    const char* out[] = {"1000x1125", "1000x910", "1000x738", "1000x600"};
    for (const char* expected : out) {
        cell = CalculateZoomCell(cell, client, false);
        EXPECT_EQ(Text(cell), expected);
    }
    // A wide client: the width grows with the page shape once the height
    // leads.
    EXPECT_EQ(Text(CalculateZoomCell({300, 1000}, {300, 1000}, true)), "368x1000");
}

TEST(PageViewGeometry, Scales_StepAndRefuseTheEnds) {
    EXPECT_EQ(GetNextScale(tsTiny), tsSmall);
    EXPECT_EQ(GetNextScale(tsSingle), tsZoom);
    EXPECT_EQ(GetPreviousScale(tsZoom), tsSingle);
    EXPECT_EQ(GetPreviousScale(tsSmall), tsTiny);
    EXPECT_THROW(GetNextScale(tsZoom), VObj::CInternalError);
    EXPECT_THROW(GetPreviousScale(tsTiny), VObj::CInternalError);
    EXPECT_THROW(GetPagesPerScreen(static_cast<TThumbnailScale>(6)), VObj::CInternalError);
}

// The sign comes from the quotient, not from either operand: 7 / -2 is -3.5 and gives -4, while -5
// / 4 is -1.25 and gives -1.
TEST(PageViewGeometry, Rounding_HalvesAwayFromZero) {
    EXPECT_EQ(RoundHalfAway(3, 2), 2);
    EXPECT_EQ(RoundHalfAway(-3, 2), -2);
    EXPECT_EQ(RoundHalfAway(-5, 4), -1);
    EXPECT_EQ(RoundHalfAway(7, -2), -4);
    EXPECT_EQ(RoundHalfAway(0, 5), 0);
}

TEST(PageViewGeometry, FitSize_KeepsTheShape) {
    EXPECT_EQ(Text(FitSize({777, 1100}, {70, 99})), "70x99");
    EXPECT_EQ(Text(FitSize({1100, 777}, {70, 99})), "70x49");
    EXPECT_EQ(Text(FitSize({0, 10}, {70, 99})), "0x0");
    // The device scale counts in thousandths: 2000 doubles a size, and 1500 turns 33 into 49.5,
    // which rounds up to 50.
    EXPECT_EQ(CDeviceScale{2000}.ToDevice(CSize{70, 99}), (CSize{140, 198}));
    EXPECT_EQ(CDeviceScale{1500}.ToDevice(33), 50);
}

} // namespace

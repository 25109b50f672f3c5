/*
 * Checks 64-bit division rounded to the nearest integer, with halves going towards positive
 * infinity, and the building of file-dialog style extension lists.
 */
#include "foundation/RoundedDivide.h"

#include "platform/veltobj/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(RoundedDivideTest, Quotient_RoundedToNearestHalvesUpwards) {
    struct CCase {
        int64_t Numerator;
        int64_t Divisor;
        int64_t Expected;
    };
    const CCase cases[] = {
        {3, 2, 2},
        {-3, 2, -1},
        {-2, 3, -1},
        {1, 3, 0},
        {2, 3, 1},
        {-1, 3, 0},
        {5, 10, 1},
        {-5, 10, 0},
        {-6, 10, -1},
        {0, 7, 0},
        {10, 5, 2},
        // A negative divisor: the same as both signs turned.
        {7, -2, -3},
        {-7, -2, 4},
        // Exact at the ends of the range.
        {INT64_MAX, 2, INT64_MAX / 2 + 1},
        {INT64_MIN, 2, INT64_MIN / 2},
        {INT64_MIN, -2, INT64_MAX / 2 + 1},
        {INT64_MAX, INT64_MAX, 1},
        {int64_t(INT32_MAX) * 300, 72, 8947848529},
    };
    // Halves go up for either sign: 3/2 gives 2, but -3/2 gives -1. At the top of the range,
    // INT64_MAX/2 is half below 2^62 and must give 2^62 without an overflow on the way.
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Numerator << " / " << c.Divisor);
        EXPECT_EQ(RoundedDivide(c.Numerator, c.Divisor), c.Expected);
    }
}

TEST(RoundedDivideTest, ZeroDivisorOrResultOutOfRange_InternalError) {
    EXPECT_THROW(RoundedDivide(1, 0), VObj::CInternalError);
    // The quotient would be 2^63, one more than INT64_MAX.
    EXPECT_THROW(RoundedDivide(INT64_MIN, -1), VObj::CInternalError);
}

TEST(RoundedDivideTest, BuildExtensionFilter_BlankBeforeEachEntry) {
    EXPECT_EQ(BuildExtensionFilter({u"bmp", u"tif"}), VObj::CUnicodeString(u" *.bmp; *.tif"));
    EXPECT_EQ(BuildExtensionFilter({u"png"}), VObj::CUnicodeString(u" *.png"));
    // No entries means no leading blank either.
    EXPECT_EQ(BuildExtensionFilter({}), VObj::CUnicodeString());
}

} // namespace

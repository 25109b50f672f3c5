#include "foundation/TranslucentColor.h"

#include <gtest/gtest.h>

namespace {

TEST(TranslucentColorTest, Channel_TintedByAlpha) {
    struct CCase {
        uint8_t Channel, Tint, Alpha, Expected;
    };
    const CCase cases[] = {
        // White under black at 0x80: 255 + ((128 * -255 * 257) >> 16).
        {255, 0, 0x80, 127}, {0, 255, 0x80, 127}, {200, 200, 0x80, 200}, {10, 250, 0, 10},
        {10, 250, 255, 249}, {250, 10, 255, 10},  {100, 99, 1, 99},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.Channel) << " " << int(c.Tint) << " " << int(c.Alpha));
        EXPECT_EQ(BlendTranslucentChannel(c.Channel, c.Tint, c.Alpha), c.Expected);
    }
}

TEST(TranslucentColorTest, Parts_AlphaOnTopRedLowest) {
    TTranslucentColor color = MakeTranslucentColor(0x11, 0x22, 0x33, 0x80);
    EXPECT_EQ(color, 0x80332211u);
    EXPECT_EQ(GetRedOf(color), 0x11);
    EXPECT_EQ(GetGreenOf(color), 0x22);
    EXPECT_EQ(GetBlueOf(color), 0x33);
    EXPECT_EQ(GetAlphaOf(color), 0x80);
}

} // namespace

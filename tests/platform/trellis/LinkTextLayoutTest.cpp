/*
 * Checks the geometry of a link's text inside its list item: where the text goes for each
 * alignment, and which rectangle the focus frame takes. Both results stay within the item.
 */
#include "platform/trellis/LinkTextLayout.h"

#include <gtest/gtest.h>

namespace Trellis {
namespace {

using VObj::CRect;

TEST(LinkTextLayoutTest, Place_ByAlignmentClippedToTheItem) {
    const CRect item(10, 20, 110, 40);
    struct CCase {
        VObj::CSize Text;
        THorizontalPlace Horizontal;
        TVerticalPlace Vertical;
        CRect Expected;
    };
    // Centring rounds the offset down: 41 in a width of 100 leaves 59, so the text starts at 10 +
    // 29 = 39.
    const CCase cases[] = {
        {{40, 10}, hpLeft, vpTop, {10, 20, 50, 30}},
        {{40, 10}, hpCenter, vpCenter, {40, 25, 80, 35}},
        {{40, 10}, hpRight, vpBottom, {70, 30, 110, 40}},
        {{41, 11}, hpCenter, vpCenter, {39, 24, 80, 35}},
        // Wider and higher than the item: cut to it.
        {{150, 30}, hpLeft, vpTop, {10, 20, 110, 40}},
        {{150, 30}, hpRight, vpBottom, {10, 20, 110, 40}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Text.cx << "x" << c.Text.cy << " " << c.Horizontal << c.Vertical);
        EXPECT_EQ(PlaceLinkText(item, c.Text, c.Horizontal, c.Vertical), c.Expected);
    }
}

TEST(LinkTextLayoutTest, FocusRect_TextGrownByTwoWithinTheItem) {
    const CRect item(0, 0, 100, 20);
    EXPECT_EQ(GetLinkFocusRect(item, CRect(30, 5, 70, 15), true), CRect(28, 3, 72, 17));
    // Left, top and bottom already touch the item, so just the right side grows, from 40 to 42.
    EXPECT_EQ(GetLinkFocusRect(item, CRect(0, 0, 40, 20), true), CRect(0, 0, 42, 20));
    EXPECT_EQ(GetLinkFocusRect(item, CRect(), false), item);
}

} // namespace
} // namespace Trellis

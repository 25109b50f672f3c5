#include "shell/PageViewFrameLayout.h"

#include <gtest/gtest.h>

#include <string>

using VObj::CRect;

namespace {

std::string Text(const CRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

TEST(PageViewFrameLayout, BarsToolbarAndView) {
    struct CCase {
        const char* Name;
        CRect Work;
        const char* Horizontal;
        const char* Vertical;
        const char* Toolbar;
        const char* View;
    } cases[] = {
        {"room for everything",
         {0, 20, 400, 320},
         "(0,300,384,320)",
         "(384,20,400,280)",
         "(384,280,400,320)",
         "(0,20,384,300)"},
        // Lower than two bars: the vertical bar is gone, the toolbar stays at
        // the top of the column.
        {"low",
         {0, 20, 400, 50},
         "(0,30,384,50)",
         "(384,20,400,20)",
         "(384,20,400,60)",
         "(0,20,384,30)"},
        // Narrower than a bar: the column keeps the frame's left edge.
        {"narrow",
         {0, 20, 10, 320},
         "(0,300,0,320)",
         "(0,20,16,280)",
         "(0,280,16,320)",
         "(0,20,0,300)"},
    };
    for (const CCase& c : cases) {
        CPageViewFrameLayout layout = LayOutPageViewFrame(c.Work, 20, 16, {16, 40});
        EXPECT_EQ(Text(layout.HorizontalBar), c.Horizontal) << c.Name;
        EXPECT_EQ(Text(layout.VerticalBar), c.Vertical) << c.Name;
        EXPECT_EQ(Text(layout.Toolbar), c.Toolbar) << c.Name;
        EXPECT_EQ(Text(layout.View), c.View) << c.Name;
    }
}

} // namespace

/*
 * Tells from pixel size and resolution whether a page is an A3 sheet, and gives the rectangle of
 * either half, cut according to the landscape flag the test returns.
 */
#include "platform/pixmere/A3Split.h"

namespace Image {

std::optional<bool> TestA3Sheet(const CImageInfo& info) {
    const int64_t xres = info.XResolution > 0 ? info.XResolution : 300;
    const int64_t yres = info.YResolution > 0 ? info.YResolution : 300;
    // Widened to 64 bits so that the product cannot overflow. At 300 dpi, 4961 x 3508 pixels give
    // 165 x 116, a landscape A3 sheet.
    const int64_t w = int64_t(info.Width) * 10 / xres;
    const int64_t h = int64_t(info.Height) * 10 / yres;
    const bool landscape = w >= h;
    const int64_t rw = landscape ? 165 : 117;
    const int64_t rh = landscape ? 117 : 165;
    const bool a3 = rw - rw / 10 < w && w < rw + rw / 10 && rh - rh / 10 < h && h < rh + rh / 10;
    if (!a3)
        return std::nullopt;
    return landscape;
}

VObj::CRect GetA3Half(int32_t width, int32_t height, bool landscape, bool first) {
    VObj::CRect rect(0, 0, width, height);
    if (landscape) {
        // Both halves share this cut; with an odd width of 4961 they are 2480 and 2481 wide.
        const int32_t middle = (rect.left + rect.right) / 2;
        (first ? rect.right : rect.left) = middle;
    } else {
        const int32_t middle = (rect.top + rect.bottom) / 2;
        (first ? rect.bottom : rect.top) = middle;
    }
    return rect;
}

} // namespace Image

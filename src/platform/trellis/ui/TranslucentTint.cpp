/*
 * Blends a colour into a picture's pixels in place, after clipping the rectangle so that the
 * direct row access stays inside the image.
 */
#include "platform/trellis/ui/TranslucentTint.h"

#include "platform/veltobj/Exception.h"

#include <QImage>

namespace Trellis {

void AlphaBlendRect(QImage& image, const VObj::CRect& rect, TTranslucentColor color) {
    // Both formats hold a pixel as one 32-bit QRgb, which the row cast below relies on.
    VOBJ_VERIFY(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32);
    VObj::CRect area = rect.Intersected(VObj::CRect(0, 0, image.width(), image.height()));
    uint8_t alpha = GetAlphaOf(color);
    if (area.IsEmpty() || alpha == 0)
        return;
    auto mix = [alpha](int channel, uint8_t tint) {
        return alpha == 255 ? tint
                            : BlendTranslucentChannel(static_cast<uint8_t>(channel), tint, alpha);
    };
    for (int y = area.top; y < area.bottom; ++y) {
        // The non-const scanLine detaches shared pixel data, so other copies of the image keep
        // their look.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left; x < area.right; ++x) {
            QRgb pixel = line[x];
            line[x] =
                qRgba(mix(qRed(pixel), GetRedOf(color)), mix(qGreen(pixel), GetGreenOf(color)),
                      mix(qBlue(pixel), GetBlueOf(color)), qAlpha(pixel));
        }
    }
}

} // namespace Trellis

#include "shell/ui/PageThumbnailPainter.h"

#include "foundation/SharedDefs.h"
#include "foundation/TranslucentColor.h"
#include "platform/trellis/ui/Geometry.h"
#include "platform/trellis/ui/ResourceLoading.h"
#include "shell/PageThumbnail.h"
#include "shell/PageViewGeometry.h"
#include "shell/ThumbnailImageStorage.h"
#include "shell/ui/ThumbnailBitmaps.h"
#include "workspace/Page.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

using Trellis::ToQRect;
using VObj::CRect;
using VObj::CSize;

namespace {

constexpr uint32_t BandColour = 0xCBD7E4;  // RGB(203, 215, 228)
constexpr uint32_t StripColour = 0x9AC2E6; // RGB(154, 194, 230)
constexpr uint32_t SelectedRing = 0xEBA345;
constexpr uint32_t SelectedShadow = 0xCE784A;
constexpr uint32_t Ring = 0xB4B4B4;
constexpr uint32_t Shadow = 0x969696;
// The rounding of a band's ends that close the document.
constexpr int32_t BandCorner = 6;

// Both sides must fit; a size equal to the limit still counts as tiny.
bool FitsTiny(CSize size) {
    return size.cx <= TinyThumbnailSize.cx && size.cy <= TinyThumbnailSize.cy;
}

// The picture centred in the area on white.
void DrawCentred(QPainter& painter, const CRect& area, const QPixmap& picture) {
    QRect target = ToQRect(area);
    painter.fillRect(target, Qt::white);
    // The pixmap's size is in device pixels, so it is divided by its ratio: 120 pixels at ratio 2
    // take 60 units, and in an area 100 wide they start 20 from the left. A picture larger than
    // the area gets a negative offset and relies on the clip set in Paint to cut what sticks out.
    QSize size = picture.size() / picture.devicePixelRatio();
    painter.drawPixmap(target.left() + (target.width() - size.width()) / 2,
                       target.top() + (target.height() - size.height()) / 2, picture);
}

// The outline of a band with torn ends where the document goes on in
// another row.
QPainterPath BandPath(const CRect& band, TBandEndStyle left, TBandEndStyle right) {
    double l = band.left, t = band.top, r = band.right, b = band.bottom;
    double h = band.Height();
    QPainterPath path;
    path.moveTo(l, t);
    path.lineTo(right == besOtherRow ? r - 10 : r, t);
    // With r = 100 the curve starts at x = 90, swings out to 100 a quarter of the way down, back
    // to 90 at three quarters and ends at 100. It stays inside the band's rectangle, so filling
    // that rectangle covers the whole path.
    if (right == besOtherRow)
        path.cubicTo(r + 20, t + h / 3, r - 30, t + 2 * h / 3, r, b);
    else
        path.lineTo(r, b);
    path.lineTo(left == besOtherRow ? l + 10 : l, b);
    // Drawn from the bottom up, this is the right end's curve moved by 10: between l and l + 10,
    // with l at the top. The torn edges of two rows would therefore fit together.
    if (left == besOtherRow)
        path.cubicTo(l - 20, t + 2 * h / 3, l + 30, t + h / 3, l, t);
    else
        path.lineTo(l, t);
    path.closeSubpath();
    return path;
}

// The band's shape in one colour: rounded at the ends that close the
// document, square elsewhere.
void FillBandShape(QPainter& painter, const CRect& rect, TBandEndStyle left, TBandEndStyle right,
                   const QColor& colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // This rounds all four corners with a radius of 3, half of BandCorner; the pen must be off or
    // an outline would widen the shape.
    painter.drawRoundedRect(ToQRect(rect), BandCorner / 2.0, BandCorner / 2.0);
    // A block 6 wide covers the two rounded corners of an end that stays square. It has the same
    // colour, so no seam shows.
    if (left != besDocumentEnd)
        painter.fillRect(QRect(rect.left, rect.top, BandCorner, rect.Height()), colour);
    if (right != besDocumentEnd)
        painter.fillRect(QRect(rect.right - BandCorner, rect.top, BandCorner, rect.Height()),
                         colour);
}

// The veil over a page cut to the clipboard: the background darkened until
// its red is at most 150.
QColor CutVeilColour() {
    // The channels start equal and get the same blend in each round, so the veil stays a neutral
    // grey.
    uint8_t r = 236, g = 236, b = 236;
    while (g > 150 && b > 150) {
        r = BlendTranslucentChannel(r, 0, 51);
        g = BlendTranslucentChannel(g, 0, 51);
        b = BlendTranslucentChannel(b, 0, 51);
        if (r <= 150)
            break;
    }
    return QColor(r, g, b);
}

} // namespace

// Red is in the highest of the three bytes: 0xEBA345 gives (235, 163, 69).
QColor CPageThumbnailPainter::Rgb(uint32_t rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The reverse byte order of Rgb: 0x0000FF is red here and blue there, so the two must not be
// swapped.
QColor CPageThumbnailPainter::FromColorRef(uint32_t value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The half-size pictures take their size from the whole ones, so m_missing and m_loading must stay
// declared before their halves: members are initialised in the order of declaration.
CPageThumbnailPainter::CPageThumbnailPainter()
    : m_missing(Trellis::LoadBitmap("IDB_PL_DELETED_THUMBNAIL")),
      m_missingHalf(Trellis::LoadBitmap("IDB_PL_DELETED_THUMBNAIL", m_missing.size() / 2)),
      m_loading(Trellis::LoadBitmap("IDB_PL_LOADING_THUMBNAIL")),
      m_loadingHalf(Trellis::LoadBitmap("IDB_PL_LOADING_THUMBNAIL", m_loading.size() / 2)),
      m_numberFont(QStringLiteral("Arial"), 11, QFont::Bold),
      m_captionFont(QStringLiteral("Arial"), 12, QFont::Normal) {}

void CPageThumbnailPainter::Paint(QPainter& painter, CPageThumbnail& cell,
                                  CThumbnailImageStorage& storage, bool zoom,
                                  const CRect& clip) const {
    if (cell.GetDocument())
        PaintBand(painter, cell);
    // A placeholder has no page to draw, and the steps below use GetPage without a test. Its band
    // is already painted, so the document's background runs on through the empty cell.
    if (cell.IsPlaceholder())
        return;
    cell.EnsureImage();
    painter.save();
    painter.setClipRect(ToQRect(cell.GetImageRect()), Qt::IntersectClip);
    PaintImage(painter, cell, storage, zoom, clip);
    PaintNumber(painter, cell);
    painter.restore();
    // The frame comes after the restore because its ring lies around the image rectangle, where
    // the clip would cut it off.
    PaintFrame(painter, cell);
}

void CPageThumbnailPainter::PaintBand(QPainter& painter, const CPageThumbnail& cell) const {
    CRect band = cell.GetBandRect();
    if (band.IsEmpty())
        return;
    TBandEndStyle left = cell.GetBandEndStyle(false);
    TBandEndStyle right = cell.GetBandEndStyle(true);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The torn ends come from this clip, which holds for both the band and the strip, so one edge
    // runs through both colours.
    painter.setClipPath(BandPath(band, left, right), Qt::IntersectClip);
    FillBandShape(painter, band, left, right, Rgb(BandColour));
    CRect strip = band;
    // A band lower than the strip's height limits the strip to the band.
    strip.bottom = std::min(strip.bottom, strip.top + DocumentStripHeight);
    FillBandShape(painter, strip, left, right, Rgb(StripColour));
    painter.restore();
}

void CPageThumbnailPainter::PaintImage(QPainter& painter, CPageThumbnail& cell,
                                       CThumbnailImageStorage& storage, bool zoom,
                                       const CRect& clip) const {
    CPage& page = *cell.GetPage();
    const CRect area = cell.GetImageRect();
    bool fitsTiny = FitsTiny(area.Size());
    if (page.IsImageMissing()) {
        DrawCentred(painter, area, fitsTiny ? m_missingHalf : m_missing);
        return;
    }
    if (zoom) {
        CThumbnailBitmap* bitmap = storage.GetZoomBitmap(cell);
        // The page's size may have become known with the load.
        const CRect shown = cell.GetImageRect();
        // The file is tested again because the load itself can find out that it is missing.
        if (!bitmap || page.IsImageMissing()) {
            DrawCentred(painter, shown, m_missing);
            return;
        }
        // Only the part in the clip box is stretched from the page image.
        CRect target = clip.Intersected(shown);
        CRect source = cell.ViewRectToPage(target);
        if (target.IsEmpty() || source.IsEmpty())
            return;
        painter.save();
        // Smoothing is used for shrinking: 2000 page pixels into 500 units are smoothed, while 100
        // into 400 keep hard pixel edges.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, target.Width() < source.Width());
        painter.drawImage(QRectF(ToQRect(target)), ImageOf(*bitmap), QRectF(ToQRect(source)));
        painter.restore();
        return;
    }
    CThumbnailNode* node = cell.GetNode();
    CThumbnailBitmap* full = node ? node->GetFull() : nullptr;
    CThumbnailBitmap* tiny = node ? node->GetTiny() : nullptr;
    if (full) {
        // Made at the image's size in device pixels: a plain copy (the
        // thumbnail's shape may leave a pixel of the area white).
        const QImage& image = ImageOf(*full);
        // Dividing by the device's ratio gives one image pixel per device pixel: 300 pixels at
        // ratio 1.5 are drawn 200 units wide.
        qreal ratio = painter.device()->devicePixelRatio();
        painter.fillRect(ToQRect(area), Qt::white);
        painter.drawImage(
            QRectF(area.left, area.top, image.width() / ratio, image.height() / ratio), image);
        return;
    }
    if (!tiny) {
        DrawCentred(painter, area, cell.FitsTinySize() ? m_loadingHalf : m_loading);
        return;
    }
    const QImage& image = ImageOf(*tiny);
    painter.save();
    // No smoothing when the heights already match in device pixels, such as a 128 pixel image in
    // an area 64 high at ratio 2. Otherwise the tiny image is stretched over the whole area until
    // a full one is there.
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          image.height() != painter.device()->devicePixelRatio() * area.Height());
    painter.drawImage(QRectF(ToQRect(area)), image);
    painter.restore();
}

void CPageThumbnailPainter::PaintNumber(QPainter& painter, const CPageThumbnail& cell) const {
    const CRect& area = cell.GetImageRect();
    QString text = QString::number(cell.GetPage()->GetOrdinal() + 1);
    painter.setFont(m_numberFont);
    QFontMetrics metrics(m_numberFont, painter.device());
    int width = metrics.horizontalAdvance(text);
    int height = metrics.height();
    // The box sits in the lower right corner, one unit short of the right edge: with area.right =
    // 100 and a width of 14 it starts at 85. The ordinal counts from 0, the number shown from 1.
    QRect box(area.right - width - 1, area.bottom - height, width, height);
    painter.fillRect(box, Qt::white);
    painter.setPen(Qt::black);
    // drawText wants the baseline, hence the ascent below the box's top.
    painter.drawText(box.left(), box.top() + metrics.ascent(), text);
}

void CPageThumbnailPainter::PaintFrame(QPainter& painter, const CPageThumbnail& cell) const {
    bool selected = cell.GetItem().IsSelected();
    QRect image = ToQRect(cell.GetImageRect());
    int ring = selected ? 2 : 1;
    QRect r = image.adjusted(-ring, -ring, ring, ring);
    // The shadow is the ring's rectangle moved by 2 and then cut by it, which leaves a strip 2
    // wide along the right and bottom. For a selected image at (10, 10) of 100 by 80, r is 104 by
    // 84 at (8, 8) and s the same size at (10, 10).
    QRect s = r.translated(2, 2);
    auto fill = [&](const QRegion& region, uint32_t colour) {
        for (const QRect& part : region)
            painter.fillRect(part, Rgb(colour));
    };
    // Subtracting the image keeps the picture from being painted over.
    fill(QRegion(r).subtracted(QRegion(image)), selected ? SelectedRing : Ring);
    fill(QRegion(s).subtracted(QRegion(r)), selected ? SelectedShadow : Shadow);
}

void CPageThumbnailPainter::PaintCutVeil(QPainter& painter, const CPageThumbnail& cell,
                                         const CRect& visible) const {
    const CRect& image = cell.GetImageRect();
    CRect veil = image.Intersected(visible);
    // This test must come before the inflating, which could turn an empty rectangle into a sliver.
    if (veil.IsEmpty())
        return;
    // The extra 2 units push the dark edge lines out of sight where the image is cut by the
    // visible part. With the visible part from x = 50, an image from 0 gets its line at 48,
    // outside; an image from 60 gets it at 60, on its own edge.
    veil.Inflate(2, 2);
    veil = veil.Intersected(image);
    painter.save();
    painter.setClipRect(ToQRect(veil), Qt::IntersectClip);
    painter.setOpacity(45.0 / 255.0);
    // A rectangle of the cell's size from the veil's corner: its top and left
    // edges show as a dark line.
    QRect shape(veil.left, veil.top, cell.GetCellRect().Width(), cell.GetCellRect().Height());
    painter.fillRect(shape, CutVeilColour());
    painter.fillRect(QRect(shape.left(), shape.top(), shape.width(), 1), Qt::black);
    painter.fillRect(QRect(shape.left(), shape.top(), 1, shape.height()), Qt::black);
    painter.restore();
}

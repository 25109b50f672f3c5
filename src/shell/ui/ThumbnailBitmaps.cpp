#include "shell/ui/ThumbnailBitmaps.h"

#include "platform/pixmere/ImagingObjects.h"
#include "platform/trellis/ui/ErrorGuard.h"
#include "platform/trellis/ui/WaitCursor.h"
#include "platform/veltobj/Exception.h"
#include "shell/PageViewGeometry.h"
#include "workspace/Page.h"

#include <cstring>
#include <exception>

namespace {

// The image of a picture the imaging layer made for the screen: the same
// 0xFFRRGGBB pixels without padding.
QImage ToImage(const Image::CDisplayBitmap& bitmap) {
    QImage image(bitmap.Width, bitmap.Height, QImage::Format_RGB32);
    VOBJ_VERIFY(!image.isNull() && image.bytesPerLine() == qsizetype{bitmap.Width} * 4);
    std::memcpy(image.bits(), bitmap.Pixels.data(), bitmap.Pixels.size() * sizeof(uint32_t));
    return image;
}

// The picture of an image, null when the image gives none. A failure marks
// the page missing rather than trying again at every paint.
template <typename F>
std::unique_ptr<CThumbnailBitmap> MakeBitmap(CPage& page, F&& source) {
    try {
        VObj::CPtr<Image::IImage> image = source();
        if (!image)
            return nullptr;
        auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
        Image::CDisplayBitmap bitmap = services->GetBitmap(*image);
        if (bitmap.IsEmpty()) {
            page.SetImageMissing();
            return nullptr;
        }
        return std::make_unique<CQtThumbnailBitmap>(ToImage(bitmap));
    } catch (...) {
        Trellis::LogQuietFault(std::current_exception(), "thumbnail");
        page.SetImageMissing();
        return nullptr;
    }
}

} // namespace

const QImage& ImageOf(const CThumbnailBitmap& bitmap) {
    return static_cast<const CQtThumbnailBitmap&>(bitmap).GetImage();
}

std::unique_ptr<CThumbnailBitmap> CQtThumbnailLoader::LoadTiny(CPage& page) {
    return MakeBitmap(page, [&] { return page.GetThumbnail(true); });
}

std::unique_ptr<CThumbnailBitmap> CQtThumbnailLoader::LoadFull(CPage& page, VObj::CSize area) {
    std::unique_ptr<CThumbnailBitmap> small =
        MakeBitmap(page, [&] { return page.GetThumbnail(false); });
    if (!small)
        return nullptr;
    const QImage& image = ImageOf(*small);
    VObj::CSize target = FitSize({image.width(), image.height()}, area);
    if (target.cx <= 0 || target.cy <= 0)
        return small;
    // Scaled once to the cell's image, so that painting copies it 1:1.
    return std::make_unique<CQtThumbnailBitmap>(
        image.scaled(target.cx, target.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

std::unique_ptr<CThumbnailBitmap> CQtThumbnailLoader::LoadZoom(CPage& page) {
    Trellis::CWaitCursor wait;
    return MakeBitmap(page, [&] { return page.LoadImage(); });
}

#pragma once

#include "shell/ThumbnailImageStorage.h"

#include <QImage>

// A bitmap of the page view: a Qt image in device pixels.
class CQtThumbnailBitmap : public CThumbnailBitmap {
public:
    explicit CQtThumbnailBitmap(QImage image) : m_image(std::move(image)) {}
    VObj::CSize GetSize() const override { return {m_image.width(), m_image.height()}; }
    const QImage& GetImage() const { return m_image; }

private:
    QImage m_image;
};

// The image of a bitmap the storage holds (made by CQtThumbnailLoader).
const QImage& ImageOf(const CThumbnailBitmap& bitmap);

// The page view's pictures from the workspace's thumbnail files (made on
// demand by the page) and, at Zoom, from the page image. A page that cannot
// give one is marked missing: the view then draws the missing-file picture
// and goes on with the other pages.
class CQtThumbnailLoader : public IThumbnailLoader {
public:
    std::unique_ptr<CThumbnailBitmap> LoadTiny(CPage& page) override;
    std::unique_ptr<CThumbnailBitmap> LoadFull(CPage& page, VObj::CSize area) override;
    std::unique_ptr<CThumbnailBitmap> LoadZoom(CPage& page) override;
};

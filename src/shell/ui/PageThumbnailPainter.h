#pragma once

#include "platform/veltobj/Geometry.h"

#include <QFont>
#include <QPixmap>

class CPageThumbnail;
class CThumbnailImageStorage;
class QPainter;

// Draws the cells of the page view with the pictures and fonts they share:
// the document band behind a page, the page image (or the loading or
// missing-file picture), the page number, the frame and the veil over a
// page cut to the clipboard. The painter maps view coordinates.
class CPageThumbnailPainter {
public:
    // Loads the pictures from the resources.
    CPageThumbnailPainter();

    // clip: the part of the view being painted; zoom: the view is at Zoom,
    // where the page image comes from the storage's full pages.
    void Paint(QPainter& painter, CPageThumbnail& cell, CThumbnailImageStorage& storage, bool zoom,
               const VObj::CRect& clip) const;
    void PaintCutVeil(QPainter& painter, const CPageThumbnail& cell,
                      const VObj::CRect& visible) const;
    // The font of the documents' names in their caption strips.
    const QFont& GetCaptionFont() const { return m_captionFont; }

    // The colours of the view.
    static QColor Rgb(uint32_t rgb);
    // A colour setting as it is stored (0x00BBGGRR).
    static QColor FromColorRef(uint32_t value);

private:
    void PaintBand(QPainter& painter, const CPageThumbnail& cell) const;
    void PaintImage(QPainter& painter, CPageThumbnail& cell, CThumbnailImageStorage& storage,
                    bool zoom, const VObj::CRect& clip) const;
    void PaintNumber(QPainter& painter, const CPageThumbnail& cell) const;
    void PaintFrame(QPainter& painter, const CPageThumbnail& cell) const;

    QPixmap m_missing;
    QPixmap m_missingHalf;
    QPixmap m_loading;
    QPixmap m_loadingHalf;
    QFont m_numberFont;
    QFont m_captionFont;
};

/*
 * Hands a grey picture to ZXing-cpp for the two-dimensional formats named in the mask and appends
 * each valid result with its mask bit, text and bounding rectangle. The mask is translated to
 * ZXing formats before the read and the format of each result back to a bit afterwards.
 */
#include "platform/kerfforms/KerfFormsInterfaces.h"
#include "platform/kerfforms/SymbolReaders.h"

// text() as UTF-8.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace KerfForms {

using namespace KerfBarcodes;

uint32_t ZXingTypes() {
    return btPdf417 | btDataMatrix | btAztec;
}

void ReadWithZXing(const CGreyView& grey, uint32_t mask, std::vector<CFoundBarcode>& found) {
    // This test also keeps formats from being empty below, which ZXing takes as a request for
    // every format, one-dimensional ones included.
    if (!(mask & ZXingTypes()) || grey.Width <= 0 || grey.Height <= 0)
        return;
    // Only two-dimensional formats: Debian's 1.4.0 stops the whole process
    // on an assertion in some one-dimensional readers.
    ZXing::BarcodeFormats formats;
    if (mask & btPdf417)
        formats |= ZXing::BarcodeFormat::PDF417;
    if (mask & btDataMatrix)
        formats |= ZXing::BarcodeFormat::DataMatrix;
    if (mask & btAztec)
        formats |= ZXing::BarcodeFormat::Aztec;
    try {
        ZXing::DecodeHints hints;
        hints.setFormats(formats);
        hints.setTryHarder(false);
        // The view refers to the caller's pixels without copying them; the last argument is the
        // row stride, equal to the width.
        const ZXing::ImageView view(grey.Data, grey.Width, grey.Height, ZXing::ImageFormat::Lum,
                                    grey.Width);
        // ReadBarcodes returns its complete list before the loop appends anything, so an exception
        // inside it leaves found unchanged.
        for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
            if (!result.isValid())
                continue;
            uint32_t type = 0;
            switch (result.format()) {
            case ZXing::BarcodeFormat::PDF417:
                type = btPdf417;
                break;
            case ZXing::BarcodeFormat::DataMatrix:
                type = btDataMatrix;
                break;
            case ZXing::BarcodeFormat::Aztec:
                type = btAztec;
                break;
            default:
                continue;
            }
            std::vector<VObj::CPoint> points;
            for (const auto& p : result.position())
                points.push_back({p.x, p.y});
            found.push_back({result.text(), type, BoundingRect(points)});
        }
    } catch (...) {
        // A reader failure finds nothing; the page is then no separator.
    }
}

} // namespace KerfForms

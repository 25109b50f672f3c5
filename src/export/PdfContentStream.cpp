/*
 * Turns numbers and page pictures into content stream text. A picture piece works out its size and
 * place from pixel counts, resolutions and thousandths of a point, has each value formatted and
 * appends the result to the caller's buffer.
 */
#include "export/PdfContentStream.h"

#include "export/PdfPagePicture.h"
#include "platform/veltobj/Exception.h"

#include <cstdio>

namespace PDFExport {

std::string FormatPdfNumber(int64_t numerator, int64_t denominator) {
    VOBJ_VERIFY(denominator > 0);
    const bool negative = numerator < 0;
    const int64_t magnitude = negative ? -numerator : numerator;
    VOBJ_VERIFY(magnitude <= INT64_MAX / 2000);
    // The thousandfold, before and after rounding half up.
    if (magnitude * 1000 / denominator >= 2147483647)
        VOBJ_INTERNAL_ERROR();
    // The integer part and the decimals both come from this rounded value, so a carry reaches the
    // integer: 9999 / 10000 gives 1000 and is written as 1.000, while 2 / 3 gives 667 and is
    // written as 0.667.
    const int64_t thousands = (magnitude * 2000 + denominator) / (2 * denominator);
    const std::string sign = negative ? "-" : "";
    if (magnitude % denominator == 0)
        return sign + std::to_string(magnitude / denominator);
    char decimals[8];
    std::snprintf(decimals, sizeof decimals, "%03d", static_cast<int>(thousands % 1000));
    return sign + std::to_string(thousands / 1000) + "." + decimals;
}

CStreamImage::CStreamImage(const CPDFAdjustedPicture* picture) : m_picture(picture) {
    VOBJ_VERIFY(m_picture != nullptr);
}

void CStreamImage::Write(std::string& buffer) const {
    const CPDFAdjustedPicture& p = *m_picture;
    const int32_t hres = EffectivePdfResolution(p.HorizontalResolution);
    const int32_t vres = EffectivePdfResolution(p.VerticalResolution);
    // Y is the picture's upper edge, but the matrix needs the lower left corner, hence the height
    // is subtracted.
    const int64_t bottom = int64_t(p.Y) - ToThousandthsOfPoint(p.Height, vres);
    buffer += "q\r";
    buffer += FormatPdfNumber(int64_t(p.Width) * 72, hres);
    buffer += " 0 0 ";
    buffer += FormatPdfNumber(int64_t(p.Height) * 72, vres);
    buffer += " ";
    buffer += FormatPdfNumber(p.X, 1000);
    buffer += " ";
    buffer += FormatPdfNumber(bottom, 1000);
    buffer += " cm \r/";
    buffer += p.Name;
    buffer += " Do\rQ \r";
}

} // namespace PDFExport

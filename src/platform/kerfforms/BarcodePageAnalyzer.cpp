#include "platform/kerfforms/BarcodePageAnalyzer.h"

#include "platform/kerfforms/BitonalPage.h"
#include "platform/kerfforms/PatchCodeReader.h"
#include "platform/kerfforms/SymbolReaders.h"

#include <algorithm>

namespace KerfBarcodes {

using namespace KerfForms;

namespace {

class CBarcodeResult : public IBarcodeResult {
public:
    CBarcodeResult(VObj::CUnicodeString text, uint32_t type, VObj::CRect rect)
        : m_text(std::move(text)), m_type(type), m_rect(rect) {}
    VObj::CUnicodeString GetText() const override { return m_text; }
    uint32_t GetType() const override { return m_type; }
    VObj::CRect GetRect() const override { return m_rect; }

private:
    VObj::CUnicodeString m_text;
    uint32_t m_type;
    VObj::CRect m_rect;
};

// Scan lines every this many pixels at 300 dpi: a barcode of a tenth of an
// inch in height still meets three of them, and a page takes a few
// milliseconds instead of tens.
constexpr int32_t ZBarDensityAt300Dpi = 6;

// Reads a 1-bit picture with the library readers; results in page pixels.
void ReadGrey(PIX* bits, uint32_t mask, int32_t density, VObj::CPoint offset,
              std::vector<CFoundBarcode>& found) {
    // 0 black, 255 white; the row padding of the grey picture is white too
    // (the 1-bit padding is clear), so the readers take whole rows.
    CPixOwner grey = CheckedPix(pixConvert1To8(nullptr, bits, 255, 0));
    // Leptonica keeps the bytes of a word in host order; the readers want
    // them in picture order.
    pixEndianByteSwap(grey.get());
    const CGreyView view{reinterpret_cast<const uint8_t*>(pixGetData(grey.get())),
                         pixGetWpl(grey.get()) * 4, pixGetHeight(grey.get())};
    const size_t first = found.size();
    ReadWithZBar(view, mask, density, found);
    ReadWithZXing(view, mask, found);
    for (size_t i = first; i < found.size(); ++i)
        found[i].Rect.Offset(offset.x, offset.y);
}

} // namespace

void CBarcodePageAnalyzer::Analyze(const VObj::CPtr<Image::IImage>& image, const VObj::CRect* area,
                                   const IKerfBarcodeParameters& params,
                                   std::vector<VObj::CPtr<IBarcodeResult>>& results,
                                   int32_t maxResults) {
    const uint32_t mask = params.GetBarcodeTypes();
    CBitonalPage page = MakeBitonalPage(image);
    VObj::CPoint origin;
    if (area) {
        const VObj::CRect whole(0, 0, pixGetWidth(page.Pix.get()), pixGetHeight(page.Pix.get()));
        const VObj::CRect clip = area->Intersected(whole);
        if (clip.IsEmpty())
            return;
        if (clip != whole) {
            BOX* box = boxCreate(clip.left, clip.top, clip.Width(), clip.Height());
            page.Pix = CheckedPix(pixClipRectangle(page.Pix.get(), box, nullptr));
            boxDestroy(&box);
            origin = clip.TopLeft();
        }
    }

    std::vector<CFoundBarcode> found;
    if (mask & btPatch)
        ReadPatchCodes(page, found);
    const int32_t resolution = std::min(page.XResolution, page.YResolution);
    const uint32_t linear = mask & ZBarTypes() & ~MatrixTypes();
    if (linear)
        ReadGrey(page.Pix.get(), linear, std::max(1, ZBarDensityAt300Dpi * resolution / 300),
                 {0, 0}, found);
    if (const uint32_t matrix = mask & MatrixTypes()) {
        for (const VObj::CRect& r : FindMatrixCandidates(page, matrix & btPdf417)) {
            BOX* box = boxCreate(r.left, r.top, r.Width(), r.Height());
            CPixOwner crop = CheckedPix(pixClipRectangle(page.Pix.get(), box, nullptr));
            boxDestroy(&box);
            std::vector<CFoundBarcode> inCrop;
            ReadGrey(crop.get(), matrix, 1, r.TopLeft(), inCrop);
            // Overlapping candidates can hold the same symbol.
            for (CFoundBarcode& f : inCrop)
                if (std::none_of(found.begin(), found.end(), [&](const CFoundBarcode& o) {
                        return o.Type == f.Type && o.Text == f.Text &&
                               !o.Rect.Intersected(f.Rect).IsEmpty();
                    }))
                    found.push_back(std::move(f));
        }
    }
    for (CFoundBarcode& f : found)
        f.Rect.Offset(origin.x, origin.y);
    std::stable_sort(
        found.begin(), found.end(), [](const CFoundBarcode& a, const CFoundBarcode& b) {
            return a.Rect.top != b.Rect.top ? a.Rect.top < b.Rect.top : a.Rect.left < b.Rect.left;
        });
    for (const CFoundBarcode& f : found) {
        if (maxResults > 0 && static_cast<int32_t>(results.size()) >= maxResults)
            break;
        results.push_back(VObj::MakeObject<CBarcodeResult>(VObj::CUnicodeString::FromUtf8(f.Text),
                                                           f.Type, f.Rect));
    }
}

} // namespace KerfBarcodes

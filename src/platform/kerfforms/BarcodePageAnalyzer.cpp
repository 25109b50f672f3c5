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

// Scan lines across the bars of a one-dimensional code: as many as this
// along its bars, or every other pixel row for short bars. QR codes are
// scanned every other pixel both ways (a module of 0.02 inch at 200 dpi is
// 4 pixels); below this resolution, where a module of 0.01 inch is under 3
// pixels, every pixel too where that read nothing (ZBar needs it for 2
// pixels). At 300 dpi that second scan would add half again to the time of
// a text page, where every candidate reads nothing.
constexpr int32_t LinesAlongBars = 24;
constexpr int32_t QrDensity = 2;
constexpr int32_t DenseQrBelowResolution = 300;
// Candidates are looked for near 75 dpi.
constexpr int32_t CandidateResolution = 60;

// Reads one candidate place with the library readers; overlapping places
// can hold the same symbol, which is kept once.
void ReadCandidate(const CBitonalPage& page, const VObj::CRect& r, uint32_t mask,
                   int32_t rowDensity, int32_t columnDensity, bool denseQr,
                   std::vector<CFoundBarcode>& found) {
    if (r.IsEmpty())
        return;
    const std::vector<uint8_t> grey = page.MakeGrey(r);
    const CGreyView view{grey.data(), r.Width(), r.Height()};
    std::vector<CFoundBarcode> inCrop;
    ReadWithZBar(view, mask, rowDensity, columnDensity, inCrop);
    if (denseQr && inCrop.empty() && (mask & btQrCode))
        ReadWithZBar(view, btQrCode, 1, 1, inCrop);
    ReadWithZXing(view, mask, inCrop);
    for (CFoundBarcode& f : inCrop) {
        f.Rect.Offset(r.left, r.top);
        if (std::none_of(found.begin(), found.end(), [&](const CFoundBarcode& o) {
                return o.Type == f.Type && o.Text == f.Text &&
                       !o.Rect.Intersected(f.Rect).IsEmpty();
            }))
            found.push_back(std::move(f));
    }
}

} // namespace

void CBarcodePageAnalyzer::Analyze(const VObj::CPtr<Image::IImage>& image, const VObj::CRect* area,
                                   const IKerfBarcodeParameters& params,
                                   std::vector<VObj::CPtr<IBarcodeResult>>& results,
                                   int32_t maxResults) {
    const uint32_t mask = params.GetBarcodeTypes();
    const CBitonalPage page(image);
    const VObj::CRect bounds = area ? area->Intersected(page.Bounds()) : page.Bounds();
    if (bounds.IsEmpty())
        return;

    std::vector<CFoundBarcode> found;
    const uint32_t linear = mask & ZBarTypes() & ~MatrixTypes();
    const uint32_t matrix = mask & MatrixTypes();
    if (mask & (btPatch | linear | matrix)) {
        const CReducedPage reduced = ReducePage(page, CandidateResolution);
        if (mask & btPatch)
            ReadPatchCodes(reduced, found);
        for (const CLinearCandidate& c :
             linear ? FindLinearCandidates(page, reduced) : std::vector<CLinearCandidate>()) {
            const int32_t density = std::max(2, c.BarLength / LinesAlongBars);
            ReadCandidate(page, c.Rect.Intersected(bounds), linear, c.VerticalBars ? density : 0,
                          c.VerticalBars ? 0 : density, false, found);
        }
        const bool denseQr =
            std::min(page.XResolution(), page.YResolution()) < DenseQrBelowResolution;
        if (matrix)
            for (const VObj::CRect& r : FindMatrixCandidates(page, reduced, matrix & btPdf417))
                ReadCandidate(page, r.Intersected(bounds), matrix, QrDensity, QrDensity, denseQr,
                              found);
    }
    // The bars of a large one-dimensional code can pass for a patch code;
    // what a reader decoded there wins.
    std::vector<VObj::CRect> decoded;
    for (const CFoundBarcode& f : found)
        if (f.Type != btPatch)
            decoded.push_back(f.Rect);
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](const CFoundBarcode& f) {
                                   return f.Type == btPatch &&
                                          std::any_of(decoded.begin(), decoded.end(),
                                                      [&](const VObj::CRect& r) {
                                                          return !r.Intersected(f.Rect).IsEmpty();
                                                      });
                               }),
                found.end());
    // Only what lies in the area counts.
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](const CFoundBarcode& f) {
                                   return !bounds.Contains({(f.Rect.left + f.Rect.right) / 2,
                                                            (f.Rect.top + f.Rect.bottom) / 2});
                               }),
                found.end());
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

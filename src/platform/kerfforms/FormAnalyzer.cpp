#include "platform/kerfforms/FormAnalyzer.h"

#include "platform/kerfforms/BarcodePageAnalyzer.h"
#include "platform/kerfforms/BitonalPage.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/image.h"

#include <algorithm>
#include <cmath>

namespace FormAnalyzer {

using namespace KerfForms;

void CRestrictionRect::SetMargin(int32_t side, Image::CRational inches) {
    if (side < rsLeft || side > rsBottom || inches.Denominator <= 0 || inches.Numerator < 0)
        VObj::GenerateCheck(Image::ERR_IMAGE_BAD_PARAM_CALL);
    m_margins[side] = inches;
}

Image::CRational CRestrictionRect::GetMargin(int32_t side) const {
    if (side < rsLeft || side > rsBottom)
        VObj::GenerateCheck(Image::ERR_IMAGE_BAD_PARAM_CALL);
    return m_margins[side];
}

namespace {

// Sizes in inches. The page is looked at near 75 dpi, where a hair-thin
// pencil stroke still leaves a trace and a page takes a few milliseconds.
constexpr int32_t MinAnalysisResolution = 60;
// Black parts closer than this merge into one object: the broken strokes of
// a faint pencil line become one line, a word becomes one object.
constexpr double MergeInches = 1.0 / 75;
// Merged objects smaller than this each way, or with fewer black pixels
// than a line of SpeckMassInches, are specks of dust or scanner noise (a
// few specks close together included).
constexpr double SpeckInches = 1.0 / 12;
constexpr double SpeckMassInches = 1.0 / 8;
// Automatic border: objects entirely inside this band along an edge are
// edge shadows or torn edges.
constexpr double EdgeBandInches = 0.25;
// Punch holes: round, of this size, no further than this from an edge;
// black discs over a dark scanner background or rings over a light one.
constexpr double HoleMinInches = 0.12;
constexpr double HoleMaxInches = 0.45;
constexpr double HoleEdgeInches = 0.75;
// A black square: a solid block at least this big each way.
constexpr double SquareMinInches = 0.1;
constexpr double SquareFill = 0.75;

int32_t InchesToPixels(Image::CRational inches, int32_t resolution) {
    return static_cast<int32_t>(static_cast<int64_t>(inches.Numerator) * resolution /
                                inches.Denominator);
}

struct CAnalysis {
    CPixOwner Work;     // the kernel at analysis resolution, border removed
    VObj::CRect Kernel; // where Work lies in the analysis picture
    int32_t Factor = 1; // full resolution / analysis resolution
    double XRes = 0, YRes = 0;
};

bool IsHole(PIX* work, const VObj::CRect& r, const CAnalysis& a) {
    const double w = r.Width() / a.XRes, h = r.Height() / a.YRes;
    if (w < HoleMinInches || h < HoleMinInches || w > HoleMaxInches || h > HoleMaxInches ||
        std::max(w, h) > 1.25 * std::min(w, h))
        return false;
    const int32_t width = pixGetWidth(work), height = pixGetHeight(work);
    const double nearest = std::min({r.left / a.XRes, (width - r.right) / a.XRes, r.top / a.YRes,
                                     (height - r.bottom) / a.YRes});
    if (nearest > HoleEdgeInches)
        return false;
    // A disc fills about pi/4 of its box; a square block fills it all.
    const double fill = BlackShare(work, r);
    if (fill >= 0.65 && fill <= 0.9)
        return true;
    // A ring: hollow (but for a speck of dust), with ink on all four sides.
    const int32_t dx = r.Width() / 4, dy = r.Height() / 4;
    const int32_t sx = std::max(1, r.Width() / 8), sy = std::max(1, r.Height() / 8);
    return fill < 0.35 &&
           BlackShare(work, VObj::CRect(r.left + dx, r.top + dy, r.right - dx, r.bottom - dy)) <=
               0.05 &&
           BlackShare(work, VObj::CRect(r.left, r.top + dy, r.left + sx, r.bottom - dy)) > 0 &&
           BlackShare(work, VObj::CRect(r.right - sx, r.top + dy, r.right, r.bottom - dy)) > 0 &&
           BlackShare(work, VObj::CRect(r.left + dx, r.top, r.right - dx, r.top + sy)) > 0 &&
           BlackShare(work, VObj::CRect(r.left + dx, r.bottom - sy, r.right - dx, r.bottom)) > 0;
}

bool InEdgeBand(const VObj::CRect& r, int32_t width, int32_t height, const CAnalysis& a) {
    const int32_t bx = static_cast<int32_t>(EdgeBandInches * a.XRes);
    const int32_t by = static_cast<int32_t>(EdgeBandInches * a.YRes);
    return r.right <= bx || r.left >= width - bx || r.bottom <= by || r.top >= height - by;
}

// The connected parts of a picture one by one (the picture is used up).
class CComponentWalk {
public:
    explicit CComponentWalk(PIX* pix) : m_pix(pix), m_stack(lstackCreate(pixGetHeight(pix))) {
        if (!m_stack)
            throw std::bad_alloc();
        m_stack->auxstack = lstackCreate(0);
        if (!m_stack->auxstack) {
            lstackDestroy(&m_stack, TRUE);
            throw std::bad_alloc();
        }
    }
    ~CComponentWalk() { lstackDestroy(&m_stack, TRUE); }
    CComponentWalk(const CComponentWalk&) = delete;
    CComponentWalk& operator=(const CComponentWalk&) = delete;

    // The next part's box, less the `inset` the picture was grown by.
    bool Next(VObj::CRect& rect, int32_t inset) {
        if (!nextOnPixelInRaster(m_pix, m_x, m_y, &m_x, &m_y))
            return false;
        BOX* box = pixSeedfillBB(m_pix, m_stack, m_x, m_y, 8);
        if (!box)
            throw std::bad_alloc();
        l_int32 x, y, w, h;
        boxGetGeometry(box, &x, &y, &w, &h);
        boxDestroy(&box);
        rect = VObj::CRect(x + inset, y + inset, x + w - inset, y + h - inset);
        if (rect.IsEmpty())
            rect = VObj::CRect(x, y, x + w, y + h);
        return true;
    }

private:
    PIX* m_pix;
    L_STACK* m_stack;
    l_int32 m_x = 0, m_y = 0;
};

// The kernel at analysis resolution: the page less its margins, or with the
// border removed. False when the margins leave nothing.
bool PrepareKernel(const CBitonalPage& page, const IRestrictionRect* restriction, CAnalysis& a) {
    // Any black pixel of a cell stays: faint lines survive the reduction.
    CReducedPage reduced = ReducePage(page, MinAnalysisResolution);
    a.Factor = reduced.Factor;
    a.XRes = reduced.XResolution;
    a.YRes = reduced.YResolution;
    const int32_t width = pixGetWidth(reduced.Pix.get()), height = pixGetHeight(reduced.Pix.get());
    if (!restriction) {
        a.Kernel = VObj::CRect(0, 0, width, height);
        // Whatever touches the edge is the scanner's background or a shadow.
        a.Work = CheckedPix(pixRemoveBorderConnComps(reduced.Pix.get(), 8));
        return true;
    }
    const int32_t xres = static_cast<int32_t>(a.XRes), yres = static_cast<int32_t>(a.YRes);
    a.Kernel = VObj::CRect(InchesToPixels(restriction->GetMargin(rsLeft), xres),
                           InchesToPixels(restriction->GetMargin(rsTop), yres),
                           width - InchesToPixels(restriction->GetMargin(rsRight), xres),
                           height - InchesToPixels(restriction->GetMargin(rsBottom), yres));
    if (a.Kernel.IsEmpty())
        return false;
    BOX* box = boxCreate(a.Kernel.left, a.Kernel.top, a.Kernel.Width(), a.Kernel.Height());
    if (!box)
        throw std::bad_alloc();
    a.Work = CheckedPix(pixClipRectangle(reduced.Pix.get(), box, nullptr));
    boxDestroy(&box);
    return true;
}

struct CLimits {
    int32_t Squares, Text, Barcodes, Blackness;
};

// What the kernel holds beyond specks, the border and punch holes.
struct CContent {
    std::vector<VObj::CRect> Objects; // text objects
    std::vector<VObj::CRect> Squares;
    bool OverLimit = false; // settled: not empty
};

CContent CollectContent(const CAnalysis& a, bool autoBorder, const CLimits& limits) {
    PIX* work = a.Work.get();
    const int32_t width = pixGetWidth(work), height = pixGetHeight(work);
    const int32_t merge = std::max(1, static_cast<int32_t>(std::lround(MergeInches * a.XRes)));
    CPixOwner merged = CheckedPix(pixDilateBrick(nullptr, work, 2 * merge + 1, 2 * merge + 1));
    // Objects one at a time, so the first that decides ends the test (a
    // page of text is settled by its first word).
    CComponentWalk walk(merged.get());
    const double speckX = SpeckInches * a.XRes, speckY = SpeckInches * a.YRes;
    const double minMass = SpeckMassInches * std::min(a.XRes, a.YRes);
    CContent content;
    VObj::CRect r;
    while (walk.Next(r, merge)) {
        if (r.Width() < speckX && r.Height() < speckY)
            continue;
        const double fill = BlackShare(work, r);
        if (fill * r.Width() * r.Height() < minMass)
            continue;
        if (autoBorder && (InEdgeBand(r, width, height, a) || IsHole(work, r, a)))
            continue;
        const double w = r.Width() / a.XRes, h = r.Height() / a.YRes;
        if (w >= SquareMinInches && h >= SquareMinInches &&
            std::max(w, h) <= 2.5 * std::min(w, h) && fill >= SquareFill) {
            content.Squares.push_back(r);
            content.OverLimit = limits.Squares >= 0 &&
                                static_cast<int32_t>(content.Squares.size()) > limits.Squares;
        } else {
            content.Objects.push_back(r);
            // No barcode can make up for a text object when none may be there.
            content.OverLimit = limits.Text >= 0 &&
                                static_cast<int32_t>(content.Objects.size()) > limits.Text &&
                                limits.Barcodes == 0 && limits.Blackness < 0;
        }
        if (content.OverLimit)
            break;
    }
    return content;
}

// The ink of the objects kept, counted at full resolution so that specks
// and the border do not count and reduction does not thicken strokes, in
// percent of the kernel.
double BlacknessPercentage(const CBitonalPage& page, const CAnalysis& a, const CContent& content) {
    int64_t black = 0;
    for (const auto* rects : {&content.Objects, &content.Squares})
        for (const VObj::CRect& r : *rects)
            black += page.CountBlack(VObj::CRect(
                (r.left + a.Kernel.left) * a.Factor, (r.top + a.Kernel.top) * a.Factor,
                (r.right + a.Kernel.left) * a.Factor, (r.bottom + a.Kernel.top) * a.Factor));
    const double area =
        static_cast<double>(a.Kernel.Width()) * a.Kernel.Height() * a.Factor * a.Factor;
    return black * 100.0 / area;
}

// Reads the barcodes of the page, counts those inside the kernel and takes
// the objects they cover (bars and the text under them) off the text.
int32_t AccountForBarcodes(const VObj::CPtr<Image::IImage>& image, const CAnalysis& a,
                           std::vector<VObj::CRect>& objects) {
    KerfBarcodes::CKerfBarcodeParameters params;
    KerfBarcodes::CBarcodePageAnalyzer reader;
    std::vector<VObj::CPtr<KerfBarcodes::IBarcodeResult>> barcodes;
    reader.Analyze(image, nullptr, params, barcodes, 0);
    const VObj::CRect work(0, 0, pixGetWidth(a.Work.get()), pixGetHeight(a.Work.get()));
    const auto centre = [](const VObj::CRect& r) {
        return VObj::CPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    int32_t count = 0;
    for (const auto& barcode : barcodes) {
        const VObj::CRect r = barcode->GetRect();
        VObj::CRect inKernel(r.left / a.Factor - a.Kernel.left, r.top / a.Factor - a.Kernel.top,
                             (r.right + a.Factor - 1) / a.Factor - a.Kernel.left,
                             (r.bottom + a.Factor - 1) / a.Factor - a.Kernel.top);
        if (!work.Contains(centre(inKernel)))
            continue;
        ++count;
        inKernel.Inflate(static_cast<int32_t>(0.15 * a.XRes), static_cast<int32_t>(0.15 * a.YRes));
        objects.erase(
            std::remove_if(objects.begin(), objects.end(),
                           [&](const VObj::CRect& o) { return inKernel.Contains(centre(o)); }),
            objects.end());
    }
    return count;
}

} // namespace

bool CFormAnalyzer::IsEmptyPage(const VObj::CPtr<Image::IImage>& image,
                                const IEmptyPageDetectionParams& params) {
    const CLimits limits{params.GetMaxBlackSquaresCount(), params.GetMaxTextObjectsCount(),
                         params.GetMaxBarcodesCount(), params.GetMaxBlacknessPercentage()};
    const VObj::CPtr<IRestrictionRect> restriction = params.GetRestrictionRect();
    const CBitonalPage page(image);
    CAnalysis a;
    if (!PrepareKernel(page, restriction.Get(), a))
        return true; // the margins leave nothing to hold anything
    CContent content = CollectContent(a, !restriction, limits);
    if (content.OverLimit)
        return false;
    if (limits.Blackness >= 0 && BlacknessPercentage(page, a, content) > limits.Blackness)
        return false;

    const bool textOver =
        limits.Text >= 0 && static_cast<int32_t>(content.Objects.size()) > limits.Text;
    // Barcodes are looked for only when they can change the answer: when
    // they are limited and something is there, or when they may account
    // for objects that would otherwise be text.
    if (content.Objects.empty() || (textOver ? limits.Barcodes == 0 : limits.Barcodes < 0))
        return !textOver;
    const int32_t barcodes = AccountForBarcodes(image, a, content.Objects);
    if (limits.Barcodes >= 0 && barcodes > limits.Barcodes)
        return false;
    return limits.Text < 0 || static_cast<int32_t>(content.Objects.size()) <= limits.Text;
}

} // namespace FormAnalyzer

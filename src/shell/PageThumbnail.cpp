/*
 * Ties a workspace item to its place on screen: the layout sets the cell rectangle, the image
 * rectangle is derived from it and the page's shape, and the same scale carries tool rectangles
 * back to page pixels. The image rectangle also decides whether a tiny bitmap is enough, so it
 * must be current before a node is made. Nodes are created, queued and deleted through the shared
 * image storage. Neighbour lookups and band ends rely on the position that the cell list assigns.
 */
#include "shell/PageThumbnail.h"

#include "foundation/SharedDefs.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Warning.h"
#include "shell/PageCellList.h"
#include "shell/PageViewGeometry.h"
#include "shell/ThumbnailImageStorage.h"
#include "workspace/Document.h"
#include "workspace/Page.h"
#include "workspace/PageImageOperations.h"

#include <algorithm>

using VObj::CPoint;
using VObj::CRect;
using VObj::CSize;

namespace {

// The A4 shape of a page that was never loaded, and of a placeholder.
constexpr CRect DefaultPageRect{0, 0, PageProportion.cx, PageProportion.cy};
// The band's gap below the page image and its inset at a run's ends.
constexpr int32_t BandBottomGap = 15;
constexpr int32_t BandInset = 5;

CPoint Centre(const CRect& rect) {
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The space the page image may take in a cell (never negative).
CSize Available(const CRect& cell) {
    return {std::max(0, cell.Width() - 2 * CellMarginX),
            std::max(0, cell.Height() - 2 * CellMarginY)};
}

// The smaller of a / b and c / d as a fraction, by cross multiplication.
void MinFraction(int64_t a, int64_t b, int64_t c, int64_t d, int64_t& num, int64_t& den) {
    // Both denominators must be positive for the comparison to hold. 200/400 against 150/200
    // compares 40000 with 60000 and picks 200/400.
    if (a * d <= c * b) {
        num = a;
        den = b;
    } else {
        num = c;
        den = d;
    }
}

CDocument* DocumentOf(const CPageThumbnail* cell) {
    return cell ? cell->GetDocument() : nullptr;
}

} // namespace

CPageThumbnail::CPageThumbnail(CWorkspaceItem& item, CThumbnailImageStorage& storage)
    : m_item(item), m_page(item.GetKind() == ikPage ? static_cast<CPage*>(&item) : nullptr),
      m_storage(storage), m_imageVersion(m_page ? m_page->GetImageVersion() : 0) {
    VOBJ_VERIFY(m_page || (item.GetKind() == ikDocument && !item.HasChildren()));
    // A page with an empty image rectangle already fails here, in PageToView's check.
    RecalcImageRect();
}

CPageThumbnail::~CPageThumbnail() {
    if (m_node)
        m_storage.DeleteNode(*m_node);
}

CPage* CPageThumbnail::GetPage() const {
    return m_page;
}

CDocument* CPageThumbnail::GetDocument() const {
    // The cast holds because the constructor accepts only an empty document when there is no page.
    if (!m_page)
        return static_cast<CDocument*>(&m_item);
    return m_page->GetDocument();
}

CPageThumbnail* CPageThumbnail::GetPrevious() const {
    // For the first cell this asks for index -1, which At answers with null.
    return m_list ? m_list->At(m_index - 1) : nullptr;
}

CPageThumbnail* CPageThumbnail::GetNext() const {
    return m_list ? m_list->At(m_index + 1) : nullptr;
}

void CPageThumbnail::SetCellRect(const CRect& rect) {
    // An unchanged cell skips the image rectangle too, so a change of the page's shape has to call
    // RecalcImageRect itself, as RefreshImage does.
    if (rect == m_cellRect)
        return;
    m_cellRect = rect;
    RecalcImageRect();
}

void CPageThumbnail::RecalcImageRect() {
    m_imageRect = PageRectToView(GetPageRect());
}

CRect CPageThumbnail::GetPageRect() const {
    return m_page ? m_page->GetImageRect() : DefaultPageRect;
}

bool CPageThumbnail::FitsTinySize() const {
    CSize device = m_storage.GetOwner().GetDeviceScale().ToDevice(GetImageSize());
    return device.cx <= TinyThumbnailSize.cx && device.cy <= TinyThumbnailSize.cy;
}

CPoint CPageThumbnail::PageToView(CPoint point) const {
    CRect page = GetPageRect();
    VOBJ_VERIFY(!page.IsEmpty());
    CSize available = Available(m_cellRect);
    int64_t num, den;
    // The tighter direction sets the scale for both axes, which keeps the page's shape. A 1000 x
    // 1200 page in 200 x 300 free space compares 300/1200 with 200/1000 and takes 1/5; page point
    // (0, 0) then lands 100 left of and 120 above the cell's centre.
    MinFraction(available.cy, page.Height(), available.cx, page.Width(), num, den);
    CPoint cell = Centre(m_cellRect);
    CPoint centre = Centre(page);
    return {cell.x - static_cast<int32_t>(RoundHalfAway((centre.x - int64_t{point.x}) * num, den)),
            cell.y - static_cast<int32_t>(RoundHalfAway((centre.y - int64_t{point.y}) * num, den))};
}

CRect CPageThumbnail::PageRectToView(const CRect& rect) const {
    CPoint topLeft = PageToView({rect.left, rect.top});
    CPoint bottomRight = PageToView({rect.right, rect.bottom});
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

CPoint CPageThumbnail::ViewToPage(CPoint point) const {
    CRect page = GetPageRect();
    VOBJ_VERIFY(!page.IsEmpty());
    // A cell without room for the image maps everything to the page centre.
    CSize available = Available(m_cellRect);
    CPoint centre = Centre(page);
    // Going on would make den 0 in the divisions below.
    if (available.cx == 0 || available.cy == 0)
        return centre;
    // The inverse scale: the larger of the two page-to-area ratios.
    int64_t num, den;
    // Picks the same side as PageToView. For a 1000 x 1200 page in 200 x 300, 240000 is less than
    // 300000, so the width decides and one view unit is 5 page pixels.
    if (int64_t{page.Height()} * available.cx >= int64_t{page.Width()} * available.cy) {
        num = page.Height();
        den = available.cy;
    } else {
        num = page.Width();
        den = available.cx;
    }
    CPoint cell = Centre(m_cellRect);
    return {centre.x - static_cast<int32_t>(RoundHalfAway((cell.x - int64_t{point.x}) * num, den)),
            centre.y - static_cast<int32_t>(RoundHalfAway((cell.y - int64_t{point.y}) * num, den))};
}

CRect CPageThumbnail::ViewRectToPage(const CRect& rect) const {
    CPoint topLeft = ViewToPage({rect.left, rect.top});
    CPoint bottomRight = ViewToPage({rect.right, rect.bottom});
    CRect result(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    if (result.Width() == 0)
        result.right += 1;
    if (result.Height() == 0)
        result.bottom += 1;
    // The cut comes after the widening, so a pixel added beyond the page's edge is dropped again.
    return result.Intersected(GetPageRect());
}

CRect CPageThumbnail::GetBandRect() const {
    CDocument* document = GetDocument();
    if (!document)
        return {};
    CRect band = m_cellRect;
    band.bottom -= BandBottomGap;
    CPageThumbnail* previous = GetPrevious();
    // A missing neighbour has no document and so differs from this one, which ends the test before
    // previous is dereferenced. Equal tops mean the same row; there the band runs to the cell's
    // edge and joins the neighbour's without a gap.
    if (DocumentOf(previous) != document || previous->m_cellRect.top != m_cellRect.top)
        band.left += BandInset;
    CPageThumbnail* next = GetNext();
    if (DocumentOf(next) != document || next->m_cellRect.top != m_cellRect.top)
        band.right -= BandInset;
    return band;
}

bool CPageThumbnail::HitCaption(CPoint point) const {
    if (!GetDocument())
        return false;
    CRect strip = GetBandRect();
    // In a low cell the strip ends with the band.
    strip.bottom = std::min(strip.bottom, strip.top + DocumentStripHeight);
    return strip.Contains(point);
}

TBandEndStyle CPageThumbnail::GetBandEndStyle(bool right) const {
    VOBJ_VERIFY(GetDocument());
    if (!m_page)
        return besDocumentEnd;
    CWorkspaceItem* neighbourPage = right ? m_page->Next() : m_page->Prev();
    if (!neighbourPage)
        return besDocumentEnd;
    CPageThumbnail* neighbour = right ? GetNext() : GetPrevious();
    // The page's sibling in the document must also be the next cell on screen; a cell list out of
    // step with the workspace is an internal error.
    VOBJ_VERIFY(neighbour && &neighbour->m_item == neighbourPage);
    return neighbour->m_cellRect.top == m_cellRect.top ? besContinues : besOtherRow;
}

bool CPageThumbnail::IsZoom() const {
    return m_storage.GetOwner().GetScale() == tsZoom;
}

CThumbnailNode& CPageThumbnail::NewNode() {
    return m_storage.CreateNode(*this, FitsTinySize());
}

void CPageThumbnail::EnsureImage() {
    if (!m_page || m_page->IsImageMissing() || IsZoom())
        return;
    if (!m_node) {
        m_storage.Add(NewNode(), false);
        return;
    }
    // A node made for the tiny size is queued again once its tiny bitmap exists and the image has
    // outgrown it, for instance after larger cells were laid out.
    if (m_node->TinySuffices() && m_node->GetTiny() && !FitsTinySize())
        m_storage.Requeue(*m_node);
}

void CPageThumbnail::RefreshImage() {
    // The old node goes first, even when no new one follows because the page is missing or the
    // view is at Zoom.
    if (m_node)
        m_storage.DeleteNode(*m_node);
    if (!m_page)
        return;
    m_imageVersion = m_page->GetImageVersion();
    // Has to precede NewNode, which judges the tiny size by the image rectangle; a crop may have
    // changed the page's shape.
    RecalcImageRect();
    if (m_page->IsImageMissing() || IsZoom())
        return;
    m_storage.Add(NewNode(), true);
}

void CPageThumbnail::ApplyErase(const CRect& rect) {
    ApplyOperation(poErase, rect);
}

void CPageThumbnail::ApplyCrop(const CRect& rect) {
    ApplyOperation(poCrop, rect);
}

void CPageThumbnail::ApplyOperation(int kind, const CRect& rect) {
    VOBJ_VERIFY(m_page);
    // Both corners inside the cell; the right and bottom edges count as in.
    VOBJ_VERIFY(rect.left >= m_cellRect.left && rect.top >= m_cellRect.top &&
                rect.right <= m_cellRect.right && rect.bottom <= m_cellRect.bottom);
    CRect page = ViewRectToPage(rect);
    // A rectangle wholly beside the image leaves no page area to work on.
    if (page.IsNull())
        return;
    try {
        m_page->ApplyImageOperation(static_cast<TPageOperation>(kind), page);
    } catch (...) {
        // Nothing is thrown on to the caller, so a failed operation ends as a warning.
        VObj::WarningForCurrentException();
    }
}

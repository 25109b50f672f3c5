#pragma once

#include "platform/veltobj/Geometry.h"

#include <cstdint>

class CDocument;
class CPage;
class CPageCellList;
class CThumbnailImageStorage;
class CThumbnailNode;
class CWorkspaceItem;

// How one end of a document band is drawn.
enum TBandEndStyle {
    besContinues = 0,   // the document goes on in the next cell of the row
    besDocumentEnd = 1, // the first or last page of the document: rounded
    besOtherRow = 2,    // the document goes on in another row: torn
};

// One cell of the page view: a page of the shown batch, or the placeholder
// of a document without pages (so that it stays visible and can be selected
// and dropped into). It knows its rectangle in the view (set by the layout),
// the rectangle its page image is drawn in, the page's image version when
// its image node was made, and that node. All rectangles are in view
// coordinates. Main thread only; the cell list owns the cells.
class CPageThumbnail {
public:
    // item: a page, or an empty document for a placeholder cell.
    CPageThumbnail(CWorkspaceItem& item, CThumbnailImageStorage& storage);
    // Deletes the node with its bitmaps.
    ~CPageThumbnail();
    CPageThumbnail(const CPageThumbnail&) = delete;
    CPageThumbnail& operator=(const CPageThumbnail&) = delete;

    // The page, or the empty document of a placeholder.
    CWorkspaceItem& GetItem() const { return m_item; }
    // Null for a placeholder.
    CPage* GetPage() const;
    bool IsPlaceholder() const { return m_page == nullptr; }
    // The page's document, the empty document of a placeholder; null for a
    // loose page.
    CDocument* GetDocument() const;

    // The neighbours in display order (null at the ends).
    CPageThumbnail* GetPrevious() const;
    CPageThumbnail* GetNext() const;
    int32_t GetIndex() const { return m_index; }

    const VObj::CRect& GetCellRect() const { return m_cellRect; }
    // Sets the cell and recomputes the image rectangle.
    void SetCellRect(const VObj::CRect& rect);
    // Where the page image is drawn: the page shape centred in the cell with
    // at least the margins free.
    const VObj::CRect& GetImageRect() const { return m_imageRect; }
    VObj::CSize GetImageSize() const { return m_imageRect.Size(); }
    void RecalcImageRect();
    // The page's pixel rectangle (the A4 default before it is known, and for
    // a placeholder).
    VObj::CRect GetPageRect() const;
    // Whether the image rectangle, in device pixels, fits the tiny
    // thumbnail, so that no full bitmap is needed.
    bool FitsTinySize() const;

    // Mappings between page and view coordinates (an empty page rectangle is
    // an internal error). ViewRectToPage widens an empty result by 1 on the
    // right or bottom and cuts it to the page.
    VObj::CPoint PageToView(VObj::CPoint point) const;
    VObj::CRect PageRectToView(const VObj::CRect& rect) const;
    VObj::CPoint ViewToPage(VObj::CPoint point) const;
    VObj::CRect ViewRectToPage(const VObj::CRect& rect) const;

    // The document band behind the cell; empty outside a document.
    VObj::CRect GetBandRect() const;
    // Whether the point lies in the band's caption strip.
    bool HitCaption(VObj::CPoint point) const;
    // The styles of the band's left (false) and right (true) end; an
    // internal error outside a document.
    TBandEndStyle GetBandEndStyle(bool right) const;

    CThumbnailNode* GetNode() const { return m_node; }
    int32_t GetImageVersion() const { return m_imageVersion; }
    // Makes sure the image is loaded or queued: at every paint and when the
    // cell enters the loading area. Nothing for a missing page or at Zoom.
    void EnsureImage();
    // After the page image changed: a new node, loaded at once when the cell
    // lies in the loading area.
    void RefreshImage();

    // The page tools: the rectangle (view coordinates, inside the cell, an
    // internal error otherwise) erased or cropped on the page. A failure is
    // shown as a warning; the workspace's notice refreshes the view.
    void ApplyErase(const VObj::CRect& rect);
    void ApplyCrop(const VObj::CRect& rect);

private:
    friend class CPageCellList;
    friend class CThumbnailNode;
    friend class CThumbnailImageStorage;

    void ApplyOperation(int kind, const VObj::CRect& rect);
    // A new node, tiny-sufficing when the image fits the tiny size.
    CThumbnailNode& NewNode();
    bool IsZoom() const;

    CWorkspaceItem& m_item;
    CPage* m_page;
    CThumbnailImageStorage& m_storage;
    VObj::CRect m_cellRect;
    VObj::CRect m_imageRect;
    CThumbnailNode* m_node = nullptr;
    int32_t m_imageVersion;
    const CPageCellList* m_list = nullptr;
    int32_t m_index = -1;
};

#pragma once

#include "platform/veltobj/Geometry.h"
#include "shell/PageViewGeometry.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class CPage;
class CPageThumbnail;

// A picture the page view draws; the window side makes and paints it. Its
// size is in device pixels.
class CThumbnailBitmap {
public:
    virtual ~CThumbnailBitmap() = default;
    virtual VObj::CSize GetSize() const = 0;
};

// Makes the pictures of a page. Each answer is null when the page has no
// picture to give (its files are gone: the page is then marked missing);
// failures are the loader's to handle, so that a bad page never stops the
// view.
class IThumbnailLoader {
public:
    virtual ~IThumbnailLoader() = default;
    // The page's tiny thumbnail, unscaled.
    virtual std::unique_ptr<CThumbnailBitmap> LoadTiny(CPage& page) = 0;
    // The page's small thumbnail scaled once to fit the area (device
    // pixels, FitSize), so that painting copies it 1:1.
    virtual std::unique_ptr<CThumbnailBitmap> LoadFull(CPage& page, VObj::CSize area) = 0;
    // The page image at full resolution, for scale Zoom.
    virtual std::unique_ptr<CThumbnailBitmap> LoadZoom(CPage& page) = 0;
};

// What the storage needs of the page view.
class IThumbnailStorageOwner {
public:
    virtual ~IThumbnailStorageOwner() = default;
    // The area (view coordinates) in which images are worth loading.
    virtual VObj::CRect GetLoadRect() const = 0;
    // The most cells a loading area of the present cell size can meet.
    virtual int32_t GetMostCellsInLoadRect() const = 0;
    virtual void InvalidateThumbnail(CPageThumbnail& cell) = 0;
    // (Re)starts the loading timer; requests never stack.
    virtual void StartLoading() = 0;
    virtual TThumbnailScale GetScale() const = 0;
    virtual CDeviceScale GetDeviceScale() const = 0;
};

// The image node of one cell: the bitmaps loaded for it and the list it
// waits in. Made and destroyed by the storage; the cell and its node point
// at each other, and destroying either clears the link.
class CThumbnailNode {
public:
    enum TList { lNone, lPending, lTinyLoaded, lFull, lTinyOnly };

    CThumbnailNode(CPageThumbnail& cell, bool tinySuffices);
    ~CThumbnailNode();
    CThumbnailNode(const CThumbnailNode&) = delete;
    CThumbnailNode& operator=(const CThumbnailNode&) = delete;

    CThumbnailBitmap* GetFull() const { return m_full.get(); }
    CThumbnailBitmap* GetTiny() const { return m_tiny.get(); }
    bool TinySuffices() const { return m_tinySuffices; }
    CPageThumbnail* GetCell() const { return m_cell; }
    TList GetList() const { return m_list; }

private:
    friend class CThumbnailImageStorage;

    std::unique_ptr<CThumbnailBitmap> m_full;
    std::unique_ptr<CThumbnailBitmap> m_tiny;
    bool m_tinySuffices;
    CPageThumbnail* m_cell;
    TList m_list = lNone;
    std::list<std::unique_ptr<CThumbnailNode>>::iterator m_where;
};

// Every bitmap the page view's cells draw, and which image to load next.
// Each cell owns at most one node, which sits in one list: pending (nothing
// loaded), tiny loaded (the tiny bitmap, the full one still wanted), full
// (both, first in first out, bounded by a pixel budget) and tiny only (the
// tiny bitmap kept, first in first out, at most TinyOnlyLimit). Each loading
// step loads one image, for a cell inside the loading area, tiny bitmaps of
// the area before any full bitmap; queued nodes that left the area are
// dropped. Scale Zoom draws from the full page images instead, of which the
// two used last are kept. Main thread only.
class CThumbnailImageStorage {
public:
    // Full bitmaps kept: about eight screens of 1280 x 1024 device pixels.
    static constexpr int64_t FullBudgetPixels = 1280 * 1024 * 8;
    static constexpr int32_t TinyOnlyLimit = 1024;
    static constexpr int32_t ZoomCacheSize = 2;

    CThumbnailImageStorage(IThumbnailStorageOwner& owner, IThumbnailLoader& loader);
    ~CThumbnailImageStorage();
    CThumbnailImageStorage(const CThumbnailImageStorage&) = delete;
    CThumbnailImageStorage& operator=(const CThumbnailImageStorage&) = delete;

    // A new node of the cell in no list; the cell keeps the pointer.
    CThumbnailNode& CreateNode(CPageThumbnail& cell, bool tinySuffices);
    // Deletes a node with its bitmaps; its cell loses it.
    void DeleteNode(CThumbnailNode& node);
    // Queues a node that is in no list (an internal error otherwise) and
    // starts the loading; immediate loads its images at once when its cell
    // lies in the loading area.
    void Add(CThumbnailNode& node, bool immediate);
    // A tiny-only node whose cell has grown past the tiny size: queued again
    // with its tiny bitmap, so that a full bitmap gets loaded.
    void Requeue(CThumbnailNode& node);
    // One loading step; true when nothing is left (the timer stops).
    bool LoadNext();
    // After a new layout: full bitmaps no longer fit their cells and go,
    // nothing is queued, the capacity is fixed again at the next full
    // bitmap. Nothing at scale Zoom.
    void Restart();
    // The full page image of the cell's page for scale Zoom, loaded when it
    // is not among the two kept; null when the page has none. A load that
    // tells the page's size lays the cell's image out again.
    CThumbnailBitmap* GetZoomBitmap(CPageThumbnail& cell);
    void DropZoomBitmap(int32_t imageId);

    IThumbnailStorageOwner& GetOwner() const { return m_owner; }
    int32_t GetCount(CThumbnailNode::TList list) const;
    // -1 until the first node enters the full list after construction or
    // Restart.
    int32_t GetFullCapacity() const { return m_fullCapacity; }
    // Device pixels of the bitmaps held (the zoom cache included).
    int64_t GetBitmapPixels() const;

private:
    using CNodeList = std::list<std::unique_ptr<CThumbnailNode>>;

    CNodeList& ListOf(CThumbnailNode::TList list);
    // Moves the node to the end of the list.
    void MoveTo(CThumbnailNode& node, CThumbnailNode::TList list);
    void LoadTiny(CThumbnailNode& node);
    void LoadFull(CThumbnailNode& node);
    void AddFull(CThumbnailNode& node);
    void AddTinyOnly(CThumbnailNode& node);
    // A node whose page gave no picture: it goes and the cell repaints.
    void DropFailed(CThumbnailNode& node);
    bool IsInLoadRect(const CThumbnailNode& node, const VObj::CRect& load) const;
    void RecalcAndRepaint(CPageThumbnail& cell);

    IThumbnailStorageOwner& m_owner;
    IThumbnailLoader& m_loader;
    CNodeList m_none;
    CNodeList m_pending;
    CNodeList m_tinyLoaded;
    CNodeList m_full;
    CNodeList m_tinyOnly;
    int32_t m_fullCapacity = -1;
    struct CZoomEntry {
        int32_t ImageId;
        std::unique_ptr<CThumbnailBitmap> Bitmap;
    };
    // Least recently used first.
    std::vector<CZoomEntry> m_zoomCache;
};

/*
 * Loads page pictures step by step and moves each cell's node from list to list as its bitmaps
 * come and go. Add queues a node and starts the timer; LoadNext then takes it through its tiny
 * bitmap to its full one, or sets it aside once its cell has left the loading area. A node is
 * owned by the list it sits in, so erasing it there destroys it and unlinks its cell. Restart has
 * to follow a change of cell size, because both the full bitmaps and their capacity depend on it.
 * Scale Zoom bypasses the lists and uses a small cache keyed by page id.
 */
#include "shell/ThumbnailImageStorage.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Warning.h"
#include "shell/PageThumbnail.h"
#include "workspace/Page.h"

#include <algorithm>

using VObj::CRect;
using VObj::CSize;

CThumbnailNode::CThumbnailNode(CPageThumbnail& cell, bool tinySuffices)
    : m_tinySuffices(tinySuffices), m_cell(&cell) {}

CThumbnailNode::~CThumbnailNode() {
    // The cell must not keep a pointer to a dead node. Because this happens in the destructor, a
    // plain erase, pop_front or clear on a list is enough to unlink the cells concerned.
    if (m_cell)
        m_cell->m_node = nullptr;
}

CThumbnailImageStorage::CThumbnailImageStorage(IThumbnailStorageOwner& owner,
                                               IThumbnailLoader& loader)
    : m_owner(owner), m_loader(loader) {}

CThumbnailImageStorage::~CThumbnailImageStorage() = default;

CThumbnailImageStorage::CNodeList& CThumbnailImageStorage::ListOf(CThumbnailNode::TList list) {
    switch (list) {
    case CThumbnailNode::lNone:
        return m_none;
    case CThumbnailNode::lPending:
        return m_pending;
    case CThumbnailNode::lTinyLoaded:
        return m_tinyLoaded;
    case CThumbnailNode::lFull:
        return m_full;
    case CThumbnailNode::lTinyOnly:
        return m_tinyOnly;
    }
    VOBJ_INTERNAL_ERROR();
}

int32_t CThumbnailImageStorage::GetCount(CThumbnailNode::TList list) const {
    // The cast only lets the const method share ListOf; nothing but the size is read.
    return static_cast<int32_t>(const_cast<CThumbnailImageStorage*>(this)->ListOf(list).size());
}

int64_t CThumbnailImageStorage::GetBitmapPixels() const {
    auto pixels = [](const CThumbnailBitmap* bitmap) {
        if (!bitmap)
            return int64_t{0};
        CSize size = bitmap->GetSize();
        // One factor is widened first, so the product is computed in 64 bits and a large page
        // image cannot overflow it.
        return int64_t{size.cx} * size.cy;
    };
    int64_t total = 0;
    for (const CNodeList* list : {&m_none, &m_pending, &m_tinyLoaded, &m_full, &m_tinyOnly})
        for (const auto& node : *list)
            total += pixels(node->GetFull()) + pixels(node->GetTiny());
    for (const CZoomEntry& entry : m_zoomCache)
        total += pixels(entry.Bitmap.get());
    return total;
}

CThumbnailNode& CThumbnailImageStorage::CreateNode(CPageThumbnail& cell, bool tinySuffices) {
    VOBJ_VERIFY(!cell.m_node);
    m_none.push_back(std::make_unique<CThumbnailNode>(cell, tinySuffices));
    CThumbnailNode& node = *m_none.back();
    // A list iterator stays valid while other elements come and go, so the node can be moved or
    // erased later without a search.
    node.m_where = std::prev(m_none.end());
    cell.m_node = &node;
    return node;
}

void CThumbnailImageStorage::DeleteNode(CThumbnailNode& node) {
    ListOf(node.m_list).erase(node.m_where);
}

void CThumbnailImageStorage::MoveTo(CThumbnailNode& node, CThumbnailNode::TList list) {
    CNodeList& target = ListOf(list);
    // Splicing relinks the element without moving the node in memory, so references to it and
    // m_where stay valid. The source list is found through m_list, which is why that field changes
    // only afterwards.
    target.splice(target.end(), ListOf(node.m_list), node.m_where);
    node.m_list = list;
}

void CThumbnailImageStorage::Add(CThumbnailNode& node, bool immediate) {
    VOBJ_VERIFY(node.m_list == CThumbnailNode::lNone);
    MoveTo(node, CThumbnailNode::lPending);
    m_owner.StartLoading();
    if (!immediate || !IsInLoadRect(node, m_owner.GetLoadRect()))
        return;
    // Taken out beforehand because LoadTiny may delete the node; only the cell can then tell
    // whether it still exists.
    CPageThumbnail* cell = node.m_cell;
    LoadTiny(node);
    // A page without picture has lost its node.
    if (cell->GetNode() && !node.m_tinySuffices)
        LoadFull(node);
}

void CThumbnailImageStorage::Requeue(CThumbnailNode& node) {
    // Add accepts only nodes in lNone, so the node passes through it first. The flag was set by
    // AddTinyOnly and must be cleared, or LoadTiny would raise an internal error on finding a tiny
    // bitmap already there.
    MoveTo(node, CThumbnailNode::lNone);
    node.m_tinySuffices = false;
    Add(node, false);
}

bool CThumbnailImageStorage::IsInLoadRect(const CThumbnailNode& node, const CRect& load) const {
    return !node.m_cell->GetCellRect().Intersected(load).IsEmpty();
}

void CThumbnailImageStorage::RecalcAndRepaint(CPageThumbnail& cell) {
    cell.RecalcImageRect();
    m_owner.InvalidateThumbnail(cell);
}

void CThumbnailImageStorage::DropFailed(CThumbnailNode& node) {
    // The reference to the cell is fetched before the node that holds it is destroyed. The caller
    // must not touch the node after this returns.
    CPageThumbnail& cell = *node.m_cell;
    DeleteNode(node);
    RecalcAndRepaint(cell);
}

void CThumbnailImageStorage::LoadTiny(CThumbnailNode& node) {
    VOBJ_VERIFY(node.m_list == CThumbnailNode::lPending);
    CPageThumbnail& cell = *node.m_cell;
    // A requeued node still has its tiny bitmap, so it moves on without asking the loader.
    if (node.m_tiny) {
        VOBJ_VERIFY(!node.m_tinySuffices);
        MoveTo(node, CThumbnailNode::lTinyLoaded);
        RecalcAndRepaint(cell);
        return;
    }
    std::unique_ptr<CThumbnailBitmap> tiny = m_loader.LoadTiny(*cell.GetPage());
    if (!tiny) {
        DropFailed(node);
        return;
    }
    node.m_tiny = std::move(tiny);
    if (node.m_tinySuffices)
        AddTinyOnly(node);
    else
        MoveTo(node, CThumbnailNode::lTinyLoaded);
    RecalcAndRepaint(cell);
}

void CThumbnailImageStorage::LoadFull(CThumbnailNode& node) {
    VOBJ_VERIFY(node.m_list == CThumbnailNode::lTinyLoaded);
    CPageThumbnail& cell = *node.m_cell;
    // The image size is in view units and the loader wants device pixels, so that the finished
    // bitmap can be painted 1:1.
    CSize area = m_owner.GetDeviceScale().ToDevice(cell.GetImageSize());
    std::unique_ptr<CThumbnailBitmap> full = m_loader.LoadFull(*cell.GetPage(), area);
    if (!full) {
        DropFailed(node);
        return;
    }
    node.m_full = std::move(full);
    AddFull(node);
    m_owner.InvalidateThumbnail(cell);
}

void CThumbnailImageStorage::AddFull(CThumbnailNode& node) {
    VOBJ_VERIFY(!node.m_tinySuffices && node.m_full && node.m_tiny);
    // The capacity is fixed by the first full bitmap after a restart, from that cell's size. A
    // cell of 200 x 160 device pixels has 32000, and 10485760 / 32000 gives 327 bitmaps. With
    // cells of 2000 x 1600 the budget gives only 3, so if 6 cells can meet the loading area the
    // capacity becomes 7. The lower bound of 1 on the area prevents a division by zero for an
    // empty cell.
    if (m_fullCapacity == -1) {
        VOBJ_VERIFY(node.m_cell);
        CSize cell = m_owner.GetDeviceScale().ToDevice(node.m_cell->GetCellRect().Size());
        int64_t area = std::max<int64_t>(1, int64_t{cell.cx} * cell.cy);
        // Never fewer than the loading area can show: fewer would push out
        // visible cells, which would queue themselves again for ever.
        int64_t capacity = std::max<int64_t>(FullBudgetPixels / area,
                                             int64_t{m_owner.GetMostCellsInLoadRect()} + 1);
        m_fullCapacity = static_cast<int32_t>(std::min<int64_t>(capacity, INT32_MAX));
    }
    VOBJ_VERIFY(static_cast<int64_t>(m_full.size()) <= m_fullCapacity);
    MoveTo(node, CThumbnailNode::lFull);
    // One node enters at a time, so removing the oldest restores the bound. That node keeps its
    // tiny bitmap.
    if (static_cast<int64_t>(m_full.size()) > m_fullCapacity)
        AddTinyOnly(*m_full.front());
}

void CThumbnailImageStorage::AddTinyOnly(CThumbnailNode& node) {
    VOBJ_VERIFY(node.m_tiny && m_tinyOnly.size() <= TinyOnlyLimit);
    node.m_full.reset();
    // Marks that no full bitmap is wanted any more; Requeue reverses this.
    node.m_tinySuffices = true;
    MoveTo(node, CThumbnailNode::lTinyOnly);
    // With 1025 nodes the oldest is destroyed together with its tiny bitmap, and its cell is left
    // without a node. The node just added is at the end and survives.
    if (m_tinyOnly.size() > TinyOnlyLimit)
        m_tinyOnly.pop_front();
}

bool CThumbnailImageStorage::LoadNext() {
    // Nothing is loaded while a warning is showing; false reports work left, so the timer keeps
    // running.
    if (VObj::IsInsideWarning())
        return false;
    if (m_owner.GetScale() == tsZoom) {
        // The queued nodes are of no use at this scale, and destroying them unlinks their cells.
        // The full and tiny-only lists stay as they are.
        m_pending.clear();
        m_tinyLoaded.clear();
        return true;
    }
    if (m_pending.empty() && m_tinyLoaded.empty())
        return true;
    CRect load = m_owner.GetLoadRect();
    // Nodes that wait for their full bitmap but have left the area keep
    // only the tiny one, in the bounded list: while the operator scrolls on,
    // pending never runs dry, and they would pile up.
    for (auto it = m_tinyLoaded.begin(); it != m_tinyLoaded.end();) {
        // The iterator advances before AddTinyOnly splices the element away; otherwise the loop
        // would continue in the tiny-only list.
        CThumbnailNode& node = **it++;
        if (!IsInLoadRect(node, load))
            AddTinyOnly(node);
    }
    bool loaded = false;
    // Nodes outside the area are cleared from the front until one inside is found, so a step may
    // discard many but handles a single load. Full bitmaps get their turn only when this loop
    // empties the queue without loading.
    while (!m_pending.empty()) {
        CThumbnailNode& node = *m_pending.front();
        if (IsInLoadRect(node, load)) {
            LoadTiny(node);
            loaded = true;
            break;
        }
        if (node.m_tiny)
            AddTinyOnly(node);
        else
            m_pending.pop_front();
    }
    while (!loaded && !m_tinyLoaded.empty()) {
        CThumbnailNode& node = *m_tinyLoaded.front();
        if (IsInLoadRect(node, load)) {
            LoadFull(node);
            // LoadFull may have deleted the node, so it is not used again.
            break;
        }
        AddTinyOnly(node);
    }
    return m_pending.empty() && m_tinyLoaded.empty();
}

void CThumbnailImageStorage::Restart() {
    if (m_owner.GetScale() == tsZoom)
        return;
    m_zoomCache.clear();
    // Nodes without a tiny bitmap have nothing worth keeping and are destroyed; the rest end up as
    // tiny only. The full nodes follow last, so if the limit of 1024 is passed, those moved
    // earlier go first.
    while (!m_pending.empty()) {
        CThumbnailNode& node = *m_pending.front();
        if (node.m_tiny)
            AddTinyOnly(node);
        else
            m_pending.pop_front();
    }
    while (!m_tinyLoaded.empty())
        AddTinyOnly(*m_tinyLoaded.front());
    while (!m_full.empty())
        AddTinyOnly(*m_full.front());
    m_fullCapacity = -1;
}

CThumbnailBitmap* CThumbnailImageStorage::GetZoomBitmap(CPageThumbnail& cell) {
    VOBJ_VERIFY(cell.GetPage());
    CPage& page = *cell.GetPage();
    int32_t id = page.GetId();
    auto found = std::find_if(m_zoomCache.begin(), m_zoomCache.end(),
                              [id](const CZoomEntry& entry) { return entry.ImageId == id; });
    if (found != m_zoomCache.end()) {
        // Moving the entry to the back marks it as used last. With pages 1 and 2 cached, a hit on
        // 1 makes 2 the next to go when page 3 is loaded.
        CZoomEntry entry = std::move(*found);
        m_zoomCache.erase(found);
        m_zoomCache.push_back(std::move(entry));
    } else {
        std::unique_ptr<CThumbnailBitmap> bitmap = m_loader.LoadZoom(page);
        if (!bitmap)
            return nullptr;
        m_zoomCache.push_back({id, std::move(bitmap)});
        VObj::CRect image = cell.GetImageRect();
        cell.RecalcImageRect();
        if (cell.GetImageRect() != image)
            m_owner.InvalidateThumbnail(cell);
    }
    if (m_zoomCache.size() > ZoomCacheSize)
        m_zoomCache.erase(m_zoomCache.begin());
    // The cache still owns the bitmap: the pointer holds only until the entry is pushed out,
    // dropped or cleared by Restart.
    return m_zoomCache.back().Bitmap.get();
}

void CThumbnailImageStorage::DropZoomBitmap(int32_t imageId) {
    std::erase_if(m_zoomCache,
                  [imageId](const CZoomEntry& entry) { return entry.ImageId == imageId; });
}

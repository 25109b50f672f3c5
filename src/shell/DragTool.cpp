/*
 * Turns tracked points into rectangles on a page image and applies them to the page cell as an
 * erase or a crop. Track chooses an operation while the tool is idle and feeds it points while a
 * drag runs; BeginDrag and EndDrag switch between the two states. Track must therefore come before
 * BeginDrag, which relies on the operation found at the last point. The tools differ in the
 * operation a point gives and in when the page changes: erase at the end of a drag, crop in Apply.
 */
#include "shell/DragTool.h"

#include "platform/veltobj/Exception.h"
#include "shell/PageThumbnail.h"
#include "shell/PageViewWindow.h"

using VObj::CPoint;
using VObj::CRect;

namespace {

// The frame is not narrowed for its move zone when it is smaller than this.
constexpr int32_t MoveZoneMinimum = 9;
constexpr int32_t MoveZoneInset = 3;

IPageViewWindow& Checked(IPageViewWindow* window) {
    VOBJ_VERIFY(window);
    return *window;
}

} // namespace

CDragTool::CDragTool(CPageThumbnail& cell, int32_t command, IPageViewWindow* window)
    : m_cell(cell), m_command(command), m_window(Checked(window)), m_limit(cell.GetImageRect()) {}

void CDragTool::InvalidateOperation() {
    CRect rect = m_operation->GetRect();
    rect.Inflate(1, 1);
    m_window.InvalidateView(rect);
}

void CDragTool::Track(CPoint point) {
    if (m_state == tsDragging) {
        VOBJ_VERIFY(m_operation);
        // Repaints twice, at the old and at the new place; without the first call the old outline
        // would stay on the screen.
        InvalidateOperation();
        m_operation->SetCurrentPoint(point);
        InvalidateOperation();
        return;
    }
    m_operation = GetOperationAt(point);
}

bool CDragTool::BeginDrag() {
    VOBJ_VERIFY(m_state == tsIdle);
    if (!m_operation)
        return false;
    m_state = tsDragging;
    InvalidateOperation();
    return true;
}

void CDragTool::EndDrag() {
    VOBJ_VERIFY(m_state == tsDragging && m_operation);
    // The operation itself is kept after the drag, until the next Track chooses another one.
    InvalidateOperation();
    m_state = tsIdle;
}

void CDragTool::CancelDrag() {
    VOBJ_VERIFY(m_state != tsFinished);
    if (m_state == tsDragging && m_operation)
        InvalidateOperation();
    m_state = tsIdle;
}

bool CDragTool::Apply() {
    VOBJ_VERIFY(m_state != tsFinished);
    if (m_state == tsDragging)
        EndDrag();
    m_state = tsFinished;
    return true;
}

const char* CDragTool::GetCursorName() const {
    return m_operation ? m_operation->GetCursorName() : GetDefaultCursorName();
}

CRect CDragTool::GetDragRect() const {
    if (m_state != tsDragging || !m_operation)
        return {};
    return m_operation->GetRect();
}

CEraseTool::CEraseTool(CPageThumbnail& cell, IPageViewWindow* window)
    : CDragTool(cell, EraseToolCommand, window) {}

void CEraseTool::EndDrag() {
    VOBJ_VERIFY(m_state == tsDragging && m_operation);
    CPageViewWaitCursor wait(m_window);
    // The rectangle is copied first, and the erase runs after the base has ended the drag, when
    // the tool is idle again.
    CRect rect = m_operation->GetRect();
    CDragTool::EndDrag();
    m_cell.ApplyErase(rect);
}

bool CEraseTool::Apply() {
    VOBJ_VERIFY(m_state != tsFinished);
    if (m_state == tsDragging)
        EndDrag();
    return true;
}

std::unique_ptr<CRectDragOperation> CEraseTool::GetOperationAt(CPoint point) const {
    if (!m_limit.Contains(point))
        return nullptr;
    return std::make_unique<CRectDragOperation>(point, m_limit);
}

const char* CEraseTool::GetDefaultCursorName() const {
    return ToolCursor::Stop;
}

CCropTool::CCropTool(CPageThumbnail& cell, IPageViewWindow* window)
    : CDragTool(cell, CropToolCommand, window) {}

CCropTool::~CCropTool() {
    if (!m_frame.IsNull())
        m_window.InvalidateView(GetFrameArea(m_frame));
}

CRect CCropTool::GetFrameArea(const CRect& frame) {
    CRect area = frame;
    area.Inflate(HandleReach, HandleReach);
    return area;
}

bool CCropTool::BeginDrag() {
    if (CDragTool::BeginDrag())
        return true;
    // A press where no operation applies crops to the frame instead of starting a drag. Without a
    // frame Apply does nothing.
    Apply();
    return false;
}

void CCropTool::EndDrag() {
    VOBJ_VERIFY(m_state == tsDragging && m_operation);
    // The old frame is repainted before m_frame is overwritten, as its place is lost afterwards.
    if (!m_frame.IsNull())
        m_window.InvalidateView(GetFrameArea(m_frame));
    m_frame = m_operation->GetRect();
    CDragTool::EndDrag();
    m_window.InvalidateView(GetFrameArea(m_frame));
}

bool CCropTool::Apply() {
    if (m_state == tsDragging)
        EndDrag();
    if (m_frame.IsNull())
        return false;
    CPageViewWaitCursor wait(m_window);
    m_cell.ApplyCrop(m_frame);
    return true;
}

std::unique_ptr<CRectDragOperation> CCropTool::GetOperationAt(CPoint point) const {
    if (m_frame.IsNull())
        return m_limit.Contains(point) ? std::make_unique<CRectDragOperation>(point, m_limit)
                                       : nullptr;
    CRect inner = m_frame;
    // Each direction is narrowed on its own. A frame 9 wide keeps a move zone 3 wide (9 - 3 - 3);
    // one 8 wide can be moved over its full width and is resized from the band outside it.
    if (inner.Width() >= MoveZoneMinimum)
        inner.Inflate(-MoveZoneInset, 0);
    if (inner.Height() >= MoveZoneMinimum)
        inner.Inflate(0, -MoveZoneInset);
    // Move is tested before resize because the outer area contains the inner one as well.
    if (inner.Contains(point))
        return std::make_unique<CRectMoveOperation>(point, m_limit, m_frame);
    CRect outer = m_frame;
    outer.Inflate(HandleReach, HandleReach);
    if (outer.Contains(point))
        return std::make_unique<CRectResizeOperation>(point, m_limit, m_frame);
    return nullptr;
}

const char* CCropTool::GetDefaultCursorName() const {
    return m_frame.IsNull() ? ToolCursor::Stop : ToolCursor::Crop;
}

std::unique_ptr<CDragTool> CreateDragTool(int32_t command, CPageThumbnail& cell,
                                          IPageViewWindow* window) {
    if (command == CropToolCommand)
        return std::make_unique<CCropTool>(cell, window);
    if (command == EraseToolCommand)
        return std::make_unique<CEraseTool>(cell, window);
    VOBJ_INTERNAL_ERROR();
}

#pragma once

#include "platform/veltobj/Geometry.h"
#include "shell/RectDragOperation.h"

#include <cstdint>
#include <memory>

class CPageThumbnail;
class IPageViewWindow;

// The commands of the page tools.
inline constexpr int32_t CropToolCommand = 40049;
inline constexpr int32_t EraseToolCommand = 40055;

// A page tool: the operator drags rectangles on the image of one page (the
// single selected page, at scale Single or Zoom) and the tool applies a page
// image operation with them. Each drag is a rectangle operation chosen by
// the point where it starts. The window draws the tool (the rectangle of a
// drag as a reversible shape); the tool tells it which parts to repaint.
// Made, made again and cancelled by the page view.
class CDragTool {
public:
    enum TState { tsIdle = 0, tsDragging = 1, tsFinished = 2 };

    // The limit is the cell's image rectangle now.
    CDragTool(CPageThumbnail& cell, int32_t command, IPageViewWindow* window);
    virtual ~CDragTool() = default;
    CDragTool(const CDragTool&) = delete;
    CDragTool& operator=(const CDragTool&) = delete;

    // While dragging the operation follows the point; otherwise the
    // operation under the point is chosen.
    void Track(VObj::CPoint point);
    // False without an operation under the last tracked point.
    virtual bool BeginDrag();
    virtual void EndDrag();
    void CancelDrag();
    // Ends the tool's work; true when the view is to cancel the tool.
    virtual bool Apply();

    // The cursor now: the operation's, or the tool's own without one.
    const char* GetCursorName() const;
    // The rectangle of the drag in progress, to draw; null otherwise.
    VObj::CRect GetDragRect() const;

    TState GetState() const { return m_state; }
    int32_t GetCommand() const { return m_command; }
    CPageThumbnail& GetCell() const { return m_cell; }
    const VObj::CRect& GetLimit() const { return m_limit; }
    const CRectDragOperation* GetOperation() const { return m_operation.get(); }

protected:
    virtual std::unique_ptr<CRectDragOperation> GetOperationAt(VObj::CPoint point) const = 0;
    virtual const char* GetDefaultCursorName() const = 0;
    // Repaints the rectangle of the operation (with the width of its line).
    void InvalidateOperation();

    CPageThumbnail& m_cell;
    int32_t m_command;
    IPageViewWindow& m_window;
    TState m_state = tsIdle;
    std::unique_ptr<CRectDragOperation> m_operation;
    VObj::CRect m_limit;
};

// Fills each rectangle the operator draws with the eraser colour; stays for
// the next rectangle.
class CEraseTool : public CDragTool {
public:
    CEraseTool(CPageThumbnail& cell, IPageViewWindow* window);
    void EndDrag() override;
    bool Apply() override;

protected:
    std::unique_ptr<CRectDragOperation> GetOperationAt(VObj::CPoint point) const override;
    const char* GetDefaultCursorName() const override;
};

// Keeps a crop frame that the operator draws, moves and resizes by its
// handles; a click outside the frame (or Enter, or a double click) crops
// the page to it.
class CCropTool : public CDragTool {
public:
    // Within this distance outside the frame a point resizes it.
    static constexpr int32_t HandleReach = 5;
    // The squares drawn at the frame's corners.
    static constexpr int32_t HandleSize = 7;

    CCropTool(CPageThumbnail& cell, IPageViewWindow* window);
    // Repaints the frame's area.
    ~CCropTool() override;

    bool BeginDrag() override;
    void EndDrag() override;
    bool Apply() override;

    // The null rectangle while there is no frame.
    const VObj::CRect& GetFrame() const { return m_frame; }
    // The area the frame and its handles are drawn in.
    static VObj::CRect GetFrameArea(const VObj::CRect& frame);

protected:
    std::unique_ptr<CRectDragOperation> GetOperationAt(VObj::CPoint point) const override;
    const char* GetDefaultCursorName() const override;

private:
    VObj::CRect m_frame;
};

// A tool of that command on the cell (an internal error for another
// command).
std::unique_ptr<CDragTool> CreateDragTool(int32_t command, CPageThumbnail& cell,
                                          IPageViewWindow* window);

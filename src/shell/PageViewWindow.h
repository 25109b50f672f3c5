#pragma once

#include "platform/veltobj/Geometry.h"

// What the page view's rules need of its window: repainting, the scroll
// bars, the loading timer, the pointer and the drag loop. Rectangles are in
// view coordinates (the scrollable area's), points in client coordinates.
class IPageViewWindow {
public:
    virtual ~IPageViewWindow() = default;

    // Repaints that part of the view (nothing outside the client area).
    virtual void InvalidateView(const VObj::CRect& rect) = 0;
    virtual void InvalidateAll() = 0;
    // Paints what is pending now.
    virtual void UpdateNow() = 0;
    // Holds painting back during a new layout (false) and lets it go again.
    virtual void SetRedraw(bool redraw) = 0;
    // The scroll range, line size or position changed.
    virtual void OnScrollChanged() = 0;
    // (Re)starts the loading timer (1 ms; pending requests never stack).
    virtual void StartLoadingTimer() = 0;
    // The scale changed: the main window refreshes its scale display.
    virtual void OnScaleChanged() = 0;
    // The pointer in client coordinates; false when it is outside the
    // client area.
    virtual bool GetCursorPoint(VObj::CPoint& point) = 0;
    // Whether the window has the keyboard focus.
    virtual bool HasFocus() = 0;
    // Runs the drag of the selected items (the workspace's internal-drag
    // flag is set around it) and returns when it has ended.
    virtual void RunDragSource() = 0;
    // The system's drag distance: a move farther than this starts a drag.
    virtual VObj::CSize GetDragDistance() = 0;
    // Shows the wait cursor while a page operation runs (nested calls
    // count).
    virtual void SetWaitCursor(bool wait) = 0;
};

// Shows the window's wait cursor for its scope.
class CPageViewWaitCursor {
public:
    explicit CPageViewWaitCursor(IPageViewWindow& window) : m_window(window) {
        m_window.SetWaitCursor(true);
    }
    ~CPageViewWaitCursor() { m_window.SetWaitCursor(false); }
    CPageViewWaitCursor(const CPageViewWaitCursor&) = delete;
    CPageViewWaitCursor& operator=(const CPageViewWaitCursor&) = delete;

private:
    IPageViewWindow& m_window;
};

#pragma once

#include "platform/veltobj/Geometry.h"

#include <cstdint>
#include <functional>

class CDroppedFileList;
class CWorkspace;
class CWorkspaceItem;

// Drop effects of the station's drag and drop.
enum TDropEffect : uint32_t {
    deNone = 0,
    deCopy = 1,
    deMove = 2,
    // Set on an answer while the view scrolls under the pointer.
    deScroll = 0x80000000u,
};

// What a view (the batch tree, the page view) answers to the drop rules of
// CViewDropTarget. Points are client coordinates of the view's window.
class IViewDropTarget {
public:
    virtual ~IViewDropTarget() = default;

    // The workspace the view shows; may be none.
    virtual CWorkspace* GetWorkspace() = 0;
    // Whether the view accepts a drop at all now.
    virtual bool CanDrop() = 0;
    virtual bool IsPointInView(VObj::CPoint point) = 0;
    // Computes and stores the drop position under the point, shows its mark
    // in place of the previous one and answers whether a drop is possible
    // there.
    virtual bool TrackDropPosition(VObj::CPoint point) = 0;
    // Removes the mark; the stored position becomes none.
    virtual void ClearDropPosition() = 0;
    // The stored position: the target item (none without a position) and
    // whether the drop goes into it as its first children (true) or right
    // after it (false).
    virtual void GetDropPosition(CWorkspaceItem*& target, bool& into) = 0;
    // Around each automatic scroll step of a drag over the view.
    virtual void BeginDragScroll() = 0;
    virtual void EndDragScroll() = 0;
};

// The drop rules shared by both views, free of any window: the operator's
// own drag of the selected documents or pages (the workspace's internal-drag
// flag tells it apart) is moved, or copied with Ctrl; files dragged in from
// another program are added as pages, copies of the files, in ascending
// name order. The window side turns its drag events into these calls.
class CViewDropTarget {
public:
    // A null view is an internal error. The view is not owned.
    explicit CViewDropTarget(IViewDropTarget* view);

    // Drag enter and drag over: the effect the drop would have there, deNone
    // when it is refused. offersFiles: the data offers a file list.
    uint32_t OnDragOver(bool offersFiles, bool ctrl, VObj::CPoint point);
    // The drop itself with the effect the window system proposes; answers
    // the effect carried out. readFiles fills the dropped file list and
    // answers false when the data offers none (asked only for a drag from
    // another program). Failures of the workspace pass on, after the undo
    // group is closed and the batch lock released.
    uint32_t OnDrop(const std::function<bool(CDroppedFileList&)>& readFiles, bool ctrl,
                    uint32_t proposedEffect, VObj::CPoint point);
    void OnDragLeave();
    // One automatic scroll step, bracketed by the view's BeginDragScroll and
    // EndDragScroll (also when the step throws). The step answers an effect
    // that may carry deScroll; the flag is taken off when the point lies in
    // the view, since the scroll itself has happened.
    uint32_t DragScrollStep(VObj::CPoint point, const std::function<uint32_t()>& step);

    IViewDropTarget& GetView() const { return *m_view; }

private:
    IViewDropTarget* m_view;
};

// The direction an automatic drag scroll takes for a point in a client area
// of that size: -1, 0 or 1 on each axis, non-zero within the inset from an
// edge (the top or left edge first when the zones overlap); 0 outside.
VObj::CPoint GetDragScrollDirection(VObj::CSize client, VObj::CPoint point);
// The width of the zone along each edge in which a drag scrolls the view.
inline constexpr int32_t DragScrollInset = 11;

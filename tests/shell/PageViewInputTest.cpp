/*
 * Drives the page view model with wheel, mouse and drop input and checks scrolling, selection,
 * drags and drop marks. Input goes straight to the model in client coordinates; what the model
 * asks of its window is recorded by the fake window, and selection changes come back to it from
 * the workspace through the forwarder. Most steps continue from the scroll position, selection or
 * tool state that the previous ones left, so their order matters.
 */
#include "PageViewFixture.h"

#include <string>

using VObj::CPoint;
using VObj::CRect;

namespace {

class PageViewInput : public CPageViewFixture {
protected:
    // The client point of a view point.
    CPoint Client(CPoint view) {
        // Takes the scroll position off, because cell and image rectangles are in view coordinates
        // while the mouse handlers expect client ones.
        return {view.x - View->GetScrollPosition().x, view.y - View->GetScrollPosition().y};
    }
    // The drop target item and flag as text: "after #id", "into name".
    std::string Drop(CPoint client) {
        // Tracking has to come first: it works out the position that GetDropPosition then reports,
        // and its false result means that the drop is not allowed there.
        if (!View->TrackDropPosition(client))
            return "refused";
        CWorkspaceItem* target = nullptr;
        bool into = false;
        View->GetDropPosition(target, into);
        if (!target)
            return "none";
        return std::string(into ? "into " : "after ") +
               TestSupport::CRecordingWorkspaceOwner::ItemText(*target);
    }
};

TEST_F(PageViewInput, Wheel_FineDeltasScrollAndZoomInProportion) {
    AddPages(*B, 40);
    Show({1000, 600}, tsSmall); // rows of 300
    View->OnWheel(-120, 3, {});
    EXPECT_EQ(View->GetScrollPosition().y, 300) << "a notch moves at most one row";
    View->OnWheel(-12, 3, {});
    EXPECT_EQ(View->GetScrollPosition().y, 390) << "a tenth of a notch: a tenth of three lines";
    // Three rows of 300 for 120 units make 7.5 pixels a unit. Ten units back give 75, from 390 to
    // 315; dropping the half pixel each time would end at 320, so the remainder has to be carried
    // over.
    for (int i = 0; i < 10; ++i)
        View->OnWheel(1, 3, {});
    EXPECT_EQ(View->GetScrollPosition().y, 315) << "single units add up";
    View->OnWheel(-120, -1, {});
    EXPECT_EQ(View->GetScrollPosition().y, 615) << "page scrolling: a line a notch";

    // The first two flags are Shift and Ctrl; the third is set in the mouse tests while the left
    // button is down.
    CInputState ctrl{false, true, false, false};
    // Seven turns of 15 make 105, short of the 120 of a notch, so the scale must hold until the
    // eighth turn completes it.
    for (int i = 0; i < 7; ++i)
        View->OnWheel(15, 3, ctrl);
    EXPECT_EQ(View->GetScale(), tsSmall) << "seven eighths of a notch";
    View->OnWheel(15, 3, ctrl);
    EXPECT_EQ(View->GetScale(), tsMedium) << "a whole notch: one step";
    View->OnWheel(-240, 3, ctrl);
    EXPECT_EQ(View->GetScale(), tsTiny) << "two notches in one turn: two steps";
}

TEST_F(PageViewInput, Wheel_ShiftScrollsAcrossOnlyAtZoomAndWaitsForATool) {
    CPage& page = PageWith(Grey(210, 297, 20, 20));
    Show({400, 300}, tsSingle);
    Ws().SelectItem(&page, false, false);
    // The first step only leaves Single for Zoom; the others enlarge the cell until it is wider
    // than the client, without which there would be nothing to scroll across.
    for (int i = 0; i < 5; ++i)
        View->Zoom(true);
    ASSERT_GT(View->GetTotalSize().cx, 400);
    CInputState shift{true, false, false, false};
    CPoint before = View->GetScrollPosition();
    View->OnWheel(-120, 3, shift);
    EXPECT_EQ(View->GetScrollPosition().y, before.y);
    // A tenth of 400 is 40, and one notch moves no further although three lines are asked for. The
    // minimum covers a position closer than that to the right end of the range.
    EXPECT_EQ(View->GetScrollPosition().x, std::min(before.x + 40, View->GetTotalSize().cx - 400))
        << "a line is a tenth of the width";
    // While a tool drags, the wheel scrolls only at Zoom.
    Settings.ThumbnailScale = tsSingle;
    View->ApplyScale();
    View->SetTool(EraseToolCommand);
    // The top left corner of the image is a point on the page itself, so the press reaches the
    // tool instead of starting a rubber band in the margin.
    CPoint inside = Client(View->GetCells().First()->GetImageRect().TopLeft());
    View->OnLeftButtonDown(inside, {false, false, true, false});
    ASSERT_EQ(View->GetTool()->GetState(), CDragTool::tsDragging);
    View->OnWheel(-120, 3, {});
    EXPECT_EQ(View->GetScrollPosition().y, 0);
    EXPECT_TRUE(View->IsBusy());
}

TEST_F(PageViewInput, RubberBand_SelectsWhatItReachesAndTheBatchWhenNothing) {
    AddPages(*B, 12);
    Show({1000, 600}, tsSmall);
    // From the empty margin of the first cell across two cells' images.
    CPoint start{2, 2};
    View->OnLeftButtonDown(start, {false, false, true, false});
    EXPECT_TRUE(View->IsRubberBandActive());
    EXPECT_TRUE(B->GetChild(0)->IsSelected()) << "the margin's page";
    // The band now spans x from 2 to 400. Cells are 250 wide, so it reaches the second page but
    // not the third, which starts at 500.
    View->OnMouseMove({400, 100}, {false, false, true, false});
    EXPECT_TRUE(B->GetChild(1)->IsSelected());
    EXPECT_FALSE(B->GetChild(2)->IsSelected());
    View->OnMouseMove({100, 100}, {false, false, true, false});
    EXPECT_FALSE(B->GetChild(1)->IsSelected()) << "left behind: deselected";
    View->OnLeftButtonUp({100, 100}, {});
    EXPECT_FALSE(View->IsRubberBandActive());
    EXPECT_EQ(View->GetFocused(), View->GetCells().At(0));

    // Below the window the band scrolls by at most a cell a move.
    View->OnLeftButtonDown({2, 2}, {false, false, true, false});
    View->OnMouseMove({2, 2000}, {false, false, true, false});
    EXPECT_EQ(View->GetScrollPosition().y, 300);
    View->OnKeyDown(pvkEscape, {});
    EXPECT_FALSE(View->IsRubberBandActive());

    // A band that ends on nothing selects the shown batch.
    View->ScrollTo({0, 0});
    View->OnLeftButtonDown({2, 2}, {false, false, true, false});
    View->OnMouseMove({3, 3}, {false, false, true, false});
    View->OnMouseMove({2, 2}, {false, false, true, false});
    // The press at this point selects the first page, so the selection is emptied by hand to let
    // the band end with nothing selected.
    Ws().ClearSelection();
    View->OnLeftButtonUp({2, 2}, {});
    EXPECT_TRUE(B->IsSelected());
}

TEST_F(PageViewInput, PressOnASelectedPage_StartsADragOfTheSelection) {
    AddPages(*B, 4);
    Show({1000, 600}, tsSmall);
    CPoint a = Client(View->GetCells().At(0)->GetImageRect().TopLeft());
    CPoint b = Client(View->GetCells().At(1)->GetImageRect().TopLeft());
    View->OnLeftButtonDown(a, {false, false, true, false});
    View->OnLeftButtonUp(a, {});
    View->OnLeftButtonDown(b, {false, true, true, false});
    bool dragging = false;
    // The internal drag flag is set only while the drag source runs, so it has to be sampled from
    // inside that call; afterwards it must be down again.
    Window.OnDrag = [&] { dragging = Ws().IsInternalDrag(); };
    // The window reports a drag distance of 4: a move of 3 is still a click, a move of 10 starts
    // the drag.
    View->OnMouseMove({b.x + 3, b.y}, {false, true, true, false});
    EXPECT_EQ(Window.Drags, 0) << "within the drag distance";
    View->OnMouseMove({b.x + 10, b.y}, {false, true, true, false});
    EXPECT_EQ(Window.Drags, 1);
    EXPECT_TRUE(dragging);
    EXPECT_FALSE(Ws().IsInternalDrag());
    EXPECT_EQ(Ws().GetSelectedCount(), 2) << "the Ctrl-clicked page joined before the drag";
    EXPECT_FALSE(View->HasCapture());
}

TEST_F(PageViewInput, DropPositions_BesideAndIntoDocuments) {
    CPage& loose = AddPage(*B);
    CDocument& document = AddDocument(*B, "doc");
    CPage& first = AddPage(document);
    CPage& last = AddPage(document);
    CDocument& empty = AddDocument(*B, "empty");
    Show({1000, 600}, tsSmall); // loose, first, last, [empty]; cells of 250
    std::string looseId = Id(loose);
    struct CCase {
        CPoint Point;
        const char* Drop;
        int Mode;
    } cases[] = {
        {{10, 150}, "into batch", 1},  // before the first cell
        {{200, 150}, "after #", 2},    // after the loose page
        {{255, 150}, "after #", 1},    // the document's left edge: before it
        {{300, 150}, "into doc", 3},   // inside, before its first page
        {{490, 150}, "after #", 2},    // between the document's pages
        {{700, 150}, "after #", 4},    // inside, after its last page
        {{745, 150}, "after doc", 2},  // its right edge: after it
        {{870, 150}, "into empty", 3}, // an empty document takes the drop
        {{875, 150}, "into empty", 4}, {{100, 450}, "after empty", 2}, // below the cells
    };
    // Odd modes put the mark at a cell's left edge and even ones at its right edge; 3 and 4 are
    // used for a drop into a document at its start or end. The empty document's cell runs from 750
    // to 1000, so 870 falls in its left half and gives 3, while its middle, 875, already gives 4.
    for (const CCase& c : cases) {
        std::string drop = Drop(c.Point);
        // Page ids are handed out at run time, so the table holds only the beginning of the text;
        // the exact pages are checked below.
        EXPECT_EQ(drop.substr(0, std::string(c.Drop).size()), c.Drop)
            << c.Point.x << "," << c.Point.y;
        EXPECT_EQ(View->GetDropMarkMode(), c.Mode) << c.Point.x;
    }
    EXPECT_EQ(Drop({200, 150}), "after " + looseId);
    EXPECT_EQ(Drop({490, 150}), "after " + Id(first));
    EXPECT_EQ(Drop({700, 150}), "after " + Id(last));
    EXPECT_TRUE(View->IsBusy()) << "a drop mark is shown";
    View->ClearDropPosition();
    EXPECT_EQ(View->GetDropMarkMode(), 0);

    // Documents never go into a document.
    Ws().SelectItem(&empty, false, false);
    // The selection is what an internal drag carries, so from here on the same points are judged
    // for a dragged document instead of for pages.
    Ws().BeginInternalDrag();
    EXPECT_EQ(Drop({300, 150}), "refused");
    EXPECT_EQ(Drop({490, 150}), "refused") << "between two of its pages";
    EXPECT_EQ(Drop({255, 150}), "after " + looseId);
    EXPECT_EQ(Drop({745, 150}), "after doc");
    Ws().EndInternalDrag();
}

TEST_F(PageViewInput, DropMark_RectanglesOfTheModes) {
    Show({1000, 600}, tsSmall);
    EXPECT_TRUE(View->TrackDropPosition({50, 50})) << "an empty batch takes a drop";
    EXPECT_EQ(View->GetDropMarkRect(), (CRect{1, 0, 7, 300})) << "at the very beginning";
    AddPage(*B);
    View->TrackDropPosition({10, 150});
    // The mark is 6 wide and centred on the cell's edge, at 0 or 250, and keeps 20 clear above and
    // below. In an empty batch it starts at 1 instead, so that its whole width is visible.
    EXPECT_EQ(View->GetDropMarkRect(), (CRect{-3, 20, 3, 280})) << "on the cell's left edge";
    View->TrackDropPosition({200, 150});
    EXPECT_EQ(View->GetDropMarkRect(), (CRect{247, 20, 253, 280}));
}

TEST_F(PageViewInput, CanDrop_NeedsAKnownBatchTypeWhileTheTypesAreLocked) {
    Show({1000, 600}, tsSmall);
    EXPECT_TRUE(View->CanDrop());
    // A password locks the batch types, and from then on the shown batch's type must be a known
    // one for a drop to be accepted.
    Ws().GetBatchTypes().SetPassword(u"secret");
    ASSERT_TRUE(Ws().AreBatchTypesLocked());
    EXPECT_FALSE(View->CanDrop()) << "the default type has no UID";
    View->SetShownBatch(nullptr);
    EXPECT_FALSE(View->CanDrop());
    EXPECT_EQ(View->GetWorkspace(), nullptr);
}

} // namespace

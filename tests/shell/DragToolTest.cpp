/*
 * Tests the page view's mouse tools on three levels: the rectangle arithmetic of drawing, moving
 * and resizing, the crop and erase tools driven directly, and the same tools run by the view from
 * mouse and key input. A direct drag goes Track, BeginDrag, Track, EndDrag. Three kinds of
 * coordinates meet here: page pixels, view points, and client points, which are view points less
 * the scroll position. The tests that change the image read the processed file back and then undo
 * the change.
 */
#include "PageViewFixture.h"

#include "shell/DragTool.h"

#include <string>

using VObj::CPoint;
using VObj::CRect;

namespace {

// Turns a rectangle into left, top, right, bottom, so a failed comparison prints both sides
// readably.
std::string Text(const CRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// 200 wide and 300 high. It does not start at zero, so a mix-up of positions and sizes would show.
const CRect Limit{100, 100, 300, 400};

// Runs each operation without a tool or a view: construct it at Start, move to Current, compare
// rectangle and cursor. Moves and resizes work by the distance dragged, not by the pointer's own
// position. In "left edge" the pointer goes from 121 to 101, so the edge goes from 120 to 100. In
// "moved against the edge" the 60 wide rectangle keeps its size and stops at left 240, since 240 +
// 60 is the limit's right side.
TEST(RectDragOperation, Rectangles_StayInTheLimit) {
    struct CCase {
        const char* Name;
        const char* Kind; // "draw", "move", "resize"
        CPoint Start;
        CPoint Current;
        CRect Initial;
        const char* Rect;
        const char* Cursor;
    } cases[] = {
        {"a click draws one pixel",
         "draw",
         {150, 150},
         {150, 150},
         {},
         "(150,150,151,151)",
         ToolCursor::DrawRect},
        {"drawn backwards",
         "draw",
         {200, 300},
         {120, 110},
         {},
         "(120,110,200,300)",
         ToolCursor::DrawRect},
        {"drawn out of the limit",
         "draw",
         {150, 150},
         {500, 0},
         {},
         "(150,100,300,150)",
         ToolCursor::DrawRect},
        {"moved",
         "move",
         {150, 150},
         {160, 170},
         {120, 120, 180, 180},
         "(130,140,190,200)",
         ToolCursor::Move},
        {"moved against the edge",
         "move",
         {150, 150},
         {400, 0},
         {120, 120, 180, 180},
         "(240,100,300,160)",
         ToolCursor::Move},
        {"larger than the limit keeps its left and top",
         "move",
         {150, 150},
         {0, 500},
         {90, 90, 320, 420},
         "(100,100,330,430)",
         ToolCursor::Move},
        {"left edge",
         "resize",
         {121, 150},
         {101, 150},
         {120, 120, 180, 180},
         "(100,120,180,180)",
         ToolCursor::ResizeWE},
        {"past the opposite edge stops at it",
         "resize",
         {179, 150},
         {50, 150},
         {120, 120, 180, 180},
         "(120,120,120,180)",
         ToolCursor::ResizeWE},
        {"bottom edge to the limit",
         "resize",
         {150, 177},
         {150, 900},
         {120, 120, 180, 180},
         "(120,120,180,400)",
         ToolCursor::ResizeNS},
        {"top-left corner",
         "resize",
         {122, 122},
         {110, 100},
         {120, 120, 180, 180},
         "(108,100,180,180)",
         ToolCursor::ResizeNW},
        {"bottom-right corner",
         "resize",
         {178, 178},
         {190, 190},
         {120, 120, 180, 180},
         "(120,120,192,192)",
         ToolCursor::ResizeNW},
        {"top-right corner",
         "resize",
         {178, 121},
         {180, 119},
         {120, 120, 180, 180},
         "(120,118,182,180)",
         ToolCursor::ResizeNE},
    };
    for (const CCase& c : cases) {
        std::unique_ptr<CRectDragOperation> operation;
        std::string kind = c.Kind;
        if (kind == "draw")
            operation = std::make_unique<CRectDragOperation>(c.Start, Limit);
        else if (kind == "move")
            operation = std::make_unique<CRectMoveOperation>(c.Start, Limit, c.Initial);
        else
            operation = std::make_unique<CRectResizeOperation>(c.Start, Limit, c.Initial);
        // One call with the end point is enough, as the rectangle depends on the start and the
        // current point and not on the path between.
        operation->SetCurrentPoint(c.Current);
        EXPECT_EQ(Text(operation->GetRect()), c.Rect) << c.Name;
        EXPECT_STREQ(operation->GetCursorName(), c.Cursor) << c.Name;
    }
}

// One selected page of 210 by 297 pixels, shown at the single page scale in a 1000 by 600 window.
class DragTool : public CPageViewFixture {
protected:
    void SetUp() override {
        CPageViewFixture::SetUp();
        Page = &PageWith(Grey(210, 297, 20, 20));
        Show({1000, 600}, tsSingle);
        // The view makes a tool for exactly one selected page, so the page is selected before a
        // test asks for one.
        Ws().SelectItem(Page, false, false);
    }
    // Looked up at each call and not kept, so a test gets the cell the view holds now. The page
    // must be shown, as the result is dereferenced.
    CPageThumbnail& PageCell() { return *View->GetCells().Find(Page); }
    // Drags a tool from one view point to another.
    static void Drag(CDragTool& tool, CPoint from, CPoint to) {
        // The first Track picks the operation from what lies under the point; without one
        // BeginDrag refuses.
        tool.Track(from);
        ASSERT_TRUE(tool.BeginDrag());
        tool.Track(to);
        tool.EndDrag();
    }
    // The page's pixel at a page point, as its processed file holds it.
    uint32_t Pixel(int32_t x, int32_t y) { return ProcessedImage(*Page)->ReadPixels().At(x, y); }

    CPage* Page = nullptr;
};

// A point inside the image but off the frame starts a new one. Near the frame the band for
// resizing runs on the left side from 5 pixels outside to 2 pixels inside: left - 6 already gives
// the crop cursor and left + 3 moves. Where the bands of two sides meet, the corner cursor wins.
TEST_F(DragTool, CropFrame_HandlesMoveWithinAndResizeNearTheEdges) {
    CCropTool tool(PageCell(), &Window);
    CRect image = tool.GetLimit();
    EXPECT_EQ(Text(image), Text(PageCell().GetImageRect()));
    EXPECT_STREQ(tool.GetCursorName(), ToolCursor::Stop) << "no frame, no operation yet";
    tool.Track({image.left - 1, image.top + 10});
    EXPECT_FALSE(tool.GetOperation()) << "outside the page image";
    CPoint a{image.left + 20, image.top + 20};
    Drag(tool, a, {a.x + 100, a.y + 100});
    CRect frame = tool.GetFrame();
    // The frame drawn is exactly the dragged span, with no pixel added at the right or bottom.
    EXPECT_EQ(Text(frame), Text(CRect(a.x, a.y, a.x + 100, a.y + 100)));
    struct CCase {
        CPoint Point;
        const char* Cursor;
    } cases[] = {
        {{frame.left + 3, frame.top + 50}, ToolCursor::Move},
        {{frame.left + 2, frame.top + 50}, ToolCursor::ResizeWE},
        {{frame.left - 5, frame.top + 50}, ToolCursor::ResizeWE},
        {{frame.left - 6, frame.top + 50}, ToolCursor::Crop},
        {{frame.right + 4, frame.bottom + 4}, ToolCursor::ResizeNW},
        {{frame.right - 1, frame.top - 1}, ToolCursor::ResizeNE},
        {{frame.left + 50, frame.bottom - 3}, ToolCursor::ResizeNS},
    };
    for (const CCase& c : cases) {
        tool.Track(c.Point);
        EXPECT_STREQ(tool.GetCursorName(), c.Cursor)
            << c.Point.x - frame.left << "," << c.Point.y - frame.top;
    }
    // A narrow frame has no resize band inside it.
    Drag(tool, {frame.left + 50, frame.bottom + 2}, {frame.left + 50, frame.top + 9});
    ASSERT_EQ(tool.GetFrame().Height(), 7);
    // The frame's first row would resize a taller frame; here it moves, so that a small frame can
    // still be gripped.
    tool.Track({frame.left + 50, tool.GetFrame().top});
    EXPECT_STREQ(tool.GetCursorName(), ToolCursor::Move);
}

// Beginning a drag without an operation is a plain refusal, while ending one that never began
// throws. A missing window and a command that stands for no tool throw as well.
TEST_F(DragTool, States_RefuseCallsInTheWrongOrder) {
    CEraseTool tool(PageCell(), &Window);
    EXPECT_FALSE(tool.BeginDrag()) << "no operation tracked";
    EXPECT_THROW(tool.EndDrag(), VObj::CInternalError);
    CDragTool& base = tool;
    // Called through the base class. With nothing pending it succeeds and leaves the tool idle,
    // ready for another drag.
    EXPECT_TRUE(base.Apply());
    EXPECT_EQ(tool.GetState(), CDragTool::tsIdle) << "the erase tool stays";
    EXPECT_THROW(CEraseTool(PageCell(), nullptr), VObj::CInternalError);
    EXPECT_THROW(CreateDragTool(40050, PageCell(), &Window), VObj::CInternalError);
}

TEST_F(DragTool, Erase_AClickErasesOnePixelAndUndoBringsItBack) {
    Undo().Clear();
    Image::CPixelData before = ProcessedImage(*Page)->ReadPixels();
    bool light = before.At(105, 148) > 127;
    // Picks the colour opposite to the pixel's present value, so that erasing is sure to change
    // it.
    Forwarder.EraserColor = light ? 0 : 0xFFFFFF;
    View->SetTool(EraseToolCommand);
    ASSERT_EQ(View->GetToolCommand(), EraseToolCommand);
    CPoint centre = PageCell().PageToView({105, 148});
    // The view takes client points, so the scroll position comes off the view point.
    CPoint client{centre.x - View->GetScrollPosition().x, centre.y - View->GetScrollPosition().y};
    // The move has no button down and only tracks the pointer; it gives the tool its draw
    // operation and cursor before the press.
    View->OnMouseMove(client, {});
    EXPECT_STREQ(View->GetCursorName(client), ToolCursor::DrawRect);
    View->OnLeftButtonDown(client, {false, false, true, false});
    View->OnLeftButtonUp(client, {});
    Image::CPixelData after = ProcessedImage(*Page)->ReadPixels();
    EXPECT_EQ(after.At(105, 148), light ? 0u : 255u);
    int changed = 0;
    // Compares the whole image, so a pixel changed by mistake anywhere would raise the count above
    // one.
    for (size_t i = 0; i < after.Values.size(); ++i)
        changed += after.Values[i] != before.Values[i];
    EXPECT_EQ(changed, 1) << "one pixel";
    EXPECT_EQ(Undo().GetUndoCount(), 1);
    EXPECT_EQ(View->GetToolCommand(), EraseToolCommand) << "the tool stays for the next";
    // Each wait cursor shown during the work has been taken back.
    EXPECT_EQ(Window.WaitDepth, 0);

    View->SetTool(0);
    Undo().Undo();
    EXPECT_EQ(Pixel(105, 148), before.At(105, 148));
}

// Drags a frame from (20,30) to (120,230), then clicks at (200,280), which lies outside it. That
// click applies the crop as one undo step.
TEST_F(DragTool, Crop_AClickOutsideTheFrameCropsAndRemakesTheTool) {
    Undo().Clear();
    View->SetTool(CropToolCommand);
    CPageThumbnail& cell = PageCell();
    auto client = [&](CPoint page) {
        CPoint view = cell.PageToView(page);
        return CPoint{view.x - View->GetScrollPosition().x, view.y - View->GetScrollPosition().y};
    };
    CInputState left{false, false, true, false};
    View->OnLeftButtonDown(client({20, 30}), left);
    View->OnMouseMove(client({120, 230}), left);
    View->OnLeftButtonUp(client({120, 230}), {});
    auto* crop = dynamic_cast<const CCropTool*>(View->GetTool());
    ASSERT_TRUE(crop);
    CRect frame = cell.ViewRectToPage(crop->GetFrame());
    // Page points are rounded to view points and back, so the 100 by 200 frame may be off by up to
    // 2 pixels.
    EXPECT_NEAR(frame.Width(), 100, 2);
    EXPECT_NEAR(frame.Height(), 200, 2);

    View->OnLeftButtonDown(client({200, 280}), left);
    View->OnLeftButtonUp(client({200, 280}), {});
    auto image = ProcessedImage(*Page);
    EXPECT_EQ(image->GetInfo().Width, frame.Width());
    EXPECT_EQ(image->GetInfo().Height, frame.Height());
    // Asked for again because the crop replaces the tool; the pointer from before belongs to the
    // old one.
    crop = dynamic_cast<const CCropTool*>(View->GetTool());
    ASSERT_TRUE(crop) << "made again for the new image";
    EXPECT_TRUE(crop->GetFrame().IsNull());
    EXPECT_EQ(Undo().GetUndoCount(), 1);
    View->SetTool(0);
    Undo().Undo();
    EXPECT_EQ(ProcessedImage(*Page)->GetInfo().Width, 210);
}

// Selection and focus part ways here: the second page is selected while the focus sits on the
// first. The tool must land on the selected page's cell.
TEST_F(DragTool, Tool_WorksOnTheSelectedPageNotTheFocusedCell) {
    CPage& other = PageWith(Grey(210, 297, 20, 20));
    Ws().SelectItem(&other, false, false);
    // Ctrl with an arrow moves only the focus.
    ASSERT_TRUE(View->OnKeyDown(pvkLeft, {false, true, false, false}));
    ASSERT_EQ(View->GetFocused(), View->GetCells().Find(Page));
    View->SetTool(EraseToolCommand);
    ASSERT_TRUE(View->GetTool());
    EXPECT_EQ(&View->GetTool()->GetCell(), View->GetCells().Find(&other));
    EXPECT_EQ(View->GetScale(), tsSingle);
}

// With two pages selected, SetTool throws. A tool already on is made again when the selection
// moves to another single page, and dropped when a second page joins.
TEST_F(DragTool, Tool_NeedsExactlyOneSelectedPageAndFollowsTheSelection) {
    CPage& other = PageWith(Grey(210, 297, 20, 20));
    Ws().SelectItem(&other, true, false);
    EXPECT_THROW(View->SetTool(CropToolCommand), VObj::CInternalError);
    Ws().SelectItem(Page, false, false);
    View->SetTool(CropToolCommand);
    Ws().SelectItem(&other, false, false);
    ASSERT_TRUE(View->GetTool()) << "made again on the newly selected page";
    EXPECT_EQ(&View->GetTool()->GetCell(), View->GetCells().Find(&other));
    Ws().SelectItem(Page, true, false);
    EXPECT_FALSE(View->GetTool()) << "two pages: no tool";
    EXPECT_FALSE(View->IsBusy());
}

} // namespace

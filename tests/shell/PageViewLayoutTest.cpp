/*
 * Checks where the page view places its cells and how they follow scale, window size, scrolling,
 * zoom and changes to the batch. Show sets scale, client size and batch, and the cells are then
 * compared as rectangles, indexes or text. Items added after Show reach the view only as workspace
 * notices passed on by the forwarder, so those tests cover updating in place, while the others
 * cover filling from scratch. Most tests use a 1000 x 600 client at Small, which gives four
 * columns of 250 and rows of 300.
 */
#include "PageViewFixture.h"

#include <string>

using VObj::CPoint;
using VObj::CRect;
using VObj::CSize;

namespace {

std::string Text(CSize size) {
    return std::to_string(size.cx) + "x" + std::to_string(size.cy);
}

std::string Text(const CRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

class PageViewLayout : public CPageViewFixture {
protected:
    // The index of the cell at a view point, -1 for none.
    int IndexAt(CPoint point) {
        // No cell lies under points outside the grid or past the last page, so a null result is a
        // normal answer here.
        CPageThumbnail* cell = View->ThumbnailAt(point);
        return cell ? cell->GetIndex() : -1;
    }
    // The cells' items as text: pages as "#id", placeholders as "[name]".
    std::string Cells() {
        std::string text;
        for (int i = 0; i < View->GetCells().Size(); ++i) {
            const CPageThumbnail& cell = Cell(i);
            if (!text.empty())
                text += " ";
            text += cell.IsPlaceholder() ? "[" + cell.GetItem().GetDisplayName().ToUtf8() + "]"
                                         : Id(*cell.GetPage());
        }
        return text;
    }
};

TEST_F(PageViewLayout, CellsAndScrollPositions_AtEveryScaleFor0_1And1000Pages) {
    // At Small, 1000 pages in four columns make 250 rows of 300, 75000 in all, and the bottom
    // position is 75000 - 600 = 74400. The thumb at 1234 is 4.1 rows down and snaps to 4 x 300 =
    // 1200. Page down moves a single row, 200 at Tiny, although three rows fit the window.
    struct CCase {
        TThumbnailScale Scale;
        int Pages;
        const char* Cell;
        const char* Total;
        const char* Last; // the last cell
        int Bottom;       // the scroll position at the very bottom
        int Thumb;        // after the thumb was dragged to 1234
        int PageDown;     // after one page down from the top
    } cases[] = {
        // Zoom: one step above the one-page cell; no row fits the window, so
        // the thumb does not snap and page down moves a screen.
        {tsTiny, 0, "125x200", "0x0", "", 0, 0, 0},
        {tsSmall, 0, "250x300", "0x0", "", 0, 0, 0},
        {tsSingle, 0, "1000x600", "0x0", "", 0, 0, 0},
        {tsZoom, 0, "1000x738", "0x0", "", 0, 0, 0},
        {tsTiny, 1, "125x200", "1000x200", "(0,0,125,200)", 0, 0, 0},
        {tsSmall, 1, "250x300", "1000x300", "(0,0,250,300)", 0, 0, 0},
        {tsMedium, 1, "250x600", "1000x600", "(0,0,250,600)", 0, 0, 0},
        {tsLarge, 1, "500x600", "1000x600", "(0,0,500,600)", 0, 0, 0},
        {tsSingle, 1, "1000x600", "1000x600", "(0,0,1000,600)", 0, 0, 0},
        {tsZoom, 1, "1000x738", "1000x738", "(0,0,1000,738)", 138, 138, 138},
        {tsTiny, 1000, "125x200", "1000x25000", "(875,24800,1000,25000)", 24400, 1200, 200},
        {tsSmall, 1000, "250x300", "1000x75000", "(750,74700,1000,75000)", 74400, 1200, 300},
        {tsMedium, 1000, "250x600", "1000x150000", "(750,149400,1000,150000)", 149400, 1200, 600},
        {tsLarge, 1000, "500x600", "1000x300000", "(500,299400,1000,300000)", 299400, 1200, 600},
        {tsSingle, 1000, "1000x600", "1000x600000", "(0,599400,1000,600000)", 599400, 1200, 600},
        {tsZoom, 1000, "1000x738", "1000x738000", "(0,737262,1000,738000)", 737400, 1234, 600},
    };
    // Pages are only ever added to the batch, so the cases must stay sorted by their page count.
    int pages = 0;
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Scale) + " with " + std::to_string(c.Pages) + " pages");
        // With no batch shown the forwarder passes nothing on, so the pages are added without
        // updating the view one by one, and Show then fills it in one go.
        View->SetShownBatch(nullptr);
        while (pages < c.Pages) {
            AddPage(*B);
            ++pages;
        }
        Show({1000, 600}, c.Scale);
        // The client size is the same in every case, so the view is told explicitly to take up the
        // scale that Show wrote to the settings.
        View->ApplyScale();
        EXPECT_EQ(Text(View->GetCellSize()), c.Cell);
        EXPECT_EQ(Text(View->GetTotalSize()), c.Total);
        EXPECT_EQ(View->GetCells().Size(), c.Pages);
        if (c.Pages > 0) {
            EXPECT_EQ(Text(View->GetCells().Last()->GetCellRect()), c.Last);
        }
        View->ScrollTo({0, 100000000});
        EXPECT_EQ(View->GetScrollPosition().y, c.Bottom);
        View->ScrollTo({0, 0});
        EXPECT_EQ(View->OnScroll(true, srThumbTrack, 1234), c.Thumb);
        View->ScrollTo({0, 0});
        EXPECT_EQ(View->OnScroll(true, srPageDown, 0), c.PageDown);
        EXPECT_EQ(View->GetScrollPosition().x, 0);
    }
}

// Twenty pages make 1500 of height and a range of 900. A thumb at 449 is just under one and a half
// rows and goes back to 300, while 450 is exactly half and goes on to 600. Line up then starts
// from the 900 that the previous call left.
TEST_F(PageViewLayout, Thumb_SnapsToTheNearestRow) {
    AddPages(*B, 20); // Small: five rows of 300
    Show({1000, 600}, tsSmall);
    EXPECT_EQ(View->OnScroll(true, srThumbPosition, 449), 300);
    EXPECT_EQ(View->OnScroll(true, srThumbTrack, 450), 600);
    EXPECT_EQ(View->OnScroll(true, srThumbTrack, 5000), 900) << "the end of the range";
    EXPECT_EQ(View->OnScroll(true, srLineUp, 0), 600);
    EXPECT_EQ(View->GetLineSize(), (CSize{100, 300})) << "a line is a row";
}

// A cell owns its left and top edges but not its right and bottom ones, so x = 250 already belongs
// to the next cell. The point (499, 899) is in column 1 of row 2, index 2 x 4 + 1 = 9; the cell
// beside it would be index 10, which does not exist.
TEST_F(PageViewLayout, HitTests_AtCellBorders) {
    AddPages(*B, 10);
    Show({1000, 600}, tsSmall); // cells of 250 x 300, four to a row
    struct CCase {
        CPoint Point;
        int Index;
    } cases[] = {
        {{0, 0}, 0},     {{249, 299}, 0},  {{250, 0}, 1},  {{249, 300}, 4},
        {{999, 0}, 3},   {{1000, 0}, -1},  {{-1, 0}, -1},  {{0, -1}, -1},
        {{499, 899}, 9}, {{500, 600}, -1}, {{0, 900}, -1},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(IndexAt(c.Point), c.Index) << c.Point.x << "," << c.Point.y;
}

TEST_F(PageViewLayout, A4PageInATinyCell_IsCentredAndMapsBothWays) {
    AddPage(*B);
    Show({1000, 600}, tsTiny);
    CPageThumbnail& cell = Cell(0);
    // A cell of 100 x 150 is set by hand to get round numbers: the 210 x 297 page fits as 70 x 99,
    // three page units to a pixel. The side margins are 15, and the upper one of 25.5 becomes 26.
    cell.SetCellRect({0, 0, 100, 150});
    EXPECT_EQ(Text(cell.GetImageRect()), "(15,26,85,125)") << "about 70 x 99, centred";
    // The numbers follow from the centres, where (50, 75) in the cell is (105, 148) on the page.
    // The image's top row is 49 pixels higher, so it maps to 148 - 49 x 3 = 1 and not to 0.
    EXPECT_EQ(cell.ViewToPage({15, 26}), (CPoint{0, 1}));
    EXPECT_EQ(cell.ViewToPage({50, 75}), (CPoint{105, 148}));
    EXPECT_EQ(cell.PageToView({105, 148}), (CPoint{50, 75}));
    EXPECT_EQ(Text(cell.ViewRectToPage({40, 50, 40, 60})), "(75,73,76,103)")
        << "an empty width is widened by one";
    EXPECT_EQ(Text(cell.ViewRectToPage({0, 0, 100, 150})), "(0,0,210,297)") << "cut to the page";
}

TEST_F(PageViewLayout, DocumentBands_RunAlongRowsWithTornEndsWhereTheyWrap) {
    AddPages(*B, 2);
    CDocument& document = AddDocument(*B, "doc");
    AddPages(document, 3);
    CDocument& empty = AddDocument(*B, "empty");
    Show({1000, 600}, tsSmall); // four columns: #, #, a, b | c, [empty]
    EXPECT_EQ(Cells().substr(Cells().rfind(' ') + 1), "[empty]");
    CPageThumbnail& a = Cell(2);
    CPageThumbnail& b = Cell(3);
    CPageThumbnail& c = Cell(4);
    CPageThumbnail& placeholder = Cell(5);
    EXPECT_TRUE(Cell(0).GetBandRect().IsNull()) << "a loose page has no band";
    // A band keeps 5 clear of its cell's side where the document ends or the row breaks, and runs
    // right to the edge where the next cell carries it on, as at 750 here. It stops 15 above the
    // bottom of the cell.
    EXPECT_EQ(Text(a.GetBandRect()), "(505,0,750,285)");
    EXPECT_EQ(Text(b.GetBandRect()), "(750,0,995,285)");
    EXPECT_EQ(Text(c.GetBandRect()), "(5,300,245,585)");
    struct CCase {
        CPageThumbnail* Cell;
        TBandEndStyle Left, Right;
    } cases[] = {
        {&a, besDocumentEnd, besContinues},
        {&b, besContinues, besOtherRow},
        {&c, besOtherRow, besDocumentEnd},
        {&placeholder, besDocumentEnd, besDocumentEnd},
    };
    for (const CCase& s : cases) {
        EXPECT_EQ(s.Cell->GetBandEndStyle(false), s.Left) << s.Cell->GetIndex();
        EXPECT_EQ(s.Cell->GetBandEndStyle(true), s.Right) << s.Cell->GetIndex();
    }
    // The end style has a meaning only for a cell with a band, so asking a loose page for it is an
    // error and not a default value.
    EXPECT_THROW(Cell(0).GetBandEndStyle(false), VObj::CInternalError);

    EXPECT_TRUE(a.HitCaption({506, 19}));
    EXPECT_FALSE(a.HitCaption({506, 20})) << "the strip is 20 high";
    EXPECT_FALSE(a.HitCaption({504, 5})) << "left of the band";
    EXPECT_EQ(View->GetCells().GetCaptionSegments(empty, View->GetClientRectInView()).size(), 1u);
    // There is one caption segment for each row the document touches. Unlike the bands, segments
    // span whole cells, 500 to 1000 here, and only the first one is marked as the document's
    // beginning.
    auto segments = View->GetCells().GetCaptionSegments(document, View->GetClientRectInView());
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(Text(segments[0].Rect), "(500,0,1000,20)");
    EXPECT_TRUE(segments[0].First && segments[0].Leading);
    EXPECT_EQ(Text(segments[1].Rect), "(0,300,250,320)");
    EXPECT_TRUE(!segments[1].First && !segments[1].Leading);
    EXPECT_EQ(View->GetDocumentsInClient().size(), 2u);
}

TEST_F(PageViewLayout, Notices_KeepTheCellsInDisplayOrder) {
    CDocument& document = AddDocument(*B, "doc");
    CPage& first = AddPage(document);
    Show({1000, 600}, tsSmall);
    CPage& loose = AddPage(*B);
    CDocument& empty = AddDocument(*B, "empty");
    EXPECT_EQ(Cells(), Id(first) + " " + Id(loose) + " [empty]");

    // A page into the empty document takes its placeholder's place.
    CPage& inEmpty = B->InsertPage(empty, true, -1, 0, NewImageId(), {});
    EXPECT_EQ(Cells(), Id(first) + " " + Id(loose) + " " + Id(inEmpty));
    // Pages before others, into the middle of a run.
    CPage& before = B->InsertPage(document, true, -1, 0, NewImageId(), {});
    EXPECT_EQ(Cells(), Id(before) + " " + Id(first) + " " + Id(loose) + " " + Id(inEmpty));
    for (int i = 0; i < View->GetCells().Size(); ++i)
        EXPECT_EQ(Text(Cell(i).GetCellRect()), Text(CRect(i * 250, 0, i * 250 + 250, 300)));

    // Removing the focused page forgets the focus; a document left empty
    // shows its placeholder again.
    Ws().SelectItem(&inEmpty, false, false);
    // Nothing sets the focus directly; it follows the selection through the forwarded notices.
    EXPECT_EQ(View->GetFocused(), View->GetCells().Find(&inEmpty));
    CWorkspaceItemList gone{&inEmpty};
    B->RemoveItems(gone, true);
    EXPECT_EQ(View->GetFocused(), nullptr);
    EXPECT_EQ(Cells(), Id(before) + " " + Id(first) + " " + Id(loose) + " [empty]");
    CWorkspaceItemList documents{&document};
    // Removing the document takes both of its pages along, so two cells go at once and the
    // placeholder moves up from the fourth column to the second.
    B->RemoveItems(documents, true);
    EXPECT_EQ(Cells(), Id(loose) + " [empty]");
    EXPECT_EQ(Text(Cell(1).GetCellRect()), "(250,0,500,300)");
    EXPECT_EQ(Text(View->GetTotalSize()), "1000x300");
}

TEST_F(PageViewLayout, ShownBatch_ChangeEmptiesAndRefillsFromTheTop) {
    AddPages(*B, 40);
    Show({1000, 600}, tsSmall);
    // Forty pages give a range of 2400, so this scrolls to the very end, a position that the three
    // pages of the other batch could not have.
    View->ScrollTo({0, 3000});
    CBatch& other = AddBatch("other");
    AddPages(other, 3);
    View->SetShownBatch(&other);
    EXPECT_EQ(View->GetCells().Size(), 3);
    EXPECT_EQ(View->GetScrollPosition(), (CPoint{0, 0}));
    View->SetShownBatch(nullptr);
    EXPECT_EQ(View->GetCells().Size(), 0);
    EXPECT_EQ(Text(View->GetTotalSize()), "0x0");
}

TEST_F(PageViewLayout, Zoom_StepsThroughTheScalesAndKeepsThePagePointUnderThePointer) {
    AddPages(*B, 4);
    Show({1000, 600}, tsLarge);
    View->Zoom(true);
    EXPECT_EQ(View->GetScale(), tsSingle);
    View->Zoom(true);
    EXPECT_EQ(View->GetScale(), tsZoom);
    EXPECT_EQ(Text(View->GetZoomCell()), "1000x738");
    // The pointer over the second page's image: that page point stays.
    View->ScrollTo({0, 900});
    Window.Cursor = {500, 300};
    Window.CursorInside = true;
    CPageThumbnail* under = View->ThumbnailAt(View->ClientToView(Window.Cursor));
    ASSERT_TRUE(under);
    // The page point is taken before the step and mapped back through the same cell afterwards,
    // which relies on zooming to move the cells and not to create new ones. The tolerance of 2
    // allows for rounding both ways.
    CPoint page = under->ViewToPage(View->ClientToView(Window.Cursor));
    View->Zoom(true);
    EXPECT_EQ(Text(View->GetZoomCell()), "1000x910");
    CPoint now = under->PageToView(page);
    EXPECT_NEAR(now.y - View->GetScrollPosition().y, 300, 2);
    // Out again: back to Single once a step would not exceed the grid cell.
    View->Zoom(false);
    // The first step goes back from 910 to 738; the next would reach 600, no more than the grid
    // cell, so the view returns to Single.
    View->Zoom(false);
    EXPECT_EQ(View->GetScale(), tsSingle);
    Settings.ThumbnailScale = tsTiny;
    View->ApplyScale();
    // The count is kept to show that a refused step does not report a scale change to the window
    // either.
    int changes = Window.ScaleChanges;
    View->Zoom(false);
    EXPECT_EQ(View->GetScale(), tsTiny) << "nothing below Tiny";
    EXPECT_EQ(Window.ScaleChanges, changes);
}

TEST_F(PageViewLayout, ZoomIn_BeyondTheCellLimitChangesNothing) {
    AddPage(*B);
    Show({1000, 600}, tsSingle);
    View->Zoom(true);
    int steps = 1;
    // The loop ends when a step leaves the cell as it was; the bound of 100 only keeps a zoom that
    // never stops from hanging the test.
    for (CSize before; steps < 100 && View->GetZoomCell() != before; ++steps) {
        before = View->GetZoomCell();
        View->Zoom(true);
    }
    EXPECT_LT(steps, 100) << "the growth stops";
    EXPECT_LE(View->GetZoomCell().cy, ZoomCellLimit);
    // A step enlarges the cell by a little less than 5/4, as from 1125 to 1394, so this shows that
    // the growth stopped near the limit and not long before it.
    EXPECT_GT(View->GetZoomCell().cy * 5 / 4, ZoomCellLimit);
    EXPECT_EQ(View->GetScale(), tsZoom);
}

TEST_F(PageViewLayout, ResizeAtZoom_KeepsTheZoomUntilTheGridCellIsAsLarge) {
    AddPages(*B, 3);
    Show({1000, 600}, tsSingle);
    View->Zoom(true); // 1000 x 738
    // A grid cell 700 high is still smaller than the zoomed 738, so the zoom stays; at 740 it is
    // larger, and the view falls back to Single.
    View->SetClientSize({1000, 700});
    EXPECT_EQ(View->GetScale(), tsZoom);
    View->SetClientSize({1000, 740});
    EXPECT_EQ(View->GetScale(), tsSingle);
    EXPECT_EQ(Text(View->GetCellSize()), "1000x740");
}

TEST_F(PageViewLayout, Relayout_KeepsTheFocusedCellAtTheTop) {
    AddPages(*B, 40);
    Show({1000, 600}, tsSmall);
    // Page 21 is in row 5 at Small, but in row 2 of eight columns at Tiny, with its top at 400.
    // Five rows of 200 in a window of 600 give a range of just 400, so the cell can still be
    // brought to the top.
    Ws().SelectItem(B->GetChild(21), false, false);
    ASSERT_EQ(View->GetFocused()->GetIndex(), 21);
    Settings.ThumbnailScale = tsTiny;
    View->ApplyScale();
    EXPECT_EQ(View->GetScrollPosition().y, View->GetFocused()->GetCellRect().top);
    EXPECT_TRUE(View->GetClientRectInView().Contains(View->GetFocused()->GetCellRect().TopLeft()));
}

TEST_F(PageViewLayout, Navigation_FollowsRowsAndEnds) {
    AddPages(*B, 10); // Small: rows 0-3, 4-7, 8-9
    Show({1000, 600}, tsSmall);
    // NavigateTarget only names the cell and leaves the focus alone, so every key in the table
    // below is judged from page 5.
    auto target = [&](TPageViewKey key) {
        CPageThumbnail* cell = View->NavigateTarget(key);
        return cell ? cell->GetIndex() : -1;
    };
    EXPECT_EQ(target(pvkEnd), 9) << "without a focus the last cell";
    EXPECT_EQ(target(pvkRight), 0);
    Ws().SelectItem(B->GetChild(5), false, false);
    // Page 5 is the second cell of the middle row. Home and End stay within that row, at 4 and 7,
    // while page up and page down reach the first and the last cell, not the same column.
    struct CCase {
        TPageViewKey Key;
        int Index;
    } cases[] = {
        {pvkLeft, 4}, {pvkRight, 6}, {pvkUp, 1},     {pvkDown, 9},
        {pvkHome, 4}, {pvkEnd, 7},   {pvkPageUp, 0}, {pvkPageDown, 9},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(target(c.Key), c.Index) << c.Key;
    Ws().SelectItem(B->GetChild(9), false, false);
    EXPECT_EQ(target(pvkEnd), 9) << "End on the last row: the last cell";
    EXPECT_EQ(target(pvkDown), -1);
    Ws().SelectItem(B->GetChild(2), false, false);
    EXPECT_EQ(target(pvkUp), -1) << "the first row: nothing above";
}

} // namespace

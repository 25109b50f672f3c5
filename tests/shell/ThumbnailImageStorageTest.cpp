/*
 * Tests how the page view's thumbnail storage queues, loads, keeps and drops bitmaps while the
 * view is laid out, scaled and scrolled. Showing or painting the view queues cells, and the
 * loading timer then works the queue off step by step. A node goes from pending to tiny loaded and
 * ends with the tiny bitmap alone or with a full one, depending on the size at which its image is
 * drawn. The fixture's loader counts its calls, which lets a test tell a kept bitmap from a new
 * load.
 */
#include "PageViewFixture.h"

#include <string>

using VObj::CRect;
using VObj::CSize;
using TList = CThumbnailNode::TList;

namespace {

class ThumbnailImageStorage : public CPageViewFixture {
protected:
    CThumbnailImageStorage& Storage() { return View->GetStorage(); }
    int Count(TList list) { return Storage().GetCount(list); }
    // The cells the loading area meets now.
    int CellsInLoadRect() {
        // Counted from the cells and not from the storage's lists, so that the two can be checked
        // against each other.
        int count = 0;
        View->GetCells().ForEachCellIn(View->GetLoadRect(), [&](CPageThumbnail&) { ++count; });
        return count;
    }
    // Paints and loads until nothing is left or the steps run out; answers
    // whether it settled: a repaint afterwards queues nothing.
    bool Settle(int most = 20000) {
        // A round that paints and then loads nothing is the proof of rest. A storage that kept
        // dropping and reloading the same images would add loads in each round and end in false
        // after the fiftieth.
        for (int round = 0; round < 50; ++round) {
            PaintClient();
            int before = Loader.TinyLoads + Loader.FullLoads;
            LoadAll(most);
            if (Loader.TinyLoads + Loader.FullLoads == before)
                return true;
        }
        return false;
    }
};

TEST_F(ThumbnailImageStorage, Lists_SettleUnderASmallAndAHugeWindow) {
    struct CCase {
        const char* Name;
        CSize Client;
        TThumbnailScale Scale;
        int32_t DeviceScale;
        int Full;         // nodes with a full bitmap once settled
        int TinyOnly;     // nodes with only the tiny bitmap
        int32_t Capacity; // of the full list
    } cases[] = {
        // The new layout dropped what was queued; the painted cells load.
        // Images within the tiny size need no full bitmap.
        {"small window", {400, 300}, tsSmall, 1000, 0, 8, -1},
        {"small window, big cells", {1000, 600}, tsSmall, 1000, 8, 0, 139},
        // One cell of 15360 x 8640 device pixels is beyond the budget on its
        // own: the list still holds what the loading area shows.
        {"huge window, one page", {7680, 4320}, tsSingle, 2000, 1, 0, 4},
        {"huge window, tiny scale", {7680, 4320}, tsTiny, 2000, 24, 0, 57},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The view lets go of the batch before its scale and size change; Show lays it out anew.
        // The batch itself lives on from case to case, so the first one adds the 40 pages and the
        // others find them there.
        View->SetShownBatch(nullptr);
        while (B->GetPageCount() < 40)
            AddPage(*B);
        View->SetDeviceScale({c.DeviceScale});
        Show(c.Client, c.Scale);
        View->ApplyScale();
        // Reset after the layout, so that the checks below count the loads of this case alone.
        Loader.TinyLoads = Loader.FullLoads = 0;
        EXPECT_TRUE(Settle());
        EXPECT_EQ(Count(CThumbnailNode::lFull), c.Full);
        EXPECT_EQ(Count(CThumbnailNode::lTinyOnly), c.TinyOnly);
        // At rest no node may be left halfway, so the two counts above cover all the nodes there
        // are.
        EXPECT_EQ(Count(CThumbnailNode::lPending) + Count(CThumbnailNode::lTinyLoaded), 0);
        EXPECT_EQ(Storage().GetFullCapacity(), c.Capacity);
        std::vector<CPageThumbnail*> painted = View->GetCellsToPaint(View->GetClientRectInView());
        EXPECT_EQ(Loader.TinyLoads, static_cast<int>(painted.size())) << "each image once";
        EXPECT_EQ(Loader.FullLoads, c.Full);
        for (CPageThumbnail* cell : painted) {
            ASSERT_TRUE(cell->GetNode());
            EXPECT_TRUE(cell->GetNode()->GetFull() || cell->FitsTinySize()) << cell->GetIndex();
        }
    }
}

TEST_F(ThumbnailImageStorage, TinyScale_NeedsNoFullBitmap) {
    AddPages(*B, 40);
    Show({1000, 600}, tsTiny);
    int queued = Count(CThumbnailNode::lPending);
    EXPECT_EQ(queued, CellsInLoadRect()) << "the loading area was queued with the view";
    EXPECT_TRUE(Window.TimerRunning);
    EXPECT_EQ(LoadAll(), queued) << "one image a step";
    EXPECT_EQ(Loader.FullLoads, 0);
    EXPECT_EQ(Count(CThumbnailNode::lTinyOnly), queued);
}

TEST_F(ThumbnailImageStorage, TinyToLarge_ShowsTheTinyBitmapAtOnceThenLoadsFullOnes) {
    AddPages(*B, 40);
    Show({1000, 600}, tsTiny);
    LoadAll();
    // Remembered because the larger scale must live on these tiny bitmaps: the count has to be the
    // same at the end.
    int tinyLoads = Loader.TinyLoads;
    Settings.ThumbnailScale = tsLarge;
    View->ApplyScale();
    PaintClient();
    for (CPageThumbnail* cell : View->GetCellsToPaint(View->GetClientRectInView())) {
        ASSERT_TRUE(cell->GetNode());
        EXPECT_TRUE(cell->GetNode()->GetTiny()) << "drawn stretched at once";
        EXPECT_FALSE(cell->GetNode()->GetFull());
    }
    View->OnLoadingTimer();
    EXPECT_EQ(Loader.FullLoads, 0) << "the kept tiny bitmap needs no load";
    LoadAll();
    EXPECT_EQ(Loader.TinyLoads, tinyLoads);
    EXPECT_EQ(Loader.FullLoads, 2);
}

TEST_F(ThumbnailImageStorage, FullList_ThePushedOutNodeIsTheFirstToEnter) {
    // Tiny cells of 160 x 256: 1280 x 1024 x 8 pixels hold 256 of them.
    AddPages(*B, 400);
    // At this window size even the tiny scale needs full bitmaps, unlike the 1000 x 600 window of
    // the tests above.
    Show({1280, 768}, tsTiny);
    // The numbers below rest on this size: 1280 * 1024 * 8 = 10485760 pixels, divided by 160 * 256
    // = 40960 for a cell, gives 256.
    ASSERT_EQ(View->GetCellSize(), (CSize{160, 256}));
    CPageThumbnail& first = Cell(0);
    int y = 0;
    // Whenever the queue has run empty, the view moves on by one window height, 768 or three rows,
    // to queue new cells. With 256 full bitmaps the first cell must still have its own; the 257th
    // is the one that pushes it out.
    while (Loader.FullLoads < 257) {
        if (View->OnLoadingTimer()) {
            y += 768;
            View->ScrollTo({0, y});
            PaintClient();
        }
        if (Loader.FullLoads == 256) {
            ASSERT_TRUE(first.GetNode());
            EXPECT_EQ(first.GetNode()->GetList(), CThumbnailNode::lFull);
        }
    }
    EXPECT_EQ(Storage().GetFullCapacity(), 256);
    EXPECT_EQ(Count(CThumbnailNode::lFull), 256);
    ASSERT_TRUE(first.GetNode());
    // The pushed out node gives up its full bitmap but stays alive with the tiny one, so the cell
    // can still be drawn at once.
    EXPECT_EQ(first.GetNode()->GetList(), CThumbnailNode::lTinyOnly);
    EXPECT_TRUE(first.GetNode()->GetTiny());
}

TEST_F(ThumbnailImageStorage, DeviceScale_CountsDevicePixels) {
    AddPages(*B, 40);
    View->SetDeviceScale({2000});
    Show({1280, 768}, tsTiny);
    LoadAll();
    // At 2000 a cell of 160 x 256 takes 320 x 512 = 163840 device pixels, and 10485760 / 163840 =
    // 64.
    EXPECT_EQ(Storage().GetFullCapacity(), 64) << "a quarter of the cells at twice the density";
    CPageThumbnail& cell = Cell(0);
    ASSERT_TRUE(cell.GetNode() && cell.GetNode()->GetFull());
    EXPECT_EQ(cell.GetNode()->GetFull()->GetSize(), (CSize{260, 368}))
        << "the image rectangle of 130 x 184 in device pixels";

    // Cells whose image fits the tiny size at 1:1 need a full bitmap at 2:1.
    View->SetShownBatch(nullptr);
    Show({1000, 600}, tsTiny);
    EXPECT_FALSE(Cell(0).FitsTinySize());
    View->SetDeviceScale({1000});
    EXPECT_TRUE(Cell(0).FitsTinySize());
}

TEST_F(ThumbnailImageStorage, ScrollingPast_DropsQueuedNodesWithoutLoading) {
    AddPages(*B, 1000);
    Show({1000, 600}, tsSmall);
    // Without queued nodes at the top the test would prove nothing about dropping them.
    ASSERT_GT(Count(CThumbnailNode::lPending), 0);
    // The jump comes before the first loading step, so the cells at the top leave the loading area
    // while still unloaded. The load counts below must match the new loading area, with none spent
    // on the cells passed.
    View->ScrollTo({0, 60000});
    LoadAll();
    EXPECT_EQ(Cell(0).GetNode(), nullptr) << "dropped unloaded";
    EXPECT_EQ(Loader.TinyLoads, CellsInLoadRect());
    EXPECT_EQ(Loader.FullLoads, CellsInLoadRect());
}

TEST_F(ThumbnailImageStorage, ScrollingOnWhileLoading_KeepsTheBitmapsBounded) {
    AddPages(*B, 3000);
    Show({1000, 600}, tsSmall);
    int row = View->GetCellSize().cy;
    int most = 0;
    int64_t pixels = 0;
    // A row a frame, two loading steps between frames: the loading never
    // catches up.
    for (int y = 0; y < View->GetTotalSize().cy; y += row) {
        View->ScrollTo({0, y});
        PaintClient();
        View->OnLoadingTimer();
        View->OnLoadingTimer();
        // The peaks are taken after each frame, since the state at the end could hide an excess on
        // the way.
        most = std::max(most, Count(CThumbnailNode::lTinyLoaded));
        pixels = std::max(pixels, Storage().GetBitmapPixels());
    }
    EXPECT_LE(most, View->GetMostCellsInLoadRect());
    CSize image = Cell(0).GetImageSize();
    int64_t tiny = int64_t{TinyThumbnailSize.cx} * TinyThumbnailSize.cy;
    // The capacity can be -1, as in the small window case above, and must not lower the bound.
    int64_t full = std::max(0, Storage().GetFullCapacity());
    // A node in the full list counts with its full and its tiny bitmap, the others with a tiny
    // one: those kept up to TinyOnlyLimit, and one loading area still under way. The page count,
    // 3000 here, does not enter.
    int64_t bound = full * (int64_t{image.cx} * image.cy + tiny) +
                    (CThumbnailImageStorage::TinyOnlyLimit + View->GetMostCellsInLoadRect()) * tiny;
    EXPECT_LE(pixels, bound) << "the visible and cached thumbnails, whatever the batch";
}

TEST_F(ThumbnailImageStorage, MissingPage_ShowsLoadingUntilItsTurnAndNeverStopsTheView) {
    AddPages(*B, 6);
    CPage& gone = *B->GetFirstPage();
    Loader.Missing.insert(&gone);
    Show({1000, 600}, tsSmall);
    // The page is not known to be missing until the loader has tried it, so at first it is queued
    // like the others.
    EXPECT_FALSE(gone.IsImageMissing());
    ASSERT_TRUE(Cell(0).GetNode()) << "queued: the loading picture";
    EXPECT_FALSE(Cell(0).GetNode()->GetTiny());
    LoadAll();
    EXPECT_TRUE(gone.IsImageMissing()) << "the missing-file picture";
    EXPECT_EQ(Cell(0).GetNode(), nullptr);
    EXPECT_EQ(Count(CThumbnailNode::lFull), 5) << "the other pages loaded";
    PaintClient();
    EXPECT_TRUE(View->OnLoadingTimer()) << "a missing page is not queued again";
}

TEST_F(ThumbnailImageStorage, ZoomCache_KeepsTheTwoUsedLast) {
    AddPages(*B, 3);
    Show({1000, 600}, tsSingle);
    View->Zoom(true);
    CPageThumbnail& a = Cell(0);
    CPageThumbnail& b = Cell(1);
    CPageThumbnail& c = Cell(2);
    // Two places, traced: a and b are loaded once each and then found again. c takes the place of
    // a, which was used before b, so b is still there and the count is 3. Asking for a again costs
    // the fourth load.
    for (CPageThumbnail* cell : {&a, &b, &a, &b})
        EXPECT_TRUE(Storage().GetZoomBitmap(*cell));
    EXPECT_EQ(Loader.ZoomLoads, 2);
    Storage().GetZoomBitmap(c);
    Storage().GetZoomBitmap(b);
    EXPECT_EQ(Loader.ZoomLoads, 3);
    Storage().GetZoomBitmap(a);
    EXPECT_EQ(Loader.ZoomLoads, 4) << "the least recently used went";
    EXPECT_TRUE(View->OnLoadingTimer()) << "nothing is queued at Zoom";
    EXPECT_EQ(Count(CThumbnailNode::lPending), 0);
}

} // namespace

#pragma once

#include "PageViewForwarder.h"
#include "shell/PageViewModel.h"
#include "shell/PageViewWindow.h"
#include "shell/ShellSettings.h"
#include "workspace/PageImageFixture.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

// A bitmap that only has a size.
class CFakeBitmap : public CThumbnailBitmap {
public:
    explicit CFakeBitmap(VObj::CSize size) : m_size(size) {}
    VObj::CSize GetSize() const override { return m_size; }

private:
    VObj::CSize m_size;
};

// Pictures of every page without touching its files; pages the test names
// have none (and are marked missing, as the page itself would be).
class CFakeThumbnailLoader : public IThumbnailLoader {
public:
    std::unique_ptr<CThumbnailBitmap> LoadTiny(CPage& page) override {
        ++TinyLoads;
        return Give(page, TinyThumbnailSize);
    }
    std::unique_ptr<CThumbnailBitmap> LoadFull(CPage& page, VObj::CSize area) override {
        ++FullLoads;
        return Give(page, FitSize(page.GetImageRect().Size(), area));
    }
    std::unique_ptr<CThumbnailBitmap> LoadZoom(CPage& page) override {
        ++ZoomLoads;
        return Give(page, page.GetImageRect().Size());
    }

    std::set<const CPage*> Missing;
    int TinyLoads = 0;
    int FullLoads = 0;
    int ZoomLoads = 0;

private:
    std::unique_ptr<CThumbnailBitmap> Give(CPage& page, VObj::CSize size) {
        if (Missing.count(&page)) {
            page.SetImageMissing();
            return nullptr;
        }
        return std::make_unique<CFakeBitmap>(size);
    }
};

// A window that records what the rules ask of it.
class CFakePageViewWindow : public IPageViewWindow {
public:
    void InvalidateView(const VObj::CRect& rect) override { Invalidated.push_back(rect); }
    void InvalidateAll() override { ++FullRepaints; }
    void UpdateNow() override {}
    void SetRedraw(bool) override {}
    void OnScrollChanged() override { ++ScrollChanges; }
    void StartLoadingTimer() override { TimerRunning = true; }
    void OnScaleChanged() override { ++ScaleChanges; }
    bool GetCursorPoint(VObj::CPoint& point) override {
        point = Cursor;
        return CursorInside;
    }
    bool HasFocus() override { return true; }
    void RunDragSource() override {
        ++Drags;
        if (OnDrag)
            OnDrag();
    }
    VObj::CSize GetDragDistance() override { return {4, 4}; }
    void SetWaitCursor(bool wait) override { WaitDepth += wait ? 1 : -1; }

    std::vector<VObj::CRect> Invalidated;
    int FullRepaints = 0;
    int ScrollChanges = 0;
    int ScaleChanges = 0;
    bool TimerRunning = false;
    VObj::CPoint Cursor;
    bool CursorInside = false;
    int Drags = 0;
    std::function<void()> OnDrag;
    int WaitDepth = 0;
};

// A page view's rules over a workspace in an isolated station, with the
// notices forwarded and the shell settings installed; the fixture's batch B
// is shown once Show is called.
class CPageViewFixture : public CPageImageFixture {
protected:
    void SetUp() override {
        CWorkspaceFixture::SetUp();
        SetShellSettings(&Settings);
        Workspace = std::make_unique<CWorkspace>(&Forwarder, &Forwarder);
        View = std::make_unique<CPageViewModel>(Window, Loader);
        Forwarder.View = View.get();
        B = &AddBatch("batch");
    }
    void TearDown() override {
        Forwarder.View = nullptr;
        View.reset();
        Workspace.reset();
        SetShellSettings(nullptr);
        CWorkspaceFixture::TearDown();
    }
    void Show(VObj::CSize client, TThumbnailScale scale) {
        Settings.ThumbnailScale = scale;
        View->SetClientSize(client);
        View->SetShownBatch(B);
    }
    // Loads until the storage reports nothing left, at most that many steps;
    // answers the steps taken.
    int LoadAll(int most = 100000) {
        int steps = 0;
        while (steps < most) {
            ++steps;
            if (View->OnLoadingTimer())
                break;
        }
        return steps;
    }
    // What a paint of the client area does to the cells' images.
    void PaintClient() {
        for (CPageThumbnail* cell : View->GetCellsToPaint(View->GetClientRectInView()))
            cell->EnsureImage();
    }
    CPageThumbnail& Cell(int index) {
        CPageThumbnail* cell = View->GetCells().At(index);
        EXPECT_TRUE(cell);
        return *cell;
    }

    CShellSettings Settings;
    CPageViewForwarder<CPageViewModel> Forwarder;
    CFakePageViewWindow Window;
    CFakeThumbnailLoader Loader;
    std::unique_ptr<CPageViewModel> View;
};

#pragma once

#include "platform/trellis/ui/FileDrop.h"
#include "shell/PageViewForwarder.h"
#include "shell/ShellSettings.h"
#include "shell/ui/PageView.h"
#include "shell/ui/PageViewFrame.h"
#include "support/widgets/FakeTimers.h"
#include "support/widgets/MessageBoxAnswerer.h"
#include "workspace/PageImageFixture.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <memory>

// The page view in its frame over a workspace in an isolated station, its
// timers fired by hand and the notices of the shown batch forwarded as the
// main window forwards them. Pages carry real images, so thumbnails are
// made and loaded by the page view's own loader.
class CPageViewWidgetFixture : public CPageImageFixture {
protected:
    void SetUp() override {
        CWorkspaceFixture::SetUp();
        SetShellSettings(&Settings);
        Workspace = std::make_unique<CWorkspace>(&Forwarder, &Forwarder);
        Frame = std::make_unique<CPageViewFrame>();
        Frame->resize(800, 600);
        Forwarder.View = &Frame->GetView();
        B = &AddBatch("Batch 1");
    }
    void TearDown() override {
        Forwarder.View = nullptr;
        Frame.reset();
        Workspace.reset();
        SetShellSettings(nullptr);
        CWorkspaceFixture::TearDown();
    }

    CPageView& View() { return Frame->GetView(); }
    CPageViewModel& Model() { return View().GetModel(); }
    // Shows the fixture's batch at a scale, as the main window does.
    void Show(TThumbnailScale scale) {
        Settings.ThumbnailScale = scale;
        Frame->show();
        // Painting needs the window on the (offscreen) screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));
        View().SetShownBatch(B);
        View().ApplyScale();
        Frame->SetTitle(B->GetDisplayName());
    }
    // Runs the loading timer until the storage has nothing left, painting
    // in between as the event loop would.
    void LoadThumbnails() {
        for (int round = 0; round < 100; ++round) {
            View().repaint();
            Trellis::ITimer* timer = LoadingTimer();
            if (!timer->IsActive())
                return;
            while (timer->IsActive())
                static_cast<TestSupport::CFakeTimers::CTimer*>(timer)->Fire();
        }
    }
    Trellis::ITimer* LoadingTimer() { return Timers.GetTimers().front(); }
    // A page with a pattern of its own: grey, colour or black and white by
    // turns.
    CPage& PatternPage(CWorkspaceItem* parent = nullptr, uint32_t seed = 1) {
        static const Image::TColorType types[] = {Image::ctGray, Image::ctColor,
                                                  Image::ctBlackWhite};
        return PageWith(TestSupport::MakePatternImage(types[seed % 3], 210, 297, 50, 50, seed),
                        pfkImage, parent);
    }
    // The client point of a cell's image centre.
    QPoint ImageCentre(const CWorkspaceItem& item) {
        const CPageThumbnail* cell = Model().GetCells().Find(&item);
        EXPECT_TRUE(cell);
        VObj::CRect client = Model().ViewToClient(cell->GetImageRect());
        return {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    }
    // Sends a drag over the view and its drop, as the window system does.
    Qt::DropAction DragAndDrop(QMimeData& data, QPoint at, Qt::DropActions allowed,
                               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QDragEnterEvent enter(at, allowed, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(&View(), &enter);
        QDragMoveEvent move(at, allowed, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(&View(), &move);
        if (!move.isAccepted())
            return Qt::IgnoreAction;
        QDropEvent drop(at, allowed, &data, Qt::LeftButton, modifiers);
        drop.setDropAction(move.dropAction());
        QApplication::sendEvent(&View(), &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    // Made before the view, which makes its timers from them.
    TestSupport::CFakeTimers Timers;
    TestSupport::CMessageBoxAnswerer Boxes;
    CShellSettings Settings;
    CPageViewForwarder<CPageView> Forwarder;
    std::unique_ptr<CPageViewFrame> Frame;
};

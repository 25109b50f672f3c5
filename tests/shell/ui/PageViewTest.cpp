/*
 * Drives the page view as a Qt widget with mouse, keyboard, wheel and drag events and checks what
 * they do to the model, the workspace and the undo list. A test fills the batch, shows the view at
 * a scale, turns page or cell positions into client points and sends its events there. Thumbnails
 * are loaded by an explicit call, and the drag scroll timer is fired by hand, so nothing hangs on
 * real time. The screenshots are saved for the eye; the checks do not read them.
 */
#include "PageViewWidgetFixture.h"

#include "platform/trellis/ui/CommandActions.h"
#include "resources/windows/CommandIds.h"
#include "support/widgets/Screenshot.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QUrl>

#include <string>

namespace {

class PageView : public CPageViewWidgetFixture {
protected:
    // Forty pages in documents of different lengths, loose pages, an empty
    // document and a page whose files are gone.
    void FillFortyPages() {
        uint32_t seed = 1;
        for (int i = 0; i < 3; ++i)
            PatternPage(nullptr, seed++);
        // The sum is 40: three loose pages so far, 5 + 12 + 1 + 9 = 27 in these documents, nine
        // more loose ones up to 39, and the page without files as the last.
        int lengths[] = {5, 12, 1, 9};
        for (int n : lengths) {
            CDocument& document =
                AddDocument(*B, n == 12 ? "A document with a long name that does not fit" : "");
            for (int i = 0; i < n; ++i)
                PatternPage(&document, seed++);
        }
        AddDocument(*B, "Empty");
        while (B->GetPageCount() < 39)
            PatternPage(nullptr, seed++);
        CPage& gone = AddPage(*B);
        // The page stays in the batch and just its original file goes, so the view finds out when
        // it tries to load the image.
        VObj::FileSystem::Remove(GetPageFilePath(gone.GetId(), pfkOriginal));
        Undo().Clear();
    }
    std::vector<CPage*> Pages() {
        std::vector<CPage*> pages;
        for (CPage* page = B->GetFirstPage(); page; page = B->GetNextPage(*page))
            pages.push_back(page);
        return pages;
    }
    void Click(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(&View(), Qt::LeftButton, modifiers, at);
    }
};

TEST_F(PageView, FortyPages_AtEveryScale) {
    FillFortyPages();
    struct CCase {
        TThumbnailScale Scale;
        const char* Name;
    } cases[] = {
        {tsTiny, "Tiny"},   {tsSmall, "Small"},   {tsMedium, "Medium"},
        {tsLarge, "Large"}, {tsSingle, "Single"}, {tsZoom, "Zoom"},
    };
    Ws().SelectItem(B->GetChild(4), false, false);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Show(c.Scale);
        LoadThumbnails();
        TestSupport::SaveScreenshot(*Frame, "PageView.FortyPages_" + std::string(c.Name));
        // The placeholder belongs to the empty document, which has no page to show a cell for.
        EXPECT_EQ(Model().GetCells().Size(), 41) << "40 pages and one placeholder";
    }
    // The end of the batch: the empty document and the page without files.
    Show(tsTiny);
    Model().ScrollTo({0, Model().GetTotalSize().cy});
    LoadThumbnails();
    TestSupport::SaveScreenshot(*Frame, "PageView.FortyPages_TinyEnd");
    // A page is marked missing after its load has failed, so the view first had to be scrolled to
    // the end, where this page lies.
    EXPECT_TRUE(B->GetLastPage()->IsImageMissing()) << "the missing-file picture";
    for (CPage* page : Pages()) {
        if (page != B->GetLastPage())
            EXPECT_FALSE(page->IsImageMissing());
    }
    EXPECT_TRUE(Boxes.Boxes.empty()) << "a page without files shows no box";
}

TEST_F(PageView, Thumbnails_ComeFromTheWorkspacesThumbnailFiles) {
    CPage& page = PatternPage();
    Show(tsSmall);
    LoadThumbnails();
    EXPECT_TRUE(VObj::FileSystem::AccessFile(GetPageFilePath(page.GetId(), pfkTiny)));
    EXPECT_TRUE(VObj::FileSystem::AccessFile(GetPageFilePath(page.GetId(), pfkSmall)));
    CPageThumbnail* cell = Model().GetCells().Find(&page);
    ASSERT_TRUE(cell && cell->GetNode() && cell->GetNode()->GetFull());
    VObj::CSize full = cell->GetNode()->GetFull()->GetSize();
    // One pixel of tolerance leaves room for rounding when the image is scaled.
    EXPECT_NEAR(full.cx, cell->GetImageSize().cx, 1) << "scaled once to the image rectangle";
    EXPECT_NEAR(full.cy, cell->GetImageSize().cy, 1);
    // Twice the device pixels: the bitmap is made at that size.
    CQtThumbnailLoader loader;
    // The loader is asked directly, past the view, so the larger size can be tried without
    // changing the widget's device scale.
    VObj::CSize device{cell->GetImageSize().cx * 2, cell->GetImageSize().cy * 2};
    std::unique_ptr<CThumbnailBitmap> dense = loader.LoadFull(page, device);
    ASSERT_TRUE(dense);
    EXPECT_NEAR(dense->GetSize().cy, device.cy, 1);
}

TEST_F(PageView, Selection_ByMouseShiftCtrlAndKeyboard) {
    for (int i = 0; i < 8; ++i)
        PatternPage();
    Show(tsSmall);
    std::vector<CPage*> pages = Pages();
    // Page 1 becomes the current page, from which the Shift click counts: pages 1 to 3 make three.
    // The Ctrl click then takes out page 2 and leaves 1 and 3.
    Click(ImageCentre(*pages[1]));
    EXPECT_TRUE(pages[1]->IsSelected());
    EXPECT_EQ(Ws().GetSelectedCount(), 1);
    Click(ImageCentre(*pages[3]), Qt::ShiftModifier);
    EXPECT_EQ(Ws().GetSelectedCount(), 3) << "the range from the current page";
    Click(ImageCentre(*pages[2]), Qt::ControlModifier);
    EXPECT_FALSE(pages[2]->IsSelected()) << "Ctrl toggles on release";
    EXPECT_EQ(Ws().GetSelectedCount(), 2);
    Click(ImageCentre(*pages[3]));
    EXPECT_EQ(Ws().GetSelectedCount(), 1) << "a click on a selected page keeps it alone";

    View().setFocus();
    // The arrow starts from page 3, clicked last, and selects page 4 alone. With Shift the next
    // step adds page 5.
    QTest::keyClick(&View(), Qt::Key_Right);
    EXPECT_TRUE(pages[4]->IsSelected());
    QTest::keyClick(&View(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Ws().GetSelectedCount(), 2);
    // Four pages stand in a row, so Up takes the focus from page 5 to page 1 while 4 and 5 stay
    // selected. Ctrl+Space then adds page 1, which makes three.
    QTest::keyClick(&View(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Ws().GetSelectedCount(), 2) << "Ctrl with an arrow moves only the focus";
    EXPECT_FALSE(pages[1]->IsSelected());
    QTest::keyClick(&View(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(Ws().GetSelectedCount(), 3) << "Ctrl+Space toggles the focused page";
    EXPECT_TRUE(pages[1]->IsSelected());
    // The focus is on page 1, in the first row, so Home goes to page 0 and drops the other three
    // from the selection.
    QTest::keyClick(&View(), Qt::Key_Home);
    EXPECT_EQ(Ws().GetSelectedCount(), 1);
    EXPECT_TRUE(pages[0]->IsSelected()) << "the first page of the focused row";
    LoadThumbnails();
    TestSupport::SaveScreenshot(*Frame);
}

TEST_F(PageView, RubberBand_SelectsThePagesItCrosses) {
    for (uint32_t i = 0; i < 8; ++i)
        PatternPage(nullptr, i);
    Show(tsSmall);
    LoadThumbnails();
    std::vector<CPage*> pages = Pages();
    VObj::CRect first = Model().ViewToClient(Model().GetCells().At(0)->GetCellRect());
    // The press falls into the corner of the first cell and not on an image centre, from where the
    // drag test below starts a drag of pages.
    QPoint start(first.left + 2, first.top + 2);
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, start);
    QPoint end = ImageCentre(*pages[5]);
    // A stop halfway gives the view more than one move, as a real pointer would, before the band
    // reaches its end.
    QTest::mouseMove(&View(), QPoint((start.x() + end.x()) / 2, (start.y() + end.y()) / 2));
    QTest::mouseMove(&View(), end);
    EXPECT_TRUE(Model().IsRubberBandActive());
    TestSupport::SaveScreenshot(*Frame);
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_FALSE(Model().IsRubberBandActive());
    std::string selected;
    for (size_t i = 0; i < pages.size(); ++i)
        selected += pages[i]->IsSelected() ? "x" : ".";
    // Page 5 is the second page of the second row of four, so the band from the corner of page 0
    // covers the first two columns in both rows: pages 0, 1, 4 and 5.
    EXPECT_EQ(selected, "xx..xx..") << "two columns of two rows";
}

TEST_F(PageView, DragOfPagesOntoADocumentBand_MovesThemAsOneUndoStep) {
    CPage& a = PatternPage(nullptr, 1);
    CPage& b = PatternPage(nullptr, 2);
    CDocument& document = AddDocument(*B, "Target");
    CPage& inside = PatternPage(&document, 3);
    Undo().Clear();
    Show(tsSmall);
    Ws().SelectItem(&a, false, false);
    Ws().SelectItem(&b, true, false);
    std::string before = Tree(*B);
    // The drop lands inside the document, after its last page.
    const CPageThumbnail* target = Model().GetCells().Find(&inside);
    VObj::CRect cell = Model().ViewToClient(target->GetCellRect());
    // A point towards the right edge, at half the height, means the place behind the page. It
    // still lies in the page's own cell, so the drop goes into the document and not behind it.
    QPoint drop(cell.right - 30, (cell.top + cell.bottom) / 2);
    Qt::DropAction done = Qt::IgnoreAction;
    // Takes the place of Qt's own drag loop, which would wait for a real pointer. It runs inside
    // the mouse move below, so the drop is over and done is set when that call returns.
    View().SetDragRunner([&] {
        EXPECT_TRUE(Ws().IsInternalDrag());
        std::unique_ptr<QMimeData> data = Trellis::CreateOwnDragData();
        done = DragAndDrop(*data, drop, Qt::CopyAction | Qt::MoveAction);
    });
    // The press falls on b, which is already selected, so a stays selected too and both pages are
    // dragged.
    QPoint from = ImageCentre(b);
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, from);
    // Five pixels beyond Qt's start distance, so the move counts as a drag and not as an unsteady
    // click.
    QTest::mouseMove(&View(), from + QPoint(QApplication::startDragDistance() + 5, 0));
    EXPECT_EQ(done, Qt::MoveAction);
    EXPECT_FALSE(Ws().IsInternalDrag());
    EXPECT_EQ(Tree(*B), "Target[" + Id(inside) + " " + Id(a) + " " + Id(b) + "]");
    EXPECT_EQ(Undo().GetUndoCount(), 1);
    // The mark has to go with the drop; left standing, it would show a place for a drag that has
    // ended.
    EXPECT_EQ(Model().GetDropMarkMode(), 0) << "the mark is gone";
    EXPECT_EQ(Model().GetCells().Size(), 3);
    Undo().Undo();
    EXPECT_EQ(Tree(*B), before);
}

TEST_F(PageView, FileDropFromOutside_AddsTheFileByCopy) {
    CPage& existing = PatternPage();
    Show(tsSmall);
    TestSupport::CTempFolder outside;
    VObj::CUnicodeString path = outside.File(u"scan.png");
    WriteImages(path, {Grey(40, 60)}, Image::fcPng);
    // File URLs are the form in which Qt carries files between programs. No internal drag is begun
    // here, so the drop counts as one from outside.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path.ToUtf8()))});
    QPoint at = ImageCentre(existing) + QPoint(40, 0);
    EXPECT_EQ(DragAndDrop(data, at, Qt::CopyAction | Qt::MoveAction), Qt::CopyAction)
        << "never a move: the other program keeps its file";
    ASSERT_EQ(B->GetPageCount(), 2);
    EXPECT_EQ(B->GetLastPage()->GetSource().SourceFile, u"scan.png");
    EXPECT_TRUE(VObj::FileSystem::AccessFile(path));
    EXPECT_EQ(Model().GetCells().Size(), 2);
    EXPECT_EQ(DragAndDrop(data, at, Qt::MoveAction), Qt::IgnoreAction)
        << "a source that allows no copy is refused";
}

TEST_F(PageView, DragNearTheBottomEdge_ScrollsTheViewByLines) {
    for (int i = 0; i < 40; ++i)
        PatternPage(nullptr, static_cast<uint32_t>(i));
    Show(tsSmall);
    Ws().SelectItem(B->GetFirstPage(), false, false);
    Ws().BeginInternalDrag();
    std::unique_ptr<QMimeData> data = Trellis::CreateOwnDragData();
    // Three pixels above the bottom lies in the scroll zone of that edge; the middle of the width
    // keeps sideways scrolling out of the test.
    QPoint nearBottom(View().width() / 2, View().height() - 3);
    // The event is built and sent by hand, so no drag loop runs and the pointer can rest near the
    // edge for as long as the test needs.
    QDragEnterEvent enter(nearBottom, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&View(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    // Relies on the order in which timers are created: the second one is the timer for scrolling
    // during a drag. A timer created ahead of it would shift the index.
    auto* scroll = static_cast<TestSupport::CFakeTimers::CTimer*>(Timers.GetTimers()[1]);
    ASSERT_TRUE(scroll->IsActive()) << "resting near the edge";
    // Each tick scrolls by one line, so two ticks must give exactly two line heights.
    scroll->Fire();
    scroll->Fire();
    EXPECT_EQ(Model().GetScrollPosition().y, 2 * Model().GetLineSize().cy);
    EXPECT_NE(Model().GetDropMarkMode(), 0) << "the mark follows under the pointer";
    // Leaving has to stop the timer, or the view would scroll on without a drag over it. The
    // internal drag was begun by hand and is therefore ended by hand below.
    QDragLeaveEvent leave;
    QApplication::sendEvent(&View(), &leave);
    EXPECT_FALSE(scroll->IsActive());
    EXPECT_EQ(Model().GetDropMarkMode(), 0);
    Ws().EndInternalDrag();
}

TEST_F(PageView, CropAndErase_WithUndo) {
    CPage& page = PageWith(Grey(420, 594, 50, 50));
    Undo().Clear();
    Show(tsSingle);
    Ws().SelectItem(&page, false, false);
    // Tools are chosen by command number, and this one brings the CCropTool asked for below. The
    // number 0 means that no tool is active.
    View().SetTool(40049);
    ASSERT_EQ(View().GetToolCommand(), 40049);
    LoadThumbnails();
    CPageThumbnail* cell = Model().GetCells().Find(&page);
    // Turns a point of the page into one of the window: the cell gives view coordinates, and the
    // scroll position is taken off. Both are captured by reference and read at each call, so the
    // function also holds after the view has changed.
    auto client = [&](VObj::CPoint pagePoint) {
        VObj::CPoint view = cell->PageToView(pagePoint);
        VObj::CPoint scroll = Model().GetScrollPosition();
        return QPoint(view.x - scroll.x, view.y - scroll.y);
    };
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, client({60, 80}));
    QTest::mouseMove(&View(), client({200, 300}));
    QTest::mouseMove(&View(), client({300, 400}));
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, client({300, 400}));
    // The release leaves the frame standing; the image is not cut before Enter is pressed.
    auto* crop = dynamic_cast<const CCropTool*>(Model().GetTool());
    ASSERT_TRUE(crop && !crop->GetFrame().IsNull());
    View().repaint();
    TestSupport::SaveScreenshot(*Frame, "PageView.CropTool");
    // Converted before Enter, since the key ends the tool that crop points to. The expected width
    // is taken from the frame and not from 300 - 60 = 240, because the points may have been
    // rounded to window pixels on the way.
    VObj::CRect frame = cell->ViewRectToPage(crop->GetFrame());
    QTest::keyClick(&View(), Qt::Key_Return);
    EXPECT_EQ(View().GetToolCommand(), 0) << "Enter applies the crop and ends the tool";
    EXPECT_EQ(ProcessedImage(page)->GetInfo().Width, frame.Width());
    EXPECT_EQ(Undo().GetUndoCount(), 1);

    View().SetTool(40055);
    LoadThumbnails();
    // Looked up again after the crop. The function client uses this variable by reference, so the
    // points of the erasing go through the cell as it is now.
    cell = Model().GetCells().Find(&page);
    Image::CPixelData before = ProcessedImage(page)->ReadPixels();
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, client({10, 10}));
    QTest::mouseMove(&View(), client({60, 60}));
    // Unlike the crop, the erasing needs no Enter: the release applies it and makes the second
    // undo step.
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, client({60, 60}));
    Image::CPixelData after = ProcessedImage(page)->ReadPixels();
    EXPECT_NE(after.Values, before.Values) << "erased";
    EXPECT_EQ(Undo().GetUndoCount(), 2);
    EXPECT_EQ(View().GetToolCommand(), 40055) << "the erase tool stays";
    QTest::keyClick(&View(), Qt::Key_Escape);
    EXPECT_EQ(View().GetToolCommand(), 0);

    // The steps come back in reverse: the first undo restores the pixels of the cropped image,
    // kept in before, and the second the uncropped width of 420.
    Undo().Undo();
    EXPECT_EQ(ProcessedImage(page)->ReadPixels().Values, before.Values);
    Undo().Undo();
    EXPECT_EQ(ProcessedImage(page)->GetInfo().Width, 420);
    EXPECT_TRUE(Boxes.Boxes.empty());
}

// The main window's command table as the toolbar meets it: it records the
// commands run and answers the enabling the test sets.
class CRecordingCommands : public Trellis::ICommandTarget {
public:
    // Answers for the two page commands and leaves the state of any other untouched, telling the
    // caller so with false.
    bool UpdateCommand(int command, Trellis::CCommandState& state) override {
        if (command != Resources::ID_PL_NEXT_PAGE && command != Resources::ID_PL_PREVIOUS_PAGE)
            return false;
        // Just the next page command can be switched off, so that the test sees a disabled button
        // beside an enabled one.
        state.Enabled = command == Resources::ID_PL_NEXT_PAGE ? NextEnabled : true;
        return true;
    }
    bool RunCommand(int command) override {
        Run.push_back(command);
        return true;
    }

    bool NextEnabled = true;
    std::vector<int> Run;
};

TEST_F(PageView, NavigationToolbar_SitsBelowTheScrollBarAndRunsTheMainWindowsCommands) {
    for (int i = 0; i < 30; ++i)
        PatternPage(nullptr, static_cast<uint32_t>(i));
    Show(tsLarge);
    LoadThumbnails();
    CRecordingCommands commands;
    // The commands object is declared first because the actions call into it for as long as they
    // exist.
    Trellis::CCommandActions actions(Frame.get(), commands);
    Frame->BuildNavigationBar(actions);
    ASSERT_EQ(Frame->GetNavigationButtons().size(), 2u);
    QToolButton* previous = Frame->GetNavigationButtons()[0];
    QToolButton* next = Frame->GetNavigationButtons()[1];
    EXPECT_EQ(previous->defaultAction(), actions.GetAction(Resources::ID_PL_PREVIOUS_PAGE));
    EXPECT_EQ(next->defaultAction(), actions.GetAction(Resources::ID_PL_NEXT_PAGE));
    QWidget& bar = Frame->GetNavigationBar();
    QScrollBar& vertical = Frame->GetScrollBar(true);
    QScrollBar& horizontal = Frame->GetScrollBar(false);
    // QRect counts right and bottom as the last column and row inside, so two widgets that touch
    // differ by 1, and a bar reaching the lower corner ends at height - 1. The checks of the
    // view's edges below use the same rule.
    EXPECT_EQ(bar.geometry().left(), vertical.geometry().left());
    EXPECT_EQ(bar.geometry().top(), vertical.geometry().bottom() + 1) << "below the bar";
    EXPECT_EQ(bar.geometry().bottom(), Frame->height() - 1) << "down to the corner";
    EXPECT_EQ(next->height(), horizontal.height()) << "a button a scroll bar high";
    EXPECT_EQ(next->width(), vertical.width());
    EXPECT_EQ(View().geometry().right() + 1, vertical.geometry().left());
    EXPECT_EQ(View().geometry().bottom() + 1, horizontal.geometry().top());

    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(commands.Run,
              (std::vector<int>{Resources::ID_PL_NEXT_PAGE, Resources::ID_PL_PREVIOUS_PAGE}));
    commands.NextEnabled = false;
    // The buttons do not notice the changed answer by themselves; this call asks UpdateCommand
    // again and passes the result on to them.
    actions.UpdateActions();
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(commands.Run.size(), 2u) << "a disabled button runs nothing";
    TestSupport::SaveScreenshot(*Frame);
}

TEST_F(PageView, ScrollBar_SnapsToRowsAndPageDownMovesARow) {
    for (int i = 0; i < 40; ++i)
        PatternPage();
    Show(tsSmall);
    QScrollBar& vertical = Frame->GetScrollBar(true);
    int row = Model().GetCellSize().cy;
    vertical.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Model().GetScrollPosition().y, row);
    // One pixel past the middle between two rows, so the slider has to snap forward: with a row of
    // 200 the position is 400 + 100 + 1 = 501 and becomes 600.
    vertical.setSliderPosition(row * 2 + row / 2 + 1);
    vertical.triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(Model().GetScrollPosition().y, row * 3);
    EXPECT_EQ(vertical.value(), row * 3);
    // A value set by the program is not snapped: 10 stays 10 although no row begins there.
    vertical.setValue(10);
    EXPECT_EQ(Model().GetScrollPosition().y, 10);
}

TEST_F(PageView, WheelAndContextMenu) {
    for (int i = 0; i < 40; ++i)
        PatternPage();
    Show(tsSmall);
    QPoint at = ImageCentre(*B->GetFirstPage());
    // Qt gives wheel angles in eighths of a degree, and a usual notch is 120. So -12 is a tenth of
    // a notch downwards and must move the view by something, but by less than a row.
    QWheelEvent fine(at, View().mapToGlobal(at), QPoint(), QPoint(0, -12), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&View(), &fine);
    EXPECT_GT(Model().GetScrollPosition().y, 0) << "a fine wheel scrolls in proportion";
    EXPECT_LT(Model().GetScrollPosition().y, Model().GetCellSize().cy);
    // A whole notch with Ctrl changes the scale by one step, from small to medium, instead of
    // scrolling.
    QWheelEvent zoom(at, View().mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    // Connected before the event is sent; a spy made afterwards would miss the signal.
    QSignalSpy scaleChanges(&View(), &CPageView::scaleChanged);
    QApplication::sendEvent(&View(), &zoom);
    EXPECT_EQ(View().GetScale(), tsMedium);
    EXPECT_EQ(scaleChanges.count(), 1);

    QSignalSpy menus(&View(), &CPageView::contextMenuRequested);
    // Worked out anew, since the scrolling and the new scale have moved the image.
    at = ImageCentre(*B->GetFirstPage());
    QTest::mouseClick(&View(), Qt::RightButton, Qt::NoModifier, at);
    ASSERT_EQ(menus.count(), 1);
    EXPECT_STREQ(CPageView::GetContextMenuName(menus[0][0].toInt()), "IDR_PL_PAGE_LOCAL");
    // Nothing was selected before, so this shows that the right click itself selects the page the
    // menu is asked for.
    EXPECT_TRUE(B->GetFirstPage()->IsSelected());
}

} // namespace

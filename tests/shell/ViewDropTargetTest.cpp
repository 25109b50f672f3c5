/*
 * Tests the rules by which a view accepts a drop: the effect shown during the drag, what the drop
 * does to the workspace, and the scrolling near an edge. The view is a fake that gives set answers
 * and records calls, while the workspace is real, so results are read from the batch tree and the
 * undo list. A drag first goes through OnDragOver, which has the view mark a position; OnDrop then
 * gets the answered effect and works at that mark. Whether the items come from the workspace
 * itself is told by its internal drag state, not by the data.
 */
#include "shell/ViewDropTarget.h"

#include "foundation/DroppedFileList.h"
#include "workspace/PageImageFixture.h"

#include <stdexcept>
#include <string>
#include <vector>

using VObj::CPoint;
using VObj::CUnicodeString;

namespace {

// A view whose answers the test sets; it records the calls of the rules.
class CFakeDropView : public IViewDropTarget {
public:
    CWorkspace* GetWorkspace() override { return Workspace; }
    bool CanDrop() override { return Droppable; }
    // Half open and by x alone: 99 is the last point inside and 100 the first outside, which the
    // tests use for their edge cases.
    bool IsPointInView(CPoint point) override { return point.x >= 0 && point.x < 100; }
    bool TrackDropPosition(CPoint) override {
        Calls.push_back("Track");
        // The mark depends on Target: without one there is no place to drop, and the answer is
        // false.
        MarkShown = Target != nullptr;
        return MarkShown;
    }
    void ClearDropPosition() override {
        Calls.push_back("Clear");
        MarkShown = false;
    }
    void GetDropPosition(CWorkspaceItem*& target, bool& into) override {
        // The target is handed out just while the mark is shown, so a drop that was never tracked,
        // or comes after a clear, finds none.
        target = MarkShown ? Target : nullptr;
        into = Into;
    }
    void BeginDragScroll() override { Calls.push_back("BeginScroll"); }
    void EndDragScroll() override { Calls.push_back("EndScroll"); }

    CWorkspace* Workspace = nullptr;
    bool Droppable = true;
    CWorkspaceItem* Target = nullptr;
    bool Into = false;
    bool MarkShown = false;
    // Kept in the order of the calls, since the scroll test checks that begin and end come in
    // pairs.
    std::vector<std::string> Calls;
};

class ViewDropTarget : public CPageImageFixture {
protected:
    void SetUp() override {
        CPageImageFixture::SetUp();
        View.Workspace = &Ws();
    }
    // A drag from another program offering these paths.
    static std::function<bool(CDroppedFileList&)> Files(std::vector<CUnicodeString> paths) {
        // The function holds its own copy of the paths, so it may be called after the caller's
        // list is gone.
        return [paths](CDroppedFileList& list) {
            VObj::CArray<CUnicodeString> array;
            for (const CUnicodeString& path : paths)
                array.Add(path);
            list.SetFromPaths(array);
            return true;
        };
    }
    static std::function<bool(CDroppedFileList&)> NoFiles() {
        return [](CDroppedFileList&) { return false; };
    }
    // Drags over and drops as the window side does.
    uint32_t DragAndDrop(const std::function<bool(CDroppedFileList&)>& files, bool ctrl) {
        // A drag that is not the workspace's own is taken to offer files. The effect answered here
        // is passed on to the drop.
        uint32_t effect = Target.OnDragOver(!Ws().IsInternalDrag(), ctrl, {10, 10});
        return Target.OnDrop(files, ctrl, effect, {10, 10});
    }
    // The selected items, dragged as the views' drag sources do.
    uint32_t OwnDragAndDrop(bool ctrl) {
        // The internal state has to cover both the drag over and the drop. It is not ended if the
        // drop throws, which is why the test of the refused move takes these steps itself.
        Ws().BeginInternalDrag();
        uint32_t effect = DragAndDrop(NoFiles(), ctrl);
        Ws().EndInternalDrag();
        return effect;
    }

    // Declared before Target, which holds its address, so it is built first and destroyed last.
    CFakeDropView View;
    CViewDropTarget Target{&View};
    TestSupport::CTempFolder Input;
};

TEST_F(ViewDropTarget, NullView_IsAnInternalError) {
    EXPECT_THROW(CViewDropTarget(nullptr), VObj::CInternalError);
}

TEST_F(ViewDropTarget, DragOver_AnswersByTheRulesInOrder) {
    CPage& page = PageWith(Grey(8, 8));
    View.Target = &page;
    // The first four rows offer files, which would be accepted, and add one obstacle each; the
    // next two lack something to drop or a place for it. In the last four Ctrl turns an own drag
    // from move to copy, while files are copied with or without it.
    struct CCase {
        const char* Name;
        bool NoWorkspace, NoBatch, Refuses, Outside, OwnDrag, OffersFiles, Ctrl, NoPosition;
        uint32_t Effect;
    } cases[] = {
        {"no workspace", true, false, false, false, false, true, false, false, deNone},
        {"no batch", false, true, false, false, false, true, false, false, deNone},
        {"view refuses", false, false, true, false, false, true, false, false, deNone},
        {"point outside", false, false, false, true, false, true, false, false, deNone},
        {"neither own drag nor files", false, false, false, false, false, false, false, false,
         deNone},
        {"no position there", false, false, false, false, true, false, false, true, deNone},
        {"own drag", false, false, false, false, true, false, false, false, deMove},
        {"own drag with Ctrl", false, false, false, false, true, false, true, false, deCopy},
        {"files", false, false, false, false, false, true, false, false, deCopy},
        {"files with Ctrl", false, false, false, false, false, true, true, false, deCopy},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Owns the workspace without a batch for this round. The view has just a raw pointer to
        // it, which the next line sets back at the start of the following round.
        std::unique_ptr<CWorkspace> empty;
        View.Workspace = &Ws();
        if (c.NoWorkspace)
            View.Workspace = nullptr;
        if (c.NoBatch) {
            empty = std::make_unique<CWorkspace>(nullptr);
            View.Workspace = empty.get();
        }
        View.Droppable = !c.Refuses;
        View.Target = c.NoPosition ? nullptr : &page;
        if (c.OwnDrag)
            Ws().BeginInternalDrag();
        EXPECT_EQ(Target.OnDragOver(c.OffersFiles, c.Ctrl, {c.Outside ? 100 : 99, 5}), c.Effect);
        if (c.OwnDrag)
            Ws().EndInternalDrag();
    }
}

TEST_F(ViewDropTarget, DropWithoutEffect_ChangesNothingAndRemovesTheMark) {
    CPage& first = PageWith(Grey(8, 8));
    CPage& second = PageWith(Grey(8, 8));
    Ws().SelectItem(&second, false, false);
    View.Target = &first;
    std::string before = Tree(*B);
    Ws().BeginInternalDrag();
    Target.OnDragOver(false, false, {10, 10});
    // The mark must be there first, or its absence after the drops would say nothing.
    ASSERT_TRUE(View.MarkShown);

    EXPECT_EQ(Target.OnDrop(NoFiles(), false, deNone, {10, 10}), deNone);
    // An effect that carries deScroll comes back unaltered, and like deNone it moves nothing.
    EXPECT_EQ(Target.OnDrop(NoFiles(), false, deMove | deScroll, {10, 10}), deMove | deScroll);
    Ws().EndInternalDrag();
    EXPECT_FALSE(View.MarkShown);
    EXPECT_EQ(Tree(*B), before);
}

TEST_F(ViewDropTarget, MovingTheLastPagesOutOfADocument_IsOneUndoStepWithoutEmptyDocument) {
    CDocument& from = AddDocument(*B, "from");
    CDocument& to = AddDocument(*B, "to");
    CPage& a = AddPage(from);
    CPage& b = AddPage(from);
    CPage& c = AddPage(to);
    // Building the batch may have left undo steps; cleared, the count below covers the drop alone.
    Undo().Clear();
    Ws().SelectItem(&a, false, false);
    Ws().SelectItem(&b, true, false);
    View.Target = &c;
    std::string before = Tree(*B);

    EXPECT_EQ(OwnDragAndDrop(false), deMove);
    // Both pages stand behind c in their old order, and the emptied document "from" has gone with
    // the same step, so the single undo below has to bring back the document and its pages.
    EXPECT_EQ(Tree(*B), "to[" + Id(c) + " " + Id(a) + " " + Id(b) + "]");
    EXPECT_TRUE(a.IsSelected() && b.IsSelected()) << "the moved pages stay selected";
    EXPECT_EQ(Undo().GetUndoCount(), 1);
    EXPECT_FALSE(B->IsStateLocked());
    EXPECT_FALSE(Undo().IsGroupOpen());

    Undo().Undo();
    EXPECT_EQ(Tree(*B), before);
}

TEST_F(ViewDropTarget, CtrlAtRelease_CopiesTheSelectedItems) {
    CDocument& document = AddDocument(*B, "d");
    CPage& page = PageWith(Grey(8, 8), pfkImage, &document);
    Undo().Clear();
    Ws().SelectItem(&page, false, false);
    View.Target = &document;
    // The document is now the container that takes the copy, not the neighbour to put it next to.
    View.Into = true;

    EXPECT_EQ(OwnDragAndDrop(true), deCopy);
    ASSERT_EQ(document.GetPageCount(), 2);
    EXPECT_EQ(document.Last(), &page) << "the copy goes first into the document";
    EXPECT_EQ(Undo().GetUndoCount(), 1);
}

TEST_F(ViewDropTarget, RefusedMove_ClosesTheGroupAndReleasesTheLock) {
    CDocument& document = AddDocument(*B, "d");
    CPage& page = AddPage(document);
    CPage& other = AddPage(*B);
    Ws().SelectItem(&page, false, false);
    // The locked document makes the drop throw. The undo group and the state lock of the batch
    // have to be closed on that way out too, or later changes would run into the open group or the
    // held lock.
    document.Lock();
    View.Target = &other;

    Ws().BeginInternalDrag();
    uint32_t effect = Target.OnDragOver(false, false, {10, 10});
    EXPECT_THROW(Target.OnDrop(NoFiles(), false, effect, {10, 10}), VObj::CCheckException);
    Ws().EndInternalDrag();
    document.Unlock();
    EXPECT_FALSE(Undo().IsGroupOpen());
    EXPECT_FALSE(B->IsStateLocked());
}

TEST_F(ViewDropTarget, FilesFromAnotherProgram_AreAddedInAscendingNameOrder) {
    CPage& existing = AddPage(*B);
    CUnicodeString bPath = Input.File(u"b.png");
    CUnicodeString aPath = Input.File(u"a.png");
    WriteImages(bPath, {Grey(20, 10)}, Image::fcPng);
    WriteImages(aPath, {Grey(10, 20)}, Image::fcPng);
    View.Target = &existing;

    for (bool ctrl : {false, true}) {
        EXPECT_EQ(Target.OnDragOver(true, ctrl, {10, 10}), deCopy) << "always a copy";
    }
    // The list names b.png before a.png, but the pages come out a, b: the order is taken from the
    // names and not from the list. They go in right behind the existing page.
    EXPECT_EQ(DragAndDrop(Files({bPath, aPath}), false), deCopy);
    ASSERT_EQ(B->GetPageCount(), 3);
    CPage* first = B->GetNextPage(existing);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetSource().SourceFile, u"a.png");
    EXPECT_EQ(B->GetLastPage()->GetSource().SourceFile, u"b.png");
    EXPECT_TRUE(VObj::FileSystem::AccessFile(aPath)) << "the file stays where it was";
}

TEST_F(ViewDropTarget, FoldersOnly_ChangeNothingAndAnswerNoEffect) {
    CPage& existing = AddPage(*B);
    View.Target = &existing;
    // The path is the folder itself. The drag over is told merely that files are offered, so it
    // cannot refuse; that nothing can be added comes out at the drop.
    EXPECT_EQ(DragAndDrop(Files({Input.Path()}), false), deNone);
    EXPECT_EQ(B->GetPageCount(), 1);
}

TEST_F(ViewDropTarget, ForeignDropWithoutFileList_IsAnInternalError) {
    View.Target = &AddPage(*B);
    // Puts the mark in place, so the drop has a position and a copy effect and fails for want of
    // the file list.
    Target.OnDragOver(true, false, {10, 10});
    EXPECT_THROW(Target.OnDrop(NoFiles(), false, deCopy, {10, 10}), VObj::CInternalError);
}

TEST_F(ViewDropTarget, ScrollStep_IsBracketedAlsoWhenItThrows) {
    // The function passed in is the scroll step, and its effect is filtered by the point: 10 lies
    // inside the fake's range, so deScroll is removed, while 100 in the next call lies outside and
    // keeps it.
    EXPECT_EQ(Target.DragScrollStep({10, 10}, [] { return deCopy | deScroll; }), deCopy)
        << "inside the view the scroll flag is taken off";
    EXPECT_EQ(Target.DragScrollStep({100, 10}, [] { return deCopy | deScroll; }),
              deCopy | deScroll);
    EXPECT_THROW(
        Target.DragScrollStep({10, 10}, []() -> uint32_t { throw std::runtime_error("step"); }),
        std::runtime_error);
    // Three steps make three pairs. The last one is complete although its step threw, so the view
    // is not left in its scrolling state.
    EXPECT_EQ(View.Calls, (std::vector<std::string>{"BeginScroll", "EndScroll", "BeginScroll",
                                                    "EndScroll", "BeginScroll", "EndScroll"}));
}

TEST(DragScrollDirection, EdgeZones) {
    // On a view of 100 x 100 the cases put a zone of 11 pixels at each edge: 10 still gives -1 and
    // 11 gives 0, 88 gives 0 and 89 gives 1. The axes are judged apart, so a corner scrolls both
    // ways. Points outside, such as -1 or 100, give no direction.
    struct CCase {
        CPoint Point;
        CPoint Direction;
    } cases[] = {
        {{50, 50}, {0, 0}}, {{0, 0}, {-1, -1}},  {{10, 50}, {-1, 0}}, {{11, 50}, {0, 0}},
        {{88, 50}, {0, 0}}, {{89, 50}, {1, 0}},  {{99, 99}, {1, 1}},  {{50, 89}, {0, 1}},
        {{-1, 50}, {0, 0}}, {{100, 50}, {0, 0}},
    };
    for (const CCase& c : cases) {
        CPoint direction = GetDragScrollDirection({100, 100}, c.Point);
        EXPECT_EQ(direction, c.Direction) << c.Point.x << "," << c.Point.y;
    }
}

} // namespace

/*
 * Drives the selection of a workspace through clicks, ranges, toggles, clipboard marks and
 * removals, and compares the selected items and the notices sent to the owner. A selection holds
 * items of one kind from one batch; the first item sets both, and later ones join it or are
 * refused. Beside the selection the workspace keeps a current item, which is the anchor of a
 * range, and a clicked item that waits for release or drag. The owner records notices until
 * TakeEvents empties the list, so the tests call it just before the step they look at.
 */
#include "WorkspaceFixture.h"

#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// Batch A: D1[p0 p1] p2 D2[p3 p4] p5; batch B: p6. A is current, nothing is
// selected, and the recorded notices start empty.
class Selection : public CWorkspaceFixture {
protected:
    void SetUp() override {
        CWorkspaceFixture::SetUp();
        A = &AddBatch("A");
        B = &AddBatch("B", A);
        D1 = &AddDocument(*A, "D1");
        AddPages(*D1, 2);
        AddPage(*A);
        D2 = &AddDocument(*A, "D2");
        AddPages(*D2, 2);
        AddPage(*A);
        AddPage(*B);
        // Walks the batch in tree order, into documents too, so an index in P is also the page's
        // position: P[2] lies between D1 and D2.
        for (CPage* page = A->GetFirstPage(); page; page = A->GetNextPage(*page))
            P.push_back(page);
        P.push_back(B->GetFirstPage());
        Ws().SetCurrentBatch(A);
        // Drops the notices of the setup.
        Owner.TakeEvents();
    }

    // The selected items as text, in the same form as Sel gives for pages, so that the two can be
    // compared.
    std::string Selected() {
        CWorkspaceItemList items;
        Ws().GetSelectedItems(items);
        std::string text;
        for (CWorkspaceItem* item : items)
            text +=
                (text.empty() ? "" : ",") + TestSupport::CRecordingWorkspaceOwner::ItemText(*item);
        return text;
    }
    // "p0".."p6", "D1", "D2", "A", "B".
    CWorkspaceItem* Item(const std::string& name) {
        // One digit is enough for the seven pages; a name that is not known ends up as B.
        if (name[0] == 'p')
            return P[static_cast<size_t>(name[1] - '0')];
        if (name == "D1")
            return D1;
        if (name == "D2")
            return D2;
        return name == "A" ? A : B;
    }
    // Expected text for pages given by index, with their real ids, since the ids are not fixed by
    // the test.
    std::string Sel(std::initializer_list<int> pages) {
        std::string text;
        for (int i : pages)
            text += (text.empty() ? "" : ",") + Id(*P[i]);
        return text;
    }

    CBatch* A = nullptr;
    CBatch* B = nullptr;
    CDocument* D1 = nullptr;
    CDocument* D2 = nullptr;
    std::vector<CPage*> P;
};

TEST_F(Selection, AddingItems_FollowsTheTogetherRules) {
    struct {
        const char* First;
        const char* Added;
        bool Joins;
    } cases[] = {
        {"p0", "p5", true},  // pages of one batch
        {"p0", "p6", false}, // a page of another batch
        {"p0", "D1", false}, // another kind
        {"D1", "D2", true},  // documents of one batch
        {"A", "B", false},   // at most one batch
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.First) + " + " + c.Added);
        Ws().ClearSelection();
        CWorkspaceItem* first = Item(c.First);
        CWorkspaceItem* added = Item(c.Added);
        Ws().SelectItem(first, false, false);
        // Asked before the attempt, so the answer must agree with what SelectItem then does.
        EXPECT_EQ(Ws().CanSelectTogether(*added), c.Joins);
        Owner.TakeEvents();
        Ws().SelectItem(added, true, false);
        // A refused item is no error here: the first one stays selected alone, the kind stays as
        // it was, and no notice goes out.
        EXPECT_EQ(added->IsSelected(), c.Joins);
        EXPECT_EQ(Ws().GetSelectedCount(), c.Joins ? 2 : 1);
        EXPECT_EQ(Owner.TakeEvents("Selection").size(), c.Joins ? 1u : 0u);
        EXPECT_EQ(Ws().GetSelectionKind(), first->GetKind());
    }
}

TEST_F(Selection, SelectAlone_InAnotherBatch_DeselectsMakesItCurrentAndSelects) {
    Ws().SelectItem(P[0], false, false);
    Owner.TakeEvents();
    Ws().SelectItem(P[6], false, false);
    // The order matters to a listener: the old page is reported first, then batch A, then the
    // change of the current batch, and the new page last, when B is already current.
    EXPECT_EQ(Owner.TakeEvents(), (Events{"Selection Page:" + Sel({0}), "Selection Batch:A",
                                          "CurrentBatch", "Selection Page:" + Sel({6})}));
    EXPECT_EQ(Ws().GetCurrentBatch(), B);
    EXPECT_EQ(Ws().GetCurrentItem(), P[6]);
    EXPECT_EQ(Selected(), Sel({6}));
}

TEST_F(Selection, Range_SelectsThePagesBetweenAndSkipsTheDocuments) {
    Ws().SelectItem(P[1], false, false);
    Owner.TakeEvents();
    Ws().SelectItem(P[4], false, true);
    // D2 lies between p1 and p4, but the anchor is a page, so just pages are taken.
    EXPECT_EQ(Selected(), Sel({1, 2, 3, 4}));
    // The anchor is selected alone first and joins the notice again.
    EXPECT_EQ(Owner.TakeEvents(), (Events{"Selection Page:" + Sel({1, 2, 3, 4})}));
    EXPECT_EQ(Ws().GetCurrentItem(), P[1]); // the anchor stays
}

TEST_F(Selection, Range_BackwardsOverACollapsedDocument_LeavesItsPagesOut) {
    // The owner reports D2 as collapsed, so p3 and p4 are hidden. The range from p5 back to p1
    // passes them over and takes p2 and p1.
    Owner.Collapsed.push_back(D2);
    Ws().SelectItem(P[5], false, false);
    Ws().SelectItem(P[1], false, true);
    EXPECT_EQ(Selected(), Sel({1, 2, 5}));
}

TEST_F(Selection, Range_ThatMeetsSelectedItemsAgain_KeepsThemOutOfTheDeselectedNotice) {
    Ws().SelectItem(P[1], false, false);
    // SetItemSelected adds to the selection without moving the anchor, which stays at p1; the
    // range below runs from there and not from p5.
    Ws().SetItemSelected(P[2], true);
    Ws().SetItemSelected(P[5], true);
    Owner.TakeEvents();
    // Without add the range starts by selecting the anchor alone, which
    // drops p1, p2 and p5 for a moment; p1 and p2 come back within the range.
    Ws().SelectItem(P[3], false, true);
    EXPECT_EQ(Selected(), Sel({1, 2, 3}));
    // Only p5 is lost for good, so it stands alone in the first notice. The second lists the whole
    // range, with p1 and p2, which were selected before.
    EXPECT_EQ(Owner.TakeEvents(),
              (Events{"Selection Page:" + Sel({5}), "Selection Page:" + Sel({1, 2, 3})}));
}

TEST_F(Selection, ToggleAndDeselect_SendOneNoticeEach) {
    Ws().SelectItem(P[0], false, false);
    Ws().SelectItem(P[1], true, false);
    Owner.TakeEvents();
    // p1 is switched off, p2 is switched on, and p6 is passed over because it belongs to another
    // batch. The deselected items are reported before the selected ones.
    Ws().ToggleSelection({P[1], P[2], P[6]});
    EXPECT_EQ(Selected(), Sel({0, 2}));
    EXPECT_EQ(Owner.TakeEvents(),
              (Events{"Selection Page:" + Sel({1}), "Selection Page:" + Sel({2})}));
    Ws().ToggleItem(P[0]);
    EXPECT_EQ(Selected(), Sel({2}));
    // Toggling makes the item current even when it has just been deselected.
    EXPECT_EQ(Ws().GetCurrentItem(), P[0]);
    // p3 is not selected; naming it is allowed and changes nothing.
    Ws().DeselectItems({P[2], P[3]});
    EXPECT_EQ(Ws().GetSelectedCount(), 0);
    // An empty selection has the kind ikWorkspace.
    EXPECT_EQ(Ws().GetSelectionKind(), ikWorkspace);
    Owner.TakeEvents();
    // Nothing was selected, so nothing is reported.
    Ws().ClearSelection();
    EXPECT_TRUE(Owner.TakeEvents().empty());
}

TEST_F(Selection, FirstAndLastSelected_WalkTheTreeBothWays) {
    // Selected in reverse on purpose: first and last go by the place in the tree, not by the order
    // of selecting. The pages below lie in different documents, so the search has to descend into
    // both.
    Ws().SelectItem(D2, false, false);
    Ws().SelectItem(D1, true, false);
    EXPECT_EQ(Ws().GetFirstSelectedItem(), D1);
    EXPECT_EQ(Ws().GetLastSelectedItem(), D2);
    Ws().SelectItem(P[3], false, false);
    Ws().SelectItem(P[0], true, false);
    EXPECT_EQ(Ws().GetFirstSelectedItem(), P[0]);
    EXPECT_EQ(Ws().GetLastSelectedItem(), P[3]);
    Ws().ClearSelection();
    EXPECT_EQ(Ws().GetFirstSelectedItem(), nullptr);
}

TEST_F(Selection, ClickedItem_ReleaseSelectsAloneAndDragKeepsTheSelection) {
    Ws().SelectItem(P[0], false, false);
    Ws().SelectItem(P[1], true, false);
    Ws().SetClickedItem(P[1], false);
    // True stands for a drag: p1 is already selected, so both pages stay and can be dragged
    // together. Either way the clicked item is used up.
    Ws().ApplyClickedItem(true);
    EXPECT_EQ(Selected(), Sel({0, 1}));
    EXPECT_EQ(Ws().GetClickedItem(), nullptr);
    Ws().SetClickedItem(P[1], false);
    // False stands for a release, which reduces the selection to the clicked item.
    Ws().ApplyClickedItem(false);
    EXPECT_EQ(Selected(), Sel({1}));
    // With true as second argument the release adds p2 instead of selecting it alone.
    Ws().SetClickedItem(P[2], true);
    Ws().ApplyClickedItem(false);
    EXPECT_EQ(Selected(), Sel({1, 2}));
    // Pressing an unselected item and dragging adds it to the selection.
    Ws().SetClickedItem(P[5], false);
    Ws().ApplyClickedItem(true);
    EXPECT_EQ(Selected(), Sel({1, 2, 5}));
}

// SetItemSelected is strict where SelectItem quietly refuses: another kind or another batch
// throws. So do a null item and an empty list.
TEST_F(Selection, RuleViolations_AreInternalErrors) {
    Ws().SetItemSelected(P[0], true);
    EXPECT_THROW(Ws().SetItemSelected(D1, true), VObj::CInternalError);
    EXPECT_THROW(Ws().SetItemSelected(P[6], true), VObj::CInternalError) << "another batch";
    EXPECT_THROW(Ws().SelectItem(nullptr, false, false), VObj::CInternalError);
    EXPECT_THROW(Ws().ToggleSelection({}), VObj::CInternalError);
    // The failed calls have left the selection with p0 alone.
    EXPECT_EQ(Ws().GetSelectedCount(), 1);
}

TEST_F(Selection, CutThenCopy_LeavesOnlyTheCopyMarksAndRepaintsTheCutItems) {
    // The first page is selected alone, the others are added to it.
    for (int i : {0, 1, 2})
        Ws().SelectItem(P[i], i != 0, false);
    Owner.TakeEvents();
    Ws().CutItems();
    // The first such notice must name all three cut pages, as their look changes with the mark.
    EXPECT_EQ(Owner.TakeEvents("Changed Page").front(), "Changed Page:" + Sel({0, 1, 2}));
    EXPECT_EQ(Ws().GetClipboardCount(), 3);
    EXPECT_EQ(Ws().GetClipboardKind(), ikPage);

    // Moving the selection leaves the marks on p0, p1 and p2.
    Ws().SelectItem(P[3], false, false);
    Ws().SelectItem(P[4], true, false);
    Owner.TakeEvents();
    Ws().CopyItems();
    // Copying replaces the earlier marks, so the pages that lose theirs are reported first and can
    // be repainted.
    EXPECT_EQ(Owner.TakeEvents("Changed Page").front(), "Changed Page:" + Sel({0, 1, 2}));
    CWorkspaceItemList marked;
    Ws().GetClipboardItems(marked);
    EXPECT_EQ(marked, (CWorkspaceItemList{P[3], P[4]}));
    EXPECT_EQ(P[3]->GetClipboardState(), csCopied);
    EXPECT_EQ(P[0]->GetClipboardState(), csNone);

    Ws().SelectItem(A, false, false);
    EXPECT_THROW(Ws().CutItems(), VObj::CInternalError) << "batches have no marks";
}

TEST_F(Selection, RemovingItems_ClearsTheirMarksSelectionAndAnchor) {
    // Together these calls give the pages of D1 every kind of state that could outlive them:
    // selection, anchor, marks and clicked item. After the removal none of it may refer to a
    // removed page.
    Ws().SelectItem(P[0], false, false);
    Ws().SelectItem(P[1], true, false);
    Ws().CopyItems();
    Ws().SetClickedItem(P[1], false);
    // The document goes with its selected and marked pages.
    A->RemoveItems({D1}, true);
    EXPECT_EQ(Ws().GetSelectedCount(), 0);
    EXPECT_EQ(Ws().GetClipboardCount(), 0);
    // Without marks the clipboard goes back to the kind ikWorkspace.
    EXPECT_EQ(Ws().GetClipboardKind(), ikWorkspace);
    EXPECT_EQ(Ws().GetCurrentItem(), nullptr);
    EXPECT_EQ(Ws().GetClickedItem(), nullptr);
    // A range without an anchor selects only the item.
    Ws().SelectItem(P[5], false, true);
    EXPECT_EQ(Selected(), Sel({5}));
}

TEST_F(Selection, RecomputeSelection_TakesTheFlagsThatFitTheFirstSelectedItem) {
    // SetSelected sets the flag on the item itself, past the rules of the workspace, so mixed
    // kinds and batches are possible.
    P[2]->SetSelected(true);
    P[3]->SetSelected(true);
    D2->SetSelected(true);
    P[6]->SetSelected(true);
    Ws().RecomputeSelection();
    // p2 is the first flagged item in tree order and sets the rule: pages of batch A. p3 fits, D2
    // is of another kind and p6 is in batch B, which leaves 2.
    EXPECT_EQ(Ws().GetSelectedCount(), 2);
    EXPECT_EQ(Ws().GetSelectionKind(), ikPage);
    EXPECT_EQ(Selected(), Sel({2, 3}));
    EXPECT_EQ(Ws().GetCurrentBatch(), A);
}

} // namespace

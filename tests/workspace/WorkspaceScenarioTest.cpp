/*
 * Builds a small workspace, moves two pages to another batch, undoes that, removes a batch and
 * undoes that as well. After a step the test drains the notices recorded by the owner with
 * TakeEvents and compares them, order included, and at the main points also compares the tree
 * text. The steps depend on each other: pages get the numbers #0, #1 and #2 in the order they are
 * inserted, and each step starts from the selection and undo history the one before it left.
 */
#include "WorkspaceFixture.h"

#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// A workspace built, rearranged and taken back through the public
// operations only, with every notice the owner receives checked in order.
class WorkspaceScenario : public CWorkspaceFixture {};

TEST_F(WorkspaceScenario, BuildMoveRemoveAndUndo_NotifiesTheOwnerInOrder) {
    CBatch& b1 = AddBatch("B1");
    EXPECT_EQ(Owner.TakeEvents(), (Events{"Inserted Batch:B1"}));

    Ws().SelectItem(&b1, false, false);
    EXPECT_EQ(Owner.TakeEvents(), (Events{"CurrentBatch", "Selection Batch:B1"}));

    CDocument& d1 = b1.InsertDocument(b1, true, false, {}, prNormal, {}, u"D1");
    EXPECT_EQ(Owner.TakeEvents(), (Events{"Inserted Document:D1", "Changed Batch:B1"}));

    CPage& p0 = b1.InsertPage(d1, true, -1, 0, NewImageId(), {});
    // The new page's number, its document's marks, the document with its
    // pages, the batch.
    EXPECT_EQ(Owner.TakeEvents(),
              (Events{"Inserted Page:#0", "Changed Page:#0", "Changed Document:D1",
                      "Changed Document:D1", "Changed Page:#0", "Changed Batch:B1"}));

    CPage& p1 = b1.InsertPage(d1, false, -1, 0, NewImageId(), {});
    EXPECT_EQ(Owner.TakeEvents(),
              (Events{"Inserted Page:#1", "Changed Page:#1", "Changed Batch:B1"}));
    EXPECT_EQ(WorkspaceTree(), "B1: D1[#0] #1");

    CBatch& b2 = AddBatch("B2", &b1);
    CDocument& d2 = b2.InsertDocument(b2, true, false, {}, prNormal, {}, u"D2");
    b2.InsertPage(d2, true, -1, 0, NewImageId(), {});
    // Drained without a check, since the notices for building B2 would otherwise stand at the
    // front of the next comparison.
    Owner.TakeEvents();
    EXPECT_EQ(WorkspaceTree(), "B1: D1[#0] #1 | B2: D2[#2]");

    Ws().SelectItem(&p0, false, false);
    EXPECT_EQ(Owner.TakeEvents(), (Events{"Selection Batch:B1", "Selection Page:#0"}));
    // With the last argument true, p1 joins the selection instead of replacing p0, although one
    // page sits in D1 and the other directly in B1.
    Ws().SelectItem(&p1, false, true);
    EXPECT_EQ(Owner.TakeEvents(), (Events{"Selection Page:#0,#1"}));

    {
        // The group takes in all that the move records, so the single Undo below reverses it as
        // one step.
        CUndoGroupScope group(Undo());
        CWorkspaceItemList selected;
        Ws().GetSelectedItems(selected);
        // Moving into D2 puts the pages in as its first children, so #2 becomes the third page and
        // is reported as changed too.
        Ws().MoveItems(selected, &d2, true, false);
    }
    EXPECT_EQ(Owner.TakeEvents(),
              (Events{"Selection Page:#0,#1", "Removing Page:#0,#1", "Changed Document:D1",
                      "Inserted Page:#0,#1", "Changed Document:D2", "Changed Page:#0,#1,#2",
                      // Reselecting the pages makes their new batch current.
                      "Selection Batch:B1", "CurrentBatch", "Selection Page:#0,#1",
                      "Changed Batch:B1", "Changed Page:#2", "Changed Document:D2",
                      "Changed Batch:B2", "Selection Page:#0,#1"}));
    EXPECT_EQ(WorkspaceTree(), "B1: D1[] | B2: D2[#0 #1 #2]");
    EXPECT_EQ(Ws().GetCurrentBatch(), &b2);

    Undo().Undo();
    EXPECT_EQ(Owner.TakeEvents(),
              (Events{"Selection Page:#0,#1", "Removing Page:#0,#1", "Changed Document:D2",
                      "Changed Page:#2", "Inserted Page:#0,#1", "Changed Document:D1",
                      "Changed Page:#0", "Selection Batch:B2", "CurrentBatch",
                      "Selection Page:#0,#1", "Changed Page:#2", "Changed Document:D2",
                      "Changed Batch:B2", "Changed Batch:B1", "Selection Page:#0,#1"}));
    EXPECT_EQ(WorkspaceTree(), "B1: D1[#0] #1 | B2: D2[#2]");
    EXPECT_EQ(Ws().GetCurrentBatch(), &b1);

    {
        CUndoGroupScope group(Undo());
        // The undo left B1 current with #0 and #1 selected. Both selections are given up before
        // the batch goes, and B2 is selected after it, hence the two CurrentBatch notices around
        // the removal.
        Ws().RemoveBatch(b1, false);
    }
    EXPECT_EQ(Owner.TakeEvents(),
              (Events{"Selection Page:#0,#1", "Selection Batch:B1", "CurrentBatch",
                      "Removing Batch:B1", "CurrentBatch", "Selection Batch:B2"}));
    EXPECT_EQ(WorkspaceTree(), "B2: D2[#2]");

    Undo().Undo();
    EXPECT_EQ(Owner.TakeEvents(),
              (Events{// the batch and its document come back and are selected
                      "Inserted Batch:B1", "Selection Batch:B2", "Selection Batch:B2",
                      "CurrentBatch", "Selection Batch:B1",
                      // then its pages
                      "Inserted Page:#0,#1", "Changed Page:#0,#1", "Changed Document:D1",
                      "Changed Document:D1", "Changed Page:#0", "Changed Batch:B1"}));
    EXPECT_EQ(WorkspaceTree(), "B1: D1[#0] #1 | B2: D2[#2]");
    EXPECT_TRUE(Warnings.Warnings.empty());
}

} // namespace

/*
 * Runs the edit, page and view commands on a real workspace and checks what they leave behind. The
 * main means is a short text of the batch's tree: NumberPages fixes a number for each page and
 * remembers the document names, and Shape later prints the tree in those terms, so moved pages
 * keep their numbers and fresh documents read "new". Tests therefore build the batch, call
 * NumberPages, select, run a command and compare, often undoing and comparing again. NumberPages
 * has to come before any helper that goes by page number.
 */
#include "intake/PageAnalysis.h"
#include "platform/trellis/MessageBoxStyle.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/workspace.h"
#include "shell/CommandsFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class EditCommandsTest : public CCommandsFixture {
protected:
    // The batch's tree with documents by name and pages by their position
    // in the first build: "D[1 2] 3".
    std::string Shape() {
        std::string text;
        for (CWorkspaceItem* child = B->First(); child; child = child->Next()) {
            if (!text.empty())
                text += " ";
            if (child->GetKind() == ikPage) {
                text += PageName(*child);
                continue;
            }
            const std::string name = child->GetDisplayName().ToUtf8();
            // A name that NumberPages did not see belongs to a document the command made, whose
            // generated name the tests need not know.
            text += Names.count(name) ? name : "new";
            text += "[";
            for (CWorkspaceItem* page = child->First(); page; page = page->Next())
                text += (page == child->First() ? "" : " ") + PageName(*page);
            text += "]";
        }
        return text;
    }
    std::string PageName(const CWorkspaceItem& page) {
        // Looks the page up by its id, so the number survives moves and undo. A page added after
        // NumberPages, such as a pasted copy, prints as 0. The item must be a page because of the
        // cast.
        return std::to_string(Numbers[static_cast<const CPage*>(&page)->GetId()]);
    }
    // Numbers the batch's pages 1, 2, ... in their order now, and names the
    // documents there are.
    void NumberPages() {
        int n = 0;
        for (CPage* page = B->GetFirstPage(); page; page = B->GetNextPage(*page))
            Numbers[page->GetId()] = ++n;
        for (CWorkspaceItem* child = B->First(); child; child = child->Next())
            if (child->GetKind() == ikDocument)
                Names.insert(child->GetDisplayName().ToUtf8());
    }
    // The page at that place (from 1) in the batch now.
    CPage& Nth(int place) {
        CPage* page = B->GetFirstPage();
        while (page && --place > 0)
            page = B->GetNextPage(*page);
        if (!page)
            throw std::logic_error("no such place");
        return *page;
    }
    // Finds a page by the number it was given, wherever it is now.
    CPage& Page(int number) {
        for (CPage* page = B->GetFirstPage(); page; page = B->GetNextPage(*page))
            if (Numbers[page->GetId()] == number)
                return *page;
        throw std::logic_error("no such page");
    }
    void SelectPages(std::initializer_list<int> numbers) {
        // The first page replaces the old selection and the others join it.
        bool add = false;
        for (int number : numbers) {
            Select(Page(number), add);
            add = true;
        }
    }
    void Undo() { ASSERT_TRUE(Commands->Run(Resources::ID_EDIT_UNDO)); }

    std::map<int32_t, int> Numbers;
    std::set<std::string> Names;
};

// Selected pages become one new document. Pages of the same document before them stay in it, and
// pages after them go to another new one: taking 2 and 3 out of D[1 2 3 4] leaves D[1] and puts 4
// on its own. When the selection starts at the document's first page, the old document keeps the
// rest. A loose page gets a document to itself.
TEST_F(EditCommandsTest, RegroupPages_MakesDocumentsAroundTheSelection) {
    struct CCase {
        std::initializer_list<int> Selected;
        std::string Shape;
    };
    const CCase cases[] = {
        {{2, 3}, "D[1] new[2 3] new[4] 5"},
        {{1, 2}, "new[1 2] D[3 4] 5"},
        {{5}, "D[1 2 3 4] new[5]"},
    };
    DocumentWithPages("D", 4);
    PageWith(Grey(20, 20));
    NumberPages();
    for (const CCase& c : cases) {
        SelectPages(c.Selected);
        ASSERT_TRUE(Commands->Run(Resources::ID_PL_REGROUP_PAGES));
        EXPECT_EQ(Shape(), c.Shape);
        Undo();
        // Each case starts from the same tree, so the undo must bring back pages with their ids
        // and the document with its name.
        EXPECT_EQ(Shape(), "D[1 2 3 4] 5");
    }
}

// The selected document is dissolved and its pages become loose pages where it stood; document A
// is not touched.
TEST_F(EditCommandsTest, RegroupDocuments_LeavesThePagesInPlace) {
    DocumentWithPages("A", 1);
    DocumentWithPages("D", 3);
    NumberPages();
    Select(*B->GetLastDocument());
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_REGROUP_DOCUMENTS));
    EXPECT_EQ(Shape(), "A[1] 2 3 4");
    Undo();
    EXPECT_EQ(Shape(), "A[1] D[2 3 4]");
}

TEST_F(EditCommandsTest, Delete_AsksAndTakesEmptiedDocumentsAlong) {
    DocumentWithPages("A", 2);
    DocumentWithPages("D", 1);
    NumberPages();
    SelectPages({1, 2});
    Warnings.Answer = Trellis::idNo;
    // Run returns true although the operator said no: the command was carried out, and asking was
    // part of it.
    ASSERT_TRUE(Commands->Run(Resources::ID_EDIT_CLEAR));
    EXPECT_EQ(Shape(), "A[1 2] D[3]");
    EXPECT_EQ(Warnings.MessageBoxes.size(), 1u);

    Warnings.Answer = Trellis::idYes;
    ASSERT_TRUE(Commands->Run(Resources::ID_EDIT_CLEAR));
    // Both pages of A are gone, so the empty document goes too, and one undo brings back the pages
    // with their document.
    EXPECT_EQ(Shape(), "D[3]");
    Undo();
    EXPECT_EQ(Shape(), "A[1 2] D[3]");

    Select(*B);
    ASSERT_TRUE(Commands->Run(Resources::ID_EDIT_CLEAR));
    // Deleting the batch itself leaves the workspace without one, so the test does not use B after
    // this.
    EXPECT_EQ(Ws().GetFirstBatch(), nullptr);
}

// A locked page may be cut, but the paste that would move it away is refused. In each refusal the
// tree and the number of undo steps stay as they were.
TEST_F(EditCommandsTest, LockedItems_AreRefusedBeforeAnythingChanges) {
    DocumentWithPages("A", 2);
    DocumentWithPages("D", 1);
    NumberPages();
    Page(2).Lock();
    // Yes, so that a deletion held back by the operator's answer could not pass for a refusal.
    Warnings.Answer = Trellis::idYes;
    const int undoSteps = Ws().GetUndoStack().GetUndoCount();
    for (int command : {Resources::ID_EDIT_CLEAR, Resources::ID_PL_REGROUP_PAGES}) {
        SelectPages({2});
        EXPECT_CHECK_ERROR(Commands->Run(command), ERR_PL_REMOVING_LOCKED_ITEMS);
    }
    SelectPages({2});
    ASSERT_TRUE(Commands->Run(Resources::ID_EDIT_CUT));
    Select(Page(3));
    EXPECT_CHECK_ERROR(Commands->Run(Resources::ID_EDIT_PASTE), ERR_PL_REMOVING_LOCKED_ITEMS);
    EXPECT_EQ(Shape(), "A[1 2] D[3]");
    EXPECT_EQ(Ws().GetUndoStack().GetUndoCount(), undoSteps);
    // The lock is checked before the operator is asked, so no question was put.
    EXPECT_TRUE(Warnings.MessageBoxes.empty());
    Page(2).Unlock();
}

// Once the batch has reached the processing stage of an export, rotating, deleting, regrouping and
// changing the resolution all fail with the same error.
TEST_F(EditCommandsTest, ExportingBatch_RefusesChanges) {
    DocumentWithPages("A", 2);
    NumberPages();
    SelectPages({1});
    B->SetExportStage(esProcess);
    for (int command : {Resources::ID_PL_ROTATE_CLOCKWISE, Resources::ID_EDIT_CLEAR,
                        Resources::ID_PL_REGROUP_PAGES, Resources::ID_PL_CHANGE_RESOLUTION})
        EXPECT_CHECK_ERROR(Commands->Run(command), ERR_PL_MODIFY_EXPORTING_BATCH);
    // Puts the batch back to the stage before export, so that the fixture does not tear down one
    // that is still exporting.
    B->SetExportStage(esBefore);
}

// Separation starts from the pages alone: old documents and the loose page 3 between them are all
// regrouped. Every 2 pages over 5 pages gives groups of 2, 2 and 1, the last taking what is left.
TEST_F(EditCommandsTest, SeparateDocuments_BySeparationType) {
    struct CCase {
        TDocSeparationType Type;
        int32_t Count;
        std::string Shape;
    };
    const CCase cases[] = {
        {dstNever, 0, "new[1 2 3 4 5]"},
        {dstOnePerBatch, 0, "new[1 2 3 4 5]"},
        {dstEveryNPages, 2, "new[1 2] new[3 4] new[5]"},
        // A count that cannot separate is taken for Never.
        {dstEveryNPages, 0, "new[1 2 3 4 5]"},
    };
    DocumentWithPages("A", 2);
    PageWith(Grey(20, 20));
    DocumentWithPages("D", 2);
    NumberPages();
    for (const CCase& c : cases) {
        DefaultType().SeparationOptions.DocSeparationType = c.Type;
        DefaultType().SeparationOptions.PagesInDocCount = c.Count;
        Select(*B);
        ASSERT_TRUE(Commands->Run(Resources::ID_PL_SEPARATE_DOCUMENTS));
        EXPECT_EQ(Shape(), c.Shape);
        // Restores the mixed tree, so each case separates the same start and not the result of the
        // case before.
        Undo();
        EXPECT_EQ(Shape(), "A[1 2] 3 D[4 5]");
    }
}

TEST_F(EditCommandsTest, RemoveEmptyPages_TakesOnlyTheEmptyOnes) {
    LoadKerfFormsModule();
    CDocument& document = AddDocument(*B, "A");
    // A page without any file is never empty; a white one is.
    B->InsertPage(document, true, -1, 0, Ws().AllocateImageId(), {});
    // A page of 600 by 600 pixels, all 255, which is white in 8-bit grey.
    PageWith(TestSupport::MakeImage(Image::ctGray, 600, 600, std::vector<uint32_t>(600 * 600, 255)),
             pfkImage, &document);
    NumberPages();
    // Cancelling the settings dialog must leave both pages in place, though Run still returns
    // true.
    Frame.DialogAnswer = false;
    Select(*B);
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_REMOVE_EMPTY_PAGES));
    EXPECT_EQ(Shape(), "A[1 2]");
    // The batch is still selected from the first run. Only the white page 2 goes, and its document
    // stays because page 1 is left.
    Frame.DialogAnswer = true;
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_REMOVE_EMPTY_PAGES));
    EXPECT_EQ(Shape(), "A[1]");
}

TEST_F(EditCommandsTest, PageOperation_PutsEachFailureToTheOperator) {
    // Pages whose files hold no image fail one by one.
    AddPages(*B, 3);
    for (auto [answer, questions] : {std::pair{auAbort, 1}, std::pair{auIgnore, 3}}) {
        // Three answers, one for each page: Abort uses up a single one, as it ends the operation
        // at the first failure, while Ignore goes on to the next page and is asked three times.
        Owner.AskUserAnswers.assign(3, answer);
        Owner.Questions.clear();
        // Throws away the events so far, so the count below covers this run alone.
        Owner.TakeEvents();
        Select(*B->GetFirstPage());
        // Extends the selection from the first page to the last; the three questions under Ignore
        // show that the middle page is included.
        Ws().SelectItem(B->GetLastPage(), true, true);
        ASSERT_TRUE(Commands->Run(Resources::ID_PL_ROTATE_CLOCKWISE));
        int asked = 0;
        // Counts the events whose text begins with "AskUser".
        for (const std::string& event : Owner.TakeEvents())
            asked += event.rfind("AskUser", 0) == 0;
        EXPECT_EQ(asked, questions);
    }
    // An aborted or failing operation must not leave the commands marked as busy.
    EXPECT_FALSE(Commands->IsBusy());
}

TEST_F(EditCommandsTest, ChangeResolution_ProposesTheCommonOne) {
    PageWith(Grey(20, 20, 300, 300));
    PageWith(Grey(20, 20, 300, 300));
    PageWith(Grey(20, 20, 200, 200));
    NumberPages();
    SelectPages({1, 2});
    Frame.ChosenResolution = 150;
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_CHANGE_RESOLUTION));
    // Both pages have 300, so the dialog is offered that value, not the 200 of the page that was
    // not selected.
    EXPECT_EQ(Frame.ProposedResolution, 300);
    EXPECT_EQ(Nth(1).LoadImage()->GetInfo().XResolution, 150);
    EXPECT_EQ(Nth(2).LoadImage()->GetInfo().YResolution, 150);

    Select(Nth(2));
    Select(Nth(3), true);
    Frame.DialogAnswer = false;
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_CHANGE_RESOLUTION));
    // The pages now have 150 and 200. With no common value the dialog is offered -1.
    EXPECT_EQ(Frame.ProposedResolution, -1);
    // The cancelled dialog still handed back 150, so the unchanged 200 shows that the command
    // drops the value.
    EXPECT_EQ(Nth(3).LoadImage()->GetInfo().XResolution, 200);
}

// From a page, the first run selects the pages of its document and the second those of the whole
// batch. From a document it selects the batch's documents instead, so the kind of item stays the
// same.
TEST_F(EditCommandsTest, SelectAll_WidensStepByStep) {
    DocumentWithPages("A", 3);
    DocumentWithPages("D", 1);
    NumberPages();
    auto selected = [this] {
        CWorkspaceItemList items;
        Ws().GetSelectedItems(items);
        std::string text;
        for (CWorkspaceItem* item : items)
            text += (text.empty() ? "" : " ") +
                    (item->GetKind() == ikPage ? PageName(*item) : item->GetDisplayName().ToUtf8());
        return text;
    };
    SelectPages({2});
    ASSERT_TRUE(Commands->Run(Resources::ID_EDIT_SELECT_ALL));
    EXPECT_EQ(selected(), "1 2 3");
    ASSERT_TRUE(Commands->Run(Resources::ID_EDIT_SELECT_ALL));
    EXPECT_EQ(selected(), "1 2 3 4");
    Select(*B->GetFirstDocument());
    ASSERT_TRUE(Commands->Run(Resources::ID_EDIT_SELECT_ALL));
    EXPECT_EQ(selected(), "A D");
}

// With the batch selected, next goes to its first page and previous to its last. Moving from the
// loose page 3 to page 2 steps into document A, so document borders do not stop it. At the last
// page Run returns false and the selection stays.
TEST_F(EditCommandsTest, PreviousAndNextPage_StopAtTheEnds) {
    DocumentWithPages("A", 2);
    PageWith(Grey(20, 20));
    NumberPages();
    auto selected = [this] { return PageName(*Ws().GetFirstSelectedItem()); };
    Select(*B);
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_NEXT_PAGE));
    EXPECT_EQ(selected(), "1");
    Select(*B);
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_PREVIOUS_PAGE));
    EXPECT_EQ(selected(), "3");
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_PREVIOUS_PAGE));
    EXPECT_EQ(selected(), "2");
    SelectPages({3});
    EXPECT_FALSE(Commands->Run(Resources::ID_PL_NEXT_PAGE));
    EXPECT_EQ(selected(), "3");
}

TEST_F(EditCommandsTest, CutCopyPaste_MoveOrCopyItems) {
    DocumentWithPages("A", 2);
    DocumentWithPages("D", 1);
    NumberPages();
    // Cut pages go, and so does the document they emptied.
    SelectPages({1, 2});
    ASSERT_TRUE(Commands->Run(Resources::ID_EDIT_CUT));
    // The command takes the system clipboard over, and nothing else in the frame is logged.
    EXPECT_EQ(Frame.TakeLog(), std::vector<std::string>{"TakeClipboard"});
    Select(Page(3));
    ASSERT_TRUE(Commands->Run(Resources::ID_EDIT_PASTE));
    // The cut pages go in after the selected page in their old order. Cut and paste come back with
    // a single undo.
    EXPECT_EQ(Shape(), "D[3 1 2]");
    Undo();
    EXPECT_EQ(Shape(), "A[1 2] D[3]");

    // Copied documents go after the selected batch's last item, as copies.
    Select(*B->GetLastDocument());
    ASSERT_TRUE(Commands->Run(Resources::ID_EDIT_COPY));
    Select(*B);
    ASSERT_TRUE(Commands->Run(Resources::ID_EDIT_PASTE));
    // A and D stay, and the copy makes three documents. The pages are 2 + 1 + 1 = 4.
    EXPECT_EQ(B->GetDocumentCount(), 3);
    EXPECT_EQ(B->GetPageCount(), 4);
    // Called when the system clipboard is emptied or taken by someone else; the workspace's
    // clipboard must then be emptied too.
    Commands->OnDestroyClipboard();
    EXPECT_EQ(Ws().GetClipboardCount(), 0);
}

TEST_F(EditCommandsTest, ImportAndPasteFiles_AddThemSortedAtTheTarget) {
    DocumentWithPages("A", 1);
    NumberPages();
    TestSupport::CTempFolder folder;
    const VObj::CUnicodeString second = folder.File(u"b.tif");
    const VObj::CUnicodeString first = folder.File(u"a.tif");
    WriteImages(second, {Grey(30, 30)});
    WriteImages(first, {Grey(40, 40)});
    // Handed over in the wrong order on purpose. The widths tell the files apart: 40 is a.tif, 30
    // is b.tif, and the page already there has 20.
    Frame.ChosenFiles = {second, first};
    Select(*B->GetFirstDocument());
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_IMPORT_IMAGES));
    ASSERT_EQ(B->GetPageCount(), 3);
    // With the document selected, the files land ahead of its old page, and a.tif comes first
    // despite being chosen second.
    EXPECT_EQ(B->GetFirstPage()->LoadImage()->GetInfo().Width, 40);

    Frame.ClipboardFiles = {first};
    Select(*B->GetLastPage());
    ASSERT_TRUE(Commands->Run(Resources::ID_EDIT_PASTE));
    EXPECT_EQ(B->GetPageCount(), 4);
    // With a page selected the file goes after it, so the pasted image is now the batch's last
    // page.
    EXPECT_EQ(B->GetLastPage()->LoadImage()->GetInfo().Width, 40);
}

TEST_F(EditCommandsTest, ViewCommands_ChangeTheScaleAndTheTool) {
    struct CCase {
        TThumbnailScale From;
        bool Shift;
        TThumbnailScale To;
    };
    // Next scale steps up and Shift reverses it, and both wrap round: Tiny with Shift goes to
    // Zoom, and Zoom without it goes back to Tiny.
    for (const CCase& c : {CCase{tsTiny, true, tsZoom}, CCase{tsZoom, false, tsTiny},
                           CCase{tsSmall, false, tsMedium}, CCase{tsSmall, true, tsTiny}}) {
        Settings.ThumbnailScale = c.From;
        Frame.Shift = c.Shift;
        ASSERT_TRUE(Commands->Run(Resources::ID_PL_NEXT_SCALE));
        EXPECT_EQ(Settings.ThumbnailScale, c.To);
    }
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_SCALE_LARGE));
    EXPECT_EQ(Settings.ThumbnailScale, tsLarge);

    PageWith(Grey(20, 20));
    Select(*B->GetFirstPage());
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_CROP_TOOL));
    EXPECT_EQ(Frame.Tool, Resources::ID_PL_CROP_TOOL);
    // The same command again switches the tool off, since the frame reports it as the current one.
    ASSERT_TRUE(Commands->Run(Resources::ID_PL_CROP_TOOL));
    EXPECT_EQ(Frame.Tool, 0);

    ASSERT_TRUE(Commands->Run(Resources::ID_PL_STATUS_BAR));
    EXPECT_FALSE(Settings.ShowStatusBar);
    // The log has not been emptied since the scale commands, so only its last line is compared.
    EXPECT_EQ(Frame.TakeLog().back(), "StatusBar off");
}

} // namespace

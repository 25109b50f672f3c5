/*
 * Checks stepping from page to page through the loose pages and documents of the current batch.
 * The selection serves as the cursor: NavigatePage moves it, while CanNavigatePage and
 * GetPageNavigationTarget answer for where it stands, so the expectations depend on the steps
 * before them.
 */
#include "shell/PageNavigation.h"

#include "workspace/WorkspaceFixture.h"

namespace {

class PageNavigation : public CWorkspaceFixture {};

TEST_F(PageNavigation, PreviousAndNext_CrossDocumentsAndStopAtTheEnds) {
    CBatch& batch = AddBatch("b");
    CPage& loose = AddPage(batch);
    CDocument& document = AddDocument(batch, "d");
    CPage& first = AddPage(document);
    CPage& last = AddPage(document);
    Ws().SetCurrentBatch(&batch);
    Ws().ClearSelection();
    EXPECT_TRUE(CanNavigatePage(Ws(), true));
    NavigatePage(Ws(), true);
    EXPECT_EQ(Ws().GetFirstSelectedItem(), &loose) << "nothing selected: the first page";
    EXPECT_FALSE(CanNavigatePage(Ws(), false)) << "no page before the first";
    NavigatePage(Ws(), true);
    EXPECT_EQ(Ws().GetFirstSelectedItem(), &first) << "into the document";
    NavigatePage(Ws(), true);
    EXPECT_EQ(Ws().GetFirstSelectedItem(), &last);
    EXPECT_FALSE(CanNavigatePage(Ws(), true));
    EXPECT_EQ(GetPageNavigationTarget(Ws(), true), &last) << "the item itself at the end";
    NavigatePage(Ws(), false);
    EXPECT_EQ(Ws().GetFirstSelectedItem(), &first);

    Ws().SelectItem(&document, false, false);
    EXPECT_EQ(GetPageNavigationTarget(Ws(), false), &loose) << "before the document";
    Ws().SelectItem(&batch, false, false);
    EXPECT_TRUE(CanNavigatePage(Ws(), false));
    EXPECT_EQ(GetPageNavigationTarget(Ws(), false), &last) << "a batch: its last page";
    // The new batch has no page, so there is no first page to fall back on and even a forward step
    // is refused.
    Ws().SetCurrentBatch(&AddBatch("empty"));
    EXPECT_FALSE(CanNavigatePage(Ws(), true));
}

} // namespace

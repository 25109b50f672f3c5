/*
 * Pastes documents and pages from one batch into another and checks the resulting tree, the page
 * files on disk, the undo steps, the selection and the events the owner records. The fixture
 * supplies an empty Source and Target; a test fills Source and calls PasteItems with the items, a
 * place and a flag. With true the place is the batch that receives the copies, with false it is
 * the item they follow. Write failures are provoked by a folder standing at the path of a page
 * file, and the answers queued in the owner decide whether the paste retries, ignores or aborts.
 */
#include "PageImageFixture.h"

#include "resources/messages/workspace.h"
#include "workspace/BatchType.h"

#include <algorithm>
#include <string>
#include <vector>

namespace FileSystem = VObj::FileSystem;
using Events = std::vector<std::string>;

namespace {

class PasteItems : public CWorkspaceFixture {
protected:
    void SetUp() override {
        CWorkspaceFixture::SetUp();
        Source = &AddBatch("source");
        Target = &AddBatch("target", Source);
        // Steps left over from building the two batches would spoil the undo counts, so the list
        // starts out empty.
        Undo().Clear();
    }
    // A folder where the page file would go, so that writing it fails.
    static void Block(int32_t id, int kind) { FileSystem::MakeDir(GetPageFilePath(id, kind)); }
    // Removes the folder again, so that the next write to the same path can succeed. Called from
    // OnAskUser, it repairs the cause before the answer takes effect.
    static void Unblock(int32_t id, int kind) { FileSystem::DelTree(GetPageFilePath(id, kind)); }

    CBatch* Source = nullptr;
    CBatch* Target = nullptr;
};

TEST_F(PasteItems, Document_IsCopiedWithItsFilesAsOneStepWithProgress) {
    CDocument& document = AddDocument(*Source, "d");
    CPage& p0 = AddPage(document);
    AddPage(document);
    // The tree as text before the paste; comparing it afterwards shows that copying leaves the
    // source as it was.
    std::string source = Tree(*Source);
    Undo().Clear();
    Owner.TakeEvents();

    Ws().PasteItems({&document}, Target, true);
    CDocument* copy = Target->GetFirstDocument();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), u"d");
    ASSERT_EQ(copy->GetPageCount(), 2);
    const CPage& c0 = static_cast<const CPage&>(*copy->First());
    // The copy has an image id of its own, so its page file is separate from the source's.
    EXPECT_NE(c0.GetId(), p0.GetId());
    EXPECT_TRUE(PageFileExists(c0.GetId(), pfkOriginal));
    EXPECT_EQ(c0.GetRawId(), -1);
    EXPECT_EQ(Tree(*Source), source);
    EXPECT_TRUE(copy->IsSelected());
    EXPECT_EQ(Ws().GetCurrentBatch(), Target);
    EXPECT_EQ(Undo().GetUndoCount(), 1);
    // Read from the recorded list in place, before the next check takes events from it.
    EXPECT_EQ(std::count(Owner.Events.begin(), Owner.Events.end(), "UpdateViews"), 2);
    // Progress counts pages, not documents: the first number is what is done, the second what is
    // left, so two pages run from 0 2 to 2 0.
    EXPECT_EQ(TakeProgressEvents(Owner),
              (Events{"Progress 0 2", "Progress 1 1", "Progress 2 0", "EndProgress"}));

    std::string pasted = Tree(*Target);
    // A single undo has to take away the document with both pages, and redo has to bring back the
    // same text, since the paste is one step.
    Undo().Undo();
    EXPECT_EQ(Tree(*Target), "");
    Undo().Redo();
    EXPECT_EQ(Tree(*Target), pasted);
}

// A paste into another batch drops the document's own parameters for those of the target's batch
// type, so "own" becomes "target param". A paste within the same batch keeps "own".
TEST_F(PasteItems, Document_TakesTheTargetTypesParametersOnlyFromAnotherBatch) {
    CBatchType& type = *Ws().GetBatchTypes().Add(std::make_unique<CBatchType>(), false);
    type.DocumentRegistrationParameters.SetSize(1);
    type.DocumentRegistrationParameters[0].Name = u"target param";
    Target->ChangeType(type.UID, nullptr);
    CDocument& document = AddDocument(*Source, "d");
    document.GetRegistrationParams().SetSize(1);
    document.GetRegistrationParams()[0].Name = u"own";

    Ws().PasteItems({&document}, Target, true);
    EXPECT_EQ(Target->GetFirstDocument()->GetRegistrationParams()[0].Name, u"target param");
    // The document itself is the place and the flag is false, so the copy becomes its next sibling
    // in Source.
    Ws().PasteItems({&document}, &document, false);
    CDocument* sibling = Source->GetNextDocument(document);
    ASSERT_NE(sibling, nullptr);
    EXPECT_EQ(sibling->GetRegistrationParams()[0].Name, u"own");
    // "d" is taken here by the original, hence "d 1"; in a batch without a "d" the name stays
    // unchanged.
    EXPECT_EQ(sibling->GetName(), u"d 1") << "a free name in the batch";
}

TEST_F(PasteItems, Pages_TakeTheBestFileAndShareOneCopyOfARawFile) {
    CPage& processed = AddPage(*Source);
    // A page straight from AddPage arrives with pfkOriginal, as the first test shows. Once
    // pfkImage exists too, that file alone is copied.
    WritePageFile(processed.GetId(), pfkImage);
    // The 2 matches the two pages below, a and b, which refer to this one raw file with index 0
    // and 1.
    int32_t raw = Ws().AllocateRawImageId(2);
    WritePageFile(raw, pfkRaw);
    CPage& a = Source->InsertPage(processed, false, raw, 0, Ws().AllocateImageId(), {});
    // Raw id -1 and a new image id for which no file is written: this page has nothing to copy.
    CPage& none = Source->InsertPage(a, false, -1, 0, Ws().AllocateImageId(), {});
    CPage& b = Source->InsertPage(none, false, raw, 1, Ws().AllocateImageId(), {});
    Undo().Clear();

    Ws().PasteItems({&processed, &a, &none, &b}, Target, true);
    ASSERT_EQ(Target->GetChildCount(), 3) << "the page without files is skipped";
    const CPage& p = static_cast<const CPage&>(*Target->First());
    const CPage& a2 = static_cast<const CPage&>(*p.Next());
    const CPage& b2 = static_cast<const CPage&>(*a2.Next());
    EXPECT_TRUE(PageFileExists(p.GetId(), pfkImage));
    EXPECT_FALSE(PageFileExists(p.GetId(), pfkOriginal));
    // The raw file gets a new id once, and both copies refer to it. Their indexes 0 and 1 carry
    // over, since they tell the two pages of the file apart.
    EXPECT_NE(a2.GetRawId(), raw);
    EXPECT_EQ(b2.GetRawId(), a2.GetRawId());
    EXPECT_EQ(a2.GetRawIndex(), 0);
    EXPECT_EQ(b2.GetRawIndex(), 1);
    EXPECT_EQ(Ws().GetRawImageReferenceCount(a2.GetRawId()), 2);
    EXPECT_TRUE(PageFileExists(a2.GetRawId(), pfkRaw));
    EXPECT_EQ(Ws().GetSelectedCount(), 3);
}

// The refusal comes before any work: no child, no undo step, and no progress event, not even
// EndProgress.
TEST_F(PasteItems, IntoAnExportingBatch_IsRefusedWithoutAStep) {
    CPage& page = AddPage(*Source);
    Undo().Clear();
    Owner.TakeEvents();
    Target->SetExportStage(esProcess);
    EXPECT_CHECK_ERROR(Ws().PasteItems({&page}, Target, true), ERR_PL_MODIFY_EXPORTING_BATCH);
    EXPECT_EQ(Target->GetChildCount(), 0);
    EXPECT_EQ(Undo().GetUndoCount(), 0);
    EXPECT_EQ(TakeProgressEvents(Owner), Events{});
}

// A retried item goes on where it stopped: the pages copied before the
// failure are not pasted a second time.
TEST_F(PasteItems, RetriedDocument_IsPastedOnceWithEveryPage) {
    CDocument& document = AddDocument(*Source, "d");
    AddPages(document, 3);
    Undo().Clear();
    // Page copies take image ids in sequence, so the next id goes to the first page and the one
    // after it to the second. Blocking that one makes the paste fail with one page already copied.
    int32_t second = PeekNextImageId(Ws()) + 1;
    Block(second, pfkOriginal);
    Owner.AskUserAnswers = {auRetry};
    int asked = 0;
    Owner.OnAskUser = [&](const std::string&) {
        ++asked;
        Unblock(second, pfkOriginal);
    };
    Owner.TakeEvents();

    Ws().PasteItems({&document}, Target, true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Target->GetChildCount(), 1);
    EXPECT_EQ(Target->GetFirstDocument()->GetPageCount(), 3);
    // Starting over after the retry would show here as a second document or as a fourth page.
    EXPECT_EQ(Target->GetPageCount(), 3);
    Events progress = TakeProgressEvents(Owner);
    ASSERT_GE(progress.size(), 2u);
    // The last event is EndProgress, so the one before it holds the final count: 3 done, 0 left,
    // with the retried page counted once.
    EXPECT_EQ(progress[progress.size() - 2], "Progress 3 0");
    EXPECT_EQ(Undo().GetUndoCount(), 1);
}

TEST_F(PasteItems, FailingPage_IgnoredOrAborted_LeavesNoIdTaken) {
    std::vector<CWorkspaceItem*> pages;
    for (int i = 0; i < 3; ++i)
        pages.push_back(&AddPage(*Source));
    Undo().Clear();
    // The very next id, so already the first page fails.
    int32_t blocked = PeekNextImageId(Ws());
    Block(blocked, pfkOriginal);
    Owner.AskUserAnswers = {auIgnore};
    Owner.OnAskUser = [&](const std::string& question) {
        EXPECT_NE(question.find(pages[0]->GetDisplayName().ToUtf8()), std::string::npos);
        // The folder goes away although the answer is to ignore, because the second page is going
        // to get the same id and must be able to write its file.
        Unblock(blocked, pfkOriginal);
    };
    Ws().PasteItems({pages[0], pages[1]}, Target, true);
    EXPECT_EQ(Owner.AskUserAnswers.size(), 0u) << "asked once";
    ASSERT_EQ(Target->GetChildCount(), 1);
    EXPECT_EQ(static_cast<CPage*>(Target->First())->GetId(), blocked) << "the id came back";

    // Abort ends the paste; what was pasted stays, as one step.
    int32_t next = PeekNextImageId(Ws()) + 1;
    Block(next, pfkOriginal);
    Owner.AskUserAnswers = {auAbort};
    Owner.OnAskUser = nullptr;
    Owner.TakeEvents();
    // Page 0 is pasted, page 1 meets the folder and aborts, page 2 is not pasted. Target thus
    // grows from 1 to 2.
    Ws().PasteItems({pages[0], pages[1], pages[2]}, Target->Last(), false);
    EXPECT_EQ(Target->GetChildCount(), 2);
    EXPECT_FALSE(Ws().IsImageIdInUse(next));
    // An aborted paste still closes its progress.
    EXPECT_EQ(TakeProgressEvents(Owner).back(), "EndProgress");
    Undo().Undo();
    EXPECT_EQ(Target->GetChildCount(), 1);
    // No callback removed this folder, so the test clears it away itself.
    Unblock(next, pfkOriginal);
}

} // namespace

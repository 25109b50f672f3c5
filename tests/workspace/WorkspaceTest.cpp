/*
 * Checks single workspace operations one at a time: task ids, questions to the owner, change
 * notices, switching the current batch, and creating, removing and moving batches and their
 * contents. The tests set the fixture owner's answers and options beforehand, run an operation,
 * and then look at the tree, the recorded events, the undo history or the station log. Much
 * depends on the undo history, so tests note its length or clear it before the step they measure.
 * The second fixture, for moves, prepares two batches and wraps each move in one undo group.
 */
#include "WorkspaceFixture.h"

#include "foundation/StationLog.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/workspace.h"
#include "workspace/BatchType.h"

#include <string>
#include <vector>

namespace FileSystem = VObj::FileSystem;
using Events = std::vector<std::string>;

namespace {

class Workspace : public CWorkspaceFixture {
protected:
    // The lines of the station log written so far (UTF-16 text).
    static std::string LogText() {
        // Reads the whole log file, so the result also holds lines written by earlier steps of the
        // same test.
        std::string bytes = FileSystem::ReadFileBytes(GetLogFolderFilePath(LogFileName));
        std::u16string text;
        // Starts behind the first two bytes and joins pairs low byte first, so 0x42 0x01 becomes
        // 0x0142. The casts to unsigned char keep a byte above 0x7F from being sign-extended into
        // the high half. An odd last byte is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8);
        return VObj::CUnicodeString(text).ToUtf8();
    }
    // The file check comes first, so a log that does not exist yet counts as not holding the text
    // and is not read.
    static bool LogHas(const std::string& part) {
        return FileSystem::AccessFile(GetLogFolderFilePath(LogFileName)) &&
               LogText().find(part) != std::string::npos;
    }
    // The list takes ownership and the reference is to the object it holds, so a test can go on
    // changing the type after adding it.
    CBatchType& AddType(const char16_t* name) {
        auto type = std::make_unique<CBatchType>();
        type->Name = name;
        return *Ws().GetBatchTypes().Add(std::move(type), false);
    }
};

TEST_F(Workspace, NextTaskID_RunsToTheLargestIdAndStartsAgainAtOne) {
    EXPECT_EQ(Ws().NextTaskID(), 1);
    EXPECT_EQ(Ws().NextTaskID(), 2);
    // Sets the id that is handed out next. 2147483646, one below the largest 32-bit signed value,
    // is still given out, and the call after it starts again at 1.
    Ws().SetCurrentTaskID(2147483646);
    EXPECT_EQ(Ws().NextTaskID(), 2147483646);
    EXPECT_EQ(Ws().NextTaskID(), 1);
    EXPECT_EQ(Ws().NextTaskID(), 2);
}

TEST_F(Workspace, WithoutOwner_QuestionsHaveTheirSafeAnswers) {
    CWorkspace alone(nullptr);
    // With nobody to ask, the answer is to abort.
    EXPECT_EQ(alone.AskUser(u"?"), auAbort);
    EXPECT_FALSE(alone.IsOwnerBusy());
    alone.StopScanning();
    CRegistrationParams none;
    CBatch* batch = alone.NewBatch(nullptr, {}, -1, &none, u"b", std::nullopt, nullptr, true);
    // Selecting and changing the current batch must work without an owner to notify.
    alone.SelectItem(batch, false, false);
    EXPECT_EQ(alone.GetCurrentBatch(), batch);
    EXPECT_THROW(alone.NotifyItemsChanged(CWorkspaceItemList()), VObj::CInternalError);

    // With an owner present, its prepared answer and busy state come back unchanged, and both
    // calls reach it in order.
    Owner.AskUserAnswers = {auRetry};
    Owner.Busy = true;
    EXPECT_EQ(Ws().AskUser(u"again?"), auRetry);
    EXPECT_TRUE(Ws().IsOwnerBusy());
    Ws().StopScanning();
    EXPECT_EQ(Owner.TakeEvents(), (Events{"AskUser again?", "StopScanning"}));
}

TEST_F(Workspace, InternalDrag_IsSetAndClearedOnce) {
    Ws().BeginInternalDrag();
    EXPECT_TRUE(Ws().IsInternalDrag());
    // The state is a flag and not a counter: a second begin throws, the first end still closes the
    // drag, and a second end throws.
    EXPECT_THROW(Ws().BeginInternalDrag(), VObj::CInternalError);
    Ws().EndInternalDrag();
    EXPECT_THROW(Ws().EndInternalDrag(), VObj::CInternalError);
}

TEST_F(Workspace, ChangeNotices_ReachTheExportUnitOfEachItem) {
    CBatch& batch = AddBatch("b");
    CDocument& document = AddDocument(batch, "d");
    CPage& inside = AddPage(document);
    CPage& loose = AddPage(batch);
    // Marks all three items as exported by task 1, so that a mark missing later shows which item a
    // change notice reached.
    for (CWorkspaceItem* item :
         {static_cast<CWorkspaceItem*>(&document), static_cast<CWorkspaceItem*>(&inside),
          static_cast<CWorkspaceItem*>(&loose)})
        item->SetExportedBy(1, true);
    Owner.TakeEvents();

    Ws().NotifyItemsChanged(document);
    EXPECT_EQ(Owner.TakeEvents(), (Events{"Changed Document:d", "Changed Page:" + Id(inside)}));
    EXPECT_FALSE(document.IsExportedBy(1));
    EXPECT_TRUE(inside.IsExportedBy(1)) << "the pages of a document keep their own marks";

    // The notice above cleared this mark, so it is set again before the page's turn.
    document.SetExportedBy(1, true);
    // A page inside a document is exported with that document, so changing the page takes the mark
    // off the document and reports the document as well.
    Ws().NotifyItemsChanged(inside);
    EXPECT_EQ(Owner.TakeEvents(), (Events{"Changed Page:" + Id(inside), "Changed Document:d"}));
    EXPECT_FALSE(document.IsExportedBy(1));

    // A page directly in the batch is its own export unit and loses its own mark.
    Ws().NotifyItemsChanged(loose);
    EXPECT_FALSE(loose.IsExportedBy(1));
}

TEST_F(Workspace, LeavingABatch_TidiesItAndForgetsTheHistory) {
    CBatch& first = AddBatch("first");
    CBatch& second = AddBatch("second", &first);
    // Two things for the tidying to drop: a document without pages, and further down a page whose
    // image file has been deleted.
    AddDocument(first, "empty");
    CPage& kept = AddPage(first);
    CPage& gone = AddPage(first);
    FileSystem::Remove(GetPageFilePath(gone.GetId(), pfkOriginal));
    Ws().SetCurrentBatch(&first);
    Owner.TakeEvents();
    // Without some history here, the later check for zero steps would prove nothing.
    ASSERT_GT(Undo().GetUndoCount(), 0);

    Ws().SetCurrentBatch(&second);
    EXPECT_EQ(Tree(first), Id(kept));
    EXPECT_EQ(Undo().GetUndoCount(), 0);
    Events events = Owner.TakeEvents();
    // The notices of the tidying itself come earlier and are not compared. The size check keeps
    // the index of the last but one event valid.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "Selection Batch:first");
    EXPECT_EQ(events.back(), "CurrentBatch");
}

TEST_F(Workspace, LeavingABatchBeingExported_LeavesItAlone) {
    CBatch& first = AddBatch("first");
    CBatch& second = AddBatch("second", &first);
    AddDocument(first, "empty");
    Ws().SetCurrentBatch(&first);
    // Set while the batch is current, so the switch below finds it in the middle of an export and
    // must leave even its empty document in place.
    first.SetExportStage(esProcess);
    Ws().SetCurrentBatch(&second);
    EXPECT_EQ(first.GetDocumentCount(), 1);
    EXPECT_EQ(Ws().GetCurrentBatch(), &second);
}

TEST_F(Workspace, LeavingACompleteBatch_RemovesItWhenAskedAndOneUndoBringsItBack) {
    // The removal needs both this option of the owner and the complete stage set below.
    Owner.DeleteBatchAfterExport = true;
    CBatch& done = AddBatch("done");
    CBatch& next = AddBatch("next", &done);
    AddPage(done);
    Ws().SelectItem(&done, false, false);
    done.SetExportResult(u"/out/done");
    done.SetExportStage(esComplete);
    int steps = Undo().GetUndoCount();

    // Selecting another batch is what triggers the removal. It adds one undo step to the existing
    // ones, so the history is kept here.
    Ws().SelectItem(&next, false, false);
    EXPECT_EQ(Ws().GetChildCount(), 1);
    EXPECT_EQ(Ws().GetCurrentBatch(), &next);
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    EXPECT_TRUE(LogHas(VObj::GetMessageText(MSG_PL_LOG_DELETE_BATCH, u"done").ToUtf8()));

    Undo().Undo();
    // Fetched anew from the workspace, since the restored batch need not be the object that was
    // removed.
    CBatch* back = Ws().GetFirstBatch();
    ASSERT_EQ(Ws().GetChildCount(), 2);
    EXPECT_EQ(back->GetName(), u"done");
    EXPECT_EQ(back->GetPageCount(), 1);
    EXPECT_EQ(back->GetExportStage(), esComplete) << "restored whole";
    EXPECT_EQ(back->GetExportResult(), u"/out/done");
}

TEST_F(Workspace, UndoOfABatchRemoval_RestoresItWholeAgainAfterRedo) {
    CBatch& first = AddBatch("first");
    CRegistrationParams params;
    params.SetSize(1);
    params[0].Value = u"v";
    // The type, task id, parameters and priority are all given explicitly, so that a value lost on
    // the way through undo shows up in the comparison.
    CBatch& batch = *Ws().NewBatch(&first, u"uid", 42, &params, u"batch", prHigh, nullptr, false);
    AddBatch("last", &batch);
    CDocument& document = AddDocument(batch, "d");
    document.SetPriority(prLow);
    CPage& page = AddPage(document);
    CPage& loose = AddPage(batch);
    // Kept as a plain number, because the document is looked up by it after the batch has been
    // removed and restored.
    int32_t serial = document.GetSerial();
    CExportOptions options;
    options.FolderOptions.Path = u"/out";
    // The export marks below use the same task id, 5, so the batch's task list and the marks of
    // its items can be checked together after the undo.
    batch.AddPartlyExportTask(5, u"half", u"item", 2, u"t", u"r", etFolder, options);
    document.SetExportedBy(5, true);
    loose.SetExportedBy(5, true);
    batch.SetExportStage(esPartlyExported);
    std::string tree = Tree(batch);

    // Runs after the first undo and again after redo and undo, so a restore that uses up its saved
    // data would fail the second time. The batch is expected at index 1, between "first" and
    // "last".
    auto expectRestored = [&] {
        CBatch* back = static_cast<CBatch*>(Ws().GetChild(1));
        ASSERT_EQ(Ws().GetChildCount(), 3);
        EXPECT_EQ(back->GetName(), u"batch");
        EXPECT_EQ(back->GetPriority(), prHigh);
        EXPECT_EQ(back->GetTypeUID(true), u"uid");
        EXPECT_EQ(back->GetCaptureServerTaskID(), 42);
        EXPECT_EQ(back->GetRegistrationParams(), params);
        EXPECT_EQ(Tree(*back), tree);
        ASSERT_NE(back->FindDocument(serial), nullptr);
        EXPECT_EQ(back->FindDocument(serial)->GetPriority(), prLow);
        EXPECT_EQ(back->GetExportStage(), esPartlyExported);
        ASSERT_EQ(back->GetPartlyExportTasks().Size(), 1);
        EXPECT_EQ(back->GetPartlyExportTasks()[0].ExportOptions.FolderOptions.Path, u"/out");
        EXPECT_TRUE(back->FindDocument(serial)->IsExportedBy(5));
        EXPECT_TRUE(back->GetLastPage()->IsExportedBy(5));
    };
    // Copied before the removal, so that the file can be checked without touching the page object
    // afterwards.
    int32_t pageId = page.GetId();
    {
        CUndoGroupScope group(Undo());
        Ws().RemoveBatch(batch, false);
    }
    EXPECT_EQ(Ws().GetChildCount(), 2);
    EXPECT_TRUE(PageFileExists(pageId, pfkOriginal)) << "the removal can be undone";
    Undo().Undo();
    expectRestored();
    EXPECT_TRUE(Ws().GetChild(1)->IsSelected());
    Undo().Redo();
    EXPECT_EQ(Ws().GetChildCount(), 2);
    Undo().Undo();
    expectRestored();
}

TEST_F(Workspace, RemoveBatch_SelectsANeighbourOfTheSameTypeWhenFiltered) {
    CBatchType& invoices = AddType(u"Invoices");
    CBatch& a = AddBatch("a");
    CBatch& other = *Ws().NewBatch(&a, {}, -1, nullptr, u"plain", std::nullopt, nullptr, true);
    // The order is now a, plain and b, with c added next. Only b has the Invoices type; the others
    // have the default one.
    CBatch& b =
        *Ws().NewBatch(&other, invoices.UID, -1, nullptr, u"b", std::nullopt, nullptr, true);
    CBatch& c = *Ws().NewBatch(&b, {}, -1, nullptr, u"c", std::nullopt, nullptr, true);
    (void)c;
    Ws().SelectItem(&a, false, false);
    Owner.BatchTypeFilterOn = true;
    // The current batch goes away, and with the filter on its successor must have the same type,
    // which "plain" has.
    Ws().RemoveBatch(a, false);
    EXPECT_EQ(Ws().GetCurrentBatch(), &other) << "the next default-type batch";
    Ws().RemoveBatch(b, false);
    EXPECT_EQ(Ws().GetCurrentBatch(), &other) << "no other batch of b's type to select";
    Owner.BatchTypeFilterOn = false;
    // Only "plain" and c are left. The two calls differ in the last argument alone: true yields c,
    // false yields no batch.
    EXPECT_EQ(SelectBatchAfterRemoval(other, false, true), Ws().GetLastBatch());
    EXPECT_EQ(SelectBatchAfterRemoval(other, false, false), nullptr);
}

TEST_F(Workspace, RemoveBatch_RefusesLockedBatches) {
    CBatch& batch = AddBatch("b");
    CPage& page = AddPage(batch);
    // One locked page is enough to make the whole batch refuse removal.
    page.Lock();
    EXPECT_CHECK_ERROR(Ws().RemoveBatch(batch, false), ERR_PL_REMOVING_LOCKED_ITEMS);
    EXPECT_EQ(Ws().GetChildCount(), 1);
    page.Unlock();
}

TEST_F(Workspace, NewBatch_TakesTheTypesParametersAndAsksOnlyForEditableOnes) {
    CBatchType& type = AddType(u"Forms");
    type.SeparationOptions.BatchPriority = prLowest;
    type.RegistrationParameters.SetSize(1);
    type.RegistrationParameters[0].Value = u"<D>";
    // A read-only parameter leaves the user nothing to enter, so the batch is created without the
    // dialog, and the macro in the value is expanded.
    type.RegistrationParameters[0].IsReadOnly = true;
    CBatch* fixed = Ws().NewBatch(nullptr, type.UID, -1, nullptr, {}, std::nullopt, nullptr, true);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(Owner.RegParamsDialogCalls, 0);
    EXPECT_EQ(fixed->GetPriority(), prLowest);
    EXPECT_NE(fixed->GetRegistrationParams()[0].Value, u"<D>") << "macros filled in";
    EXPECT_TRUE(LogHas(VObj::GetMessageText(MSG_PL_LOG_CREATE_BATCH, fixed->GetName()).ToUtf8()));

    // Now the parameter can be edited and the dialog is called. No dialog function has been set
    // yet, which counts as a refusal: no batch, no undo step and no log line.
    type.RegistrationParameters[0].IsReadOnly = false;
    int steps = Undo().GetUndoCount();
    std::string log = FileSystem::ReadFileBytes(GetLogFolderFilePath(LogFileName));
    EXPECT_EQ(Ws().NewBatch(nullptr, type.UID, -1, nullptr, {}, std::nullopt, nullptr, true),
              nullptr);
    EXPECT_EQ(Owner.RegParamsDialogCalls, 1);
    EXPECT_EQ(Ws().GetChildCount(), 1);
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(FileSystem::ReadFileBytes(GetLogFolderFilePath(LogFileName)), log);

    // Fills in the value and returns true, which accepts the dialog and lets the batch be created.
    Owner.RegParamsDialog = [](CRegistrationParams& params) {
        params[0].Value = u"entered";
        return true;
    };
    // The priority given here wins over the type's prLowest.
    CBatch* asked = Ws().NewBatch(nullptr, type.UID, -1, nullptr, u"taken", prHigh, nullptr, true);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->GetRegistrationParams()[0].Value, u"entered");
    EXPECT_EQ(asked->GetPriority(), prHigh);
    // A given name is used as it is, even when another batch bears it.
    EXPECT_EQ(
        Ws().NewBatch(nullptr, {}, -1, nullptr, u"taken", std::nullopt, nullptr, true)->GetName(),
        u"taken");
    // One undo step per new batch.
    Undo().Undo();
    // Three batches were created, the refused one not counting, so undoing the last leaves two.
    EXPECT_EQ(Ws().GetChildCount(), 2);
}

// Starts with "source" before "target", "source" current and an empty undo history, so the counts
// in the tests cover their own steps only.
class MoveItems : public CWorkspaceFixture {
protected:
    void SetUp() override {
        CWorkspaceFixture::SetUp();
        Source = &AddBatch("source");
        Target = &AddBatch("target", Source);
        Ws().SelectItem(Source, false, false);
        Undo().Clear();
    }
    void Move(const CWorkspaceItemList& items, CWorkspaceItem* target, bool into) {
        // Whatever a move records, such as parameters, position and name, lands in one group that
        // a single undo reverses.
        CUndoGroupScope group(Undo());
        Ws().MoveItems(items, target, into, false);
    }
    CBatch* Source = nullptr;
    CBatch* Target = nullptr;
};

TEST_F(MoveItems, OntoOneOfThemselves_GoesAfterThePreviousSiblingOrStaysFirst) {
    CDocument& document = AddDocument(*Source, "d");
    CPage& p0 = AddPage(document);
    CPage& p1 = AddPage(document);
    CPage& p2 = AddPage(document);
    std::string before = Tree(*Source);
    // The target p2 is itself being moved, and so is p1 before it, so the pages go in after p0 and
    // the order stays p0, p1, p2.
    Move({&p1, &p2}, &p2, false);
    EXPECT_EQ(Tree(*Source), before);
    // Nothing precedes p0, so there is no sibling to go after.
    Move({&p0, &p1}, &p0, false);
    EXPECT_EQ(Tree(*Source), before) << "first children go in as first children again";
}

TEST_F(MoveItems, DocumentToAnotherBatch_TakesItsTypesParametersAndAFreeName) {
    CBatchType& type = *Ws().GetBatchTypes().Add(std::make_unique<CBatchType>(), false);
    type.DocumentRegistrationParameters.SetSize(1);
    type.DocumentRegistrationParameters[0].Name = u"target param";
    // Gives the target batch document parameters that differ from those of the moved document, so
    // it shows which set the document ends up with.
    Target->ChangeType(type.UID, nullptr);
    CDocument& moved = AddDocument(*Source, "invoice");
    AddPage(moved);
    moved.GetRegistrationParams().SetSize(1);
    moved.GetRegistrationParams()[0].Name = u"source param";
    // Occupies the name in the target batch, which makes the moved document become "invoice 1".
    AddDocument(*Target, "invoice");
    Undo().Clear();

    Move({&moved}, Target->Last(), false);
    EXPECT_EQ(moved.GetBatch(), Target);
    EXPECT_EQ(moved.GetName(), u"invoice 1");
    EXPECT_EQ(moved.GetRegistrationParams()[0].Name, u"target param");
    EXPECT_EQ(Ws().GetCurrentBatch(), Target);
    EXPECT_EQ(Undo().GetUndoCount(), 1);
    EXPECT_EQ(Undo().GetLastUndoGroup()->GetChildCount(), 3) << "parameters, move, rename";

    // The same document object travels back and forth, so the reference still serves after undo
    // and redo.
    Undo().Undo();
    EXPECT_EQ(moved.GetBatch(), Source);
    EXPECT_EQ(moved.GetName(), u"invoice");
    EXPECT_EQ(moved.GetRegistrationParams()[0].Name, u"source param");
    Undo().Redo();
    EXPECT_EQ(moved.GetName(), u"invoice 1");
}

TEST_F(MoveItems, DocumentInsideItsBatch_KeepsNameAndParameters) {
    CDocument& a = AddDocument(*Source, "a");
    CDocument& b = AddDocument(*Source, "b");
    a.GetRegistrationParams().SetSize(1);
    // The document goes from index 0 to index 1 of the same batch, where its own name is no clash
    // and its parameters are not replaced.
    Move({&a}, &b, false);
    EXPECT_EQ(Tree(*Source), "b[] a[]");
    EXPECT_EQ(a.GetName(), u"a");
    EXPECT_EQ(a.GetRegistrationParams().Size(), 1);
    EXPECT_EQ(a.GetIndex(), 1);
}

TEST_F(MoveItems, PagesOutOfADocument_ReportItAndLeaveItEmpty) {
    CDocument& document = AddDocument(*Source, "d");
    CPage& page = AddPage(document);
    CPage& loose = AddPage(*Target);
    Owner.TakeEvents();
    Move({&page}, &loose, false);
    // The document stays although its last page has left.
    EXPECT_EQ(Tree(*Source), "d[]");
    EXPECT_EQ(Tree(*Target), Id(loose) + " " + Id(page));
    Events events = Owner.TakeEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "Changed Document:d"), events.end());
    // Ordinals count from zero, so the page behind "loose" has 1.
    EXPECT_EQ(page.GetOrdinal(), 1);
}

TEST_F(MoveItems, Refusals_ComeBeforeAnyChange) {
    CDocument& document = AddDocument(*Source, "d");
    CPage& page = AddPage(document);
    CPage& other = AddPage(*Target);
    Undo().Clear();
    std::string tree = WorkspaceTree();
    page.Lock();
    // The lock is checked before anything is moved, so the unlocked page can be used again in the
    // next refusals.
    EXPECT_CHECK_ERROR(Move({&page}, &other, false), ERR_PL_REMOVING_LOCKED_ITEMS);
    page.Unlock();
    // A document cannot go into a document, nor after a page inside one.
    EXPECT_THROW(Move({&document}, Target->First(), true), VObj::CInternalError);
    EXPECT_THROW(Move({&document}, &page, false), VObj::CInternalError);
    // Batches are not accepted as items to move.
    EXPECT_THROW(Move({Source}, Target, false), VObj::CInternalError);
    EXPECT_EQ(WorkspaceTree(), tree);
    // Each refused move had opened an undo group. A group in which nothing was recorded must not
    // leave a step behind.
    EXPECT_EQ(Undo().GetUndoCount(), 0);
}

TEST_F(MoveItems, MarkedItem_EmptiesTheWorkspaceClipboard) {
    CPage& page = AddPage(*Source);
    CPage& other = AddPage(*Source);
    Ws().SelectItem(&page, false, false);
    Ws().CopyItems();
    // Moving a page that was not copied leaves the clipboard alone; moving the copied one empties
    // it and clears the page's own mark.
    Move({&other}, Target, true);
    EXPECT_EQ(Ws().GetClipboardCount(), 1);
    Move({&page}, Target, true);
    EXPECT_EQ(Ws().GetClipboardCount(), 0);
    EXPECT_EQ(page.GetClipboardState(), csNone);
}

} // namespace

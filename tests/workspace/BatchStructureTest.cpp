/*
 * Exercises a batch's tree of loose pages and documents: insertion, removal, navigation, numbering
 * and locking, and the undo steps these edits leave behind. The fixture starts each test with one
 * selected batch, an empty undo history and no waiting events, so the counts a test expects come
 * from its own edits. Tests that build a tree first often clear the history again before the edit
 * under test. Trees are compared as text, which checks order, nesting and numbering with one
 * string and needs no pointers to items that an undo may have replaced.
 */
#include "WorkspaceFixture.h"

#include "resources/messages/workspace.h"
#include "workspace/StructureUndoEvents.h"

#include <string>
#include <vector>

namespace {

class BatchStructure : public CWorkspaceFixture {
protected:
    // Selecting comes before the two clearing calls, so neither adding nor selecting the batch
    // shows up in a test's undo count or events.
    void SetUp() override {
        CWorkspaceFixture::SetUp();
        Batch = &AddBatch("batch");
        Ws().SelectItem(Batch, false, false);
        Undo().Clear();
        Owner.TakeEvents();
    }
    // Builds one insertion record with a fresh serial, by which the document can be found again
    // after undo and redo. An empty position chains the record to the one before it; otherwise
    // firstChild chooses between going inside the item at that position and going after it.
    CDocumentInsertInfo Record(const char* name, TItemPosition position, bool firstChild) {
        CDocumentInsertInfo record;
        record.Serial = Ws().NextDocumentSerial();
        record.Name = name;
        record.Barcode = u"code";
        record.Position = position;
        record.FirstChild = firstChild;
        return record;
    }
    // Follows the batch's own document chain and prints each name with its stored index, such as
    // "first:0 last:1". A wrong link and a stale index therefore both change the text. Loose pages
    // do not appear.
    std::string Names() {
        std::string text;
        for (CDocument* d = Batch->GetFirstDocument(); d; d = Batch->GetNextDocument(*d))
            text += (text.empty() ? "" : " ") + d->GetName().ToUtf8() + ":" +
                    std::to_string(d->GetIndex());
        return text;
    }
    // Does the same for pages, including those inside documents, because the page chain runs
    // through the whole tree and ordinals count across it.
    std::string Ordinals() {
        std::string text;
        for (CPage* p = Batch->GetFirstPage(); p; p = Batch->GetNextPage(*p))
            text += (text.empty() ? "" : " ") + Id(*p) + ":" + std::to_string(p->GetOrdinal());
        return text;
    }

    CBatch* Batch = nullptr;
};

TEST_F(BatchStructure, InsertDocuments_ChainedRecords_GoInARowAndComeBackInOneStep) {
    CDocument& first = AddDocument(*Batch, "first");
    CDocument& last = AddDocument(*Batch, "last");
    Undo().Clear();
    VObj::CArray<CDocumentInsertInfo> records;
    records.Add(Record("a", first.GetPosition(), false));
    // Only the first record names a place. This one follows "a" and the next follows "b", so the
    // three land between "first" and "last" in record order.
    records.Add(Record("b", {}, false));
    records.Add(Record("c", {}, false));
    VObj::CArray<CDocument*> inserted;
    Batch->InsertDocuments(records, inserted, nullptr, false);
    EXPECT_EQ(Names(), "first:0 a:1 b:2 c:3 last:4");
    EXPECT_EQ(Undo().GetUndoCount(), 1);
    // The undo takes the inserted documents out of the tree, so "b" is remembered by serial and
    // not by pointer. The redo has to bring back the same serial, name and barcode.
    int32_t serialB = inserted[1]->GetSerial();

    Undo().Undo();
    EXPECT_EQ(Names(), "first:0 last:1");
    Undo().Redo();
    EXPECT_EQ(Names(), "first:0 a:1 b:2 c:3 last:4");
    ASSERT_NE(Batch->FindDocument(serialB), nullptr);
    EXPECT_EQ(Batch->FindDocument(serialB)->GetName(), u"b");
    EXPECT_EQ(Batch->FindDocument(serialB)->GetBarcode(), u"code");
    (void)last;
}

TEST_F(BatchStructure, InsertDocuments_BadRecords_AreInternalErrorsThatLeaveNothing) {
    CDocument& document = AddDocument(*Batch, "doc");
    CPage& page = AddPage(document);
    Undo().Clear();
    // Each case spoils one record in a different way. Documents can only stand directly in the
    // batch, so a place inside a document or beside the batch itself is refused like a target that
    // does not exist.
    struct {
        const char* Name;
        TItemPosition Position;
        bool FirstChild;
    } cases[] = {
        {"chained first record", {}, false},
        {"after a page inside a document", page.GetPosition(), false},
        {"after the batch", Batch->GetPosition(), false},
        {"first child of a document", document.GetPosition(), true},
        {"missing target", {0, 999, -1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        VObj::CArray<CDocumentInsertInfo> records;
        // A valid record goes first, so the call meets the bad one only as the second. "ok" must
        // still be missing from the tree afterwards: the call inserts all records or none.
        records.Add(Record("ok", Batch->GetPosition(), true));
        records.Add(Record("bad", c.Position, c.FirstChild));
        // An empty position is legal behind another record. With "ok" taken away, the chained
        // record becomes the first and has nothing to follow.
        if (c.Position == TItemPosition()) // the chain needs no first record
            records.DeleteAt(0);
        VObj::CArray<CDocument*> inserted;
        EXPECT_THROW(Batch->InsertDocuments(records, inserted, nullptr, false),
                     VObj::CInternalError);
        EXPECT_TRUE(inserted.IsEmpty());
        EXPECT_EQ(Tree(*Batch), "doc[" + Id(page) + "]");
        EXPECT_EQ(Undo().GetUndoCount(), 0);
    }
}

TEST_F(BatchStructure, InsertPage_AtTheFront_RenumbersAndAnnouncesEveryPage) {
    AddPages(*Batch, 2);
    CPage* second = Batch->GetLastPage();
    Owner.TakeEvents();
    CPage& front = Batch->InsertPage(*Batch, true, -1, 0, NewImageId(), {});
    EXPECT_EQ(Ordinals(),
              Id(front) + ":0 " + Id(*Batch->GetNextPage(front)) + ":1 " + Id(*second) + ":2");
    // The new page takes ordinal 0 and the two older ones move from 0 and 1 to 1 and 2. All three
    // count as changed, and one notice lists them in tree order.
    std::vector<std::string> changed = Owner.TakeEvents("Changed Page");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], "Changed Page:" + Id(front) + "," + Id(*Batch->GetNextPage(front)) + "," +
                              Id(*second));
}

TEST_F(BatchStructure, PageInsertions_MergeIntoOneEventInsideAGroup) {
    CDocument& document = AddDocument(*Batch, "doc");
    Undo().Clear();
    {
        // The group closes at the end of the braces, which is why the counts are read after them.
        // Within it, a loose page and a page inside a document share one event.
        CUndoGroupScope group(Undo());
        AddPage(*Batch);
        AddPage(document);
    }
    ASSERT_EQ(Undo().GetUndoCount(), 1);
    EXPECT_EQ(Undo().GetLastUndoGroup()->GetChildCount(), 1);
    {
        CUndoGroupScope group(Undo());
        // A page and a document do not merge, so this group holds two events.
        AddPage(*Batch);
        AddDocument(*Batch, "other");
    }
    EXPECT_EQ(Undo().GetLastUndoGroup()->GetChildCount(), 2) << "pages, then documents";
    // One undo for each group leaves only "doc", which was added before the history was cleared.
    Undo().Undo();
    Undo().Undo();
    EXPECT_EQ(Tree(*Batch), "doc[]");
}

TEST_F(BatchStructure, RemoveItems_OfTwoMiddleDocuments_UndoPutsThemBackWithEverything) {
    CDocument& first = AddDocument(*Batch, "first");
    CDocument& second = AddDocument(*Batch, "second");
    CDocument& third = AddDocument(*Batch, "third");
    AddDocument(*Batch, "fourth");
    AddPages(second, 2);
    AddPage(third);
    CRegistrationParam param;
    param.Name = u"customer";
    param.Value = u"42";
    second.GetRegistrationParams().Add(param);
    AddPage(first);
    std::string before = Tree(*Batch);
    int32_t serial = second.GetSerial();

    // The focus moves to the document that followed the removed ones, and the remaining indexes
    // close up from 0 and 3 to 0 and 1.
    Batch->RemoveItems({&second, &third}, false);
    EXPECT_EQ(Names(), "first:0 fourth:1");
    EXPECT_EQ(Ws().GetCurrentItem()->GetDisplayName(), u"fourth");
    Undo().Undo();
    EXPECT_EQ(Tree(*Batch), before);
    EXPECT_EQ(Names(), "first:0 second:1 third:2 fourth:3");
    // The lookup goes by serial because the references taken before the removal need not name the
    // restored document.
    CDocument* back = Batch->FindDocument(serial);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetRegistrationParams().Size(), 1);
    EXPECT_EQ(back->GetRegistrationParams()[0].Value, u"42");
}

TEST_F(BatchStructure, RemoveItems_OnlyLoosePage_FocusesTheBatch) {
    CPage& page = AddPage(*Batch);
    Ws().SelectItem(&page, false, false);
    // With no sibling left to take the focus, the batch itself becomes current and selected.
    Batch->RemoveItems({&page}, false);
    EXPECT_EQ(Ws().GetCurrentItem(), Batch);
    EXPECT_TRUE(Batch->IsSelected());
}

TEST_F(BatchStructure, RemoveItems_GivenOutOfOrder_StillComeBackInOrder) {
    AddPages(*Batch, 4);
    std::string before = Tree(*Batch);
    CPage* p1 = Batch->GetNextPage(*Batch->GetFirstPage());
    CPage* p2 = Batch->GetNextPage(*p1);
    // The two middle pages are passed in reverse, so the undo cannot rely on the argument order to
    // rebuild the tree.
    Batch->RemoveItems({p2, p1}, true);
    Undo().Undo();
    EXPECT_EQ(Tree(*Batch), before);
}

TEST_F(BatchStructure, RemoveItems_RefusedForLockedItemsAndWhileExporting) {
    CDocument& document = AddDocument(*Batch, "doc");
    CPage& page = AddPage(document);
    Undo().Clear();
    page.Lock();
    // The lock sits on the page while the call names only its document, so the check has to look
    // inside the items given.
    EXPECT_CHECK_ERROR(Batch->RemoveItems({&document}, false), ERR_PL_REMOVING_LOCKED_ITEMS);
    // Unlocking first leaves the export stage as the only reason for the next refusal.
    page.Unlock();
    Batch->SetExportStage(esProcess);
    EXPECT_CHECK_ERROR(Batch->RemoveItems({&document}, false), ERR_PL_MODIFY_EXPORTING_BATCH);
    EXPECT_EQ(Tree(*Batch), "doc[" + Id(page) + "]");
    EXPECT_EQ(Undo().GetUndoCount(), 0);
    // The batch is still in esProcess, yet an empty list gives an internal error and not the
    // export refusal: it is a caller's mistake, not a state the user can meet.
    EXPECT_THROW(Batch->RemoveItems({}, false), VObj::CInternalError);
}

TEST_F(BatchStructure, RemovedPage_KeepsItsFilesUntilItsEventIsDropped) {
    CPage& page = AddPage(*Batch);
    int32_t id = page.GetId();
    Batch->RemoveItems({&page}, true);
    // The history already holds the page's insertion and its removal. MaxGroups - 1 more steps
    // make one too many, which pushes out the insertion and leaves the removal as the oldest step.
    // The next document then pushes out the removal, and only that frees the files and the image
    // id.
    for (int i = 0; i < CUndoStack::MaxGroups - 1; ++i)
        AddDocument(*Batch, "d");
    EXPECT_TRUE(PageFileExists(id, pfkOriginal)) << "the removal can still be undone";
    AddDocument(*Batch, "d");
    EXPECT_FALSE(PageFileExists(id, pfkOriginal));
    EXPECT_FALSE(Ws().IsImageIdInUse(id));
}

TEST_F(BatchStructure, UndoneInsertion_LosesItsFilesWithTheRedoStep) {
    CPage& page = AddPage(*Batch);
    int32_t id = page.GetId();
    Undo().Undo();
    EXPECT_TRUE(PageFileExists(id, pfkOriginal)) << "the insertion can be redone";
    Undo().Redo();
    EXPECT_EQ(Batch->FindPage(id)->GetId(), id);
    // Undone once more, the insertion exists only as a redo step. The new edit below discards that
    // step, and the page's files go with it.
    Undo().Undo();
    AddDocument(*Batch, "new edit");
    EXPECT_FALSE(PageFileExists(id, pfkOriginal));
}

TEST_F(BatchStructure, SharedRawFile_GoesOnlyWithTheLastPageUsingIt) {
    int32_t raw = Ws().AllocateRawImageId(2);
    WritePageFile(raw, pfkRaw);
    // Both pages refer to the same raw image, at raw indexes 0 and 1, but each has its own image
    // id.
    CPage& a = Batch->InsertPage(*Batch, true, raw, 0, Ws().AllocateImageId(), {});
    CPage& b = Batch->InsertPage(a, false, raw, 1, Ws().AllocateImageId(), {});
    Batch->RemoveItems({&a}, true);
    // Clearing drops the removal event, the point at which files may be deleted. The raw file
    // stays because the second page still refers to it.
    Undo().Clear();
    EXPECT_TRUE(PageFileExists(raw, pfkRaw));
    Batch->RemoveItems({&b}, true);
    Undo().Clear();
    EXPECT_FALSE(PageFileExists(raw, pfkRaw));
}

TEST_F(BatchStructure, Navigation_WalksPagesAndDocumentsInTreeOrder) {
    // p0 D1[] D2[p1 p2] p3 D3[] D4[p4]
    CPage& p0 = AddPage(*Batch);
    CDocument& d1 = AddDocument(*Batch, "d1");
    CDocument& d2 = AddDocument(*Batch, "d2");
    CPage& p1 = AddPage(d2);
    CPage& p2 = AddPage(d2);
    CPage& p3 = AddPage(*Batch);
    CDocument& d3 = AddDocument(*Batch, "d3");
    CDocument& d4 = AddDocument(*Batch, "d4");
    CPage& p4 = AddPage(d4);

    EXPECT_EQ(Batch->GetFirstPage(), &p0);
    EXPECT_EQ(Batch->GetLastPage(), &p4);
    EXPECT_EQ(Batch->GetNextPage(p0), &p1) << "empty document skipped";
    EXPECT_EQ(Batch->GetNextPage(d1), &p1);
    EXPECT_EQ(Batch->GetNextPage(p2), &p3);
    EXPECT_EQ(Batch->GetNextPage(d3), &p4);
    EXPECT_EQ(Batch->GetNextPage(p4), nullptr);
    EXPECT_EQ(Batch->GetPreviousPage(p1), &p0);
    EXPECT_EQ(Batch->GetPreviousPage(p3), &p2);
    // Going back from a document starts before the document, whereas going forward from one starts
    // with its own pages.
    EXPECT_EQ(Batch->GetPreviousPage(d2), &p0) << "a document never answers its own page";
    EXPECT_EQ(Batch->GetPreviousPage(p0), nullptr);
    // For a page inside a document, the previous document is the one that holds it and the next is
    // the one after that. For the loose page p3 it is simply the nearest on either side.
    EXPECT_EQ(Batch->GetPreviousDocument(p2), &d2);
    EXPECT_EQ(Batch->GetNextDocument(p2), &d3);
    EXPECT_EQ(Batch->GetPreviousDocument(p3), &d2);
    EXPECT_EQ(Batch->GetFirstDocument(), &d1);
    EXPECT_EQ(Batch->GetLastDocument(), &d4);
    EXPECT_EQ(Batch->GetDocumentCount(), 4);
    EXPECT_EQ(Batch->GetPageCount(), 5);
    // p4 is the only page of its document but the fifth of the batch, hence ordinal 4. The index
    // of d4 counts documents only.
    EXPECT_EQ(p4.GetOrdinal(), 4);
    EXPECT_EQ(d4.GetIndex(), 3);
    EXPECT_TRUE(Batch->HasDocumentNamed(u"d3"));
    EXPECT_FALSE(Batch->HasDocumentNamed(u"D3"));
    // The batch is the root of the walk and not a place in it, so it is refused as a starting
    // point.
    EXPECT_THROW(Batch->GetNextPage(*Batch), VObj::CInternalError);
}

TEST_F(BatchStructure, RemoveEmptyDocuments_WaitsForTheStateLock) {
    AddDocument(*Batch, "empty");
    CDocument& full = AddDocument(*Batch, "full");
    AddPage(full);
    {
        // While the lock is held, the clean-up returns false and removes nothing. A second lock
        // cannot be attached to the same batch meanwhile.
        CBatchStateLock lock(*Batch);
        EXPECT_FALSE(Batch->RemoveEmptyDocuments(false, true));
        CBatchStateLock second;
        EXPECT_THROW(second.Attach(Batch), VObj::CInternalError);
    }
    EXPECT_EQ(Batch->GetDocumentCount(), 2);
    EXPECT_TRUE(Batch->RemoveEmptyDocuments(false, true));
    EXPECT_EQ(Names(), "full:0");
    // The documents and the page added above had left undo steps, so zero shows that the removal
    // emptied the history.
    EXPECT_EQ(Undo().GetUndoCount(), 0) << "the history was cleared";
}

TEST_F(BatchStructure, StateLock_ReleaseTwiceIsHarmless) {
    CBatchStateLock lock;
    lock.Attach(Batch);
    EXPECT_TRUE(Batch->IsStateLocked());
    lock.Release();
    lock.Release();
    EXPECT_FALSE(Batch->IsStateLocked());
    // A lock that was released may be attached again, but only to a real batch.
    EXPECT_THROW(lock.Attach(nullptr), VObj::CInternalError);
}

TEST_F(BatchStructure, RemoveMissingPages_DropsPagesWithoutFilesAndTheirLonelyDocument) {
    CDocument& lonely = AddDocument(*Batch, "lonely");
    CPage& gone = AddPage(lonely);
    CDocument& shared = AddDocument(*Batch, "shared");
    CPage& goneToo = AddPage(shared);
    CPage& kept = AddPage(shared);
    int32_t raw = Ws().AllocateRawImageId(1);
    WritePageFile(raw, pfkRaw);
    // This page gets an image id and a raw file, but no original is written for it here. The raw
    // file alone is enough to keep it.
    CPage& rawOnly = Batch->InsertPage(*Batch->Last(), false, raw, 0, Ws().AllocateImageId(), {});
    VObj::FileSystem::Remove(GetPageFilePath(gone.GetId(), pfkOriginal));
    VObj::FileSystem::Remove(GetPageFilePath(goneToo.GetId(), pfkOriginal));

    // The result tells whether anything was removed, so the second call, which finds every
    // remaining page backed by a file, returns false.
    EXPECT_TRUE(Batch->RemoveMissingPages(true));
    EXPECT_EQ(Tree(*Batch), "shared[" + Id(kept) + "] " + Id(rawOnly));
    EXPECT_FALSE(Batch->RemoveMissingPages(true));
}

TEST_F(BatchStructure, CompareDocumentsByIndex_NeverAnswersEqual) {
    CDocument& a = AddDocument(*Batch, "a");
    CDocument& b = AddDocument(*Batch, "b");
    CDocument* pa = &a;
    CDocument* pb = &b;
    EXPECT_EQ(CompareDocumentsByIndex(pa, pb), -1);
    EXPECT_EQ(CompareDocumentsByIndex(pb, pa), 1);
    // Anything that is not strictly before the other answers 1, even a document compared with
    // itself, so 0 cannot be used as a test for equality.
    EXPECT_EQ(CompareDocumentsByIndex(pa, pa), 1);
}

TEST_F(BatchStructure, ItemsRemoveEvents_OfTwoBatches_StayApart) {
    CBatch& other = AddBatch("other", Batch);
    Undo().Clear();
    {
        CUndoGroupScope group(Undo());
        AddPage(*Batch);
        AddPage(other);
    }
    // Two page insertions in one group would merge if they were in the same batch. Each event
    // belongs to a single batch, so here they stay two, and one undo reverts both.
    EXPECT_EQ(Undo().GetLastUndoGroup()->GetChildCount(), 2);
    Undo().Undo();
    EXPECT_EQ(Batch->GetPageCount(), 0);
    EXPECT_EQ(other.GetPageCount(), 0);
}

} // namespace

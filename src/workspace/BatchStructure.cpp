// Inserting, removing, finding and walking the documents and pages of a
// batch.
#include "workspace/Batch.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/workspace.h"
#include "workspace/Document.h"
#include "workspace/Page.h"
#include "workspace/StructureUndoEvents.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Null counts as "no", so the results of Parent(), Next() and Prev() can be tested without a check
// of their own.
bool IsDocument(const CWorkspaceItem* item) {
    return item && item->GetKind() == ikDocument;
}

bool IsPage(const CWorkspaceItem* item) {
    return item && item->GetKind() == ikPage;
}

// The workspace's notifications take lists of the base item type, so the typed arrays are copied
// pointer by pointer, in the same order.
template <typename T>
CWorkspaceItemList ToItemList(const VObj::CArray<T*>& items) {
    CWorkspaceItemList list;
    for (T* item : items)
        list.Add(item);
    return list;
}

// Several pages of one document would otherwise name it several times in the list that is sorted
// and announced.
void AddOnce(VObj::CArray<CDocument*>& documents, CDocument* document) {
    if (!documents.Contains(document))
        documents.Add(document);
}

// Takes inserted items out again when an insertion fails half-way, before
// anybody was told of them.
template <typename T>
void RollBack(CBatch& batch, VObj::CArray<T*>& inserted) {
    // Goes from the newest insertion back to the oldest. Each item leaves the index before it
    // leaves the tree, and the out list ends empty, as the caller handed it over.
    for (int i = inserted.Size() - 1; i >= 0; --i) {
        batch.UnregisterItem(*inserted[i]);
        inserted[i]->Detach();
    }
    inserted.RemoveAll();
}

} // namespace

// Positions are resolved against the tree as it stands at this moment, with the earlier records of
// the same call already inserted. The batch itself is a valid answer, since its GetBatch gives
// itself; whether the kind of target fits is checked by the two insert methods.
CWorkspaceItem& CBatch::FindInsertTarget(const TItemPosition& position,
                                         CWorkspaceItem* previousInserted) const {
    if (position.BatchIndex == -1) {
        // The first record of a call has no predecessor, so it must carry a real position.
        VOBJ_VERIFY(previousInserted);
        return *previousInserted;
    }
    CWorkspaceItem* target = GetWorkspaceRef().GetItemAt(position);
    VOBJ_VERIFY(target && target->GetKind() != ikWorkspace && target->GetBatch() == this);
    return *target;
}

// Works in two phases. The loop places and indexes the documents one by one and can be rolled
// back; only after it are listeners told, indices renumbered and the undo event pushed. Anything
// that can fail because of a record therefore belongs inside the try block.
void CBatch::InsertDocuments(const VObj::CArray<CDocumentInsertInfo>& records,
                             VObj::CArray<CDocument*>& inserted,
                             VObj::CArray<VObj::CUnicodeString>* reservedNames, bool quiet) {
    // The out list must start empty because its last entry serves as the previous record's item
    // and RollBack removes everything it holds.
    VOBJ_VERIFY(!records.IsEmpty() && inserted.IsEmpty());
    CheckNotExporting();
    CWorkspace& workspace = GetWorkspaceRef();
    try {
        for (const CDocumentInsertInfo& record : records) {
            VOBJ_VERIFY(record.Serial != -1);
            CWorkspaceItem& target =
                FindInsertTarget(record.Position, inserted.IsEmpty() ? nullptr : inserted.Last());
            // A document goes first into the batch or after one of its
            // direct children.
            VOBJ_VERIFY(record.FirstChild ? &target == this : target.Parent() == this);
            // While the undo stack is busy the recorded name is used exactly as it is, and the
            // reserved names are not consulted. Otherwise MakeDocumentName settles the name, with
            // no previous item when the document goes first.
            VObj::CUnicodeString name =
                workspace.GetUndoStack().IsBusy()
                    ? record.Name
                    : MakeDocumentName(record.FirstChild ? nullptr : &target, record.Barcode,
                                       record.Name, reservedNames);
            auto document = std::make_unique<CDocument>(record.Serial, name, record.Priority,
                                                        record.Barcode, record.RegistrationParams);
            CDocument& placed = record.FirstChild ? AddFirst(std::move(document))
                                                  : target.InsertNext(std::move(document));
            RegisterItem(placed);
            inserted.Add(&placed);
        }
    } catch (...) {
        RollBack(*this, inserted);
        throw;
    }
    VOBJ_VERIFY(inserted.Size() == records.Size());
    workspace.NotifyItemsInserted(ToItemList(inserted));
    RenumberDocuments();
    workspace.NotifyItemsChanged(*this);
    // Positions are read only after the last insertion, because a later record can shift an
    // earlier one. With two records that both go first in the batch, the first document lands at
    // the front and is then pushed behind the second; a position taken inside the loop would point
    // at the wrong document.
    VObj::CArray<TItemPosition> positions;
    for (CDocument* document : inserted)
        positions.Add(document->GetPosition());
    workspace.GetUndoStack().Push(
        std::make_unique<CBatchItemsRemoveEvent>(workspace, quiet, std::move(positions)));
}

// Wraps a single record around InsertDocuments, so the same checks, naming and undo step apply.
// The position is taken from the target here, so the target must already stand in this batch.
CDocument& CBatch::InsertDocument(CWorkspaceItem& target, bool firstChild, bool quiet,
                                  const VObj::CUnicodeString& barcode, TPriority priority,
                                  const CRegistrationParams& params,
                                  const VObj::CUnicodeString& name) {
    VObj::CArray<CDocumentInsertInfo> records;
    // Add answers the new size, so the first record is at 1 - 1 = 0. The reference points into the
    // array, so nothing more may be added while it is being filled.
    CDocumentInsertInfo& record = records[records.Add({}) - 1];
    record.Serial = GetWorkspaceRef().NextDocumentSerial();
    record.Name = name;
    record.Priority = priority;
    record.Barcode = barcode;
    record.RegistrationParams = params;
    record.Position = target.GetPosition();
    record.FirstChild = firstChild;
    VObj::CArray<CDocument*> inserted;
    InsertDocuments(records, inserted, nullptr, quiet);
    return *inserted[0];
}

// Follows the same two phases as InsertDocuments, and also collects the documents that received
// pages so that each is announced once.
void CBatch::InsertPages(const VObj::CArray<CPageInsertInfo>& records,
                         VObj::CArray<CPage*>& inserted, bool quiet) {
    VOBJ_VERIFY(!records.IsEmpty() && inserted.IsEmpty());
    CheckNotExporting();
    CWorkspace& workspace = GetWorkspaceRef();
    VObj::CArray<CDocument*> documents;
    try {
        for (const CPageInsertInfo& record : records) {
            VOBJ_VERIFY(record.ImageId != -1);
            CWorkspaceItem& target =
                FindInsertTarget(record.Position, inserted.IsEmpty() ? nullptr : inserted.Last());
            TItemKind kind = target.GetKind();
            // A first child goes into a document or directly into the batch. Otherwise the page
            // follows another page, or follows a document, which makes it a loose page beside that
            // document rather than a page in it.
            VOBJ_VERIFY(kind == ikDocument || kind == (record.FirstChild ? ikBatch : ikPage));
            auto page = std::make_unique<CPage>(record.RawId, record.RawIndex, record.ImageId,
                                                record.ImageRevision, record.Source);
            CPage& placed = record.FirstChild ? target.AddFirst(std::move(page))
                                              : target.InsertNext(std::move(page));
            RegisterItem(placed);
            inserted.Add(&placed);
            // A loose page has no document, so it adds nothing here.
            if (CDocument* document = placed.GetDocument())
                AddOnce(documents, document);
        }
    } catch (...) {
        RollBack(*this, inserted);
        throw;
    }
    VOBJ_VERIFY(inserted.Size() == records.Size());
    workspace.NotifyItemsInserted(ToItemList(inserted));
    RenumberPages(false);
    if (!documents.IsEmpty()) {
        // Document indices are still valid at this point, since adding pages does not move any
        // document; the sort gives the listeners tree order instead of record order.
        VObj::QuickSort(documents.GetBuffer(), documents.Size(), CompareDocumentsByIndex);
        workspace.NotifyItemsChanged(ToItemList(documents));
    }
    workspace.NotifyItemsChanged(*this);
    VObj::CArray<TItemPosition> positions;
    for (CPage* page : inserted)
        positions.Add(page->GetPosition());
    workspace.GetUndoStack().Push(
        std::make_unique<CBatchItemsRemoveEvent>(workspace, quiet, std::move(positions)));
    // The size check waits until the pages are numbered and announced and their undo event is on
    // the stack.
    for (CPage* page : inserted)
        page->CheckPageSize();
}

// Like InsertDocument, a single record passed on, but never quiet. The image revision keeps the
// record's default, and an image id of -1 is refused by InsertPages.
CPage& CBatch::InsertPage(CWorkspaceItem& target, bool firstChild, int32_t rawId, int32_t rawIndex,
                          int32_t imageId, const CPageSourceInfo& source) {
    VObj::CArray<CPageInsertInfo> records;
    CPageInsertInfo& record = records[records.Add({}) - 1];
    record.RawId = rawId;
    record.RawIndex = rawIndex;
    record.ImageId = imageId;
    record.Source = source;
    record.Position = target.GetPosition();
    record.FirstChild = firstChild;
    VObj::CArray<CPage*> inserted;
    InsertPages(records, inserted, false);
    return *inserted[0];
}

// Describes a place by what stands before it: the parent for a first child, else the previous
// sibling. With siblings A, B, C and both B and C recorded, B is stored as "after A", while C gets
// an empty position, because B will have no place of its own until it is back. FindInsertTarget
// reads that empty position as the item inserted just before.
void CBatch::RecordPlace(const CWorkspaceItem& item, const CWorkspaceItem* recordedBefore,
                         TItemPosition& position, bool& firstChild) const {
    const CWorkspaceItem* previous = item.Prev();
    firstChild = previous == nullptr;
    if (!previous)
        position = item.Parent()->GetPosition();
    else if (previous == recordedBefore)
        position = TItemPosition(); // right after the item recorded just before
    else
        position = previous->GetPosition();
}

// Must be called while the page is still in the tree, because the place is read from its siblings
// and parent.
CPageInsertInfo CBatch::RecordPage(const CPage& page, const CWorkspaceItem* recordedBefore) const {
    CPageInsertInfo record;
    record.RawId = page.GetRawId();
    record.RawIndex = page.GetRawIndex();
    record.ImageId = page.GetId();
    record.ImageRevision = page.GetImageVersion();
    record.Source = page.GetSource();
    RecordPlace(page, recordedBefore, record.Position, record.FirstChild);
    return record;
}

// Numbers the whole batch in one walk, each document before its pages. A document with two pages
// followed by a loose page gets ranks 0, 1, 2 and 3. The cost is that of the whole batch, even for
// one item.
void CBatch::SortIntoTreeOrder(CWorkspaceItemList& items) const {
    std::unordered_map<const CWorkspaceItem*, int> rank;
    int next = 0;
    for (CWorkspaceItem* child = First(); child; child = child->Next()) {
        rank[child] = next++;
        for (CWorkspaceItem* page = child->First(); page; page = page->Next())
            rank[page] = next++;
    }
    // Checked before sorting because the comparison looks ranks up with operator[], which would
    // quietly give an unknown item rank 0.
    for (CWorkspaceItem* item : items)
        VOBJ_VERIFY(rank.contains(item));
    std::sort(items.begin(), items.end(),
              [&](CWorkspaceItem* a, CWorkspaceItem* b) { return rank[a] < rank[b]; });
    // Equal items have equal rank and so end up side by side, which makes one pass over neighbours
    // enough to find a duplicate.
    VOBJ_VERIFY(std::adjacent_find(items.begin(), items.end()) == items.end());
}

// Keeps the candidate unless it is the item about to go; then takes the next of the same kind,
// else the previous one, else the parent. The item must still be attached, since its neighbours
// are looked up.
CWorkspaceItem* CBatch::PickFocusAfterRemoval(CWorkspaceItem* candidate, const CWorkspaceItem& item,
                                              bool pages) const {
    if (candidate != &item)
        return candidate;
    CWorkspaceItem* next = pages ? static_cast<CWorkspaceItem*>(GetNextPage(item))
                                 : static_cast<CWorkspaceItem*>(GetNextDocument(item));
    if (next)
        return next;
    CWorkspaceItem* previous = pages ? static_cast<CWorkspaceItem*>(GetPreviousPage(item))
                                     : static_cast<CWorkspaceItem*>(GetPreviousDocument(item));
    return previous ? previous : item.Parent();
}

// Works in a fixed order: check, sort, announce, choose the focus, record, push the undo events,
// and only then detach. Recording needs the intact tree, because each detached item would shift
// the positions of those behind it. All refusals come before the first change.
void CBatch::RemoveItems(const CWorkspaceItemList& givenItems, bool quiet) {
    VOBJ_VERIFY(!givenItems.IsEmpty());
    CheckNotExporting();
    for (CWorkspaceItem* item : givenItems)
        if (IsItemLocked(*item))
            VObj::GenerateCheck(ERR_PL_REMOVING_LOCKED_ITEMS);
    TItemKind kind = givenItems[0]->GetKind();
    VOBJ_VERIFY(kind == ikDocument || kind == ikPage);
    bool pages = kind == ikPage;
    // The records bring the items back one after the other, so they are
    // made in tree order whatever order the caller gave.
    CWorkspaceItemList items = givenItems;
    for (CWorkspaceItem* item : items)
        VOBJ_VERIFY(item->GetKind() == kind);
    SortIntoTreeOrder(items);

    CWorkspace& workspace = GetWorkspaceRef();
    // Listeners hear of the removal while the items are still attached and indexed.
    workspace.NotifyItemsRemoving(items, false);

    CWorkspaceItem* focus = nullptr;
    if (pages) {
        // After sorting, the page behind the last removed one cannot itself be among the removed,
        // nor can the one before the first. Documents are handled the same way below.
        focus = GetNextPage(*items.Last());
        if (!focus)
            focus = GetPreviousPage(*items[0]);
    } else {
        focus = GetNextDocument(*items.Last());
        if (!focus)
            focus = GetPreviousDocument(*items[0]);
    }
    if (!focus)
        focus = items[0]->Parent();

    // When documents go, their pages are restored quietly, so that only the document event has a
    // say about current item and selection.
    auto pageEvent = std::make_unique<CPagesRestoreEvent>(workspace, quiet || !pages);
    std::unique_ptr<CDocumentsRestoreEvent> documentEvent;
    if (!pages)
        documentEvent = std::make_unique<CDocumentsRestoreEvent>(workspace, quiet);
    const CWorkspaceItem* recordedPage = nullptr;
    const CWorkspaceItem* recordedDocument = nullptr;
    // The page recorded last is remembered across documents. That does no harm, as the first page
    // of a document has no previous sibling and is stored relative to its document.
    auto recordPage = [&](const CPage& page) {
        pageEvent->AddRecord(RecordPage(page, recordedPage));
        recordedPage = &page;
    };
    for (CWorkspaceItem* item : items) {
        if (pages) {
            recordPage(static_cast<CPage&>(*item));
        } else {
            const CDocument& document = static_cast<CDocument&>(*item);
            CDocumentInsertInfo record;
            record.Serial = document.GetSerial();
            record.Name = document.GetName();
            record.Priority = document.GetPriority();
            record.Barcode = document.GetBarcode();
            record.RegistrationParams = document.GetRegistrationParams();
            RecordPlace(document, recordedDocument, record.Position, record.FirstChild);
            documentEvent->AddRecord(std::move(record));
            recordedDocument = &document;
            for (CWorkspaceItem* page = document.First(); page; page = page->Next())
                recordPage(static_cast<CPage&>(*page));
        }
        // Takes the item out of the indexes only; it stays in the tree until the loop further
        // down, so the records still to be made see unchanged neighbours.
        UnregisterItem(*item);
    }
    {
        // The removal is one step even when no caller opened a group.
        CUndoGroupScope group(workspace.GetUndoStack());
        // The document event is pushed after the page event so that undoing, newest first, brings
        // the documents back before the pages that are placed in them. The page event is empty
        // when the removed documents had no pages.
        if (!pageEvent->IsEmpty())
            workspace.GetUndoStack().Push(std::move(pageEvent));
        if (documentEvent)
            workspace.GetUndoStack().Push(std::move(documentEvent));
    }

    VObj::CArray<CDocument*> touched;
    for (CWorkspaceItem* item : items) {
        focus = PickFocusAfterRemoval(focus, *item, pages);
        // The focus is a document only when no page remains and it fell back to the first page's
        // parent. If a page from elsewhere goes as well, that document no longer stands for the
        // whole removal and the batch is taken. Removing the only pages of two documents thus ends
        // on the batch.
        if (pages && IsDocument(focus) && focus != item->Parent())
            focus = focus->GetBatch();
        // The parent has to be read before Detach.
        if (pages && IsDocument(item->Parent()))
            AddOnce(touched, static_cast<CDocument*>(item->Parent()));
        item->Detach();
    }
    // Needed for documents too, since their pages leave with them and later pages move up.
    RenumberPages(false);
    if (!pages)
        RenumberDocuments();
    if (!touched.IsEmpty()) {
        VObj::QuickSort(touched.GetBuffer(), touched.Size(), CompareDocumentsByIndex);
        workspace.NotifyItemsChanged(ToItemList(touched));
    }
    workspace.NotifyItemsChanged(*this);
    if (!quiet)
        workspace.SelectItem(focus, false, false);
}

bool CBatch::RemoveEmptyDocuments(bool withoutUndo, bool clearUndo) {
    if (m_stateLocked)
        return false;
    // The documents are collected first and removed afterwards, because detaching one during the
    // walk would break the step to its next sibling.
    CWorkspaceItemList empty;
    for (CWorkspaceItem* child = First(); child; child = child->Next())
        if (IsDocument(child) && !child->HasChildren())
            empty.Add(child);
    if (empty.IsEmpty())
        return false;
    if (withoutUndo) {
        // This branch neither checks the export stage, announces anything nor renumbers; document
        // indices stay as they were until RenumberDocuments runs.
        for (CWorkspaceItem* document : empty) {
            UnregisterItem(*document);
            document->Detach();
        }
        return true;
    }
    // This way the removal can still be refused, with an error, while the batch is exporting or a
    // document is locked.
    RemoveItems(empty, true);
    if (clearUndo)
        GetWorkspaceRef().GetUndoStack().Clear();
    return true;
}

bool CBatch::RemoveMissingPages(bool withoutUndo) {
    return RemoveMissingPages(withoutUndo,
                              [](const CPage& page) { return page.HasAnyImageFile(); });
}

bool CBatch::RemoveMissingPages(bool withoutUndo,
                                const std::function<bool(const CPage&)>& hasFile) {
    CWorkspaceItemList missing;
    for (CPage* page = GetFirstPage(); page; page = GetNextPage(*page))
        if (!hasFile(*page))
            missing.Add(page);
    if (missing.IsEmpty())
        return false;
    // Like the direct branch of RemoveEmptyDocuments, this one leaves renumbering and announcing
    // to the caller.
    if (withoutUndo) {
        for (CWorkspaceItem* page : missing) {
            CWorkspaceItem* parent = page->Parent();
            // The child count is read afresh for each page. With three missing pages in a
            // three-page document, the first two go singly (count 3, then 2) and the third, at
            // count 1, takes the document with it. UnregisterItem on the document also drops that
            // last page from the index.
            CWorkspaceItem* gone =
                IsDocument(parent) && parent->GetChildCount() == 1 ? parent : page;
            UnregisterItem(*gone);
            gone->Detach();
        }
        return true;
    }
    // Only the pages go here; a document emptied by this stays in the batch.
    RemoveItems(missing, true);
    GetWorkspaceRef().GetUndoStack().Clear();
    return true;
}

// The item's id or serial is its key, so it must not change while the item is registered. Nothing
// here refuses a page id that is already present.
void CBatch::RegisterItem(CWorkspaceItem& item) {
    if (IsPage(&item)) {
        CPage& page = static_cast<CPage&>(item);
        m_pageIndex.Add(page.GetId(), &page);
        return;
    }
    VOBJ_VERIFY(IsDocument(&item));
    CDocument& document = static_cast<CDocument&>(item);
    m_documentIndex.Add(document.GetSerial(), &document);
    for (CWorkspaceItem* page = document.First(); page; page = page->Next())
        RegisterItem(*page);
}

void CBatch::UnregisterItem(CWorkspaceItem& item) {
    if (IsPage(&item)) {
        CPage* page = static_cast<CPage*>(&item);
        CPage* found = nullptr;
        // The simple case: the entry found is this page's own, or there is none and the delete has
        // nothing to do.
        if (!m_pageIndex.Lookup(page->GetId(), found) || found == page) {
            m_pageIndex.Delete(page->GetId());
            return;
        }
        // Another page has the same id (a file that named one twice, until
        // the ids are rebuilt): its entry stays.
        VObj::CArray<CPage*> others;
        // Delete takes a key and cannot choose between entries that share it. So the other pages
        // with this id are noted, every entry of the id is deleted, and the others are added back.
        // If pages P and Q both have id 7 and P goes, Q is found, both entries are cleared and Q
        // returns.
        for (int p = m_pageIndex.GetFirstPosition(); p >= 0; p = m_pageIndex.GetNextPosition(p))
            if (m_pageIndex.GetKeyAt(p) == page->GetId() && m_pageIndex.GetValueAt(p) != page)
                others.Add(m_pageIndex.GetValueAt(p));
        while (m_pageIndex.Delete(page->GetId())) {
        }
        for (CPage* other : others)
            m_pageIndex.Add(other->GetId(), other);
        return;
    }
    VOBJ_VERIFY(IsDocument(&item));
    m_documentIndex.Delete(static_cast<CDocument&>(item).GetSerial());
    for (CWorkspaceItem* page = item.First(); page; page = page->Next())
        UnregisterItem(*page);
}

// Null when the id is not indexed. Where two pages share an id, the answer is whichever entry the
// lookup meets.
CPage* CBatch::FindPage(int32_t imageId) const {
    CPage* page = nullptr;
    m_pageIndex.Lookup(imageId, page);
    return page;
}

CDocument* CBatch::FindDocument(int32_t serial) const {
    CDocument* document = nullptr;
    m_documentIndex.Lookup(serial, document);
    return document;
}

CDocument* CBatch::GetFirstDocument() const {
    for (CWorkspaceItem* child = First(); child; child = child->Next())
        if (IsDocument(child))
            return static_cast<CDocument*>(child);
    return nullptr;
}

CDocument* CBatch::GetLastDocument() const {
    for (CWorkspaceItem* child = Last(); child; child = child->Prev())
        if (IsDocument(child))
            return static_cast<CDocument*>(child);
    return nullptr;
}

// A page inside a document starts the search from that document, a loose page from itself. In the
// order D1 (p1, p2), p3, D2, the next document of D1, p1 and p3 alike is D2.
CDocument* CBatch::GetNextDocument(const CWorkspaceItem& item) const {
    VOBJ_VERIFY((IsDocument(&item) || IsPage(&item)) && item.GetBatch() == this);
    const CWorkspaceItem* start = IsDocument(item.Parent()) ? item.Parent() : &item;
    for (CWorkspaceItem* sibling = start->Next(); sibling; sibling = sibling->Next())
        if (IsDocument(sibling))
            return static_cast<CDocument*>(sibling);
    return nullptr;
}

// Not the mirror image of GetNextDocument: for a page inside a document the answer is that very
// document, as it stands before its pages in tree order.
CDocument* CBatch::GetPreviousDocument(const CWorkspaceItem& item) const {
    VOBJ_VERIFY((IsDocument(&item) || IsPage(&item)) && item.GetBatch() == this);
    if (IsDocument(item.Parent()))
        return static_cast<CDocument*>(item.Parent());
    for (CWorkspaceItem* sibling = item.Prev(); sibling; sibling = sibling->Prev())
        if (IsDocument(sibling))
            return static_cast<CDocument*>(sibling);
    return nullptr;
}

// A child that is not a page is a document, whose children are pages; empty documents are passed
// over.
CPage* CBatch::GetFirstPage() const {
    for (CWorkspaceItem* child = First(); child; child = child->Next()) {
        if (IsPage(child))
            return static_cast<CPage*>(child);
        if (child->HasChildren())
            return static_cast<CPage*>(child->First());
    }
    return nullptr;
}

CPage* CBatch::GetLastPage() const {
    for (CWorkspaceItem* child = Last(); child; child = child->Prev()) {
        if (IsPage(child))
            return static_cast<CPage*>(child);
        if (child->HasChildren())
            return static_cast<CPage*>(child->Last());
    }
    return nullptr;
}

// From a document with pages the walk enters it, so its own first page comes next. From the last
// page of a document it climbs to the document's level and goes on with the next loose page or
// non-empty document.
CPage* CBatch::GetNextPage(const CWorkspaceItem& item) const {
    VOBJ_VERIFY((IsDocument(&item) || IsPage(&item)) && item.GetBatch() == this);
    if (IsDocument(&item) && item.HasChildren())
        return static_cast<CPage*>(item.First());
    if (IsPage(item.Next()))
        return static_cast<CPage*>(item.Next());
    const CWorkspaceItem* level = IsDocument(item.Parent()) ? item.Parent() : &item;
    for (CWorkspaceItem* sibling = level->Next(); sibling; sibling = sibling->Next()) {
        if (IsPage(sibling))
            return static_cast<CPage*>(sibling);
        if (sibling->HasChildren())
            return static_cast<CPage*>(sibling->First());
    }
    return nullptr;
}

// From a document this gives the page before it, never one of its own.
CPage* CBatch::GetPreviousPage(const CWorkspaceItem& item) const {
    VOBJ_VERIFY((IsDocument(&item) || IsPage(&item)) && item.GetBatch() == this);
    if (IsPage(item.Prev()))
        return static_cast<CPage*>(item.Prev());
    const CWorkspaceItem* level = IsDocument(item.Parent()) ? item.Parent() : &item;
    for (CWorkspaceItem* sibling = level->Prev(); sibling; sibling = sibling->Prev()) {
        if (IsPage(sibling))
            return static_cast<CPage*>(sibling);
        if (sibling->HasChildren())
            return static_cast<CPage*>(sibling->Last());
    }
    return nullptr;
}

// Relies on the last document's index instead of counting: index 4 means 5 documents. It is right
// only after RenumberDocuments has followed the latest structure change; GetPageCount depends on
// RenumberPages in the same way.
int CBatch::GetDocumentCount() const {
    CDocument* last = GetLastDocument();
    return last ? last->GetIndex() + 1 : 0;
}

int CBatch::GetPageCount() const {
    CPage* last = GetLastPage();
    return last ? last->GetOrdinal() + 1 : 0;
}

bool CBatch::HasDocumentNamed(const VObj::CUnicodeString& name) const {
    for (CWorkspaceItem* child = First(); child; child = child->Next())
        if (IsDocument(child) && static_cast<CDocument*>(child)->GetName() == name)
            return true;
    return false;
}

// Only pages whose ordinal really changed are announced, in one notification after the walk, so
// listeners never see a half-numbered batch.
void CBatch::RenumberPages(bool quiet) {
    CWorkspaceItemList changed;
    for (CPage* page = GetFirstPage(); page; page = GetNextPage(*page))
        if (page->UpdateOrdinal())
            changed.Add(page);
    if (!quiet && !changed.IsEmpty())
        GetWorkspaceRef().NotifyItemsChanged(changed);
}

void CBatch::RenumberDocuments() {
    for (CDocument* document = GetFirstDocument(); document; document = GetNextDocument(*document))
        document->UpdateIndex();
}

// Two documents with equal indices would each sort after the other, so lists passed to the sort
// must hold distinct documents with current indices; AddOnce keeps duplicates out.
int CompareDocumentsByIndex(CDocument* const& first, CDocument* const& second) {
    return first->GetIndex() < second->GetIndex() ? -1 : 1;
}

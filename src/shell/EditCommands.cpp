// The commands that change the workspace's structure or pages in one
// step: import, regroup, delete, empty pages, separation, select all, the
// page operations, resolution and paste.
#include "shell/MainFrameCommands.h"

#include "foundation/PtrOwner.h"
#include "intake/PageAnalysis.h"
#include "platform/trellis/MessageBoxStyle.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/shell.h"
#include "resources/messages/windows.h"
#include "resources/messages/workspace.h"
#include "shell/CommandFrame.h"
#include "shell/CommandHelpers.h"
#include "workspace/Batch.h"
#include "workspace/BatchType.h"
#include "workspace/Document.h"
#include "workspace/ItemNames.h"
#include "workspace/Page.h"
#include "workspace/Workspace.h"

#include <algorithm>

using VObj::CUnicodeString;

namespace {

// Progress of a loop over items through the workspace's owner, ended on
// every way out.
class CProgressScope {
public:
    CProgressScope(CWorkspace& workspace, int total)
        : m_owner(workspace.GetOwner()), m_total(total) {
        Report(0);
    }
    ~CProgressScope() {
        if (m_owner)
            m_owner->EndProgress();
    }
    CProgressScope(const CProgressScope&) = delete;
    CProgressScope& operator=(const CProgressScope&) = delete;

    // Passes the done and the remaining counts, not the total: with 10 items and 3 done the owner
    // gets 3 and 7.
    void Report(int done) {
        if (m_owner)
            m_owner->SetProgress(done, m_total - done, true);
    }

private:
    IWorkspaceCallback* m_owner;
    int m_total;
};

void SortFileNames(VObj::CArray<CUnicodeString>& files) {
    std::sort(files.begin(), files.end(),
              [](const CUnicodeString& a, const CUnicodeString& b) { return a.Compare(b) < 0; });
}

// Removes the items of one batch with the batch's state held, then the
// documents the removal left empty, in the same undo step.
void RemoveItemsAndEmptyDocuments(CBatch& batch, const CWorkspaceItemList& items) {
    // The lock is released by hand, since its scope would otherwise hold the state over the
    // removal of the empty documents too.
    CBatchStateLock lock(batch);
    batch.RemoveItems(items, false);
    lock.Release();
    batch.RemoveEmptyDocuments(false, false);
}

} // namespace

// Raises a check error while the current batch is in stage esProcess; having no current batch
// passes. The commands here call it before they take the busy lock or open an undo group, so a
// refusal leaves nothing begun.
void CMainFrameCommands::CheckCurrentBatchNotExporting() {
    const CBatch* batch = m_workspace.GetCurrentBatch();
    if (batch && batch->GetExportStage() == esProcess)
        VObj::GenerateCheck(ERR_PL_MODIFY_EXPORTING_BATCH);
}

// Derives the place for new items from the first selected item, which must exist. A page gives
// itself with into false, a document or batch gives itself with into true. A container that has
// children and is collapsed in the tree gives its last child with into false. Without an owner to
// ask, a container counts as expanded.
void CMainFrameCommands::GetInsertionTarget(CWorkspaceItem*& target, bool& into) {
    target = m_workspace.GetFirstSelectedItem();
    VOBJ_VERIFY(target != nullptr);
    into = target->GetKind() != ikPage;
    IWorkspaceCallback* owner = m_workspace.GetOwner();
    if (into && target->HasChildren() && owner && !owner->IsItemExpanded(*target)) {
        target = target->Last();
        into = false;
    }
}

// Repeats one page's step until it succeeds or the user gives up on it. True means go on with the
// next page and covers success as well as a skipped failure; false comes from Abort. The step may
// run several times, so it must not leave behind anything that a second run would double.
bool CMainFrameCommands::RunPageStep(CPage& page, bool retryOnRetry,
                                     const std::function<void()>& step) {
    for (;;) {
        CUnicodeString question;
        try {
            step();
            return true;
        } catch (...) {
            // The text is built inside the handler, where the exception is still current; the user
            // is asked after the handler has ended.
            question = VObj::GetMessageText(MSG_PL_FAIL_PAGE_PROCESSING, page.GetDisplayName(),
                                            VObj::GetExceptionText(std::current_exception()));
        }
        const int answer = m_workspace.AskUser(question);
        if (answer == auAbort)
            return false;
        // With retryOnRetry, just Retry repeats the step and other answers skip the page. Without
        // it, just Ignore skips the page and answers other than Abort repeat the step.
        if (retryOnRetry ? answer != auRetry : answer == auIgnore)
            return true;
    }
}

void CMainFrameCommands::OnImportImages(int) {
    m_frame.ActivateFrame();
    CheckCurrentBatchNotExporting();
    CLock<CBoolLocker> busy(m_busy);
    CWorkspaceItem* target = nullptr;
    bool into = false;
    GetInsertionTarget(target, into);
    VObj::CArray<CUnicodeString> files;
    if (!m_frame.ChooseImageFiles(files))
        return;
    CWaitCursorScope wait(m_workspace.GetHost());
    m_frame.RedrawAll();
    if (files.IsEmpty())
        return;
    SortFileNames(files);
    m_workspace.AddImageFiles(files, target, into);
}

// Puts consecutive selected pages into a new document and keeps the page order. With pages 1 to 5
// in one document and 2 and 3 selected, page 1 stays, 2 and 3 go to the new document, and 4 and 5
// to a further one after it. If the selection starts at the document's first page, the new
// document goes before the old one, which keeps the pages that follow.
void CMainFrameCommands::OnRegroupPages(int) {
    CheckCurrentBatchNotExporting();
    VOBJ_VERIFY(IsSelectionOf(ikPage));
    CLock<CBoolLocker> busy(m_busy);
    CWaitCursorScope wait(m_workspace.GetHost());
    CUndoGroupScope undo(m_workspace.GetUndoStack());

    CWorkspaceItemList pages;
    m_workspace.GetSelectedItems(pages);
    VOBJ_VERIFY(!pages.IsEmpty() && ArePagesConsecutive(pages));
    CWorkspaceItem* parent = pages[0]->Parent();
    const bool inDocument = parent->GetKind() == ikDocument;
    const bool atStart = inDocument && pages[0] == parent->First();
    // The pages behind the last selected one in its document. The new document goes after the
    // first page's document, so pages left there would come before the ones they used to follow.
    CWorkspaceItemList trailing;
    if (!atStart && pages.Last()->Parent()->GetKind() == ikDocument)
        for (CWorkspaceItem* next = pages.Last()->Next(); next; next = next->Next())
            trailing.Add(next);
    if (AnyItemLocked(pages) || AnyItemLocked(trailing))
        VObj::GenerateCheck(ERR_PL_REMOVING_LOCKED_ITEMS);
    const CBatchType* type =
        m_workspace.GetBatchTypes().FindByUID(m_workspace.GetCurrentBatchTypeUID());
    VOBJ_VERIFY(type != nullptr);

    CBatch& batch = *pages[0]->GetBatch();
    // Null means that nothing precedes the new document, which then becomes the batch's first
    // child. This happens when the selection starts the batch's first document or begins with a
    // loose page at the batch's start.
    CWorkspaceItem* after = inDocument ? (atStart ? parent->Prev() : parent) : pages[0]->Prev();
    const CUnicodeString barcode =
        inDocument ? static_cast<CDocument*>(parent)->GetBarcode() : CUnicodeString();
    const TPriority priority = type->SeparationOptions.DocumentPriority;
    CDocument& document =
        batch.InsertDocument(after ? *after : batch, after == nullptr, true, barcode, priority,
                             type->DocumentRegistrationParameters, {});
    if (!trailing.IsEmpty()) {
        CDocument& rest = batch.InsertDocument(document, false, true, barcode, priority,
                                               type->DocumentRegistrationParameters, {});
        m_workspace.MoveItems(trailing, &rest, true, true);
    }
    m_workspace.SelectItem(&document, false, false);
    m_workspace.MoveItems(pages, &document, true, false);
}

void CMainFrameCommands::OnRegroupDocuments(int) {
    CheckCurrentBatchNotExporting();
    CWorkspaceItemList documents;
    m_workspace.GetSelectedItems(documents);
    VOBJ_VERIFY(!documents.IsEmpty() && documents[0]->GetKind() == ikDocument);
    if (AnyItemLocked(documents))
        VObj::GenerateCheck(ERR_PL_REMOVING_LOCKED_ITEMS);
    CLock<CBoolLocker> busy(m_busy);
    CWaitCursorScope wait(m_workspace.GetHost());
    CUndoGroupScope undo(m_workspace.GetUndoStack());
    m_workspace.ClearSelection();

    // Each document's pages go right after it, in order.
    VObj::CArray<TItemMoveRecord> moves;
    // Just the first page of a document names a place, the document itself; the empty position of
    // the others means behind the page moved before. Document D with pages a, b, c gives D, a, b,
    // c. A document without pages adds no move.
    for (CWorkspaceItem* document : documents)
        for (CWorkspaceItem* page = document->First(); page; page = page->Next())
            moves.Add({page->GetPosition(),
                       page == document->First() ? document->GetPosition() : TItemPosition(),
                       false});
    if (!moves.IsEmpty())
        m_workspace.DoMoveItems(moves, false);
    // The documents go after their pages have left them; the moves above still use the documents'
    // positions.
    documents[0]->GetBatch()->RemoveItems(documents, !moves.IsEmpty());
}

void CMainFrameCommands::OnDelete(int) {
    CheckCurrentBatchNotExporting();
    CWorkspaceItemList items;
    m_workspace.GetSelectedItems(items);
    VOBJ_VERIFY(!items.IsEmpty());
    if (AnyItemLocked(items))
        VObj::GenerateCheck(ERR_PL_REMOVING_LOCKED_ITEMS);
    if (VObj::MessageBox(VObj::GetMessageText(MSG_PL_DELETE_SELECTED_ITEMS_PROMPT),
                         Trellis::mbYesNo | Trellis::mbIconQuestion) != Trellis::idYes)
        return;
    CLock<CBoolLocker> busy(m_busy);
    CWaitCursorScope wait(m_workspace.GetHost());
    CUndoGroupScope undo(m_workspace.GetUndoStack());
    // The first item's kind stands for the whole selection. A batch must be the single selected
    // item; pages and documents are taken to belong to one batch, that of the first item.
    if (items[0]->GetKind() == ikBatch) {
        VOBJ_VERIFY(items.GetCount() == 1);
        m_workspace.RemoveBatch(*items[0]->GetBatch(), false);
        return;
    }
    RemoveItemsAndEmptyDocuments(*items[0]->GetBatch(), items);
}

void CMainFrameCommands::OnRemoveEmptyPages(int) {
    CBatch* batch = m_workspace.GetCurrentBatch();
    VOBJ_VERIFY(batch && batch->GetPageCount() > 0);
    CheckCurrentBatchNotExporting();
    CLock<CBoolLocker> busy(m_busy);
    CWaitCursorScope wait(m_workspace.GetHost());
    CUndoGroupScope undo(m_workspace.GetUndoStack());
    m_workspace.SelectItem(batch, false, false);
    // The settings come from the default batch type on first use; later runs start from what the
    // user left in m_emptyPageOptions.
    if (!m_emptyPageOptions) {
        const CBatchType* defaultType = GetDefaultBatchType();
        VOBJ_VERIFY(defaultType != nullptr);
        m_emptyPageOptions = defaultType->SeparationOptions.EmptyPageDetectionOptions;
    }
    if (!m_frame.EditEmptyPageSettings(*m_emptyPageOptions))
        return;

    // Empty pages are collected and removed after the loop, since the loop steps from each page to
    // the next one in the batch. After Abort the pages found so far are still removed.
    CWorkspaceItemList empty;
    {
        CProgressScope progress(m_workspace, batch->GetPageCount());
        int done = 0;
        for (CPage* page = batch->GetFirstPage(); page; page = batch->GetNextPage(*page)) {
            const bool goOn = RunPageStep(*page, false, [&] {
                if (!DetectEmptyPage(page->GetRawId(), page->GetRawIndex(), page->GetId(),
                                     *m_emptyPageOptions))
                    return;
                if (IsItemLocked(*page))
                    VObj::GenerateCheck(ERR_PL_REMOVING_LOCKED_ITEMS);
                // Added as the last act of the step, so a step repeated after a failure does not
                // list the page twice. A locked page fails before this, and Ignore then keeps it
                // in the batch.
                empty.Add(page);
            });
            progress.Report(++done);
            if (!goOn)
                break;
        }
    }
    if (!empty.IsEmpty())
        RemoveItemsAndEmptyDocuments(*batch, empty);
}

// Rebuilds the batch's documents by the separation rule of the current batch type. The page loop
// just plans: it fills the records of the new documents, the page moves and the separator pages to
// delete. The documents and pages change after the loop, so an error while a page is examined
// leaves them as they were.
void CMainFrameCommands::OnSeparateDocuments(int) {
    CBatch* batch = m_workspace.GetCurrentBatch();
    VOBJ_VERIFY(batch && batch->GetPageCount() > 0);
    CheckCurrentBatchNotExporting();
    if (IsItemLocked(*batch))
        VObj::GenerateCheck(ERR_PL_REMOVING_LOCKED_ITEMS);
    m_frame.RedrawAll();
    CLock<CBoolLocker> busy(m_busy);
    CWaitCursorScope wait(m_workspace.GetHost());
    CUndoGroupScope undo(m_workspace.GetUndoStack());
    m_workspace.SelectItem(batch, false, false);
    const CBatchType* type = GetCurrentBatchType();
    VOBJ_VERIFY(type != nullptr);
    const CSeparationOptions& separation = type->SeparationOptions;

    CWorkspaceItemList oldDocuments;
    VObj::CArray<CUnicodeString> reservedNames;
    for (CWorkspaceItem* child = batch->First(); child; child = child->Next())
        if (child->GetKind() == ikDocument) {
            oldDocuments.Add(child);
            reservedNames.Add(child->GetDisplayName());
        }
    // A count below 1 cannot separate every N pages: such a type never
    // separates here.
    TDocSeparationType separationType = separation.DocSeparationType;
    if (separationType == dstEveryNPages && separation.PagesInDocCount < 1)
        separationType = dstNever;

    const int32_t batchIndex = batch->GetPosition().BatchIndex;
    VObj::CArray<CDocumentInsertInfo> records;
    VObj::CArray<TItemMoveRecord> moves;
    CWorkspaceItemList separators;
    CDocumentInsertInfo pending;
    pending.Serial = m_workspace.NextDocumentSerial();
    pending.Priority = separation.DocumentPriority;
    pending.Position = batch->GetPosition();
    pending.FirstChild = true;
    // Starts true, so the first kept page opens a document even if it is no separator. With
    // dstNever this gives one document for the whole batch.
    bool opening = true;
    {
        CProgressScope progress(m_workspace, batch->GetPageCount());
        int32_t number = 0;
        for (CPage* page = batch->GetFirstPage(); page;
             page = batch->GetNextPage(*page), ++number) {
            bool separator = false;
            CUnicodeString barcode;
            if (separationType == dstOnePerBatch) {
                separator = number == 0;
            } else if (separationType == dstEveryNPages) {
                // With 5 pages and a count of 2, numbers 0, 2 and 4 separate, which gives
                // documents of 2, 2 and 1 pages. The count cannot be zero here, because such a
                // type was turned into dstNever above.
                separator = number % separation.PagesInDocCount == 0;
            } else if (separationType == dstEvent &&
                       separation.DocSeparationEvent == dseEmptyPage) {
                separator = DetectEmptyPage(page->GetRawId(), page->GetRawIndex(), page->GetId(),
                                            separation.EmptyPageDetectionOptions);
            } else if (separationType == dstEvent && separation.DocSeparationEvent == dseBarcode) {
                barcode = separation.BarcodeValue;
                separator = ReadSeparatorBarcode(page->GetRawId(), page->GetRawIndex(),
                                                 page->GetId(), separation.BarcodeType, barcode);
                if (!separator)
                    barcode.Empty();
            }
            if (separator) {
                opening = true;
                pending.Barcode = barcode;
                // A separator page that is to be deleted opens no document itself but leaves
                // opening set for the next kept page. Several in a row make one new document, with
                // the barcode of the last of them, and one at the batch's end makes none.
                if (separationType == dstEvent && separation.DeleteSeparationPages) {
                    separators.Add(page);
                    progress.Report(number + 1);
                    continue;
                }
            }
            if (opening) {
                pending.RegistrationParams = type->DocumentRegistrationParameters;
                ApplyRegParamMacros(pending.RegistrationParams);
                records.Add(pending);
                // The first page moves into its document by serial, which is why the serial is
                // drawn before the document exists. The pages after it carry an empty position,
                // which puts each behind the page moved before it.
                moves.Add({page->GetPosition(), {batchIndex, pending.Serial, -1}, true});
                // The next document goes right after this one.
                pending.Serial = m_workspace.NextDocumentSerial();
                pending.Barcode.Empty();
                pending.Position = TItemPosition();
                pending.FirstChild = false;
                opening = false;
            } else {
                moves.Add({page->GetPosition(), TItemPosition(), false});
            }
            progress.Report(number + 1);
        }
    }
    // The order matters: the documents must exist before pages move to their serials, and the old
    // documents go last, when their pages have left them. If every page was a separator to delete,
    // there are no records or moves and just the removals run.
    if (!records.IsEmpty()) {
        VObj::CArray<CDocument*> inserted;
        batch->InsertDocuments(records, inserted, &reservedNames, false);
    }
    if (!separators.IsEmpty())
        batch->RemoveItems(separators, false);
    if (!moves.IsEmpty())
        m_workspace.DoMoveItems(moves, false);
    if (!oldDocuments.IsEmpty())
        batch->RemoveItems(oldDocuments, false);
}

// Widens the selection in stages. Pages of one document grow to all pages of that document; if
// those are selected already, or the pages have no single document, the range runs from the first
// page the tree shows to the batch's last page. Selected documents grow to all documents of the
// batch.
void CMainFrameCommands::OnSelectAll(int) {
    CBatch* batch = m_workspace.GetCurrentBatch();
    VOBJ_VERIFY(m_workspace.GetSelectedCount() > 0 && batch && batch->HasChildren());
    const bool hasPages = batch->GetPageCount() > 0;
    if (hasPages && IsSelectionOf(ikPage)) {
        CWorkspaceItemList pages;
        m_workspace.GetSelectedItems(pages);
        CWorkspaceItem* document = pages[0]->Parent();
        const bool oneDocument =
            document->GetKind() == ikDocument &&
            std::all_of(pages.begin(), pages.end(), [document](const CWorkspaceItem* page) {
                return page->Parent() == document;
            });
        if (oneDocument && pages.GetCount() < document->GetChildCount()) {
            m_workspace.SelectItem(document->First(), false, false);
            if (document->GetChildCount() > 1)
                m_workspace.SelectItem(document->Last(), true, true);
            return;
        }
    }
    if (hasPages && !IsSelectionOf(ikDocument)) {
        IWorkspaceCallback* owner = m_workspace.GetOwner();
        CWorkspaceItem* start = nullptr;
        // The range can start at a loose page or at the first page of an expanded document;
        // collapsed documents are passed over. Without an owner to ask, a document with pages
        // counts as expanded.
        for (CWorkspaceItem* child = batch->First(); child && !start; child = child->Next()) {
            if (child->GetKind() == ikPage)
                start = child;
            else if (child->HasChildren() && (!owner || owner->IsItemExpanded(*child)))
                start = child->First();
        }
        if (start) {
            m_workspace.SelectItem(start, false, false);
            if (start != batch->GetLastPage())
                m_workspace.SelectItem(batch->GetLastPage(), true, true);
            return;
        }
        // Pages whose documents the tree shows collapsed: nothing to add.
        if (IsSelectionOf(ikPage))
            return;
    }
    CDocument* first = batch->GetFirstDocument();
    if (!first)
        return;
    m_workspace.SelectItem(first, false, false);
    if (batch->GetDocumentCount() >= 2)
        m_workspace.SelectItem(batch->GetLastDocument(), true, true);
}

void CMainFrameCommands::OnPageOperation(int command) {
    CheckCurrentBatchNotExporting();
    VOBJ_VERIFY(IsSelectionOf(ikPage));
    const TPageOperation operation = PageCommandToOperation(command);
    CLock<CBoolLocker> busy(m_busy);
    CWaitCursorScope wait(m_workspace.GetHost());
    CUndoGroupScope undo(m_workspace.GetUndoStack());
    CWorkspaceItemList pages;
    m_workspace.GetSelectedItems(pages);
    CProgressScope progress(m_workspace, pages.GetCount());
    for (int i = 0; i < pages.GetCount(); ++i) {
        CPage& page = static_cast<CPage&>(*pages[i]);
        // Abort ends the loop, and the pages already done keep their change within the command's
        // undo group.
        if (!RunPageStep(page, true, [&] { page.ApplyImageOperation(operation, VObj::CRect()); }))
            break;
        progress.Report(i + 1);
    }
}

void CMainFrameCommands::OnChangeResolution(int) {
    CheckCurrentBatchNotExporting();
    VOBJ_VERIFY(IsSelectionOf(ikPage));
    CLock<CBoolLocker> busy(m_busy);
    CWorkspaceItemList pages;
    m_workspace.GetSelectedItems(pages);
    // The resolution all pages share, or none to propose.
    int32_t resolution = -1;
    for (CWorkspaceItem* item : pages) {
        VObj::CPtr<Image::IImage> image = static_cast<CPage*>(item)->LoadImage();
        if (!image)
            continue;
        const Image::CImageInfo info = image->GetInfo();
        // Stops at the first page whose axes differ or whose value differs from the pages before.
        // Pages of 300 by 300 propose 300; one more of 200 by 200, or of 300 by 150, makes it none
        // (-1). Pages without an image have no say.
        if (info.XResolution != info.YResolution ||
            (resolution != -1 && resolution != info.XResolution)) {
            resolution = -1;
            break;
        }
        resolution = info.XResolution;
    }
    if (!m_frame.ChooseResolution(resolution) || resolution <= 0)
        return;
    CWaitCursorScope wait(m_workspace.GetHost());
    CUndoGroupScope undo(m_workspace.GetUndoStack());
    CProgressScope progress(m_workspace, pages.GetCount());
    for (int i = 0; i < pages.GetCount(); ++i) {
        CPage& page = static_cast<CPage&>(*pages[i]);
        if (!RunPageStep(page, true, [&] { page.ChangeResolution(resolution); }))
            break;
        progress.Report(i + 1);
    }
}

// Handles three cases. With an empty workspace clipboard, the files on the system clipboard are
// added as in OnImportImages; copied items go through PasteItems; cut items are moved from their
// batch in one undo group.
void CMainFrameCommands::OnPaste(int) {
    CheckCurrentBatchNotExporting();
    VOBJ_VERIFY(m_workspace.GetSelectedCount() == 1);
    CLock<CBoolLocker> busy(m_busy);
    CWaitCursorScope wait(m_workspace.GetHost());
    CWorkspaceItem* selected = m_workspace.GetFirstSelectedItem();
    VOBJ_VERIFY(selected != nullptr);

    if (m_workspace.GetClipboardCount() == 0) {
        VObj::CArray<CUnicodeString> files;
        if (!m_frame.GetSystemClipboardFiles(files) || files.IsEmpty())
            return;
        SortFileNames(files);
        CWorkspaceItem* target = nullptr;
        bool into = false;
        GetInsertionTarget(target, into);
        m_workspace.AddImageFiles(files, target, into);
        return;
    }
    const TItemKind kind = m_workspace.GetClipboardKind();
    VOBJ_VERIFY(kind == ikPage || kind == ikDocument);
    CWorkspaceItemList items;
    m_workspace.GetClipboardItems(items);
    VOBJ_VERIFY(!items.IsEmpty());

    // Documents pasted while something other than a batch is selected go next to the selected
    // item, so into stays false. Pages, and documents pasted on a batch, follow
    // GetInsertionTarget.
    CWorkspaceItem* target = selected;
    bool into = false;
    if (kind == ikPage || selected->GetKind() == ikBatch)
        GetInsertionTarget(target, into);
    if (items[0]->GetClipboardState() != csCut) {
        m_workspace.PasteItems(items, target, into);
        return;
    }
    // Checked for cut items alone, since a copy takes nothing away from its source.
    if (AnyItemLocked(items))
        VObj::GenerateCheck(ERR_PL_REMOVING_LOCKED_ITEMS);
    CUndoGroupScope undo(m_workspace.GetUndoStack());
    m_workspace.ClearClipboard();
    m_workspace.ClearSelection();
    // Taken before the move, while the items still belong to this batch. Afterwards they may
    // belong to the target's batch, but the documents to clear away are the ones left empty here.
    CBatch& source = *items[0]->GetBatch();
    CBatchStateLock lock(source);
    m_workspace.MoveItems(items, target, into, false);
    lock.Release();
    source.RemoveEmptyDocuments(false, false);
}

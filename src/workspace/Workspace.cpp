/*
 * Implements the root of the item tree: it owns the batches, finds items, hands out task ids and
 * reports changes to its owner. The Notify methods take a list that must not be empty, mark the
 * workspace modified, bring its own state and the export marks up to date, and then call the
 * owner. The owner may be absent; the state is updated all the same. Removal must be announced
 * while the items are still in the tree, because their subtrees are walked.
 */
#include "workspace/Workspace.h"

#include "foundation/SharedDefs.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/workspace.h"
#include "workspace/Batch.h"
#include "workspace/Document.h"
#include "workspace/Page.h"

#include <utility>

using VObj::CUnicodeString;

namespace {

constexpr int32_t MaxTaskId = 2147483647;

// Collects the documents and pages whose export unit lost its marks.
void AddOnce(CWorkspaceItemList& list, CWorkspaceItem* item) {
    if (!list.Contains(item))
        list.Add(item);
}

} // namespace

CWorkspace::CWorkspace(IWorkspaceCallback* owner, IWorkspaceHost* host)
    : m_owner(owner), m_host(host) {
    m_batchTypes.InsertDefaultBatchType(std::make_unique<CBatchType>());
}

CWorkspace::~CWorkspace() {
    // The order matters. Saving needs the items, and the undo events release their page-image ids
    // through this workspace, so both come before anything is torn down. The children are deleted
    // here, while the workspace's members still exist, and not left to the base class destructor,
    // which runs after those members are gone.
    SaveAtShutDown();
    m_undoStack.DeleteHistory();
    m_currentBatch = nullptr;
    m_currentItem = nullptr;
    m_clickedItem = nullptr;
    DeleteChildren();
}

CUnicodeString CWorkspace::GetDisplayName() const {
    return VObj::GetMessageText(MSG_PL_WORKSPACE_NAME);
}

// The workspace stands above the batches and belongs to none, so calling this on it is an internal
// error.
CBatch* CWorkspace::GetBatch() const {
    VOBJ_INTERNAL_ERROR();
}

// Only batches may lie directly under the workspace, and the casts from First, Last, Next, Prev
// and GetChild to CBatch rely on it. Another kind is reported as a corrupted workspace.
std::unique_ptr<CWorkspaceItem> CWorkspace::CreateChild(TItemKind kind) {
    if (kind != ikBatch)
        VObj::GenerateCheck(ERR_PL_WORKSPACE_CORRUPTED);
    return std::make_unique<CBatch>(CUnicodeString(), CUnicodeString(), prNormal, -1);
}

void CWorkspace::SetSelected(bool) {
    VOBJ_INTERNAL_ERROR();
}

bool CWorkspace::IsOwnerBusy() {
    return m_owner && m_owner->IsBusy();
}

void CWorkspace::StopScanning() {
    if (m_owner)
        m_owner->StopScanning();
}

void CWorkspace::ShowPage(CPage& page) {
    if (m_owner)
        m_owner->ShowPage(page);
}

// With no owner there is nobody to ask, so the answer is auAbort and the question never counts as
// agreed to.
int CWorkspace::AskUser(const CUnicodeString& question) {
    return m_owner ? m_owner->AskUser(question) : auAbort;
}

void CWorkspace::NotifyItemsInserted(const CWorkspaceItemList& items) {
    VOBJ_VERIFY(!items.IsEmpty());
    MarkModified();
    if (m_owner)
        m_owner->OnItemsInserted(items);
}

void CWorkspace::NotifyItemsInserted(CBatch& batch) {
    NotifyItemsInserted(CWorkspaceItemList{&batch});
}

void CWorkspace::NotifySelectionChanged(const CWorkspaceItemList& items) {
    VOBJ_VERIFY(!items.IsEmpty());
    MarkModified();
    if (m_owner)
        m_owner->OnSelectionChanged(items);
}

void CWorkspace::NotifySelectionChanged(CWorkspaceItem& item) {
    NotifySelectionChanged(CWorkspaceItemList{&item});
}

// Has to run before the items are detached or deleted. With keepSelection the selection and
// clipboard marks stay as they are, but the current and clicked items are still reset.
void CWorkspace::NotifyItemsRemoving(const CWorkspaceItemList& items, bool keepSelection) {
    VOBJ_VERIFY(!items.IsEmpty());
    MarkModified();
    if (!keepSelection) {
        // The deselected items of all subtrees are gathered into one list, so the owner gets a
        // single selection notice, and gets it before the removal notice.
        CWorkspaceItemList deselected;
        for (CWorkspaceItem* item : items)
            DeselectSubtree(*item, deselected);
        if (!deselected.IsEmpty())
            NotifySelectionChanged(deselected);
        for (CWorkspaceItem* item : items)
            ClearClipboardMarks(*item);
    }
    for (CWorkspaceItem* item : items) {
        // Contains also catches a deeper item, such as the current page inside a removed batch.
        // Without the reset these pointers would outlive their items. m_currentBatch is not
        // touched here.
        if (m_currentItem && item->Contains(m_currentItem))
            m_currentItem = nullptr;
        if (m_clickedItem && item->Contains(m_clickedItem))
            m_clickedItem = nullptr;
    }
    if (m_owner)
        m_owner->OnItemsRemoving(items);
}

void CWorkspace::NotifyItemsRemoving(CWorkspaceItem& item, bool keepSelection) {
    NotifyItemsRemoving(CWorkspaceItemList{&item}, keepSelection);
}

// A change makes earlier export results out of date, so the marks are cleared on the unit that was
// exported: the document for a page inside one, otherwise the item itself. This happens with or
// without an owner.
void CWorkspace::NotifyItemsChanged(const CWorkspaceItemList& items) {
    VOBJ_VERIFY(!items.IsEmpty());
    MarkModified();
    CWorkspaceItemList documents;
    CWorkspaceItemList pages;
    for (CWorkspaceItem* item : items) {
        switch (item->GetKind()) {
        case ikBatch: {
            CBatch* batch = static_cast<CBatch*>(item);
            // Only a completed export is set back; a batch in any other stage, such as esProcess,
            // keeps it.
            if (batch->GetExportStage() == esComplete)
                batch->SetExportStage(esBefore);
            break;
        }
        case ikDocument:
        case ikPage:
            if (item->Parent()->GetKind() == ikDocument) {
                item->Parent()->ClearExportedBy();
                // Several changed pages may share a document: two pages of one document add it
                // once.
                AddOnce(documents, item->Parent());
            } else {
                item->ClearExportedBy();
                // The pages are listed because their document, the export unit, lost its marks;
                // their own marks are not cleared here.
                if (item->GetKind() == ikDocument)
                    for (CWorkspaceItem* page = item->First(); page; page = page->Next())
                        pages.Add(page);
            }
            break;
        default:
            break;
        }
    }
    if (!m_owner)
        return;
    // The changed items are reported first, then the documents and pages affected through them.
    // The lists can overlap: if a document and one of its pages both changed, the owner hears of
    // each twice.
    m_owner->OnItemsChanged(items);
    if (!documents.IsEmpty())
        m_owner->OnItemsChanged(documents);
    if (!pages.IsEmpty())
        m_owner->OnItemsChanged(pages);
}

void CWorkspace::NotifyItemsChanged(CWorkspaceItem& item) {
    NotifyItemsChanged(CWorkspaceItemList{&item});
}

void CWorkspace::SetCurrentBatch(CBatch* batch) {
    SwitchCurrentBatch(batch);
}

void CWorkspace::TidyBatch(CBatch& batch) {
    // A batch being exported or filled keeps its items until that ends.
    if (batch.GetExportStage() == esProcess || IsItemLocked(batch))
        return;
    // Missing pages go first, since removing them can leave a document empty, which the second
    // call then removes.
    batch.RemoveMissingPages(false);
    batch.RemoveEmptyDocuments(false, true);
}

CBatch* CWorkspace::GetFirstBatch() const {
    return static_cast<CBatch*>(First());
}

CBatch* CWorkspace::GetLastBatch() const {
    return static_cast<CBatch*>(Last());
}

CBatch* CWorkspace::GetNextBatch(const CBatch& batch) const {
    return static_cast<CBatch*>(batch.Next());
}

CBatch* CWorkspace::GetPreviousBatch(const CBatch& batch) const {
    return static_cast<CBatch*>(batch.Prev());
}

bool CWorkspace::HasBatchNamed(const CUnicodeString& name) const {
    for (CBatch* batch = GetFirstBatch(); batch; batch = GetNextBatch(*batch))
        if (batch->GetDisplayName().Compare(name) == 0)
            return true;
    return false;
}

CBatch* CWorkspace::FindBatchByTaskID(int32_t captureServerTaskId) const {
    VOBJ_VERIFY(captureServerTaskId != -1);
    for (CBatch* batch = GetFirstBatch(); batch; batch = GetNextBatch(*batch))
        if (batch->GetCaptureServerTaskID() == captureServerTaskId)
            return batch;
    return nullptr;
}

CBatch* CWorkspace::FindBatchByPartlyExportTask(int32_t exportTaskId) const {
    for (CBatch* batch = GetFirstBatch(); batch; batch = GetNextBatch(*batch))
        if (batch->HasPartlyExportTask(exportTaskId))
            return batch;
    return nullptr;
}

// The most specific part of the position wins. Batch index 2 with page id 17 finds that page
// whatever the document serial is; with both ids at -1 it finds the batch itself. Index -1 stands
// for the workspace. Null means the item is not there, so callers have to check the result.
CWorkspaceItem* CWorkspace::GetItemAt(const TItemPosition& position) const {
    if (position.BatchIndex == -1)
        return const_cast<CWorkspace*>(this);
    if (position.BatchIndex < 0)
        return nullptr;
    CBatch* batch = static_cast<CBatch*>(GetChild(position.BatchIndex));
    if (!batch)
        return nullptr;
    if (position.PageId != -1)
        return batch->FindPage(position.PageId);
    if (position.DocumentSerial != -1)
        return batch->FindDocument(position.DocumentSerial);
    return batch;
}

int32_t CWorkspace::NextTaskID() {
    // The wrap comes before the increment, so the counter cannot overflow. The last id handed out
    // is 2147483646; the next call starts again at 1. Ids are not checked against those still in
    // use.
    if (m_nextTaskId >= MaxTaskId)
        m_nextTaskId = 1;
    MarkModified();
    return m_nextTaskId++;
}

void CWorkspace::BeginInternalDrag() {
    // Drags do not nest: each begin needs its own end before the next one.
    VOBJ_VERIFY(!m_internalDrag);
    m_internalDrag = true;
}

void CWorkspace::EndInternalDrag() {
    VOBJ_VERIFY(m_internalDrag);
    m_internalDrag = false;
}

void CWorkspace::SetCurrentBatchTypeUID(const CUnicodeString& uid) {
    // Setting the same type again neither marks the workspace modified nor calls the host.
    if (uid.Compare(m_currentBatchTypeUID) == 0)
        return;
    // The new value is stored before the host is told, so the host already sees it when it asks.
    // Whether a batch type with this UID exists is not checked.
    m_currentBatchTypeUID = uid;
    MarkModified();
    if (m_host)
        m_host->OnCurrentBatchTypeChanged();
}

// Call this while the batch is still in the tree, as the search walks its siblings. It looks in
// one direction only, and null means that side has no match. With batches A, B and C of types 1, 2
// and 1, going back from C gives A with the filter on and B with it off.
CBatch* SelectBatchAfterRemoval(const CBatch& batch, bool filterOn, bool forward) {
    CUnicodeString type = batch.GetTypeUID(false);
    for (CWorkspaceItem* sibling = forward ? batch.Next() : batch.Prev(); sibling;
         sibling = forward ? sibling->Next() : sibling->Prev()) {
        CBatch* candidate = static_cast<CBatch*>(sibling);
        if (!filterOn || candidate->GetTypeUID(false).Compare(type) == 0)
            return candidate;
    }
    return nullptr;
}

// Works on the text alone and does not look at the disk. A path without the edition-tagged name
// comes back unchanged, so a result equal to the input means there is no separate earlier path.
CUnicodeString GetPreviousInstallationPath(const CUnicodeString& path) {
    CUnicodeString result = path;
    result.Replace(u"Paperlane" + GetEditionTag(), u"Paperlane");
    return result;
}

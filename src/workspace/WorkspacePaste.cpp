// Pasting copies of documents and pages.
#include "workspace/Workspace.h"

#include "foundation/SharedDefs.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/workspace.h"
#include "workspace/Batch.h"
#include "workspace/BatchType.h"
#include "workspace/Document.h"
#include "workspace/Page.h"

#include <optional>

using VObj::CUnicodeString;
namespace FileSystem = VObj::FileSystem;

namespace {

// The ids a pasted copy of a page uses.
struct TPastedPage {
    int32_t RawId = -1;
    int32_t RawIndex = 0;
    int32_t ImageId = -1;
};

bool Exists(int32_t id, int kind) {
    return id != -1 && FileSystem::AccessFile(GetPageFilePath(id, kind));
}

// The copies of the raw files made during one paste, by source raw id.
using CRawCopies = VObj::CMap<int32_t, int32_t>;

// Gives back what a copy took, when it could not be placed.
void ReleasePastedPage(CWorkspace& workspace, CRawCopies& rawCopies, const TPastedPage& pasted,
                       int32_t sourceRawId) {
    workspace.ReleaseImageId(pasted.ImageId);
    if (pasted.RawId == -1)
        return;
    workspace.ReleaseRawImageReference(pasted.RawId);
    if (workspace.GetRawImageReferenceCount(pasted.RawId) == 0)
        rawCopies.Delete(sourceRawId);
}

// A new image id with a copy of the page's best image file, or a share of
// a copy of its raw file; nothing when none of its files exists. On
// failure nothing stays taken.
std::optional<TPastedPage> CopyPageFiles(CWorkspace& workspace, CRawCopies& rawCopies,
                                         const CPage& page) {
    TPastedPage pasted;
    for (int kind : {pfkImage, pfkOriginal}) {
        if (!Exists(page.GetId(), kind))
            continue;
        pasted.ImageId = workspace.AllocateImageId();
        try {
            FileSystem::Copy(GetPageFilePath(page.GetId(), kind),
                             GetPageFilePath(pasted.ImageId, kind));
        } catch (...) {
            workspace.ReleaseImageId(pasted.ImageId);
            throw;
        }
        return pasted;
    }
    if (!Exists(page.GetRawId(), pfkRaw))
        return std::nullopt;
    pasted.ImageId = workspace.AllocateImageId();
    pasted.RawIndex = page.GetRawIndex();
    if (rawCopies.Lookup(page.GetRawId(), pasted.RawId)) {
        workspace.AddRawImageReference(pasted.RawId);
        return pasted;
    }
    try {
        pasted.RawId = workspace.AllocateRawImageId(1);
        FileSystem::Copy(GetPageFilePath(page.GetRawId(), pfkRaw),
                         GetPageFilePath(pasted.RawId, pfkRaw));
    } catch (...) {
        workspace.ReleaseImageId(pasted.ImageId);
        if (pasted.RawId != -1)
            workspace.ReleaseRawImageReference(pasted.RawId);
        throw;
    }
    rawCopies.Add(page.GetRawId(), pasted.RawId);
    return pasted;
}

// How far the paste of one listed item got, so that a retry goes on from
// there.
struct TItemProgress {
    CDocument* Document = nullptr; // the copy of a listed document
    CWorkspaceItem* NextPage = nullptr;
};

} // namespace

void CWorkspace::PasteItems(const CWorkspaceItemList& items, CWorkspaceItem* target, bool into) {
    VOBJ_VERIFY(target && !items.IsEmpty());
    CUndoGroupScope group(m_undoStack);
    CWaitCursorScope wait(m_host);
    CBatch& batch = *target->GetBatch();
    if (batch.GetExportStage() == esProcess)
        VObj::GenerateCheck(ERR_PL_MODIFY_EXPORTING_BATCH);
    CRawCopies rawCopies;

    int total = 0;
    for (CWorkspaceItem* item : items)
        total += item->GetKind() == ikDocument ? item->GetChildCount() : 1;
    int done = 0;
    struct CProgressScope {
        IWorkspaceCallback* Owner;
        ~CProgressScope() {
            if (Owner)
                Owner->EndProgress();
        }
    } progress{m_owner};
    if (m_owner)
        m_owner->SetProgress(0, total, true);

    CWorkspaceItem* place = target;
    bool placed = false;
    // Copies one page and inserts it after `after` (first into it with
    // firstChild); null when the page has no file left.
    auto pastePage = [&](const CPage& source, CWorkspaceItem& after, bool firstChild) -> CPage* {
        std::optional<TPastedPage> pasted = CopyPageFiles(*this, rawCopies, source);
        if (!pasted)
            return nullptr;
        CPage* page = nullptr;
        try {
            page = &batch.InsertPage(after, firstChild, pasted->RawId, pasted->RawIndex,
                                     pasted->ImageId, source.GetSource());
        } catch (...) {
            ReleasePastedPage(*this, rawCopies, *pasted, source.GetRawId());
            throw;
        }
        if (m_owner)
            m_owner->UpdateViews();
        ++done;
        if (m_owner)
            m_owner->SetProgress(done, total - done, true);
        return page;
    };
    // The first copy placed is selected alone, later ones are added, and
    // the next item follows it.
    auto takePlace = [&](CWorkspaceItem& item) {
        SelectItem(&item, placed, false);
        placed = true;
        place = &item;
        into = false;
    };

    for (CWorkspaceItem* item : items) {
        TItemProgress state;
        for (;;) {
            try {
                if (item->GetKind() == ikPage) {
                    if (CPage* page = pastePage(static_cast<CPage&>(*item), *place, into))
                        takePlace(*page);
                } else {
                    VOBJ_VERIFY(item->GetKind() == ikDocument);
                    const CDocument& source = static_cast<CDocument&>(*item);
                    if (!state.Document) {
                        CRegistrationParams params =
                            source.GetBatch() == &batch
                                ? source.GetRegistrationParams()
                                : batch.GetEffectiveBatchType().DocumentRegistrationParameters;
                        state.Document =
                            &batch.InsertDocument(*place, into, false, source.GetBarcode(),
                                                  source.GetPriority(), params, source.GetName());
                        takePlace(*state.Document);
                        state.NextPage = source.First();
                    }
                    // A retry goes on with the pages not pasted yet.
                    while (CWorkspaceItem* next = state.NextPage) {
                        CWorkspaceItem* last = state.Document->Last();
                        pastePage(static_cast<CPage&>(*next), last ? *last : *state.Document,
                                  last == nullptr);
                        state.NextPage = next->Next();
                    }
                }
                break;
            } catch (const VObj::CException& error) {
                int answer = AskUser(VObj::GetMessageText(
                    MSG_PL_FAIL_IMAGE_PROCESSING, item->GetDisplayName(), error.GetErrorText()));
                if (answer == auAbort)
                    return;
                if (answer != auRetry)
                    break;
            }
        }
    }
}

// Adding image files as pages, with the A3 split.
#include "workspace/Workspace.h"

#include "foundation/SharedDefs.h"
#include "platform/pixmere/A3Split.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/workspace.h"
#include "workspace/Batch.h"
#include "workspace/Page.h"
#include "workspace/PageImageOperations.h"

using VObj::CPtr;
using VObj::CUnicodeString;
namespace FileSystem = VObj::FileSystem;

namespace {

// Writes one half of a sheet as the processed file of the id.
// How far the current file got, so that a retry goes on with the pages not
// added yet instead of adding the file again.
struct TFileProgress {
    int32_t RawId = -1;
    int32_t PageCount = 0;
    int32_t NextPage = 0;
};

} // namespace

void CWorkspace::PlaceAddedPage(CPage& page, CWorkspaceItem*& place, bool& into, bool& pageAdded) {
    place = &page;
    into = false;
    SelectItem(&page, pageAdded, false);
    pageAdded = true;
    if (m_owner)
        m_owner->UpdateViews();
}

void CWorkspace::AddPage(int32_t rawId, int32_t rawIndex, int32_t imageId,
                         const CPageSourceInfo& source, CWorkspaceItem*& place, bool& into,
                         bool& pageAdded) {
    VOBJ_VERIFY(place);
    CPage& page = place->GetBatch()->InsertPage(*place, into, rawId, rawIndex, imageId, source);
    PlaceAddedPage(page, place, into, pageAdded);
}

void CWorkspace::AddPageWithA3Split(int32_t rawId, int32_t rawIndex, int32_t imageId,
                                    const CPageSourceInfo& source, CWorkspaceItem*& place,
                                    bool& into, bool& pageAdded) {
    if (!m_host || !m_host->IsSplitA3PageOn()) {
        AddPage(rawId, rawIndex, imageId, source, place, into, pageAdded);
        return;
    }
    auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    CPtr<Image::IImage> sheet =
        rawId != -1 ? services->Open(GetPageFilePath(rawId, pfkRaw))->GetPage(rawIndex)
                    : services->LoadImage(GetPageFilePath(imageId, pfkOriginal));
    std::optional<bool> landscape = Image::TestA3Sheet(sheet->GetInfo());
    if (!landscape) {
        AddPage(rawId, rawIndex, imageId, source, place, into, pageAdded);
        return;
    }
    SaveHalfPage(*services, sheet, imageId, *landscape, true);
    int32_t second = AllocateImageId();
    VObj::CArray<CPage*> halves;
    try {
        SaveHalfPage(*services, sheet, second, *landscape, false);
        // Both halves go in with one insertion, so that a failure leaves
        // neither and a retry adds the sheet once.
        VObj::CArray<CPageInsertInfo> records;
        for (int32_t id : {imageId, second}) {
            CPageInsertInfo& record = records[records.Add({}) - 1];
            record.ImageId = id;
            record.Source = source;
        }
        records[0].Position = place->GetPosition();
        records[0].FirstChild = into;
        place->GetBatch()->InsertPages(records, halves, false);
    } catch (...) {
        ReleaseImageId(second);
        throw;
    }
    for (CPage* half : halves)
        PlaceAddedPage(*half, place, into, pageAdded);
    if (rawId != -1)
        ReleaseRawImageReference(rawId);
    else
        FileSystem::RemoveIgnoreErrors(GetPageFilePath(imageId, pfkOriginal));
}

void CWorkspace::AddImageFiles(const VObj::CArray<CUnicodeString>& files, CWorkspaceItem* place,
                               bool into) {
    VOBJ_VERIFY(!files.IsEmpty() && place);
    // What the pump dispatches (an export result or resume) must not remove
    // or export the batch being filled while the run holds places in it.
    struct CBatchLockScope {
        CBatch& Batch;
        explicit CBatchLockScope(CBatch& batch) : Batch(batch) { Batch.Lock(); }
        ~CBatchLockScope() { Batch.Unlock(); }
    } lock(*place->GetBatch());
    CUndoGroupScope group(m_undoStack);
    CWaitCursorScope wait(m_host);
    auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    const int count = files.Size();
    bool pageAdded = false;
    auto startProgress = [&] {
        if (!pageAdded && m_owner)
            m_owner->SetProgress(0, count, true);
    };
    // Escape between files asks whether to stop; No goes on pumping.
    auto cancelled = [&] {
        while (m_host && m_host->PumpMessages())
            if (m_host->AskYesNo(VObj::GetMessageText(MSG_PL_CANCEL_IMAGE_LOADING_PROMPT)))
                return true;
        return false;
    };
    // The sheets of one file, from the file's progress on. A page's image id
    // goes back when its sheet could not be added.
    auto addSheet = [&](int32_t rawId, int32_t rawIndex, int32_t imageId,
                        const CPageSourceInfo& source) {
        try {
            AddPageWithA3Split(rawId, rawIndex, imageId, source, place, into, pageAdded);
        } catch (...) {
            ReleaseImageId(imageId);
            throw;
        }
    };
    auto addFile = [&](const CUnicodeString& path, TFileProgress& file) {
        CPageSourceInfo source;
        if (file.RawId == -1) {
            Image::TFileKind kind = services->GetFileKind(path);
            if (kind == Image::fkSingleImage) {
                startProgress();
                int32_t id = AllocateImageId();
                source.SetFromPath(path, 0);
                try {
                    FileSystem::Copy(path, GetPageFilePath(id, pfkOriginal));
                } catch (...) {
                    ReleaseImageId(id);
                    throw;
                }
                addSheet(-1, -1, id, source);
                return;
            }
            if (kind != Image::fkMultiPage) {
                // Raises the library's error for the file.
                services->Open(path);
                return;
            }
            CPtr<Image::IImageFile> opened = services->Open(path);
            int32_t pages = opened->GetPageCount();
            if (pages == 0)
                return;
            opened->GetPage(0);
            opened = nullptr;
            startProgress();
            int32_t rawId = AllocateRawImageId(pages);
            try {
                FileSystem::Copy(path, GetPageFilePath(rawId, pfkRaw));
            } catch (...) {
                for (int32_t i = 0; i < pages; ++i)
                    ReleaseRawImageReference(rawId);
                throw;
            }
            file.RawId = rawId;
            file.PageCount = pages;
        }
        for (; file.NextPage < file.PageCount; ++file.NextPage) {
            source.SetFromPath(path, file.NextPage);
            addSheet(file.RawId, file.NextPage, AllocateImageId(), source);
        }
    };
    // The references of the pages a file will not get any more.
    auto finishFile = [&](TFileProgress& file) {
        if (file.RawId != -1)
            for (int32_t i = file.NextPage; i < file.PageCount; ++i)
                ReleaseRawImageReference(file.RawId);
        file = TFileProgress();
    };

    bool stop = false;
    for (int i = 0; i < count && !stop;) {
        TFileProgress file;
        for (;;) {
            if (cancelled()) {
                stop = true;
                break;
            }
            try {
                addFile(files[i], file);
                if (m_owner)
                    m_owner->SetProgress(i + 1, count - i - 1, true);
                ++i;
                break;
            } catch (const VObj::CException& error) {
                int answer = AskUser(VObj::GetMessageText(MSG_PL_FAIL_IMAGE_LOADING,
                                                          FileSystem::GetNameExt(files[i]),
                                                          error.GetErrorText()));
                if (answer == auRetry)
                    continue;
                stop = answer == auAbort;
                ++i;
                break;
            }
        }
        finishFile(file);
    }
    if (m_owner)
        m_owner->EndProgress();
}

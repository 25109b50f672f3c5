// Page-image ids and page files of CWorkspace.
#include "workspace/Workspace.h"

#include "foundation/SharedDefs.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/workspace.h"
#include "workspace/Batch.h"
#include "workspace/BatchTypesFile.h"
#include "workspace/Page.h"

#include <vector>

using VObj::CUnicodeString;
namespace FileSystem = VObj::FileSystem;

namespace {

// Hands out the first id from the cursor on that is not in use; the cursor
// stays on the id it answered, so the next call tests it again and moves
// on.
template <typename TInUse>
int32_t AllocateFrom(int32_t& cursor, TInUse inUse) {
    // Remembers where the search began, so that a full circle without a free id can be told from a
    // search still under way.
    int32_t start = cursor;
    for (;;) {
        if (!inUse(cursor))
            return cursor;
        // Ids run from 0 to MaxPageImageId and wrap: with the cursor on the maximum and that id in
        // use, 0 is tried next, so ids given back earlier are found again.
        cursor = cursor == MaxPageImageId ? 0 : cursor + 1;
        if (cursor == start)
            VObj::GenerateCheck(ERR_PL_MAX_PAGE_COUNT_REACHED);
    }
}

// The visitor must leave the page in the tree, because the next page is looked up from the current
// one after the visit.
template <typename TVisit>
void ForEachPage(CWorkspace& workspace, TVisit visit) {
    for (CBatch* batch = workspace.GetFirstBatch(); batch; batch = workspace.GetNextBatch(*batch))
        for (CPage* page = batch->GetFirstPage(); page; page = batch->GetNextPage(*page))
            visit(*batch, *page);
}

} // namespace

// The id counts as used from here on, before any file or page carries it; a caller that fails
// afterwards has to give it back with ReleaseImageId.
int32_t CWorkspace::AllocateImageId() {
    int32_t id = AllocateFrom(m_nextImageId, [this](int32_t id) { return m_imageIds.Has(id); });
    m_imageIds.Set(id);
    return id;
}

// The new id starts with pageCount references. With 3, two calls of ReleaseRawImageReference lower
// the count to 1 and the third deletes the raw file.
int32_t CWorkspace::AllocateRawImageId(int32_t pageCount) {
    int32_t id =
        AllocateFrom(m_nextRawImageId, [this](int32_t id) { return m_rawImageReferences.Has(id); });
    m_rawImageReferences.Add(id, pageCount);
    return id;
}

int32_t CWorkspace::AllocateBatchTypeFileId() {
    int32_t id = AllocateFrom(m_nextBatchTypeFileId,
                              [this](int32_t id) { return m_batchTypeFileIds.Has(id); });
    m_batchTypeFileIds.Set(id);
    return id;
}

void CWorkspace::AddRawImageReference(int32_t rawId) {
    ++m_rawImageReferences.Get(rawId);
}

void CWorkspace::ReleaseRawImageReference(int32_t rawId) {
    int32_t count = 0;
    // Only a count above 1 is lowered. The last reference, or an id that is not counted, falls
    // through to the removal of entry and file.
    if (m_rawImageReferences.Lookup(rawId, count) && count > 1) {
        --m_rawImageReferences.Get(rawId);
        return;
    }
    m_rawImageReferences.Delete(rawId);
    FileSystem::RemoveIgnoreErrors(GetPageFilePath(rawId, pfkRaw));
}

int32_t CWorkspace::GetRawImageReferenceCount(int32_t rawId) const {
    int32_t count = 0;
    m_rawImageReferences.Lookup(rawId, count);
    return count;
}

// The raw file stays, since other pages may share it; it has its own count. Often only some of
// these files exist, as after a paste, so errors in removing them are ignored.
void CWorkspace::ReleaseImageId(int32_t imageId) {
    m_imageIds.Delete(imageId);
    for (int kind : {pfkImage, pfkOriginal, pfkSmall, pfkTiny})
        FileSystem::RemoveIgnoreErrors(GetPageFilePath(imageId, kind));
}

void CWorkspace::ReleaseBatchTypeFileId(int32_t id) {
    m_batchTypeFileIds.Delete(id);
    for (int which = 0; which < BatchTypeSideFileCount; ++which)
        FileSystem::RemoveIgnoreErrors(GetBatchTypeSideFilePath(id, which, {}));
}

// Takes the ids in use from the pages in the tree. It has to run before RemoveOrphanPageFiles,
// which deletes files by these two collections.
void CWorkspace::RebuildPageIds() {
    m_imageIds.DeleteAll();
    m_rawImageReferences.DeleteAll();
    std::vector<CPage*> sharing;
    ForEachPage(*this, [&](CBatch&, CPage& page) {
        if (page.GetId() != -1) {
            if (m_imageIds.Has(page.GetId()))
                sharing.push_back(&page);
            else
                m_imageIds.Set(page.GetId());
        }
        // Sharing a raw file is normal and only counted: three pages with raw id 7 end with a
        // count of 3.
        if (page.GetRawId() != -1) {
            if (m_rawImageReferences.Has(page.GetRawId()))
                AddRawImageReference(page.GetRawId());
            else
                m_rawImageReferences.Add(page.GetRawId(), 1);
        }
    });
    if (sharing.empty())
        return;
    // Two pages naming one image file would lose it together: the first
    // image operation or removal of one deletes the other's image. Each
    // later page gets its own copy; the thumbnails are made again.
    for (CPage* page : sharing) {
        // New ids are handed out only after the walk, when every id in the tree is marked; during
        // it, a page not yet visited could own the id given here.
        int32_t id = AllocateImageId();
        for (int kind : {pfkOriginal, pfkImage}) {
            CUnicodeString from = GetPageFilePath(page->GetId(), kind);
            try {
                if (FileSystem::AccessFile(from))
                    FileSystem::Copy(from, GetPageFilePath(id, kind));
            } catch (const VObj::CException& error) {
                // A failed copy does not stop the loop: the page still moves to its new id, so
                // that it no longer shares files with the other page.
                VObj::Warning(error);
            }
        }
        page->AssignImageId(id);
    }
    VObj::Warning(VObj::GetMessageText(MSG_PL_DUPLICATE_PAGE_FILES,
                                       VObj::UnicodeStr(static_cast<int32_t>(sharing.size()))));
}

void CWorkspace::RemoveOrphanPageFiles() {
    // Only names the station gives its page files are looked at: any other
    // file in these folders is not the station's to remove.
    for (int kind = 0; kind < PageFileKindCount; ++kind) {
        CUnicodeString folder = GetPageFileFolderPath(kind);
        for (const CUnicodeString& name :
             FileSystem::GetFilesInDir(folder, u"*." + GetPageFileExtension(kind))) {
            int32_t id = 0;
            if (!ReadPageFileName(name, kind, id))
                continue;
            // A raw file stays while it is referenced, the other kinds while their image id is in
            // use. An original also goes once the image file of the same id exists: for id 12 with
            // both files, only the image is kept.
            bool keep = kind == pfkRaw
                            ? m_rawImageReferences.Has(id)
                            : m_imageIds.Has(id) &&
                                  (kind != pfkOriginal ||
                                   !FileSystem::AccessFile(GetPageFilePath(id, pfkImage)));
            if (!keep)
                FileSystem::RemoveIgnoreErrors(FileSystem::Merge(folder, name));
        }
    }
}

void CWorkspace::RemoveOrphanBatchTypeFiles() {
    CUnicodeString folder = GetDefaultProfilesFolder({});
    for (const char16_t* extension : {u"prf", u"ntp", u"prv"}) {
        for (const CUnicodeString& name :
             FileSystem::GetFilesInDir(folder, CUnicodeString(u"*.") + extension)) {
            int32_t number = 0;
            // The number before the first dot is the id, so "12.prf" stays only while 12 is in
            // m_batchTypeFileIds, which Start fills before this call.
            if (IsBatchTypeSideFileName(name) && name.Left(name.Find(u'.')).Value(number) &&
                !m_batchTypeFileIds.Has(number))
                FileSystem::RemoveIgnoreErrors(FileSystem::Merge(folder, name));
        }
    }
}

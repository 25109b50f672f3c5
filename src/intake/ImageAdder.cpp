/*
 * Takes image files into the workspace page by page. For each file AddFile repeats two steps:
 * TakeIn copies the file into the store and reserves ids, and PlacePage splits, processes or
 * passes on the page and hands it to AddPageFile, which inserts it or replaces a selected page.
 * FinishFile then deals with the original. A CFileRun carries ids and progress between attempts,
 * so that a retry goes on where the failure was. Across files the adder keeps its insertion point
 * locked and remembers a batch or document that is still to be started.
 */
#include "intake/ImageAdder.h"

#include "foundation/SharedDefs.h"
#include "intake/AdderPageImages.h"
#include "intake/ImageImport.h"
#include "intake/PageAnalysis.h"
#include "platform/pixmere/A3Split.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/image.h"
#include "resources/messages/workspace.h"
#include "workspace/Batch.h"
#include "workspace/BatchType.h"
#include "workspace/Document.h"
#include "workspace/ImageProcessingOptions.h"
#include "workspace/Page.h"
#include "workspace/PageImageOperations.h"
#include "workspace/PageSourceInfo.h"
#include "workspace/SeparationOptions.h"
#include "workspace/Workspace.h"

#include <exception>

using VObj::CPtr;
using VObj::CUnicodeString;
namespace FileSystem = VObj::FileSystem;

// What the adder knows about the file it is reading.
struct CImageAdder::CFileRun {
    // The operator's file. It is read until a copy is in the store, and FinishFile touches it
    // again when files are moved.
    CUnicodeString Path;
    Image::TFileKind Kind = Image::fkSingleImage;
    // 1 for a single image; a multi-page file's count once it was opened.
    int PageCount = 1;
    // False for a multi-page file until it was opened; the page loop then has to run once to learn
    // the count.
    bool CountKnown = true;
    // The stored copy of a multi-page file. It stays -1 for a single image, and the code tells the
    // two kinds apart by that.
    int32_t RawId = -1;
    // The image id of the page being handled while no page holds it yet.
    int32_t PendingId = -1;
    // A single image's id, whose kind-0 file holds the file as it came in.
    int32_t SheetId = -1;
    // Set once the copy has succeeded. From then on a retry neither classifies nor copies the
    // operator's file again.
    bool InWorkspace = false;
    // The open multi-page file (the source, then its raw copy) or the
    // single image's kind-0 file; dropped for a retry.
    CPtr<Image::IImageFile> File;
    // The first half of the current A3 sheet is in (a retry goes on with
    // the second one).
    bool FirstHalfAdded = false;
    // Every page was handled (added, or dropped as a separator).
    bool Complete = true;
    // At least one page of it went in.
    bool Added = false;
};

// A given source name fixes the origin of every page and is marked by page -1. Without one,
// AddFile sets the origin to the file and page being read.
CImageAdder::CImageAdder(CWorkspace* workspace, const CSeparationOptions* separation,
                         const CImageProcessingOptions* processing, IPageProcessCallback* sink,
                         TAdderMode mode, const CUnicodeString& sourceName, IPageProcessPump* pump)
    : m_workspace(workspace), m_sink(sink), m_pump(pump), m_separation(separation),
      m_processing(processing), m_mode(mode), m_origin(sourceName),
      m_originPage(sourceName.IsEmpty() ? 0 : -1) {
    VOBJ_VERIFY(m_workspace && m_separation && m_processing);
    // Batch type and registration parameters are read once, so every batch and document the adder
    // starts uses the same ones.
    m_batchTypeUID = m_workspace->GetCurrentBatchTypeUID();
    if (const CBatchType* type = m_workspace->GetBatchTypes().FindByUID(m_batchTypeUID))
        m_documentParams = type->DocumentRegistrationParameters;
    m_services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    // Each selected page is locked until its replacement is in. AddPageFile takes them from the
    // front, and the destructor unlocks those left over.
    if (m_mode == adReplaceSelectedPages) {
        VOBJ_VERIFY(m_workspace->GetSelectionKind() == ikPage);
        CWorkspaceItemList selected;
        m_workspace->GetSelectedItems(selected);
        for (CWorkspaceItem* item : selected) {
            VOBJ_VERIFY(item->GetKind() == ikPage);
            item->Lock();
            m_selectedPages.push_back(static_cast<CPage*>(item));
        }
        return;
    }
    CWorkspaceItem* current = m_workspace->GetLastSelectedItem();
    // New pages go behind the end of the batch, wherever in it the selection is; an empty batch is
    // itself the insertion point.
    if (current && m_mode == adNewBatch) {
        CBatch* batch = current->GetBatch();
        current = batch->Last() ? batch->Last() : batch;
    }
    Hold(current);
}

// Only pages that were not replaced are still in the list, so no page is unlocked twice.
CImageAdder::~CImageAdder() {
    Release();
    for (CPage* page : m_selectedPages)
        page->Unlock();
}

// Does not unlock the item held before: call Release first. Null is allowed and means that there
// is no insertion point yet.
void CImageAdder::Hold(CWorkspaceItem* item) {
    m_currentItem = item;
    m_held = m_currentItem != nullptr;
    if (m_held)
        m_currentItem->Lock();
}

// Keeps m_currentItem as the position, so that Rehold can lock it again. A second call does
// nothing.
void CImageAdder::Release() {
    if (m_held)
        m_currentItem->Unlock();
    m_held = false;
}

// Does nothing while the lock is held, so error paths can call it without knowing how far the
// operation got.
void CImageAdder::Rehold() {
    if (!m_held && m_currentItem)
        Hold(m_currentItem);
}

// The total counts files, or pages when selected pages are replaced, plus what earlier calls
// added. With 3 added before and 5 new files it is 8, first reported as 3 done and 5 to go.
void CImageAdder::AddFiles(const VObj::CArray<CUnicodeString>& files, bool move) {
    if (m_cancel || files.Size() == 0)
        return;
    IWorkspaceHost* host = m_workspace->GetHost();
    m_splitA3 = host && host->IsSplitA3PageOn();
    const int total =
        m_pagesAdded + (m_mode == adReplaceSelectedPages ? static_cast<int>(m_selectedPages.size())
                                                         : files.Size());
    ReportProgress(total);
    for (int i = 0; i < files.Size() && !m_cancel; ++i) {
        // False ends the whole run, not just this file. Only this way out calls OnFinish; running
        // out of files does not.
        if (!AddFile(files[i], total, move)) {
            if (m_sink)
                m_sink->OnFinish();
            return;
        }
    }
}

void CImageAdder::ReportProgress(int total) {
    if (m_sink)
        m_sink->OnProgress(m_pagesAdded, total - m_pagesAdded);
}

// An exception ends here as a warning. If it reached AddFile, a retry would add a page again that
// is already in.
void CImageAdder::Pump() {
    if (!m_pump)
        return;
    try {
        m_pump->PumpMessagesAndIdle();
    } catch (...) {
        VObj::WarningForCurrentException();
    }
}

void CImageAdder::StopScanning() {
    try {
        m_workspace->StopScanning();
    } catch (...) {
        // The run ends either way.
    }
}

// Answers false when the run must stop. A page that goes well ends in the continue inside the try,
// so the code after the handlers runs only for failures: retry repeats the same page index, abort
// stops, and any other answer skips.
bool CImageAdder::AddFile(const CUnicodeString& path, int total, bool move) {
    CFileRun run;
    run.Path = path;
    run.Kind = m_services->GetFileKind(path);
    run.CountKnown = run.Kind != Image::fkMultiPage;
    bool result = true;
    int page = 0;
    while ((!run.CountKnown || page < run.PageCount) && !m_cancel) {
        // Tells the two kinds of failure apart: when TakeIn fails, skipping gives up the rest of
        // the file; when PlacePage fails, it gives up just this page.
        bool intake = true;
        CUnicodeString failure;
        try {
            TakeIn(run, page);
            // A multi-page file without pages returns before any id was taken, so there is nothing
            // to release.
            if (run.PageCount == 0)
                return true;
            intake = false;
            if (m_originPage != -1) {
                m_origin = path;
                m_originPage = page;
            }
            if (!PlacePage(run, page, total)) {
                result = false;
                break;
            }
            // Cancelled between the halves of a sheet. The page is not counted as handled, and the
            // code after the loop clears up.
            if (m_cancel && run.FirstHalfAdded)
                break;
            m_firstPage = false;
            Pump();
            // Replacing counts pages as they go in; the other modes count the file once, at the
            // end.
            if (m_mode == adReplaceSelectedPages) {
                ++m_pagesAdded;
                ReportProgress(total);
            }
            ++page;
            continue;
        } catch (const VObj::CException& error) {
            failure = error.GetErrorText();
        } catch (const std::bad_alloc&) {
            failure = VObj::GetExceptionText(std::current_exception());
        }
        CUnicodeString text = VObj::GetMessageText(MSG_PL_FAIL_IMAGE_LOADING, path, failure);
        // With nobody to ask, the first error stops the run.
        int answer = m_sink ? m_sink->AskOnError(text) : auAbort;
        if (answer == auRetry) {
            // The operator may have mended the file: classify it again while
            // nothing of it is in the store. A single image keeps its copy
            // and id; a page of a multi-page file is read again under a new
            // id.
            if (!run.InWorkspace) {
                run.Kind = m_services->GetFileKind(path);
                run.CountKnown = run.Kind != Image::fkMultiPage;
                run.PageCount = 1;
            }
            if (run.Kind == Image::fkMultiPage || run.FirstHalfAdded) {
                if (run.PendingId != -1)
                    m_workspace->ReleaseImageId(run.PendingId);
                run.PendingId = -1;
            }
            run.File = nullptr;
            continue;
        }
        // A skipped or aborted page keeps FinishFile from touching the original, which may hold
        // the only copy of that page.
        run.Complete = false;
        if (run.PendingId != -1)
            m_workspace->ReleaseImageId(run.PendingId);
        run.PendingId = -1;
        if (answer == auAbort) {
            StopScanning();
            result = false;
            break;
        }
        if (m_mode != adReplaceSelectedPages && m_pagesAdded >= total) {
            StopScanning();
            result = false;
            break;
        }
        ReportProgress(total);
        if (intake)
            break;
        // The first half stays in as a page of its own. The flag is cleared so that the next page
        // does not start with its second half.
        if (run.FirstHalfAdded)
            DropSheetCopy(run);
        run.FirstHalfAdded = false;
        ++page;
    }
    // Covers the ways out that left pages unhandled: stopping after 2 of 3 pages leaves page at 2,
    // so the file is not complete.
    if (!run.CountKnown || page < run.PageCount || run.FirstHalfAdded)
        run.Complete = false;
    if (run.FirstHalfAdded) {
        // Stopped between the halves: the first half's page has its own
        // image; the second half stays in the operator's file.
        DropSheetCopy(run);
    }
    // Must come before the release below, because FinishFile counts the adder's own raw reference
    // and needs the stored file.
    FinishFile(run, move);
    if (run.RawId != -1)
        m_workspace->ReleaseRawImageReference(run.RawId);
    if (m_mode != adReplaceSelectedPages) {
        ++m_pagesAdded;
        ReportProgress(total);
    }
    return result;
}

// Can be called again after a failure: each step looks in the run for what is already done, so ids
// and copies are not made twice for later pages.
void CImageAdder::TakeIn(CFileRun& run, int page) {
    switch (run.Kind) {
    case Image::fkNotImage:
        // Opening raises the imaging layer's error for the file.
        m_services->Open(run.Path);
        // Reached when the file opens after all, for instance because it changed since it was
        // classified; it is refused all the same.
        VObj::GenerateCheck(Image::ERR_IMAGE_UNRECOGNIZED_IMAGE_FILE_FORMAT, run.Path);
    case Image::fkMultiPage: {
        // The file opened first serves the later pages too. After a retry it is opened again, from
        // the stored copy once there is one.
        if (!run.File)
            run.File =
                m_services->Open(run.InWorkspace ? GetPageFilePath(run.RawId, pfkRaw) : run.Path);
        if (!run.CountKnown) {
            run.PageCount = run.File->GetPageCount();
            run.CountKnown = true;
            if (run.PageCount == 0)
                return;
        }
        // After a first half no id is reserved here, because PlacePage takes the one for the
        // second half itself.
        if (!run.FirstHalfAdded && run.PendingId == -1)
            run.PendingId = m_workspace->AllocateImageId();
        // The image is not kept. Reading it here makes a damaged page fail as intake, and on the
        // first page before anything is copied.
        run.File->GetPage(page);
        if (!run.InWorkspace) {
            // The adder's own reference keeps the raw file while the pages
            // are handled; it is released after the last one.
            run.RawId = m_workspace->AllocateRawImageId(1);
            FileSystem::Copy(run.Path, GetPageFilePath(run.RawId, pfkRaw));
            run.InWorkspace = true;
        }
        return;
    }
    default:
        if (!run.InWorkspace) {
            if (run.PendingId == -1)
                run.PendingId = m_workspace->AllocateImageId();
            // Remembered separately, because PendingId is cleared as soon as a page has the id
            // while the kind-0 file may still be needed.
            run.SheetId = run.PendingId;
            FileSystem::Copy(run.Path, GetPageFilePath(run.SheetId, pfkOriginal));
            run.InWorkspace = true;
        }
        return;
    }
}

// Call only after TakeIn has stored the file. The run owns the returned object, so the reference
// is good only until run.File is dropped.
Image::IImageFile& CImageAdder::SheetFile(CFileRun& run) {
    if (!run.File)
        run.File = m_services->Open(run.RawId != -1 ? GetPageFilePath(run.RawId, pfkRaw)
                                                    : GetPageFilePath(run.SheetId, pfkOriginal));
    return *run.File;
}

CPtr<Image::IImage> CImageAdder::LoadSheet(CFileRun& run, int page) {
    return SheetFile(run).GetPage(run.RawId != -1 ? page : 0);
}

// Leaves multi-page files alone: their raw copy may serve other pages and is kept by reference
// count.
void CImageAdder::DropSheetCopy(CFileRun& run) {
    if (run.RawId == -1 && run.SheetId != -1)
        FileSystem::RemoveIgnoreErrors(GetPageFilePath(run.SheetId, pfkOriginal));
}

// False means that the run must end. A half or a processed page is written as an image of its own
// and gets -1 for the raw id, so it does not depend on the raw file.
bool CImageAdder::PlacePage(CFileRun& run, int page, int total) {
    if (m_splitA3) {
        std::optional<bool> landscape =
            Image::TestA3Sheet(SheetFile(run).GetPageInfo(run.RawId != -1 ? page : 0));
        // Tests whether there is a value, not what it is: a portrait A3 sheet holds false and is
        // split as well.
        if (landscape) {
            CPtr<Image::IImage> sheet = LoadSheet(run, page);
            if (!run.FirstHalfAdded) {
                SaveHalfPage(*m_services, sheet, run.PendingId, *landscape, true);
                bool ok = AddPageFile(run, -1, -1, run.PendingId);
                // Cleared at once, because by now the page has the id or AddPageFile has released
                // it; a later failure must not release it again. If AddPageFile raises, the id is
                // still set and AddFile releases it.
                run.PendingId = -1;
                if (!ok)
                    return false;
                run.FirstHalfAdded = true;
                Pump();
                // True with FirstHalfAdded still set is how AddFile recognises a cancel between
                // the halves.
                if (m_cancel)
                    return true;
                // Each half replaces a selected page of its own, so one sheet counts 2: the first
                // here, the second in AddFile.
                if (m_mode == adReplaceSelectedPages)
                    ++m_pagesAdded;
                ReportProgress(total);
            }
            run.PendingId = m_workspace->AllocateImageId();
            SaveHalfPage(*m_services, sheet, run.PendingId, *landscape, false);
            bool ok = AddPageFile(run, -1, -1, run.PendingId);
            run.PendingId = -1;
            run.FirstHalfAdded = false;
            // The halves replace the sheet; the kind-0 file goes only now, so
            // that a retry of the second half still finds it.
            DropSheetCopy(run);
            return ok;
        }
    }
    // Halves of a split sheet have returned above, so the processing options do not apply to them.
    if (NeedsPageProcessing(*m_processing)) {
        ProcessAndSavePage(*m_services, LoadSheet(run, page), run.PendingId, *m_processing);
        int32_t id = run.PendingId;
        bool ok = AddPageFile(run, -1, -1, id);
        run.PendingId = -1;
        // Removed only after the page is in, so that a retry after a failure still finds the image
        // to process.
        if (run.RawId == -1)
            FileSystem::RemoveIgnoreErrors(GetPageFilePath(id, pfkOriginal));
        return ok;
    }
    // Stored as it came: a page of a multi-page file refers to the raw copy by id and index, a
    // single image passes -1 and relies on its kind-0 file.
    bool ok = AddPageFile(run, run.RawId, page, run.PendingId);
    run.PendingId = -1;
    return ok;
}

void CImageAdder::FinishFile(CFileRun& run, bool move) {
    if (!move || !run.Complete || !run.Added)
        return;
    CUnicodeString stored = run.RawId != -1 ? GetPageFilePath(run.RawId, pfkRaw)
                                            : GetPageFilePath(run.SheetId, pfkOriginal);
    try {
        // Asks whether a page still uses the stored copy. A raw count of 3 is the adder and two
        // pages, a count of 1 the adder alone. A single image needs both its id in use and its
        // kind-0 file, which splitting and processing remove.
        if (run.RawId != -1
                ? m_workspace->GetRawImageReferenceCount(run.RawId) > 1
                : m_workspace->IsImageIdInUse(run.SheetId) && FileSystem::AccessFile(stored))
            MoveImportedFile(stored, run.Path);
        else
            FileSystem::Remove(run.Path); // every page of it was split, processed or dropped
    } catch (const VObj::CException& error) {
        // The pages are in; the original just stays where it was.
        VObj::Warning(error);
    }
}

// Answers false when the run must end: the operator refused a batch, or the last selected page was
// replaced. A dropped separator answers true, and its image id is released.
bool CImageAdder::AddPageFile(CFileRun& run, int32_t rawId, int32_t rawIndex, int32_t imageId) {
    if (m_mode != adReplaceSelectedPages) {
        TAddResult result = AddPage(rawId, rawId == -1 ? 0 : rawIndex, imageId);
        if (result == arAdded) {
            run.Added = true;
            // The page needs a reference of its own, since the adder's is released at the end of
            // the file.
            if (rawId != -1)
                m_workspace->AddRawImageReference(rawId);
        }
        if (result != arAdded)
            m_workspace->ReleaseImageId(imageId);
        return result != arRefused;
    }
    VOBJ_VERIFY(!m_selectedPages.empty());
    CPage* page = m_selectedPages.front();
    CPageSourceInfo source;
    source.SetFromPath(m_origin, m_originPage);
    {
        CUndoGroupScope group(m_workspace->GetUndoStack());
        page->ReplaceRawImage(rawId, rawIndex, imageId, source, -1);
    }
    run.Added = true;
    // Unlocked and taken off the list only after the replacement worked, so a retry after a
    // failure replaces the same page.
    page->Unlock();
    m_selectedPages.erase(m_selectedPages.begin());
    if (rawId != -1)
        m_workspace->AddRawImageReference(rawId);
    if (m_selectedPages.empty()) {
        StopScanning();
        return false;
    }
    return true;
}

// Looks at the parent only. When the current item is itself a document that was just made, the
// answer is therefore not that document.
CWorkspaceItem* CImageAdder::GetEnclosingDocument() const {
    if (!m_currentItem)
        return nullptr;
    CWorkspaceItem* parent = m_currentItem->Parent();
    return parent && parent->GetKind() == ikDocument ? parent : nullptr;
}

// First decides what the page calls for, then makes the batch, the document and the page in that
// order, each inside the one before, all in one undo group.
CImageAdder::TAddResult CImageAdder::AddPage(int32_t rawId, int32_t rawIndex, int32_t imageId) {
    CUndoGroupScope group(m_workspace->GetUndoStack());
    const CSeparationOptions& separation = *m_separation;
    CUnicodeString text = separation.BarcodeValue;
    bool separator = false;
    // Pages are examined only when documents are separated by an event; otherwise no page can be a
    // separator.
    if (m_mode == adNewBatch && separation.DocSeparationType == dstEvent) {
        switch (separation.DocSeparationEvent) {
        case dseBarcode:
            separator =
                ReadSeparatorBarcode(rawId, rawIndex, imageId, separation.BarcodeType, text);
            break;
        case dseEmptyPage:
            separator =
                DetectEmptyPage(rawId, rawIndex, imageId, separation.EmptyPageDetectionOptions);
            break;
        default:
            // Patch codes are read as barcodes (their bit of the mask); the
            // event of its own never separates.
            break;
        }
    }
    // The flags are only ever set here, never cleared, so a request left by an earlier page still
    // stands.
    if (NeedNewBatch())
        m_newBatchPending = true;
    if (NeedNewDocument(separator)) {
        m_newDocumentPending = true;
        m_newDocumentBarcode = text;
    }
    // Nothing in the tree has changed yet. With pages A, separator, B the separator leaves its
    // request and barcode behind, and B starts the new document.
    if (separator && separation.DeleteSeparationPages)
        return arDropped;

    // The held item is unlocked while the tree changes around it and locked
    // again when an operation fails, so the adder's unlock stays balanced.
    CBatch* previousBatch = nullptr;
    bool newDocumentMade = false;
    try {
        if (m_newBatchPending) {
            // Has to come before the new batch is made, because holding that batch moves the
            // current item out of the document.
            if (!m_firstPage && !m_newDocumentPending) {
                if (CWorkspaceItem* document = GetEnclosingDocument()) {
                    // The document being filled goes on in the new batch.
                    m_newDocumentPending = true;
                    m_newDocumentBarcode = static_cast<CDocument*>(document)->GetBarcode();
                }
            }
            // Without a current item the new batch follows the last one; previousBatch is null
            // when there is none either.
            previousBatch = m_currentItem ? m_currentItem->GetBatch() : m_workspace->GetLastBatch();
            Release();
            CBatch* batch = m_workspace->NewBatch(previousBatch, m_batchTypeUID, -1, nullptr, {},
                                                  std::nullopt, nullptr, true);
            if (!batch) {
                // The operator refused the registration parameters.
                Rehold();
                StopScanning();
                return arRefused;
            }
            Hold(batch);
        }
        if (m_newDocumentPending) {
            CWorkspaceItem* document = GetEnclosingDocument();
            // The current item cannot be null here: without one NeedNewBatch asked for a batch,
            // which is held by now.
            CWorkspaceItem& position = document ? *document : *m_currentItem;
            Release();
            CDocument& made = m_currentItem->GetBatch()->InsertDocument(
                position, m_currentItem->GetKind() == ikBatch, false, m_newDocumentBarcode,
                separation.DocumentPriority, m_documentParams, {});
            Hold(&made);
            m_newDocumentBarcode.Empty();
            newDocumentMade = true;
        }
        const TItemKind kind = m_currentItem->GetKind();
        // A batch or a new document takes the page inside. A document the operator had selected
        // when the run began does not: the first page goes next to it.
        const bool into =
            kind == ikBatch || (kind == ikDocument && (!m_firstPage || newDocumentMade));
        CPageSourceInfo source;
        source.SetFromPath(m_origin, m_originPage);
        Release();
        CPage& page = m_currentItem->GetBatch()->InsertPage(*m_currentItem, into, rawId, rawIndex,
                                                            imageId, source);
        // The new page becomes the insertion point, so that the following page goes behind it.
        Hold(&page);
    } catch (...) {
        Rehold();
        throw;
    }

    // Keep the view on the scan, unless the operator is busy elsewhere.
    CPage& page = static_cast<CPage&>(*m_currentItem);
    CBatch* pageBatch = page.GetBatch();
    const bool ownerBusy = m_workspace->IsOwnerBusy();
    // A new batch is shown only if the batch before it was on view and has the same type, or if
    // there was none before. Pages going into the batch on view are selected as well.
    const bool select =
        m_newBatchPending && !ownerBusy && previousBatch == m_workspace->GetCurrentBatch() &&
        (!previousBatch || previousBatch->GetTypeUID(false) == pageBatch->GetTypeUID(false));
    if (select || (!ownerBusy && pageBatch == m_workspace->GetCurrentBatch()))
        m_workspace->SelectItem(&page, false, false);
    // Cleared only once a page is in, so a dropped separator or a refused batch leaves the request
    // for the next page.
    m_newBatchPending = false;
    m_newDocumentPending = false;
    return arAdded;
}

bool CImageAdder::NeedNewBatch() const {
    if (!m_currentItem)
        return true;
    CBatch* batch = m_currentItem->GetBatch();
    // A batch that belongs to a capture-server task is never divided, and the modes that add to
    // existing items stay in their batch.
    if (batch->GetCaptureServerTaskID() != -1 || m_mode != adNewBatch)
        return false;
    const CSeparationOptions& separation = *m_separation;
    if (separation.BatchSeparationType != bstNever && m_firstPage)
        return true;
    if (separation.BatchSeparationType == bstEveryNPages) {
        VOBJ_VERIFY(separation.PagesInBatchCount >= 1);
        // Counts the pages already there: with a limit of 50, the 51st page starts the new batch.
        return batch->GetPageCount() >= separation.PagesInBatchCount;
    }
    return false;
}

bool CImageAdder::NeedNewDocument(bool separator) const {
    if (m_mode != adNewBatch)
        return false;
    const CSeparationOptions& separation = *m_separation;
    if (separation.DocSeparationType != dstNever && m_firstPage)
        return true;
    switch (separation.DocSeparationType) {
    case dstNever:
    // One document per batch needs nothing here after the first page: when a later batch starts,
    // AddPage carries the current document on in it.
    case dstOnePerBatch:
        return false;
    case dstEveryNPages: {
        VOBJ_VERIFY(separation.PagesInDocCount >= 1);
        CWorkspaceItem* document = GetEnclosingDocument();
        // With a limit of 2 the third page starts a document. Pages outside any document are not
        // counted and start none.
        return document && document->GetChildCount() >= separation.PagesInDocCount;
    }
    case dstEvent:
        return (separation.DocSeparationEvent == dseBarcode ||
                separation.DocSeparationEvent == dseEmptyPage) &&
               separator;
    }
    // Reached only for a separation type that the switch does not know.
    VOBJ_INTERNAL_ERROR();
}

#pragma once

#include "foundation/Array.h"
#include "intake/PageProcessCallback.h"
#include "platform/pixmere/ImageInterfaces.h"
#include "platform/veltobj/Object.h"
#include "platform/veltobj/UnicodeString.h"
#include "workspace/RegistrationParam.h"

#include <cstdint>
#include <vector>

class CImageProcessingOptions;
class CPage;
class CSeparationOptions;
class CWorkspace;
class CWorkspaceItem;

// Turns the image files of one scan or folder import into workspace pages:
// brings each file into the page-file store, splits A3 sheets when the
// setting "SplitA3Page" is on (IWorkspaceHost::IsSplitA3PageOn, read once
// per AddFiles), processes the page as the batch type asks, starts new
// batches and documents (page count, separator barcode, empty separator
// page), drops separator pages when asked, and inserts the pages
// through the workspace with undo, one undo step per page. Progress and one
// abort/retry/skip question per failed file go to the sink.
//
// The operator's files: the run copies a file into the store; with `move`
// the original leaves its folder only once every page of it was handled
// (added or dropped as a separator). A file that failed, was skipped, or
// was cut short by an abort or cancel stays where it was.
//
// While it runs the adder keeps the item it fills locked (the last page
// inserted, or the batch or document just made), and in the replacing mode
// every selected page not yet replaced; its destruction releases what it
// still holds. The separation and processing records are read on every
// page and must outlive the adder. Main thread only.
class CImageAdder {
public:
    // The workspace must not be null (internal error). An empty source name
    // means an import: pages record their file and page index; otherwise
    // they record the scanner's name. In adReplaceSelectedPages the
    // selection must consist of pages (internal error otherwise).
    CImageAdder(CWorkspace* workspace, const CSeparationOptions* separation,
                const CImageProcessingOptions* processing, IPageProcessCallback* sink,
                TAdderMode mode, const VObj::CUnicodeString& sourceName,
                IPageProcessPump* pump = nullptr);
    ~CImageAdder();
    CImageAdder(const CImageAdder&) = delete;
    CImageAdder& operator=(const CImageAdder&) = delete;

    // Adds the files in order; nothing when cancelled or empty. Stops (with
    // the sink's OnFinish) when the operator aborts or refuses a new batch,
    // or when the replacing mode runs out of pages.
    void AddFiles(const VObj::CArray<VObj::CUnicodeString>& files, bool move);
    // Set by the scan support; the run stops before its next file or page,
    // or after the first half of an A3 sheet. Never cleared.
    void Cancel() { m_cancel = true; }
    bool IsCancelled() const { return m_cancel; }

    // Progress counter: files in the first two modes, pages when replacing.
    int GetPagesAdded() const { return m_pagesAdded; }
    // The item the next page goes after or into; null when none.
    CWorkspaceItem* GetCurrentItem() const { return m_currentItem; }

private:
    enum TAddResult { arAdded, arDropped, arRefused };
    struct CFileRun;

    bool AddFile(const VObj::CUnicodeString& path, int total, bool move);
    // Brings page i of the file into the store (step one of a page).
    void TakeIn(CFileRun& run, int page);
    // Splits, processes or adds page i; false when the run must stop.
    bool PlacePage(CFileRun& run, int page, int total);
    bool AddPageFile(CFileRun& run, int32_t rawId, int32_t rawIndex, int32_t imageId);
    TAddResult AddPage(int32_t rawId, int32_t rawIndex, int32_t imageId);
    bool NeedNewBatch() const;
    bool NeedNewDocument(bool separator) const;
    // The open file of the current page as it came in (the raw copy or the
    // kind-0 file), and that page's image.
    Image::IImageFile& SheetFile(CFileRun& run);
    VObj::CPtr<Image::IImage> LoadSheet(CFileRun& run, int page);
    // Deletes a single image's kind-0 copy once its halves replaced it.
    void DropSheetCopy(CFileRun& run);
    void FinishFile(CFileRun& run, bool move);
    void ReportProgress(int total);
    void Pump();
    void StopScanning();
    // Whether the current item's parent is a document; the document then.
    CWorkspaceItem* GetEnclosingDocument() const;
    // The current item and its lock: Release unlocks it while the tree
    // changes around it, Rehold locks it again after a failure.
    void Hold(CWorkspaceItem* item);
    void Release();
    void Rehold();

    CWorkspace* m_workspace;
    VObj::CUnicodeString m_batchTypeUID;
    CWorkspaceItem* m_currentItem = nullptr;
    bool m_held = false;
    IPageProcessCallback* m_sink;
    IPageProcessPump* m_pump;
    const CSeparationOptions* m_separation;
    const CImageProcessingOptions* m_processing;
    VObj::CPtr<Image::IImageServices> m_services;
    int m_pagesAdded = 0;
    bool m_firstPage = true;
    bool m_cancel = false;
    bool m_newBatchPending = false;
    bool m_newDocumentPending = false;
    VObj::CUnicodeString m_newDocumentBarcode;
    TAdderMode m_mode;
    std::vector<CPage*> m_selectedPages;
    VObj::CUnicodeString m_origin;
    int32_t m_originPage;
    CRegistrationParams m_documentParams;
    bool m_splitA3 = false;
};

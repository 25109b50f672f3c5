#pragma once

#include "platform/pixmere/ImageInterfaces.h"
#include "platform/veltobj/Geometry.h"
#include "platform/veltobj/Object.h"
#include "platform/veltobj/UnicodeString.h"
#include "workspace/MarkableItem.h"
#include "workspace/PageSourceInfo.h"

#include <cstdint>
#include <memory>

class CDocument;
enum TPageOperation : int;

// One page of a batch, directly under the batch or under a document. It
// holds no pixels: its image id names its page files (the image as it came
// in, the processed image and two thumbnails), its raw id the multi-page
// source file it may share with other pages. It knows where the image came
// from, the image's size once loaded, and its size warning against the
// batch type's limits. Files that cannot be read make the page missing (a
// warning the first time, then the A4 placeholder rectangle). Main thread
// only.
class CPage : public CMarkableItem {
public:
    CPage(int32_t rawId, int32_t rawIndex, int32_t imageId, int32_t imageVersion,
          CPageSourceInfo source);
    ~CPage() override;

    TItemKind GetKind() const override { return ikPage; }
    // MSG_PL_PAGE_NAME with the page's number in the batch.
    VObj::CUnicodeString GetDisplayName() const override;
    // The parent, or the parent's parent under a document.
    CBatch* GetBatch() const override;
    bool Serialize(Xml::CElement element, bool loading, bool templateMode) override;
    // A page has no children: ERR_PL_WORKSPACE_CORRUPTED.
    std::unique_ptr<CWorkspaceItem> CreateChild(TItemKind kind) override;
    bool IsSelected() const override { return m_selected; }
    void SetSelected(bool selected) override { m_selected = selected; }
    // Raises ERR_PL_PAGE_FILE_DELETED for a page without image id.
    TItemPosition GetPosition() const override;
    // The document the page lies in; null for a loose page.
    CDocument* GetDocument() const;

    // 0-based among the pages of the batch; -1 until renumbered.
    int32_t GetOrdinal() const { return m_ordinal; }
    int32_t GetId() const { return m_id; }
    int32_t GetRawId() const { return m_rawId; }
    int32_t GetRawIndex() const { return m_rawIndex; }
    int32_t GetImageVersion() const { return m_imageVersion; }
    const CPageSourceInfo& GetSource() const { return m_source; }
    // (0, 0, width, height) of the image once loaded, the A4 size in
    // millimetres before and when no image can be loaded.
    const VObj::CRect& GetImageRect() const { return m_imageRect; }
    bool IsImageRectKnown() const { return m_imageRectKnown; }
    bool IsImageMissing() const { return m_imageMissing; }
    VObj::CUnicodeString GetSizeWarning() const { return m_sizeWarning; }

    // The ordinal of the previous page plus 1 (0 for the first); answers
    // whether it changed.
    bool UpdateOrdinal();
    // Whether any of the page's own files (processed image, raw file, the
    // image as it came in) exists.
    bool HasAnyImageFile() const;
    // The image from the processed file, else the raw file's page, else
    // the file as it came in; null (the page marked missing) when none can
    // be read.
    VObj::CPtr<Image::IImage> LoadImage();
    // The tiny or small thumbnail, made from the best file there is and
    // kept as a PNG page file; null for a missing page.
    VObj::CPtr<Image::IImage> GetThumbnail(bool tiny);
    void SetImageMissing();
    // Gives the page another image id without undo (the repair after a
    // file was read), keeping the batch's index up to date.
    void AssignImageId(int32_t imageId);
    // Rebuilds the size warning against the batch type's limits and
    // announces the page when the warning changed.
    void CheckPageSize();

    // Image operations (PageImageOperations.cpp). A page image is never
    // changed in place: the result goes to a new image id's processed file
    // and the old ids stay with the undo event, so undo and redo only swap
    // ids. Refused while the batch is exported
    // (ERR_PL_MODIFY_EXPORTING_BATCH) and for a page without readable
    // image (ERR_PL_PAGE_FILE_DELETED), before anything is written; a
    // failure leaves the page its ids.
    void ApplyImageOperation(TPageOperation kind, const VObj::CRect& rect);
    // Resamples the image to dpi in both directions.
    void ChangeResolution(int32_t dpi);
    // The page takes the image id (version -1: the old version plus 1) and
    // leaves a CPagesIDRestoreEvent with the old ones.
    void SetImageId(int32_t imageId, int32_t version);
    // The same for the raw image, index, image id and source together,
    // leaving a CPagesRawIDRestoreEvent.
    void ReplaceRawImage(int32_t rawId, int32_t rawIndex, int32_t imageId,
                         const CPageSourceInfo& source, int32_t version);

private:
    // The loaded image, or ERR_PL_PAGE_FILE_DELETED; the refusal for an
    // exported batch first.
    VObj::CPtr<Image::IImage> LoadImageForChange();
    // Writes the image under a new image id and gives it to the page.
    void CommitProcessedImage(const VObj::CPtr<Image::IImage>& image);
    // The common steps of SetImageId and ReplaceRawImage around the change.
    template <typename TEvent, typename TRecord, typename TChange>
    void ChangeImageIds(TRecord record, int32_t version, TChange change);

    VObj::CPtr<Image::IImage> ReadImage(Image::IImageServices& services);
    // Writes the requested thumbnail from the source, and the tiny one too
    // when a small one is made and no tiny one exists; answers the requested
    // one as written.
    VObj::CPtr<Image::IImage> MakeThumbnail(Image::IImageServices& services,
                                            VObj::CPtr<Image::IImage> source, bool tiny);

    int32_t m_ordinal = -1;
    int32_t m_id;
    int32_t m_rawId;
    int32_t m_rawIndex;
    VObj::CRect m_imageRect;
    bool m_imageRectKnown = false;
    bool m_selected = false;
    int32_t m_imageVersion;
    bool m_imageMissing = false;
    CPageSourceInfo m_source;
    VObj::CUnicodeString m_sizeWarning;
};

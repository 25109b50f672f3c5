#pragma once

#include "export/GenericFileId.h"
#include "platform/pixmere/ImageInterfaces.h"

#include <memory>

namespace ExportTools {

// An image file opened for export with its first page loaded. Holds the
// file id, the library's opened file, the stream it was opened through and
// the loaded page. One thread at a time.
class CImageFile : public VObj::IObject {
public:
    CImageFile(VObj::CPtr<IGenericFileId> fileId, VObj::CPtr<Image::IImageFile> reader,
               std::unique_ptr<VObj::CBaseFile> stream);

    // Loads a page; a page loaded already, an index not below the page
    // count, or no image from the library is an internal error.
    void LoadPage(int32_t page);
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    Image::TColorType GetColorType() const;
    VObj::CPtr<Image::IImage> GetImage() const;
    Image::CImageInfo GetPageInfo() const;
    const VObj::CPtr<IGenericFileId>& GetFileId() const { return m_fileId; }

private:
    VObj::CPtr<IGenericFileId> m_fileId;
    VObj::CPtr<Image::IImageFile> m_reader;
    std::unique_ptr<VObj::CBaseFile> m_stream;
    int32_t m_pageIndex = -1;
    VObj::CPtr<Image::IImage> m_pageImage;
};

// The largest page side the export takes, in pixels.
inline constexpr int32_t MaxExportPageSide = 32512;

// Opens a file for export and loads its first page. The library's refusals
// arrive as check errors with the file name: ERR_IMAGE_UNRECOGNIZED_-
// IMAGE_FILE_FORMAT for a file of no known format, ERR_IMAGE_UNSUPPORTED_-
// IMAGE_FILE_FORMAT for a first page outside 1..MaxExportPageSide either
// way (and for unsupported formats); other failures pass on. The load mode
// and flag are kept by the caller's convention only.
VObj::CPtr<CImageFile> OpenExportImageFile(const VObj::CPtr<IGenericFileId>& fileId,
                                           int32_t loadMode, bool flag);

} // namespace ExportTools

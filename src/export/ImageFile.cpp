/*
 * Opens an image file for export and holds its first page together with the stream and reader
 * behind it. OpenExportImageFile builds the object, loads page 0 and checks its size before a
 * caller sees it. The getters depend on that order, as they fail with an internal error until a
 * page is loaded.
 */
#include "export/ImageFile.h"

#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/image.h"

namespace ExportTools {

CImageFile::CImageFile(VObj::CPtr<IGenericFileId> fileId, VObj::CPtr<Image::IImageFile> reader,
                       std::unique_ptr<VObj::CBaseFile> stream)
    : m_fileId(std::move(fileId)), m_reader(std::move(reader)), m_stream(std::move(stream)) {
    VOBJ_VERIFY(m_reader != nullptr);
}

void CImageFile::LoadPage(int32_t page) {
    // Nothing clears the page again, so an object serves one page for its whole life.
    VOBJ_VERIFY(m_pageImage == nullptr);
    VOBJ_VERIFY(page >= 0 && page < m_reader->GetPageCount());
    m_pageImage = m_reader->GetPage(page);
    VOBJ_VERIFY(m_pageImage != nullptr);
    // Set only after the image has arrived, so a failed load leaves -1.
    m_pageIndex = page;
}

Image::CImageInfo CImageFile::GetPageInfo() const {
    VOBJ_VERIFY(m_pageIndex >= 0);
    return m_reader->GetPageInfo(m_pageIndex);
}

int32_t CImageFile::GetWidth() const {
    return GetPageInfo().Width;
}

int32_t CImageFile::GetHeight() const {
    return GetPageInfo().Height;
}

Image::TColorType CImageFile::GetColorType() const {
    return GetImage()->GetColorType();
}

VObj::CPtr<Image::IImage> CImageFile::GetImage() const {
    VOBJ_VERIFY(m_pageImage != nullptr);
    return m_pageImage;
}

VObj::CPtr<CImageFile> OpenExportImageFile(const VObj::CPtr<IGenericFileId>& fileId,
                                           int32_t loadMode, bool flag) {
    VOBJ_VERIFY(fileId != nullptr);
    std::unique_ptr<VObj::CBaseFile> stream = fileId->Open(VObj::CFile::modeRead);
    VOBJ_VERIFY(stream != nullptr);
    // The library opens the file by the stream's name, so an unreadable file has already failed in
    // Open above.
    const VObj::CUnicodeString name = stream->GetFileName();
    auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    VObj::CPtr<Image::IImageFile> reader = services->Open(name);
    VObj::CPtr<CImageFile> file =
        VObj::MakeObject<CImageFile>(fileId, std::move(reader), std::move(stream));
    file->LoadPage(0);
    const int32_t w = file->GetWidth(), h = file->GetHeight();
    // A side of 32512 passes; 0 or 32513 is refused.
    if (w < 1 || h < 1 || w > MaxExportPageSide || h > MaxExportPageSide)
        VObj::GenerateCheck(Image::ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT, name);
    return file;
}

} // namespace ExportTools

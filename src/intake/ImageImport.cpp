/*
 * Lists, filters, sorts and moves image files for an import, using the imaging layer and the file
 * system. Read patterns come from the formats that report they can be read, and a folder listing
 * takes such patterns and yields merged paths. The filter is a separate step that works on the
 * files themselves, since a listing matches names only. The pattern list is the one state kept
 * between calls.
 */
#include "intake/ImageImport.h"

#include "foundation/Array.h"
#include "platform/pixmere/ImageInterfaces.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"

#include <unordered_set>

namespace {

std::vector<VObj::CUnicodeString>& PatternCache() {
    static std::vector<VObj::CUnicodeString> cache;
    return cache;
}

} // namespace

void GetImportableExtensions(std::vector<VObj::CUnicodeString>& patterns) {
    std::vector<VObj::CUnicodeString>& cache = PatternCache();
    // An empty cache stands for "not built yet", so if no format can be read the list is built
    // again on the next call.
    if (cache.empty()) {
        auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
        const VObj::CPtr<Image::IImageFileFormats> formats = services->GetFormats();
        std::vector<VObj::CUnicodeString> built;
        for (int32_t i = 0; i < formats->GetCount(); ++i) {
            const VObj::CPtr<Image::IImageFileFormat> format = formats->GetFormat(i);
            if (!format->CanRead())
                continue;
            const std::vector<VObj::CUnicodeString> extensions = format->GetExtensions();
            VOBJ_VERIFY(!extensions.empty());
            for (const VObj::CUnicodeString& extension : extensions)
                built.push_back(VObj::CUnicodeString(u"*.") + extension);
        }
        // Filled from a local list only when complete: an exception halfway leaves the cache
        // empty, not partly filled.
        cache = std::move(built);
    }
    patterns = cache;
}

void ListImageFilesInFolder(std::vector<VObj::CUnicodeString>& files,
                            const VObj::CUnicodeString& folder,
                            const std::vector<VObj::CUnicodeString>& patterns) {
    files.clear();
    // One file can match several patterns: with "*.tif" and "*.tif*", a.tif comes back twice and
    // only the first insert succeeds.
    std::unordered_set<std::u16string> seen;
    for (const VObj::CUnicodeString& pattern : patterns)
        for (const VObj::CUnicodeString& name :
             VObj::FileSystem::GetFilesInDir(folder, pattern, true))
            if (seen.insert(std::u16string(name.View())).second)
                files.push_back(VObj::FileSystem::Merge(folder, name));
    SortStrings(files);
}

void RemoveNonImageFiles(std::vector<VObj::CUnicodeString>& files) {
    if (files.empty())
        return;
    auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    // Runs from the end so that an erase shifts only entries already checked. With three files the
    // index takes 2, 1, 0.
    for (size_t i = files.size(); i-- > 0;)
        if (!VObj::FileSystem::AccessFile(files[i], VObj::FileSystem::amRead) ||
            services->GetFileKind(files[i]) == Image::fkNotImage)
            files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
}

void MoveImportedFile(const VObj::CUnicodeString& target, const VObj::CUnicodeString& source) {
    VObj::FileSystem::Move(source, target);
}

void SortStrings(std::vector<VObj::CUnicodeString>& strings) {
    QuickSort(
        strings.data(), static_cast<int>(strings.size()),
        [](const VObj::CUnicodeString& a, const VObj::CUnicodeString& b) { return a.Compare(b); });
}

/*
 * Lists the page file folders once in the constructor and answers from the id sets alone, so files
 * added or deleted later go unnoticed until a new listing is made.
 */
#include "workspace/PageFileListing.h"

#include "foundation/SharedDefs.h"
#include "platform/veltobj/FileSystem.h"
#include "workspace/Page.h"

using VObj::CUnicodeString;
namespace FileSystem = VObj::FileSystem;

namespace {

// Ids of the kind's page files in its folder.
void ListKind(int kind, std::unordered_set<int32_t>& ids) {
    for (const CUnicodeString& name : FileSystem::GetFilesInDir(
             GetPageFileFolderPath(kind), u"*." + GetPageFileExtension(kind))) {
        int32_t id = 0;
        // A file with the right extension whose name does not parse as this kind's page file is
        // passed over.
        if (ReadPageFileName(name, kind, id))
            ids.insert(id);
    }
}

} // namespace

CPageFileListing::CPageFileListing() {
    ListKind(pfkImage, m_image);
    ListKind(pfkRaw, m_raw);
    ListKind(pfkOriginal, m_original);
}

// Kinds that are not listed, such as thumbnails, answer false even if the file exists.
bool CPageFileListing::Has(int32_t id, int kind) const {
    switch (kind) {
    case pfkImage:
        return m_image.contains(id);
    case pfkRaw:
        return m_raw.contains(id);
    case pfkOriginal:
        return m_original.contains(id);
    default:
        return false;
    }
}

bool CPageFileListing::HasAnyImageFile(const CPage& page) const {
    return m_image.contains(page.GetId()) || m_raw.contains(page.GetRawId()) ||
           m_original.contains(page.GetId());
}

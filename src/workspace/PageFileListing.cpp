#include "workspace/PageFileListing.h"

#include "foundation/SharedDefs.h"
#include "platform/veltobj/FileSystem.h"
#include "workspace/Page.h"

using VObj::CUnicodeString;
namespace FileSystem = VObj::FileSystem;

namespace {

// Ids of the files "<decimal>.<kind's extension>" in the kind's folder.
void ListKind(int kind, std::unordered_set<int32_t>& ids) {
    CUnicodeString folder = GetPageFileFolder(kind);
    folder = folder.IsEmpty() ? GetDataFolder() : FileSystem::Merge(GetDataFolder(), folder);
    for (const CUnicodeString& name :
         FileSystem::GetFilesInDir(folder, u"*." + GetPageFileExtension(kind))) {
        CUnicodeString stem = FileSystem::GetName(name);
        bool digits = !stem.IsEmpty();
        for (char16_t c : stem.View())
            digits = digits && c >= u'0' && c <= u'9';
        int32_t id = 0;
        // A listed name is what the station would look up only when it is
        // the id's own spelling.
        if (digits && stem.Value(id) && stem == VObj::UnicodeStr(id))
            ids.insert(id);
    }
}

} // namespace

CPageFileListing::CPageFileListing() {
    ListKind(pfkImage, m_image);
    ListKind(pfkRaw, m_raw);
    ListKind(pfkOriginal, m_original);
}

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

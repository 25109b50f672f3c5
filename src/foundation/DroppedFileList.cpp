/*
 * Rebuilds the list from absolute paths that pass the read access test; duplicates stay.
 */
#include "foundation/DroppedFileList.h"

#include "platform/veltobj/FileSystem.h"

// The argument must not be this object's own Files(), which is emptied first.
void CDroppedFileList::SetFromPaths(const VObj::CArray<VObj::CUnicodeString>& paths) {
    m_files.SetSize(0);
    for (const VObj::CUnicodeString& path : paths)
        if (VObj::FileSystem::IsAbsolute(path) &&
            VObj::FileSystem::AccessFile(path, VObj::FileSystem::amRead))
            m_files.Add(path);
}

/*
 * Fills a page's source from one text, which is split into folder and file name unless the index
 * is -1.
 */
#include "workspace/PageSourceInfo.h"

#include "platform/veltobj/FileSystem.h"

void CPageSourceInfo::SetFromPath(const VObj::CUnicodeString& path, int32_t pageIndex) {
    *this = CPageSourceInfo();
    if (pageIndex == -1) {
        SourceDetails = path;
        return;
    }
    SourcePath = VObj::FileSystem::GetDir(path);
    SourceFile = VObj::FileSystem::GetNameExt(path);
    SourceFilePageIndex = pageIndex;
}

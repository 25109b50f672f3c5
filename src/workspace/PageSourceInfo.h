#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

// Where a page's image came from: a description (a scanner) or a file and
// the page inside it. Plain value type.
class CPageSourceInfo {
public:
    VObj::CUnicodeString SourceDetails;
    VObj::CUnicodeString SourcePath;  // folder of the source file
    VObj::CUnicodeString SourceFile;  // file name with extension
    int32_t SourceFilePageIndex = -1; // -1 when the page does not come from a file

    friend bool operator==(const CPageSourceInfo&, const CPageSourceInfo&) = default;

    // With page index -1 the text becomes the source details and the rest is
    // emptied (an empty text gives the empty source of new pages);
    // otherwise the path's folder, its name and the page index.
    void SetFromPath(const VObj::CUnicodeString& path, int32_t pageIndex);
};

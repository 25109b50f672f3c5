#pragma once

#include "foundation/Array.h"
#include "platform/veltobj/UnicodeString.h"
#include "workspace/ImageSavingOptions.h"

#include <cstdint>

class CBatch;

// What a folder or FTP export calls one child of the batch inside the
// batch folder.
struct CExportItemNames {
    // The file ("name.ext") or folder; empty for a document without pages.
    VObj::CUnicodeString Entry;
    bool IsFolder = false;
    // The files of the pages of a document saved as a folder, in page order.
    VObj::CArray<VObj::CUnicodeString> PageFiles;
    // Set when a name of the item cannot be one path component (that name
    // is BadName); the other fields are then empty.
    bool HasBadName = false;
    VObj::CUnicodeString BadName;
};

// The names of every child of a batch in a folder or FTP export, made once
// from the tree so that the files, the batch description and a later
// resume agree: a loose page "page name.ext", a document saved as one file
// "MakeDocumentExportName(name).ext", a document saved as a folder its name,
// holding "page name.ext" per page. A name equal to an earlier one of the
// same folder (without regard to letter case, as FTP servers and shared
// folders may compare) gets " (2)", " (3)" and so on before the extension,
// in tree order, so no item overwrites another; a name too long to take
// its number is shortened for it. Every name is checked as one path
// component. Main thread; the batch must not change while the
// plan is used.
class CExportNamePlan {
public:
    CExportNamePlan(const CBatch& batch, const CImageSavingOptions& options);

    int32_t GetCount() const { return m_items.GetCount(); }
    // The names of the child at the position; ERR_PL_EXPORT_BAD_NAME with
    // the name when one of them cannot be a path component. A position out
    // of range is an internal error.
    const CExportItemNames& GetItem(int32_t index) const;

private:
    VObj::CArray<CExportItemNames> m_items;
};

// The batch folder's name for the attempt n: the batch's name, followed
// directly by n in decimal from 1 on (the name shortened when the number
// and the description's ".xml" would not fit a file name otherwise).
// ERR_PL_EXPORT_BAD_NAME when it cannot be one path component.
VObj::CUnicodeString MakeBatchFolderName(const VObj::CUnicodeString& batchName, int32_t attempt);

// The name with ".doc" added when it reads like an automatic page name
// (IsDefaultPageName), so that a document's file cannot take the name of a
// loose page's file.
VObj::CUnicodeString MakeDocumentExportName(const VObj::CUnicodeString& name);
// Whether the name, with any ".doc" endings cut off, is the page name
// pattern (MSG_PL_PAGE_NAME) around a decimal number above 0; prefix,
// suffix and ".doc" compared without regard to letter case.
bool IsDefaultPageName(const VObj::CUnicodeString& name);

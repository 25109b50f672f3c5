/*
 * Turns the display names of a batch's children into file and folder names that do not clash
 * within one folder. The plan's constructor walks the children once and stores a record for each,
 * with documents handled by NamesOfDocument and names claimed through CFolderNames::Take. A name
 * that cannot be used is only recorded at first; the error is raised when GetItem is asked for
 * that child. The free functions at the end name the batch folder and recognise default page
 * names.
 */
#include "export/ExportNamePlan.h"

#include "foundation/HashTable.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/export.h"
#include "resources/messages/workspace.h"
#include "workspace/Batch.h"
#include "workspace/Document.h"
#include "workspace/Page.h"

using VObj::CUnicodeString;

namespace {

// The longest file name, in bytes of UTF-8.
constexpr size_t MaxFileNameBytes = 255;

// The base with the suffix, the base shortened (never within a character)
// so that the whole takes at most `room` bytes: the number that tells a
// long name from an equal one must not make it unusable.
CUnicodeString FitName(const CUnicodeString& base, const CUnicodeString& suffix, size_t room) {
    // With a room of 251 bytes and the 4-byte suffix " (2)", a base of 254 ASCII letters loses one
    // letter per pass until 247 are left. Sizes are taken in UTF-8 because one character may need
    // several bytes. A suffix that alone exceeds the room leaves an empty base.
    const size_t suffixBytes = suffix.ToUtf8().size();
    CUnicodeString fitted = base;
    while (!fitted.IsEmpty() && fitted.ToUtf8().size() + suffixBytes > room) {
        int cut = fitted.Length() - 1;
        // A low surrogate is cut together with the high one before it; half a pair could not be
        // encoded as a character.
        if (cut > 0 && fitted[cut] >= 0xDC00 && fitted[cut] <= 0xDFFF &&
            fitted[cut - 1] >= 0xD800 && fitted[cut - 1] <= 0xDBFF)
            --cut;
        fitted = fitted.Left(cut);
    }
    return fitted + suffix;
}

// Names taken in one folder, by their lower-case form.
class CFolderNames {
public:
    // The name with " (n)" added until it is free, and the extension; empty
    // when the base or the result is not one path component.
    CUnicodeString Take(const CUnicodeString& base, const CUnicodeString& extension) {
        if (!VObj::FileSystem::CheckName(base))
            return {};
        const CUnicodeString dotted = extension.IsEmpty() ? CUnicodeString() : u"." + extension;
        // "Scan" taken twice with the extension "tif" gives "Scan.tif" and then "Scan (2).tif".
        // The number keeps rising while the numbered name is itself taken. The first try uses the
        // base unshortened.
        for (int32_t n = 1;; ++n) {
            CUnicodeString name = n == 1 ? base
                                         : FitName(base, u" (" + VObj::UnicodeStr(n) + u")",
                                                   MaxFileNameBytes - dotted.ToUtf8().size());
            name += dotted;
            if (!VObj::FileSystem::CheckName(name))
                return {};
            const CUnicodeString key = name.Lower();
            if (!m_taken.Has(key)) {
                m_taken.Set(key);
                return name;
            }
        }
    }

private:
    VObj::CHashTable<CUnicodeString> m_taken;
};

// Starts from a fresh record, so that an entry or page files already gathered for the item are
// dropped.
CExportItemNames BadName(const CUnicodeString& name) {
    CExportItemNames names;
    names.HasBadName = true;
    names.BadName = name;
    return names;
}

CExportItemNames NamesOfDocument(const CDocument& document, const CImageSavingOptions& options,
                                 const CUnicodeString& extension, CFolderNames& batchFolder) {
    CExportItemNames names;
    // A document without pages claims no name in the batch folder, and its empty entry does not
    // count as a bad name.
    if (document.GetPageCount() == 0)
        return names;
    if (options.DocumentSavingType != dsAsFolder) {
        const CUnicodeString base = MakeDocumentExportName(document.GetDisplayName());
        names.Entry = batchFolder.Take(base, extension);
        return names.Entry.IsEmpty() ? BadName(base) : names;
    }
    names.IsFolder = true;
    // Folders and files of the batch folder share one set, so two documents named "A" become "A"
    // and "A (2)".
    names.Entry = batchFolder.Take(document.GetDisplayName(), {});
    if (names.Entry.IsEmpty())
        return BadName(document.GetDisplayName());
    // Each document folder has its own set, so equal page names in different documents need no
    // number.
    CFolderNames documentFolder;
    for (const CWorkspaceItem* page = document.First(); page; page = page->Next()) {
        const CUnicodeString file = documentFolder.Take(page->GetDisplayName(), extension);
        if (file.IsEmpty())
            return BadName(page->GetDisplayName());
        names.PageFiles.Add(file);
    }
    return names;
}

} // namespace

// Every child adds exactly one record, even an empty or badly named one, so that a record's index
// equals the child's position in the batch.
CExportNamePlan::CExportNamePlan(const CBatch& batch, const CImageSavingOptions& options) {
    const CUnicodeString extension = GetImageFormatExtension(options.Format);
    CFolderNames batchFolder;
    for (const CWorkspaceItem* child = batch.First(); child; child = child->Next()) {
        if (child->GetKind() == ikDocument) {
            m_items.Add(NamesOfDocument(static_cast<const CDocument&>(*child), options, extension,
                                        batchFolder));
            continue;
        }
        VOBJ_VERIFY(child->GetKind() == ikPage);
        CExportItemNames names;
        names.Entry = batchFolder.Take(child->GetDisplayName(), extension);
        m_items.Add(names.Entry.IsEmpty() ? BadName(child->GetDisplayName()) : names);
    }
}

const CExportItemNames& CExportNamePlan::GetItem(int32_t index) const {
    VOBJ_VERIFY(index >= 0 && index < m_items.GetCount());
    const CExportItemNames& names = m_items[index];
    if (names.HasBadName)
        VObj::GenerateCheck(ERR_PL_EXPORT_BAD_NAME, names.BadName);
    return names;
}

// Attempt 12 of a name of 250 ASCII letters keeps 249 of them; with "12" that is 251 bytes, and
// 255 with the ending.
CUnicodeString MakeBatchFolderName(const CUnicodeString& batchName, int32_t attempt) {
    // Room is left for the description's ".xml" beside the folder.
    const CUnicodeString name =
        attempt == 0 ? batchName
                     : FitName(batchName, VObj::UnicodeStr(attempt), MaxFileNameBytes - 4);
    // The full batch name is checked as well, since shortening could otherwise let an unusable
    // name pass.
    if (!VObj::FileSystem::CheckName(batchName) || !VObj::FileSystem::CheckName(name))
        VObj::GenerateCheck(ERR_PL_EXPORT_BAD_NAME, name);
    return name;
}

CUnicodeString MakeDocumentExportName(const CUnicodeString& name) {
    return IsDefaultPageName(name) ? name + u".doc" : name;
}

bool IsDefaultPageName(const CUnicodeString& name) {
    static const CUnicodeString marker = u"3581";
    // The marker takes the place of the page number, so its position splits the message text into
    // what stands before and after the number.
    const CUnicodeString pattern = VObj::GetMessageText(MSG_PL_PAGE_NAME, marker);
    const int at = pattern.Find(marker);
    if (at < 0)
        return false;
    const CUnicodeString prefix = pattern.Left(at);
    const CUnicodeString suffix = pattern.Mid(at + marker.Length());
    CUnicodeString rest = name;
    if (!prefix.IsEmpty()) {
        if (rest.Length() <= prefix.Length() || !rest.Left(prefix.Length()).EqualsNoCase(prefix))
            return false;
        rest = rest.Mid(prefix.Length());
    }
    static const CUnicodeString doc = u".doc";
    // All endings go, not just one, so a name that already carries ".doc" still counts as a page
    // name and gets another. If the pattern were "Page" and a number, "Page 7.doc" would become
    // "Page 7.doc.doc" and stay apart from the file base made from "Page 7".
    while (rest.Length() > doc.Length() && rest.Right(doc.Length()).EqualsNoCase(doc))
        rest = rest.Left(rest.Length() - doc.Length());
    if (!suffix.IsEmpty()) {
        if (rest.Length() <= suffix.Length() || !rest.Right(suffix.Length()).EqualsNoCase(suffix))
            return false;
        rest = rest.Left(rest.Length() - suffix.Length());
    }
    int64_t number = 0;
    return rest.Value(number) && number > 0;
}

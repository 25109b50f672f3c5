/*
 * Builds the station's edition-dependent roots and the paths of its page, task and log files. The
 * edition tag is put into two path templates, and SetStationRoots hands the results to the
 * foundation library. The data-folder paths build on that call, so it must come first; the log
 * folder adds the relative path itself. Page-file functions take folder and extension from one
 * table, so writing and recognising names stay in step.
 */
#include "foundation/SharedDefs.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/SetupBase.h"

namespace FS = VObj::FileSystem;
using VObj::CUnicodeString;

namespace {

struct CPageFileKindInfo {
    const char16_t* Folder;
    const char16_t* Extension;
};

// The kind is the index, so the rows must keep the order of TPageFileKind.
constexpr CPageFileKindInfo PageFileKinds[PageFileKindCount] = {
    {u"", u"tif"}, {u"Raw", u"plr"}, {u"Image", u"pli"}, {u"Tiny", u"plt"}, {u"Small", u"pls"},
};

const CPageFileKindInfo& KindInfo(int kind) {
    VOBJ_VERIFY(kind >= 0 && kind < PageFileKindCount);
    return PageFileKinds[kind];
}

// The relative data path with '/' separators.
CUnicodeString RelativeDataFolder() {
    CUnicodeString path = GetRelativeDataPath();
    path.Replace(u'\\', u'/');
    return path;
}

} // namespace

CUnicodeString GetEditionTag() {
    return u"HL";
}

bool IsHollinderEdition() {
    return true;
}

CUnicodeString ReplaceEditionTag(const CUnicodeString& text) {
    CUnicodeString result = text;
    result.Replace(u"<ToReplace>", GetEditionTag());
    return result;
}

CUnicodeString GetRegistryRoot() {
    return ReplaceEditionTag(u"Software\\Tovin\\Paperlane<ToReplace>\\1.0");
}

CUnicodeString GetRelativeDataPath() {
    return ReplaceEditionTag(u"Tovin\\Paperlane<ToReplace>\\1.0");
}

void SetStationRoots() {
    FS::SetRelativeApplicationDataPath(GetRelativeDataPath());
    VObj::SetSetupRoot(GetRegistryRoot());
}

CUnicodeString GetDataFolder() {
    return FS::GetApplicationDataPath();
}

CUnicodeString GetLogFolder() {
    return FS::Merge(FS::GetSpecialFolder(FS::sfStateHome), RelativeDataFolder());
}

void MakeStationFolder(const CUnicodeString& path) {
    FS::MakeDir(path, StationFolderMode);
}

CUnicodeString GetPageFileExtension(int kind) {
    return KindInfo(kind).Extension;
}

CUnicodeString GetPageFileFolder(int kind) {
    return KindInfo(kind).Folder;
}

CUnicodeString GetPageFilePath(int32_t id, int kind) {
    return FS::Merge(GetPageFileFolderPath(kind), VObj::UnicodeStr(id), KindInfo(kind).Extension);
}

bool ReadPageFileName(const CUnicodeString& name, int kind, int32_t& id) {
    const CPageFileKindInfo& info = KindInfo(kind);
    // The first dot counts: "12.tif" gives 2, while "12.a.tif" fails because "a.tif" is compared
    // with the extension.
    const int dot = name.Find(u'.');
    // "65535" is the longest id; "0" the only one beginning with a zero.
    if (dot < 1 || dot > 5 || (name[0] == u'0' && dot > 1) || name.Mid(dot + 1) != info.Extension)
        return false;
    // Checked before the conversion, so that a sign or a blank cannot pass as part of an id.
    for (int i = 0; i < dot; ++i)
        if (name[i] < u'0' || name[i] > u'9')
            return false;
    // Five digits reach 99999, so the range still needs its own test: "65536" is refused here. The
    // caller's id changes only on success.
    int32_t value = 0;
    if (!name.Left(dot).Value(value) || value > MaxPageImageId)
        return false;
    id = value;
    return true;
}

CUnicodeString GetPageFileFolderPath(int kind) {
    const CPageFileKindInfo& info = KindInfo(kind);
    // An empty folder name begins with its terminating zero, which selects the data folder itself.
    return *info.Folder ? FS::MergePath(GetDataFolder(), info.Folder) : GetDataFolder();
}

CUnicodeString GetBatchXmlFilePath(int32_t taskId, bool task) {
    return FS::Merge(GetDataFolder(), VObj::UnicodeStr(taskId) + (task ? u'i' : u'r'), u"xml");
}

CUnicodeString GetRunningTaskFilePath(int32_t taskId) {
    return FS::Merge(GetDataFolder(), VObj::UnicodeStr(taskId) + u'p', u"xml");
}

CUnicodeString GetLogFolderFilePath(const CUnicodeString& fileName) {
    return FS::Merge(GetLogFolder(), fileName);
}

/*
 * Stores device options as a native profile file and reads them back. The file holds a tag, a
 * version and a count, then for each option its name, type and value. Reading checks these against
 * fixed limits and refuses the whole file on a mismatch, so a caller does not get a partial list.
 */
#include "platform/feedwell/NativeProfile.h"

#include "platform/veltobj/Archive.h"
#include "platform/veltobj/File.h"
#include "platform/veltobj/FileSystem.h"

namespace Feedwell {

namespace {

constexpr uint32_t ProfileTag = 0x504e4c50; // "PLNP"
constexpr int32_t ProfileVersion = 1;

// Chooses what goes into a profile. The counting pass and the writing pass both use it, which
// keeps the stored count equal to the records that follow.
bool HasValue(const CDeviceOption& o) {
    if (!o.Settable || !o.Active || o.Name.IsEmpty())
        return false;
    if (o.Type == otString)
        return true;
    return (o.Type == otBool || o.Type == otInt || o.Type == otFixed) && !o.Numbers.empty();
}

} // namespace

void WriteNativeProfile(const VObj::CUnicodeString& path,
                        const std::vector<CDeviceOption>& options) {
    VObj::CMemoryFile file;
    {
        VObj::CArchive archive(file, VObj::CArchive::Store);
        int32_t count = 0;
        for (const CDeviceOption& o : options)
            count += HasValue(o) ? 1 : 0;
        archive << ProfileTag << ProfileVersion << count;
        for (const CDeviceOption& o : options) {
            if (!HasValue(o))
                continue;
            // The type is stored as its TOptionType number, so those enum values are part of the
            // file format.
            archive << o.Name << o.Type;
            if (o.Type == otString) {
                archive << o.Text;
            } else {
                archive << static_cast<int32_t>(o.Numbers.size());
                for (double v : o.Numbers)
                    archive << v;
            }
        }
        // The archive is finished before the memory file's data is taken below.
        archive.Close();
    }
    // Mode 0600 lets only the file's owner read and write it.
    VObj::FileSystem::WriteFileAtomic(path, file.GetData(), 0600);
}

std::vector<CDeviceOption> ReadNativeProfile(const VObj::CUnicodeString& path) {
    VObj::CFile file(path, VObj::CFile::modeRead);
    VObj::CArchive archive(file, VObj::CArchive::Load);
    uint32_t tag = 0;
    int32_t version = 0;
    int32_t count = 0;
    archive >> tag >> version >> count;
    if (tag != ProfileTag || version != ProfileVersion || count < 0 || count > MaxProfileOptions)
        archive.RaiseBadArchive();
    std::vector<CDeviceOption> options;
    for (int32_t i = 0; i < count; ++i) {
        CDeviceOption o;
        archive >> o.Name >> o.Type;
        if (o.Name.IsEmpty() || o.Name.Length() > 256)
            archive.RaiseBadArchive();
        if (o.Type == otString) {
            archive >> o.Text;
            if (o.Text.Length() > MaxProfileText)
                archive.RaiseBadArchive();
        } else if (o.Type == otBool || o.Type == otInt || o.Type == otFixed) {
            int32_t values = 0;
            archive >> values;
            // Checked before the resize, so a damaged count cannot ask for a huge allocation.
            if (values < 1 || values > MaxProfileValues)
                archive.RaiseBadArchive();
            o.Numbers.resize(static_cast<size_t>(values));
            for (double& v : o.Numbers)
                archive >> v;
        } else {
            archive.RaiseBadArchive();
        }
        // These flags are not in the file. Only settable, active options are written, and without
        // the flags HasValue would drop them when the list is stored again.
        o.Settable = o.Active = true;
        options.push_back(std::move(o));
    }
    // Data left after the last record means the count and the content disagree.
    if (!archive.IsEof())
        archive.RaiseBadArchive();
    return options;
}

} // namespace Feedwell

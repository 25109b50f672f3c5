/*
 * Collects files in a hidden temporary folder and turns it into a finished batch with a single
 * rename, so that a reader of the workflow folder does not meet a half-written one under its final
 * name. Connect fixes the location, CreateBatch makes the temporary folder, AddFile copies into
 * it, and SubmitBatch writes the manifest and renames. The batch's Submitted flag decides the
 * folder's fate: until the rename succeeds, dropping the batch deletes the folder.
 */
#include "platform/recognition/HotFolderServer.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/recognition.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <set>
#include <stdlib.h>
#include <sys/stat.h>
#include <vector>

namespace Recognition {

namespace FS = VObj::FileSystem;

namespace {

constexpr const char16_t* ManifestName = u"batch.ini";

// "name", "name (2)", "name (3)"... with the extension kept.
VObj::CUnicodeString NumberedName(const VObj::CUnicodeString& stem,
                                  const VObj::CUnicodeString& extension, int number) {
    VObj::CUnicodeString name = stem;
    if (number > 1)
        name += u" (" + VObj::UnicodeStr(int32_t{number}) + u")";
    // An empty extension adds no dot, which is how SubmitBatch gets its folder names.
    return extension.IsEmpty() ? name : name + u"." + extension;
}

// Moves the folder to the name without replacing anything there; false
// when the name is taken.
bool RenameNoReplace(const VObj::CUnicodeString& from, const VObj::CUnicodeString& to) {
    std::string source = from.ToUtf8(), target = to.ToUtf8();
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // EINVAL and ENOSYS mean that the file system or the kernel lacks the no-replace flag; only
    // these two go on to the fallback.
    if (errno != EINVAL && errno != ENOSYS)
        VObj::ThrowFileException(errno, to);
    // A file system without the no-replace rename: claim the name with an
    // empty folder of our own, then rename over it.
    if (::mkdir(target.c_str(), 0755) != 0) {
        // mkdir either creates the name or fails, so of two processes after the same name only one
        // gets past this point.
        if (errno == EEXIST)
            return false;
        VObj::ThrowFileException(errno, to);
    }
    // rename replaces a folder only while it is empty. Should something have been put into the
    // claimed one, the call fails and nothing is overwritten.
    if (::rename(source.c_str(), target.c_str()) != 0)
        VObj::ThrowFileException(errno, to);
    return true;
}

// One line of the manifest: control characters would break it.
VObj::CUnicodeString ManifestValue(VObj::CUnicodeString text) {
    // A text of two lines, "first" and "second", becomes the one line "first second".
    for (int i = 0; i < text.Length(); ++i)
        if (text[i] < 0x20)
            text[i] = u' ';
    return text;
}

class CHotFolderBatch;

class CHotFolderBatchSettings final : public IGlyphworkBatchSettings {
public:
    void SetOption(int32_t value) override { Option = value; }
    // Empty until SetOption is called, so that WriteManifest can tell an option of 0 from none.
    std::optional<int32_t> Option;
};

class CHotFolderBatch final : public IGlyphworkBatch {
public:
    CHotFolderBatch(const CHotFolderServer* server, VObj::CUnicodeString workflow,
                    VObj::CUnicodeString workflowFolder)
        : Server(server), Workflow(std::move(workflow)), WorkflowFolder(std::move(workflowFolder)),
          m_settings(VObj::MakeObject<CHotFolderBatchSettings>()) {
        // mkdtemp replaces the X's in place, so pattern holds the real path afterwards. The folder
        // lies beside its final name because a rename cannot cross file systems.
        std::string pattern = FS::Merge(WorkflowFolder, u".incoming-XXXXXX").ToUtf8();
        if (!::mkdtemp(pattern.data()))
            VObj::ThrowFileException(errno, WorkflowFolder);
        TempFolder = VObj::CUnicodeString::FromUtf8(pattern);
    }
    ~CHotFolderBatch() override {
        if (!Submitted)
            FS::DelTreeIgnoreErrors(TempFolder);
    }

    void AddFile(const VObj::CUnicodeString& path, const VObj::CUnicodeString& text) override {
        VOBJ_VERIFY(!Submitted);
        if (!FS::AccessFile(path, FS::amRead))
            VObj::GenerateCheck(ERR_GW_FILE_NOT_FOUND, path);
        VObj::CUnicodeString name = FS::GetNameExt(path);
        VObj::CUnicodeString stem = FS::GetName(path), extension = FS::GetExt(path);
        // A second "scan.tif" becomes "scan (2).tif", and an added "batch.ini" becomes "batch
        // (2).ini", which keeps the manifest's own name free.
        for (int number = 2; m_names.contains(name) || name == ManifestName; ++number)
            name = NumberedName(stem, extension, number);
        FS::Copy(path, FS::Merge(TempFolder, name));
        // Recorded only after the copy: if that raises, the manifest does not name the file.
        m_names.insert(name);
        Files.push_back({name, text});
    }

    VObj::CPtr<IGlyphworkBatchSettings> GetSettings() override { return m_settings; }

    // Writes one key a line, for example "Workflow=Invoices", "Option=5", "File=scan.tif". A Text
    // line belongs to the File line before it.
    void WriteManifest() const {
        VObj::CUnicodeString manifest = u"Workflow=" + ManifestValue(Workflow) + u"\n";
        if (m_settings->Option)
            manifest += u"Option=" + VObj::UnicodeStr(*m_settings->Option) + u"\n";
        for (const auto& [name, text] : Files) {
            manifest += u"File=" + name + u"\n";
            if (!text.IsEmpty())
                manifest += u"Text=" + ManifestValue(text) + u"\n";
        }
        FS::WriteFileAtomic(FS::Merge(TempFolder, ManifestName), manifest.ToUtf8());
    }

    // Only compared with the submitting server, never called.
    const CHotFolderServer* Server;
    VObj::CUnicodeString Workflow;
    VObj::CUnicodeString WorkflowFolder;
    VObj::CUnicodeString TempFolder;
    // Name inside the folder and text, in the order of adding; the first name also names the
    // finished folder.
    std::vector<std::pair<VObj::CUnicodeString, VObj::CUnicodeString>> Files;
    bool Submitted = false;

private:
    VObj::CPtr<CHotFolderBatchSettings> m_settings;
    std::set<VObj::CUnicodeString> m_names;
};

} // namespace

void CHotFolderServer::Connect(const VObj::CUnicodeString& serverLocation) {
    if (serverLocation.IsEmpty() || !FS::AccessDir(serverLocation))
        VObj::GenerateCheck(ERR_GW_SERVER_LOCATION_NOT_FOUND, serverLocation);
    m_location = FS::MakeFullPath(serverLocation);
}

VObj::CPtr<IGlyphworkBatch> CHotFolderServer::CreateBatch(const VObj::CUnicodeString& workflow) {
    VOBJ_VERIFY(!m_location.IsEmpty());
    // The workflow names a folder: it must not lead anywhere else.
    if (!FS::CheckName(workflow) || workflow.StartsWith(u"."))
        VObj::GenerateCheck(ERR_GW_BAD_WORKFLOW_NAME, workflow);
    VObj::CUnicodeString folder = FS::Merge(m_location, workflow);
    if (!FS::AccessDir(folder))
        VObj::GenerateCheck(ERR_GW_WORKFLOW_NOT_FOUND, workflow, m_location);
    return VObj::MakeObject<CHotFolderBatch>(this, workflow, folder);
}

VObj::CUnicodeString CHotFolderServer::SubmitBatch(IGlyphworkBatch* batch,
                                                   const VObj::CUnicodeString& workflow) {
    auto* ours = VObj::CheckedCast<CHotFolderBatch>(batch);
    VOBJ_VERIFY(ours->Server == this && ours->Workflow == workflow && !ours->Submitted);
    if (ours->Files.empty())
        VObj::GenerateCheck(ERR_GW_EMPTY_BATCH, workflow);
    // Written before the rename, so the finished folder appears with its manifest inside.
    ours->WriteManifest();
    // mkdtemp made it private; the server may run as another user.
    if (::chmod(ours->TempFolder.ToUtf8().c_str(), 0755) != 0)
        VObj::ThrowFileException(errno, ours->TempFolder);
    VObj::CUnicodeString stem = FS::GetName(ours->Files.front().first);
    // A dot in front would hide the complete batch like a temporary one.
    while (stem.StartsWith(u"."))
        stem = stem.Mid(1);
    // Reached when the first file's name has nothing but dots in its stem.
    if (stem.IsEmpty())
        stem = u"batch";
    // The rename itself tests whether a name is free, so no other process can slip in between test
    // and use. With "scan" and "scan (2)" taken, the third round gives "scan (3)".
    for (int number = 1;; ++number) {
        VObj::CUnicodeString target =
            FS::Merge(ours->WorkflowFolder, NumberedName(stem, {}, number));
        if (RenameNoReplace(ours->TempFolder, target)) {
            // Set only after the rename; an error before it leaves the batch unsubmitted, and its
            // destructor clears the temporary folder.
            ours->Submitted = true;
            return target;
        }
    }
}

void RegisterRecognitionObjects() {
    VObj::RegisterCreateObjectFunction(
        [] { return VObj::CPtr<VObj::IObject>(VObj::MakeObject<CHotFolderServer>()); },
        GlyphworkServerClassName);
}

VObj::CPtr<IGlyphworkServer> CreateGlyphworkServer() {
    return VObj::CreateObject<IGlyphworkServer>(GlyphworkServerClassName);
}

} // namespace Recognition

// The start sequence of the workspace, its load and save, the import of a
// previous installation and the idle save.
#include "workspace/Workspace.h"

#include "foundation/Setup.h"
#include "foundation/SharedDefs.h"
#include "foundation/XmlSerialization.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "platform/veltobj/SetupBase.h"
#include "platform/veltobj/Time.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/workspace.h"
#include "workspace/Batch.h"
#include "workspace/BatchTypesFile.h"
#include "workspace/ItemNames.h"

#include <utility>

using VObj::CUnicodeString;
namespace FileSystem = VObj::FileSystem;

namespace {

// Kept-aside workspace files: "workspace-damaged-<date>-<time>[-<n>].xml".
constexpr const char16_t* KeptAsidePrefix = u"workspace-damaged-";
constexpr const char16_t* KeptAsidePattern = u"workspace-damaged-*.xml";

// The data folder's sub-folders go this deep (page kinds, the profiles
// folder, the server session caches of a scheme and host).
constexpr int StationTemporaryDepth = 3;

CUnicodeString GetSaveMarkerPath() {
    return GetBatchXmlFilePath(0, true);
}

// The settings store points at the previous installation's root while the
// object lives (its settings are only read, once, during an import).
class CPreviousInstallationSettingsScope {
public:
    CPreviousInstallationSettingsScope() : m_root(VObj::GetSetupRoot()) {
        VObj::SetSetupRoot(GetPreviousInstallationPath(GetRegistryRoot()));
    }
    ~CPreviousInstallationSettingsScope() { VObj::SetSetupRoot(m_root); }
    CPreviousInstallationSettingsScope(const CPreviousInstallationSettingsScope&) = delete;
    CPreviousInstallationSettingsScope&
    operator=(const CPreviousInstallationSettingsScope&) = delete;

private:
    CUnicodeString m_root;
};

// What an import takes from the previous installation's settings.
struct CLegacySettings {
    int32_t ExportButton = 40012;
    CUnicodeString BatchNamingSchema;
    CUnicodeString DocumentNamingSchema;
    VObj::CArray<CUnicodeString> RecentProfiles;
};

CLegacySettings ReadLegacySettings() {
    CPreviousInstallationSettingsScope scope;
    CLegacySettings settings;
    settings.ExportButton =
        VObj::CSetup<int32_t>(u"ScanSection\\Frames\\ScanToolBar", u"ZRExport", 40012).Get();
    settings.BatchNamingSchema =
        VObj::CSetup<CUnicodeString>(u"Shell\\Batch", u"BatchNamingSchema", {}).Get();
    settings.DocumentNamingSchema =
        VObj::CSetup<CUnicodeString>(u"Shell\\Batch", u"DocumentNamingSchema", {}).Get();
    VObj::CSetupArray<VObj::CArray<CUnicodeString>>(u"ScanProfiles", u"RecentImportProfileList")
        .Get(settings.RecentProfiles);
    return settings;
}

void ApplyLegacyExportButton(int32_t button, TExportType& type) {
    switch (button) {
    case 40010:
        type = etHL;
        break;
    case 40011:
        type = etGW;
        break;
    case 40012:
        type = etFolder;
        break;
    case 40013:
        type = etFTP;
        break;
    default:
        break;
    }
}

// Copies the side files of an old profile that exist to a new id in the
// station's profiles folder.
void CopyLegacySideFiles(int32_t fromId, const CUnicodeString& fromFolder, int32_t toId) {
    CUnicodeString toFolder = GetDefaultProfilesFolder({});
    for (int which = 0; which < BatchTypeSideFileCount; ++which) {
        CUnicodeString from = GetBatchTypeSideFilePath(fromId, which, fromFolder);
        if (!FileSystem::AccessFile(from))
            continue;
        MakeStationFolder(toFolder);
        FileSystem::Copy(from, GetBatchTypeSideFilePath(toId, which, toFolder));
    }
}

} // namespace

CUnicodeString CWorkspace::GetWorkspaceFilePath() {
    return FileSystem::Merge(GetDataFolder(), WorkspaceFileName);
}

bool CWorkspace::HasKeptAsideWorkspaceFile() {
    return !FileSystem::GetFilesInDir(GetDataFolder(), KeptAsidePattern).empty();
}

void CWorkspace::Start() {
    VOBJ_VERIFY(!m_started);
    // The collection reads its file only into an empty list.
    while (!m_batchTypes.IsEmpty())
        m_batchTypes.Remove(m_batchTypes.GetAt(m_batchTypes.GetCount() - 1));
    try {
        m_batchTypes.Load({});
    } catch (...) {
        EnsureDefaultBatchTypeInFront();
        throw;
    }

    CUnicodeString path = GetWorkspaceFilePath();
    bool stationFileExisted = FileSystem::AccessFile(path);
    bool opened = true;
    try {
        Open();
    } catch (const VObj::CException& error) {
        opened = false;
        ResetAfterFailedOpen();
        if (stationFileExisted)
            KeepAside(path, error);
        else
            VObj::Warning(error);
    }
    m_importingPreviousInstallation = false;
    EnsureDefaultBatchTypeInFront();

    // What killed processes of the station left half-written (copies of
    // pages, saves, scratch copies of exports) serves nobody; a running
    // background export process's own files stay.
    FileSystem::RemoveTemporaryFiles(GetDataFolder(), StationTemporaryDepth);
    // Only a batch-types refresh of the station itself, which runs after
    // this, downloads into the temporary batch-types file.
    FileSystem::RemoveIgnoreErrors(GetTemporaryBatchTypesFilePath());
    FileSystem::DelTreeIgnoreErrors(GetDefaultProfilesFolder(GetTemporaryBatchTypesFilePath()));
    RebuildPageIds();
    // After a failed open the tree is empty: every page file would count as
    // orphaned, so nothing is deleted while its workspace file may still be
    // recovered.
    bool cleanUp = opened && !HasKeptAsideWorkspaceFile();
    if (cleanUp)
        RemoveOrphanPageFiles();
    if (m_batchTypeFileIds.IsEmpty()) {
        for (int i = 0; i < m_batchTypes.GetCount(); ++i) {
            int32_t id = m_batchTypes.GetAt(i)->ScanSourceOptions.ScanID;
            if (id != -1)
                m_batchTypeFileIds.Set(id);
        }
    }
    if (cleanUp)
        RemoveOrphanBatchTypeFiles();
    if (!HasChildren())
        CreateFirstBatch();
    m_started = true;
    // Results applied while loading took their result files: the next idle
    // save records them.
    MarkModified();
}

void CWorkspace::Open() {
    CUnicodeString path = GetWorkspaceFilePath();
    bool loaded = false;
    if (FileSystem::AccessFile(path)) {
        Load(path);
        loaded = true;
    } else {
        CUnicodeString oldPath = GetPreviousInstallationPath(path);
        if (oldPath.Compare(path) != 0 && FileSystem::AccessFile(oldPath) && m_host &&
            m_host->AskYesNo(VObj::GetMessageText(MSG_PL_IMPORT_PREV_BATCHES_PROMPT))) {
            CWaitCursorScope wait(m_host);
            m_importingPreviousInstallation = true;
            Load(oldPath);
            loaded = true;
        }
    }
    EnsureDefaultBatchTypeInFront();
    if (!m_currentBatchTypeUID.IsEmpty() && !m_batchTypes.FindByUID(m_currentBatchTypeUID))
        SetCurrentBatchTypeUID(CUnicodeString());
    if (!loaded)
        m_batchTypes.GetAt(0)->ExportType = etHL;
}

void CWorkspace::Load(const CUnicodeString& path) {
    Xml::CDocument document = CreateXmlDocument();
    if (!LoadXmlDocument(document, path))
        VObj::GenerateCheck(ERR_PL_WORKSPACE_CORRUPTED);
    // The root is taken whatever its name: a file that is read as empty
    // would lose its batches and, through the clean-up, their page files.
    Xml::CElement root = GetOrCreateRootElement(document, true, u"Workspace");
    if (root) {
        if (m_importingPreviousInstallation && m_batchTypes.IsEmpty())
            ImportLegacyBatchTypes(root, path);
        Serialize(root, true, false);
        if (m_importingPreviousInstallation) {
            // The previous installation's tasks never report here.
            for (CBatch* batch = GetFirstBatch(); batch; batch = GetNextBatch(*batch)) {
                if (batch->GetExportStage() != esProcess)
                    continue;
                VObj::CArray<int32_t> pending = batch->GetExportTaskIDs();
                for (int32_t id : pending)
                    batch->RemoveExportTaskID(id);
                batch->SetExportStage(batch->GetPartlyExportTasks().IsEmpty() ? esBefore
                                                                              : esPartlyExported);
            }
        }
    }
    FileSystem::RemoveIgnoreErrors(GetSaveMarkerPath());
    RecomputeSelection();
}

void CWorkspace::Save() {
    Xml::CDocument document = CreateXmlDocument();
    Xml::CElement root = GetOrCreateRootElement(document, false, u"Workspace");
    Serialize(root, false, false);
    // Private: "Tag" holds the protected batch-types password.
    SaveXmlDocument(document, GetWorkspaceFilePath(), 0600);
    m_batchTypes.Save({}, nullptr, {});
    FileSystem::WriteFileAtomic(GetSaveMarkerPath(), {});
    m_idleSave.MarkSaved();
}

void CWorkspace::SaveAtShutDown() {
    if (!m_started || m_saveBlocked)
        return;
    try {
        Save();
    } catch (const VObj::CException& error) {
        VObj::Warning(error);
    }
}

bool CWorkspace::SaveWhenIdle() {
    CIdleSave::TTimePoint now = m_idleSave.Now();
    if (!m_started || m_saveBlocked || !m_idleSave.IsDue(now) || IsOwnerBusy() ||
        m_undoStack.IsBusy() || m_undoStack.IsGroupOpen() || m_internalDrag)
        return false;
    try {
        Save();
        m_idleSaveFailed = false;
        return true;
    } catch (const VObj::CException& error) {
        // Tried again after the next delay; shown once until a save works.
        m_idleSave.MarkModified(now);
        if (!m_idleSaveFailed)
            VObj::Warning(VObj::GetMessageText(MSG_PL_WORKSPACE_SAVE_FAILED, error.GetErrorText()));
        m_idleSaveFailed = true;
        return false;
    }
}

void CWorkspace::ResetAfterFailedOpen() {
    m_undoStack.DeleteHistory();
    m_currentBatch = nullptr;
    m_currentItem = nullptr;
    m_clickedItem = nullptr;
    m_selectedCount = 0;
    m_selectionKind = ikWorkspace;
    m_selectionBatch = nullptr;
    m_pendingSelected.RemoveAll();
    m_pendingDeselected.RemoveAll();
    m_clipboardCount = 0;
    m_clipboardKind = ikWorkspace;
    DeleteChildren();
}

bool CWorkspace::KeepAside(const CUnicodeString& path, const VObj::CException& error) {
    CUnicodeString stem = FileSystem::Merge(
        FileSystem::GetDir(path),
        KeptAsidePrefix + VObj::CTime::GetCurrentTime().UnicodeFormat(u"%Y%m%d-%H%M%S"));
    CUnicodeString target = stem + u".xml";
    for (int32_t number = 2; FileSystem::Exists(target); ++number)
        target = stem + u"-" + VObj::UnicodeStr(number) + u".xml";
    try {
        FileSystem::Rename(path, target);
    } catch (const VObj::CException& renameError) {
        m_saveBlocked = true;
        VObj::Warning(VObj::GetMessageText(MSG_PL_WORKSPACE_NOT_KEPT_ASIDE, error.GetErrorText(),
                                           path, renameError.GetErrorText()));
        return false;
    }
    VObj::Warning(VObj::GetMessageText(MSG_PL_WORKSPACE_KEPT_ASIDE, error.GetErrorText(), target));
    return true;
}

void CWorkspace::CreateFirstBatch() {
    CBatchType* start = m_batchTypes.FindByUID(m_currentBatchTypeUID);
    bool locked = AreBatchTypesLocked();
    int count = m_batchTypes.GetCount();
    if (!start || (locked && m_currentBatchTypeUID.IsEmpty() && count >= 2)) {
        start = m_batchTypes.GetAt(locked && count >= 2 ? 1 : 0);
        SetCurrentBatchTypeUID(start->UID);
    }
    if (start->SeparationOptions.BatchSeparationType != bstNever)
        return;
    CRegistrationParams params = start->RegistrationParameters;
    ApplyRegParamMacros(params);
    CBatch* batch = NewBatch(nullptr, m_currentBatchTypeUID, -1, &params, CUnicodeString(),
                             std::nullopt, nullptr, true);
    if (!batch)
        return;
    SelectItem(batch, false, false);
    m_undoStack.Clear();
}

void CWorkspace::ImportLegacyBatchTypes(Xml::CElement root, const CUnicodeString& oldPath) {
    CLegacySettings legacy = ReadLegacySettings();
    m_batchTypes.InsertDefaultBatchType(std::make_unique<CBatchType>());
    CBatchType& defaultType = *m_batchTypes.GetAt(0);
    defaultType.ExportOptions.Serialize(root, true);
    ApplyLegacyExportButton(legacy.ExportButton, defaultType.ExportType);

    Xml::CElement profiles = FindChildElement(root, u"ScanProfiles");
    if (!profiles)
        return;
    CUnicodeString oldFolder = FileSystem::Merge(FileSystem::GetDir(oldPath), u"Profiles");
    CUnicodeString stationFolder = GetDefaultProfilesFolder({});
    for (Xml::CElement element : profiles.ChildElements(u"Profile")) {
        auto type = std::make_unique<CBatchType>();
        type->ScanSourceOptions.Serialize(element, true, true);
        int32_t& scanId = type->ScanSourceOptions.ScanID;
        if (scanId != -1) {
            int32_t newId = AllocateBatchTypeFileId();
            CopyLegacySideFiles(scanId, oldFolder, newId);
            scanId = newId;
        }
        type->SeparationOptions.Serialize(element, true);
        if (!SerializeChildValue(element, true, type->Name, u"Name"))
            SerializeStringAttributeAsVariant(element, true, type->Name, u"Name");
        SerializeChildValue(element, true, type->Description, u"Description");
        type->SeparationOptions.BatchNamingSchema = legacy.BatchNamingSchema;
        type->SeparationOptions.DocumentNamingSchema = legacy.DocumentNamingSchema;
        CBatchType* added = m_batchTypes.Add(std::move(type), false);
        if (legacy.RecentProfiles.IsEmpty() || legacy.RecentProfiles[0].Compare(added->Name) != 0)
            continue;
        // The profile used last becomes the default batch type's source.
        CBatchType& target = *m_batchTypes.GetAt(0);
        target.SeparationOptions = added->SeparationOptions;
        target.ScanSourceOptions = added->ScanSourceOptions;
        if (added->ScanSourceOptions.ScanID != -1) {
            int32_t ownId = AllocateBatchTypeFileId();
            CopyLegacySideFiles(added->ScanSourceOptions.ScanID, stationFolder, ownId);
            target.ScanSourceOptions.ScanID = ownId;
        }
    }
}

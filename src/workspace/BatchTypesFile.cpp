/*
 * Writes the collection of batch types to an XML file and reads it back, together with the folder
 * of per-id side files that lies beside it. Save and Load both resolve the path first and call the
 * file foreign when it differs from the one the context names. Only foreign files have side files
 * copied: Save keeps their ids, Load gives them new ones from the context. The path helpers build
 * the folder and file names for both directions. Load needs an empty collection and shows a
 * warning at the end listing the values it changed.
 */
#include "workspace/BatchTypesFile.h"

#include "foundation/PasswordScrambling.h"
#include "foundation/SharedDefs.h"
#include "foundation/XmlSerialization.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/batchtypes.h"
#include "resources/messages/veltobj.h"
#include "workspace/BatchTypeCollection.h"
#include "workspace/BatchTypeContext.h"

#include <memory>
#include <utility>

using VObj::CUnicodeString;
namespace FileSystem = VObj::FileSystem;

namespace {

// The position is the "which" index of GetBatchTypeSideFilePath. GetScanProfilePath counts on 0
// and 1 and GetScanPreviewPath on 2, so a changed order would make them answer each other's files.
constexpr const char16_t* SideFileExtensions[BatchTypeSideFileCount] = {u"prf", u"ntp", u"prv"};

// How many changes the warning after a load lists.
constexpr int MaxListedNotes = 20;

// The batch-types file a path stands for: the application's when empty.
CUnicodeString ResolveBatchTypesPath(const CUnicodeString& path, const CUnicodeString& station) {
    CUnicodeString resolved = path.IsEmpty() ? station : path;
    // Raised when the caller gave no path and the context has none either.
    if (resolved.IsEmpty())
        VObj::GenerateCheck(ERR_PL_BATCH_TYPES_PATH_EMPTY);
    return resolved;
}

// Copies the side files of an id that exist in one folder to another id in
// another folder, which is created when something is copied; missing ones
// are skipped.
void CopySideFiles(int32_t fromId, const CUnicodeString& fromFolder, int32_t toId,
                   const CUnicodeString& toFolder) {
    for (int which = 0; which < BatchTypeSideFileCount; ++which) {
        CUnicodeString from = GetBatchTypeSideFilePath(fromId, which, fromFolder);
        if (!FileSystem::AccessFile(from))
            continue;
        // Tested inside the loop, after the source was found, so an id without side files leaves
        // no empty folder behind.
        if (!FileSystem::AccessDir(toFolder))
            FileSystem::MakeDir(toFolder, StationFolderMode);
        FileSystem::Copy(from, GetBatchTypeSideFilePath(toId, which, toFolder));
    }
}

// One routine for both directions, so the names read and written can't drift apart. The record is
// a plain reference because loading fills it in; Save therefore passes a copy of each stored
// record.
void SerializePublicationRecord(Xml::CElement element, bool loading, CPublicationRecord& record) {
    SerializeAttributeValue(element, loading, record.Time, u"Time");
    SerializeChildValue(element, loading, record.Path, u"Path");
    SerializeChildValue(element, loading, record.Operator, u"Operator");
    SerializeChildValue(element, loading, record.Station, u"Station");
}

// With 23 notes the list shows the first 20 and a closing line that counts the other 3. Without
// notes no warning appears.
void ShowLoadNotes(const CUnicodeString& path, const VObj::CArray<CUnicodeString>& notes) {
    if (notes.IsEmpty())
        return;
    CUnicodeString list;
    for (int i = 0; i < notes.Size() && i < MaxListedNotes; ++i)
        list += u"\n" + notes[i];
    if (notes.Size() > MaxListedNotes)
        list += u"\n" + VObj::GetMessageText(MSG_PL_MORE_MENDED_VALUES,
                                             VObj::UnicodeStr(notes.Size() - MaxListedNotes));
    VObj::Warning(VObj::GetMessageText(MSG_PL_BATCH_TYPES_MENDED, path, list));
}

} // namespace

CUnicodeString GetTemporaryBatchTypesFilePath() {
    return FileSystem::Merge(GetDataFolder(), TemporaryBatchTypesFileName);
}

// The folder differs from the file only in its extension: "Lab.xml" has its side files in
// "Lab.spr" in the same directory.
CUnicodeString GetDefaultProfilesFolder(const CUnicodeString& batchTypesFilePath) {
    CUnicodeString path = batchTypesFilePath.IsEmpty()
                              ? GetBatchTypeContext().GetBatchTypesFilePath()
                              : batchTypesFilePath;
    return FileSystem::ChangeExt(path, u"spr");
}

// Only the index is checked, not the id. Save and Load test for -1, the mark of a type without
// side files, before they ask for a path.
CUnicodeString GetBatchTypeSideFilePath(int32_t id, int which, const CUnicodeString& folder) {
    VOBJ_VERIFY(which >= 0 && which < BatchTypeSideFileCount);
    CUnicodeString base = folder.IsEmpty() ? GetDefaultProfilesFolder({}) : folder;
    return FileSystem::Merge(base, VObj::UnicodeStr(id), SideFileExtensions[which]);
}

CUnicodeString GetScanProfilePath(int32_t id, bool native, const CUnicodeString& folder) {
    return GetBatchTypeSideFilePath(id, native ? 1 : 0, folder);
}

CUnicodeString GetScanPreviewPath(int32_t id, const CUnicodeString& folder) {
    return GetBatchTypeSideFilePath(id, 2, folder);
}

bool IsBatchTypeSideFileName(const CUnicodeString& name) {
    int dot = name.Find(u'.');
    // The position of the first dot is the number of characters before it, so 1 to 5 are allowed.
    // A name that is empty or has no dot fails the first test, before name[0] is read. "0.prf"
    // passes, "07.prf" doesn't.
    if (dot < 1 || dot > 5 || (name[0] == u'0' && dot > 1))
        return false;
    // Digits are checked one by one before the conversion, so a sign or a blank never reaches it.
    for (int i = 0; i < dot; ++i) {
        if (name[i] < u'0' || name[i] > u'9')
            return false;
    }
    // Five digits can still exceed the largest id: "70000.prf" gets this far and is refused here.
    int32_t id = 0;
    if (!name.Left(dot).Value(id) || id > MaxBatchTypeFileId)
        return false;
    // Everything after the first dot must equal a known extension. "12.prf.bak" gives "prf.bak"
    // and fails, and so does anything with a path separator after the dot.
    CUnicodeString extension = name.Mid(dot + 1);
    for (const char16_t* known : SideFileExtensions) {
        if (extension == known)
            return true;
    }
    return false;
}

void CBatchTypeCollection::Save(const CUnicodeString& path,
                                const VObj::CArray<const CBatchType*>* selection,
                                const CUnicodeString& password) const {
    IBatchTypeContext& context = GetBatchTypeContext();
    // Tested before the path is looked at, so write protection also stops a save to another file,
    // without an error.
    if (context.IsBatchTypesFileWriteProtected())
        return;
    CUnicodeString station = context.GetBatchTypesFilePath();
    CUnicodeString target = ResolveBatchTypesPath(path, station);
    bool foreign = target.Compare(station) != 0;
    CUnicodeString targetFolder = GetDefaultProfilesFolder(target);
    CUnicodeString stationFolder = GetDefaultProfilesFolder(station);
    // A foreign target gets its folder even when none of its types has side files.
    if (foreign && !FileSystem::AccessDir(targetFolder))
        FileSystem::MakeDir(targetFolder, StationFolderMode);

    Xml::CDocument document = CreateXmlDocument();
    Xml::CElement root = GetOrCreateRootElement(document, false, u"BatchTypes");
    if (!m_publicationRecords.IsEmpty()) {
        Xml::CElement records = CreateChildElement(root, u"PublicationRecords");
        for (CPublicationRecord record : m_publicationRecords)
            SerializePublicationRecord(CreateChildElement(records, u"Publication"), false, record);
    }
    for (int i = 1; i < m_types.Size(); ++i) {
        CBatchType* type = m_types[i];
        // The selection is matched by pointer, so it must hold this collection's own objects, not
        // copies. Without a selection every type from index 1 on is written.
        if (selection && !selection->Contains(type))
            continue;
        type->Serialize(CreateChildElement(root, u"Type"), false);
        int32_t id = type->ScanSourceOptions.ScanID;
        // For the station's own file the side files are already in place. A foreign file has a
        // folder of its own, so the ids can stay as they are.
        if (foreign && id != -1)
            CopySideFiles(id, stationFolder, id, targetFolder);
    }
    // An empty argument means the collection's own password. Load refuses a file whose "Tag" is
    // missing or empty.
    AppendTextElement(root, u"Tag",
                      ScramblePassword(password.IsEmpty() ? m_password : password, true));
    // The file may lie outside the data folder, where the start-up does not
    // look: what killed saves left beside it (protected passwords among
    // it) goes now.
    FileSystem::RemoveTemporaryFiles(FileSystem::GetDir(target), 0);
    FileSystem::RemoveTemporaryFiles(targetFolder, 0);
    // Written last: if copying a side file raises, the previous file is still unchanged, and the
    // new one never appears before its side files. Mode 0600 leaves it readable and writable for
    // its owner only.
    SaveXmlDocument(document, target, 0600);
}

void CBatchTypeCollection::Load(const CUnicodeString& path) {
    // Loading doesn't merge; the caller must start with an empty collection.
    VOBJ_VERIFY(m_types.IsEmpty() && m_index.IsEmpty());
    IBatchTypeContext& context = GetBatchTypeContext();
    CUnicodeString station = context.GetBatchTypesFilePath();
    CUnicodeString source = ResolveBatchTypesPath(path, station);
    // A missing file is no error: the collection stays empty, and the password and the publication
    // records keep their values.
    if (!FileSystem::Exists(source))
        return;

    Xml::CDocument document = CreateXmlDocument();
    // The checks from here to the "Tag" test run before any member changes, so a file refused by
    // them leaves the collection as it was.
    if (!LoadXmlDocument(document, source))
        VObj::GenerateCheck(VObj::ERR_BAD_ARCHIVE, source);
    Xml::CElement root = GetOrCreateRootElement(document, true, u"BatchTypes");
    if (!root || root.Name() != u"BatchTypes")
        VObj::GenerateCheck(VObj::ERR_BAD_ARCHIVE, source);
    Xml::CElement tag = FindChildElement(root, u"Tag");
    CUnicodeString protectedPassword = tag ? ReadElementText(tag) : CUnicodeString();
    if (protectedPassword.IsEmpty())
        VObj::GenerateCheck(VObj::ERR_BAD_ARCHIVE, source);

    bool foreign = source.Compare(station) != 0;
    CUnicodeString sourceFolder = GetDefaultProfilesFolder(source);
    CUnicodeString stationFolder = GetDefaultProfilesFolder(station);
    VObj::CArray<CUnicodeString> notes;
    VObj::CArray<int32_t> allocatedIds;
    try {
        m_password = ScramblePassword(protectedPassword, false);
        m_publicationRecords.RemoveAll();
        if (Xml::CElement records = FindChildElement(root, u"PublicationRecords")) {
            for (Xml::CElement element : records.ChildElements(u"Publication")) {
                CPublicationRecord record;
                SerializePublicationRecord(element, true, record);
                m_publicationRecords.Add(std::move(record));
            }
        }
        for (Xml::CElement element : root.ChildElements(u"Type")) {
            auto type = std::make_unique<CBatchType>();
            type->Serialize(element, true);
            // A type without a name is dropped before an id is allocated or a side file copied for
            // it.
            if (type->Name.IsEmpty())
                continue;
            type->MendUnusableValues(notes);
            // A reference into the type: assigning to it below changes the id the type keeps.
            int32_t& id = type->ScanSourceOptions.ScanID;
            // The ids of a foreign file may already be in use at this station, so each gets a
            // fresh one. If id 7 becomes 31, "7.prf" is copied to "31.prf". The new id is recorded
            // before the copy, so a failing copy still gets it released.
            if (foreign && id != -1) {
                int32_t newId = context.AllocateBatchTypeFileId();
                allocatedIds.Add(newId);
                CopySideFiles(id, sourceFolder, newId, stationFolder);
                id = newId;
            }
            // UIDs must be unique in the index. A missing one is filled in silently; of two equal
            // ones the type read first keeps it, and the later one is renewed with a note.
            if (type->UID.IsEmpty()) {
                type->UID = CreateUniqueUID();
            } else if (m_index.Has(type->UID)) {
                notes.Add(VObj::GetMessageText(MSG_PL_BATCH_TYPE_VALUE_MENDED, type->Name,
                                               VObj::GetMessageText(MSG_PL_RENEWED_DUPLICATE_UID)));
                type->UID = CreateUniqueUID();
            }
            // Indexed before the move, which leaves the local pointer null, and after the UID has
            // its final value.
            AddToIndex(type.get());
            m_types.Add(std::move(type));
        }
    } catch (...) {
        // Only a foreign load is undone. With the station's own file, the types read before the
        // failure stay in the collection. The exception goes on to the caller in both cases.
        if (foreign)
            ClearAfterFailedLoad(allocatedIds);
        throw;
    }
    ShowLoadNotes(source, notes);
}

// The index goes first because it refers to the objects that m_types owns. Afterwards the
// collection is empty, as Load requires, and the ids taken for the failed load are given back.
void CBatchTypeCollection::ClearAfterFailedLoad(const VObj::CArray<int32_t>& allocatedIds) {
    m_index.DeleteAll();
    m_types.DeleteAt(0, m_types.Size());
    m_publicationRecords.RemoveAll();
    m_password = NotProtectedPassword;
    IBatchTypeContext& context = GetBatchTypeContext();
    for (int32_t id : allocatedIds)
        context.ReleaseBatchTypeFileId(id);
}

/*
 * Keeps the batch types in an owning array plus a UID index that must change together: Add and
 * Remove update both, while InsertDefaultBatchType touches the array alone. Name checks scan the
 * array and Add does not make them, so a unique name has to be chosen before adding, as
 * ReplaceWith does. Removing a type also gives its side-file id back through the context. The free
 * name functions at the end work on the station's list and need an installed context.
 */
#include "workspace/BatchTypeCollection.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Message.h"
#include "platform/veltobj/Time.h"
#include "platform/veltobj/Uuid.h"
#include "resources/messages/batchtypes.h"
#include "workspace/BatchTypeContext.h"

#include <cstdint>
#include <utility>

using VObj::CUnicodeString;

CBatchTypeCollection::CBatchTypeCollection() : m_password(NotProtectedPassword) {}

CBatchTypeCollection::~CBatchTypeCollection() = default;

CBatchType* CBatchTypeCollection::FindByUID(const CUnicodeString& uid) const {
    VOBJ_VERIFY(!m_types.IsEmpty());
    if (uid.IsEmpty()) {
        VOBJ_VERIFY(m_types[0]->UID.IsEmpty());
        return m_types[0];
    }
    CBatchType* found = nullptr;
    m_index.Lookup(uid, found);
    return found;
}

bool CBatchTypeCollection::HasName(const CUnicodeString& name) const {
    if (name.Compare(VObj::GetMessageText(MSG_PL_UNSORTED_BATCH_TYPE_NAME)) == 0)
        return true;
    // Starts at 1 because the default type answers to the message text above, not to its own Name.
    for (int i = 1; i < m_types.Size(); ++i) {
        if (name.Compare(m_types[i]->Name) == 0)
            return true;
    }
    return false;
}

CUnicodeString CBatchTypeCollection::MakeUniqueName(const CUnicodeString& name) const {
    if (!name.IsEmpty() && !HasName(name))
        return name;
    // The number is appended to the whole name: with "Scan" and "Scan 1" taken, "Scan" gives "Scan
    // 2", but "Scan 1" gives "Scan 1 1". The check below stops before the counter can overflow.
    for (int32_t number = 1;; ++number) {
        VOBJ_VERIFY(number < INT32_MAX - 1);
        CUnicodeString candidate =
            name.IsEmpty() ? VObj::GetMessageText(MSG_PL_BATCH_TYPE_NAME, VObj::UnicodeStr(number))
                           : name + u" " + VObj::UnicodeStr(number);
        if (!HasName(candidate))
            return candidate;
    }
}

CBatchType* CBatchTypeCollection::Add(std::unique_ptr<CBatchType> type, bool keepUID) {
    VOBJ_VERIFY(type);
    CBatchType* added = type.get();
    m_types.Add(std::move(type));
    // The new record is in the array but not yet in the index, so Has sees only earlier ones.
    // Afterwards the UID is filled and unused, as AddToIndex demands.
    if (!keepUID || added->UID.IsEmpty() || m_index.Has(added->UID))
        added->UID = CreateUniqueUID();
    AddToIndex(added);
    return added;
}

void CBatchTypeCollection::InsertDefaultBatchType(std::unique_ptr<CBatchType> type) {
    VOBJ_VERIFY(type && type->UID.IsEmpty());
    m_types.InsertAt(std::move(type), 0);
}

void CBatchTypeCollection::Remove(CBatchType* type) {
    int index = m_types.Find(type);
    VOBJ_VERIFY(index >= 0);
    if (type->ScanSourceOptions.ScanID != -1)
        GetBatchTypeContext().ReleaseBatchTypeFileId(type->ScanSourceOptions.ScanID);
    // The default type is not indexed, and a UID changed after adding may belong to another
    // record; comparing the pointer keeps that record's entry. This comes before DeleteAt, which
    // destroys the type and its UID.
    CBatchType* indexed = nullptr;
    if (m_index.Lookup(type->UID, indexed) && indexed == type)
        m_index.Delete(type->UID);
    m_types.DeleteAt(index);
}

CUnicodeString CBatchTypeCollection::CreateUniqueUID() const {
    CUnicodeString uid = CreateUIDString();
    // At most 1024 candidates are tested before the check fails.
    for (int attempt = 1; m_index.Has(uid); ++attempt) {
        VOBJ_VERIFY(attempt < 1024);
        uid = CreateUIDString();
    }
    return uid;
}

void CBatchTypeCollection::AddPublicationRecord(const CUnicodeString& path) {
    CPublicationRecord record;
    record.Time = VObj::CTime::GetCurrentTime().UnicodeFormat(u"%c");
    record.Path = path;
    record.Operator = VObj::FileSystem::GetUserName();
    record.Station = VObj::FileSystem::GetComputerName();
    m_publicationRecords.Add(std::move(record));
}

void CBatchTypeCollection::ReplaceWith(const CBatchTypeCollection& other) {
    VOBJ_VERIFY(&other != this);
    // Runs backwards so that a deletion does not shift the indexes still to visit.
    for (int i = m_types.Size() - 1; i >= 1; --i)
        Remove(m_types[i]);
    for (int i = 0; i < other.GetCount(); ++i) {
        auto copy = std::make_unique<CBatchType>(*other.GetAt(i));
        // Copies added earlier count here: with a default type in place, two types named "Invoice"
        // arrive as "Invoice" and "Invoice 1".
        copy->Name = MakeUniqueName(copy->Name);
        Add(std::move(copy), true);
    }
    m_publicationRecords = other.m_publicationRecords;
    m_password = other.m_password;
}

void CBatchTypeCollection::AddToIndex(CBatchType* type) {
    VOBJ_VERIFY(!type->UID.IsEmpty() && !m_index.Has(type->UID));
    m_index.Add(type->UID, type);
}

CUnicodeString CreateUIDString() {
    CUnicodeString uid = VObj::CreateUuidString();
    VOBJ_VERIFY(uid.Length() == 36);
    return uid;
}

bool IsBatchTypeNameUsed(const CUnicodeString& name) {
    return !name.IsEmpty() && GetBatchTypes().HasName(name);
}

bool IsBatchTypeNameFree(const CUnicodeString& name) {
    return !name.IsEmpty() && !GetBatchTypes().HasName(name);
}

CUnicodeString MakeUniqueBatchTypeName(const CUnicodeString& name) {
    return GetBatchTypes().MakeUniqueName(name);
}

CUnicodeString MakeDefaultBatchTypeName(const CUnicodeString& sourceName, bool fileImport) {
    CUnicodeString base = VObj::GetMessageText(fileImport ? MSG_PL_DEFAULT_VIRTUAL_SCAN_PROFILE_NAME
                                                          : MSG_PL_DEFAULT_SCAN_PROFILE_NAME,
                                               sourceName);
    return GetBatchTypes().MakeUniqueName(base);
}

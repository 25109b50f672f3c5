#pragma once

#include "foundation/Array.h"
#include "foundation/Map.h"
#include "platform/veltobj/UnicodeString.h"
#include "workspace/BatchType.h"

#include <memory>

// One publication of a batch-types list (to a file or the capture server).
struct CPublicationRecord {
    VObj::CUnicodeString Time; // local time, "%c"
    VObj::CUnicodeString Path;
    VObj::CUnicodeString Operator;
    VObj::CUnicodeString Station;

    friend bool operator==(const CPublicationRecord&, const CPublicationRecord&) = default;
};

// The password that stands for "not protected" in a collection, in the
// workspace's remembered passwords and in the batch-types dialogs: a fixed
// text of 20 characters no operator types (it begins with a control
// character).
inline constexpr char16_t NotProtectedPassword[] = u"\x01PaperlaneNoPassword";
static_assert(sizeof NotProtectedPassword / sizeof NotProtectedPassword[0] == 21);

// The station's list of batch types: element 0 is the default batch type
// once the workspace has put it there (empty UID, not indexed), the others
// follow in file order, each with a UID unique in the list and indexed by
// it. The collection owns its batch types; pointers to them stay valid
// until they are removed. Also holds the password that protects the list
// and its publication history. Main thread only.
class CBatchTypeCollection {
public:
    CBatchTypeCollection();
    ~CBatchTypeCollection();
    CBatchTypeCollection(const CBatchTypeCollection&) = delete;
    CBatchTypeCollection& operator=(const CBatchTypeCollection&) = delete;

    int GetCount() const { return m_types.Size(); }
    bool IsEmpty() const { return m_types.IsEmpty(); }
    CBatchType* GetAt(int index) const { return m_types[index]; }
    // The index of the record, -1 when it is not in the list.
    int Find(const CBatchType* type) const { return m_types.Find(type); }

    // The empty UID answers element 0 (the default batch type); any other
    // UID the record with it, or null. An empty list, or an element 0 with
    // a UID, is an internal error.
    CBatchType* FindByUID(const VObj::CUnicodeString& uid) const;
    // True for the display name of the default batch type
    // (MSG_PL_UNSORTED_BATCH_TYPE_NAME) and for the name of every record
    // from index 1 on; compared exactly.
    bool HasName(const VObj::CUnicodeString& name) const;
    // The name itself when it is not empty and not HasName; otherwise the
    // name, a blank and the first number 1, 2, ... that gives a free name
    // (for an empty name MSG_PL_BATCH_TYPE_NAME with the number).
    VObj::CUnicodeString MakeUniqueName(const VObj::CUnicodeString& name) const;

    // Takes the record and appends it. It keeps its UID only when keepUID
    // is set and the UID is not empty and not yet used; otherwise it gets a
    // new one. Answers the record.
    CBatchType* Add(std::unique_ptr<CBatchType> type, bool keepUID);
    // Puts a default batch type (empty UID, else an internal error) in
    // front of the list.
    void InsertDefaultBatchType(std::unique_ptr<CBatchType> type);
    // Releases the record's side-file id (which deletes its side files),
    // takes its UID out of the index and deletes it. A record that is not
    // in the list is an internal error.
    void Remove(CBatchType* type);
    // A new UID that no record of the list has.
    VObj::CUnicodeString CreateUniqueUID() const;

    // Appends a record of a publication to the path now, by this operator
    // on this computer.
    void AddPublicationRecord(const VObj::CUnicodeString& path);
    const VObj::CArray<CPublicationRecord>& GetPublicationRecords() const {
        return m_publicationRecords;
    }
    void SetPublicationRecords(const VObj::CArray<CPublicationRecord>& records) {
        m_publicationRecords = records;
    }

    VObj::CUnicodeString GetPassword() const { return m_password; }
    void SetPassword(const VObj::CUnicodeString& password) { m_password = password; }
    bool IsPasswordProtected() const { return m_password != NotProtectedPassword; }

    // Takes over another list (a refresh or an import): every record but
    // element 0 is removed, every record of the other list is copied in
    // order with its name made unique and added keeping its UID where it
    // can, and the publication records and the password are copied. The
    // copies take over the other list's side-file ids; the other list must
    // be discarded without releasing them.
    void ReplaceWith(const CBatchTypeCollection& other);

    // Writes a batch-types file: to the application's file when the path
    // is empty; the records from index 1 on, only those in the selection
    // when one is given, in list order; "Tag" protects the password, the
    // collection's own when the argument is empty. To any other file the
    // records' side files are copied from the station's profiles folder
    // into that file's profiles folder, which is created. Writes nothing
    // while the application's file is write-protected. The file is replaced
    // atomically and is private to the user (it holds protected passwords).
    // Raises ERR_PL_BATCH_TYPES_PATH_EMPTY without any path, file
    // exceptions on failure; side files copied before a failure stay.
    void Save(const VObj::CUnicodeString& path, const VObj::CArray<const CBatchType*>* selection,
              const VObj::CUnicodeString& password) const;
    // Fills an empty list (else an internal error) from a batch-types file,
    // the application's when the path is empty. A missing file leaves the
    // list empty. A file that does not load, has another root than
    // "BatchTypes" or no "Tag" with text raises ERR_BAD_ARCHIVE with the
    // path; a value that does not convert ERR_XML_UNCONVERTABLE_VALUE.
    // Types without a name are dropped, types without a UID or with the UID
    // of an earlier one get a new one, values that would break an export
    // are mended (one warning lists the changes). From any other file than
    // the application's, each type's side files are copied into the
    // station's profiles folder under a newly allocated id. On a failure,
    // the types read before it stay when the file is the application's;
    // from another file nothing stays (the ids it took are released).
    void Load(const VObj::CUnicodeString& path);

private:
    void AddToIndex(CBatchType* type);
    void ClearAfterFailedLoad(const VObj::CArray<int32_t>& allocatedIds);

    VObj::CPointerArray<CBatchType> m_types;
    VObj::CArray<CPublicationRecord> m_publicationRecords;
    VObj::CUnicodeString m_password;
    VObj::CMap<VObj::CUnicodeString, CBatchType*> m_index{31}; // by UID, element 0 not in it
};

// A new UUID text (36 characters, lower-case hexadecimal digits).
VObj::CUnicodeString CreateUIDString();

// Over the station's collection (GetBatchTypes):
// the name is not empty and a batch type bears it;
bool IsBatchTypeNameUsed(const VObj::CUnicodeString& name);
// the name is not empty and no batch type bears it;
bool IsBatchTypeNameFree(const VObj::CUnicodeString& name);
// CBatchTypeCollection::MakeUniqueName;
VObj::CUnicodeString MakeUniqueBatchTypeName(const VObj::CUnicodeString& name);
// the name of a new batch type for a scan source: "Import from <source>"
// for a folder import, "Scan with <source>" otherwise, numbered when taken.
VObj::CUnicodeString MakeDefaultBatchTypeName(const VObj::CUnicodeString& sourceName,
                                              bool fileImport);

/*
 * Exercises the in-memory list of batch types: lookup and renewal of UIDs, removal, name rules,
 * taking over another list, and the password and publication records. The fixture installs a fake
 * station context and puts a default type at index 0 of its collection, so a type added afterwards
 * starts at index 1. The naming functions take no list; they reach the station's collection
 * through the installed context. Side-file ids that the collection gives back are recorded by the
 * same context, which is how removal is observed.
 */
#include "workspace/BatchTypeCollection.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/batchtypes.h"
#include "support/TempFolder.h"
#include "workspace/BatchTypeTestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using VObj::CUnicodeString;

namespace {

// The default scan id -1 marks a type without side files, so removing such a type releases no id.
// An empty UID makes Add create one.
std::unique_ptr<CBatchType> NewType(const char* name, const char* uid = "", int32_t scanId = -1) {
    auto type = std::make_unique<CBatchType>();
    type->Name = name;
    type->UID = uid;
    type->ScanSourceOptions.ScanID = scanId;
    return type;
}

class BatchTypeCollectionTest : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        CIsolatedEnvironment::SetUp();
        m_station = std::make_unique<CFakeBatchTypeContext>(m_root.File(u"data"));
        // Must come before the first Add of a test: lookups by empty UID and the index checks rely
        // on the default type being element 0.
        Types().InsertDefaultBatchType(std::make_unique<CBatchType>());
    }
    void TearDown() override {
        // Goes before the base teardown, in reverse order of SetUp; the destructor puts back the
        // context that was installed before.
        m_station.reset();
        CIsolatedEnvironment::TearDown();
    }
    CBatchTypeCollection& Types() { return m_station->Types; }

    std::unique_ptr<CFakeBatchTypeContext> m_station;
};

} // namespace

TEST_F(BatchTypeCollectionTest, FindByUID) {
    CBatchType* invoices = Types().Add(NewType("Invoices", "u-1"), true);
    // An empty UID means the default type.
    EXPECT_EQ(Types().FindByUID(u""), Types().GetAt(0));
    EXPECT_EQ(Types().FindByUID(u"u-1"), invoices);
    EXPECT_EQ(Types().FindByUID(u"U-1"), nullptr);
    Types().Remove(invoices);
    EXPECT_EQ(Types().FindByUID(u"u-1"), nullptr) << "a removed type is not found";

    CBatchTypeCollection empty;
    // Without a default type an empty UID is an internal error, not a null result, even when the
    // list holds other types.
    EXPECT_THROW(empty.FindByUID(u""), VObj::CInternalError);
    CBatchTypeCollection noDefault;
    noDefault.Add(NewType("A"), false);
    EXPECT_THROW(noDefault.FindByUID(u""), VObj::CInternalError);
}

TEST_F(BatchTypeCollectionTest, Add_KeepsOrRenewsUID) {
    // Only the first UID survives: the second is already taken, the third comes with the keep flag
    // off, and the fourth is empty. Each of those three gets a new one.
    CBatchType* first = Types().Add(NewType("A", "same"), true);
    CBatchType* second = Types().Add(NewType("B", "same"), true);
    CBatchType* third = Types().Add(NewType("C", "kept-not"), false);
    CBatchType* fourth = Types().Add(NewType("D"), true);
    EXPECT_EQ(first->UID, u"same");
    EXPECT_NE(second->UID, u"same");
    EXPECT_NE(third->UID, u"kept-not");
    std::set<CUnicodeString> uids;
    for (CBatchType* type : {first, second, third, fourth}) {
        // For the fourth type this also shows that its empty UID was replaced, because an empty
        // UID would find the default type.
        EXPECT_EQ(Types().FindByUID(type->UID), type);
        uids.insert(type->UID);
    }
    EXPECT_EQ(uids.size(), 4u);
    EXPECT_EQ(second->UID.Length(), 36);
    EXPECT_EQ(second->UID, second->UID.Lower());
    EXPECT_EQ(second->UID[8], u'-');
    EXPECT_THROW(Types().InsertDefaultBatchType(NewType("X", "uid")), VObj::CInternalError);
}

TEST_F(BatchTypeCollectionTest, Remove_ReleasesSideFileId) {
    // Remove hands id 4 to ReleaseBatchTypeFileId of the context; the plain type's -1 leads to no
    // such call.
    CBatchType* scanned = Types().Add(NewType("Scanned", "", 4), false);
    CBatchType* plain = Types().Add(NewType("Plain"), false);
    Types().Remove(scanned);
    Types().Remove(plain);
    EXPECT_EQ(m_station->ReleasedIds, std::vector<int32_t>{4}) << "only a type with side files";
    EXPECT_EQ(Types().GetCount(), 1);
    CBatchType stranger;
    EXPECT_THROW(Types().Remove(&stranger), VObj::CInternalError);
}

TEST_F(BatchTypeCollectionTest, HasName_AndUniqueNames) {
    CUnicodeString unsorted = VObj::GetMessageText(MSG_PL_UNSORTED_BATCH_TYPE_NAME);
    // Differs from the display name on purpose, so the checks below can tell the stored name from
    // the one that is compared.
    Types().GetAt(0)->Name = u"Default";
    Types().Add(NewType("Invoices"), false);
    Types().Add(NewType("Invoices 1"), false);
    EXPECT_TRUE(Types().HasName(unsorted)) << "the default type's display name";
    EXPECT_FALSE(Types().HasName(unsorted.Upper()));
    EXPECT_FALSE(Types().HasName(u"Default")) << "element 0 is not compared";
    EXPECT_FALSE(Types().HasName(u"invoices"));

    // A free name is returned as it is; a taken one gets a space and the first free number.
    // "Invoices" and "Invoices 1" are taken, so the result is "Invoices 2". The default type's
    // display name counts as taken, and an empty name turns into the numbered standard name.
    struct {
        CUnicodeString Name;
        CUnicodeString Unique;
    } cases[] = {
        {u"Mail", u"Mail"},
        {u"Invoices", u"Invoices 2"},
        {unsorted, unsorted + u" 1"},
        {u"", VObj::GetMessageText(MSG_PL_BATCH_TYPE_NAME, u"1")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeUniqueBatchTypeName(c.Name), c.Unique) << c.Name.ToUtf8();

    EXPECT_TRUE(IsBatchTypeNameUsed(u"Invoices"));
    // An empty name is neither used nor free, so the two functions are not opposites of each
    // other.
    EXPECT_FALSE(IsBatchTypeNameUsed(u""));
    EXPECT_TRUE(IsBatchTypeNameFree(u"Mail"));
    EXPECT_FALSE(IsBatchTypeNameFree(u""));
    EXPECT_FALSE(IsBatchTypeNameFree(unsorted));

    CUnicodeString scan = MakeDefaultBatchTypeName(u"Scanner", false);
    EXPECT_EQ(scan, VObj::GetMessageText(MSG_PL_DEFAULT_SCAN_PROFILE_NAME, u"Scanner"));
    // Once the standard name is in the list, the next request for it gets the suffix 1.
    Types().Add(NewType(scan.ToUtf8().c_str()), false);
    EXPECT_EQ(MakeDefaultBatchTypeName(u"Scanner", false), scan + u" 1");
    EXPECT_EQ(MakeDefaultBatchTypeName(u"/in", true),
              VObj::GetMessageText(MSG_PL_DEFAULT_VIRTUAL_SCAN_PROFILE_NAME, u"/in"));
}

TEST_F(BatchTypeCollectionTest, ReplaceWith_TakesOverTheOtherList) {
    Types().Add(NewType("Old", "old-uid", 1), true);
    Types().Add(NewType("Mail", "mail-uid"), true);
    CBatchTypeCollection other;
    // The other list has no default type, so its elements 0 and 1 land at 1 and 2 behind the
    // station's default, giving a count of 3. Both are named "Mail", so the second one has to be
    // renamed.
    other.Add(NewType("Mail", "mail-uid", 2), true);
    other.Add(NewType("Mail", "new-uid"), true);
    other.SetPassword(u"secret");
    other.AddPublicationRecord(u"/share/BatchTypes.xml");

    Types().ReplaceWith(other);
    ASSERT_EQ(Types().GetCount(), 3);
    EXPECT_TRUE(Types().GetAt(0)->UID.IsEmpty()) << "the default type stays";
    EXPECT_EQ(Types().GetAt(1)->Name, u"Mail");
    EXPECT_EQ(Types().GetAt(1)->UID, u"mail-uid") << "freed by the removal, so kept";
    EXPECT_EQ(Types().GetAt(1)->ScanSourceOptions.ScanID, 2);
    EXPECT_EQ(Types().GetAt(2)->Name, u"Mail 1");
    EXPECT_EQ(Types().GetAt(2)->UID, u"new-uid");
    EXPECT_EQ(Types().FindByUID(u"old-uid"), nullptr);
    // Of the replaced types only "Old" had a side-file id. Id 2 comes over with its type and is
    // not released.
    EXPECT_EQ(m_station->ReleasedIds, std::vector<int32_t>{1});
    EXPECT_EQ(Types().GetPassword(), u"secret");
    EXPECT_TRUE(Types().IsPasswordProtected());
    EXPECT_EQ(Types().GetPublicationRecords(), other.GetPublicationRecords());
    EXPECT_EQ(other.GetAt(1)->Name, u"Mail") << "the other list is copied, not changed";
}

TEST_F(BatchTypeCollectionTest, AddPublicationRecord_AndPassword) {
    CBatchTypeCollection fresh;
    // A new list holds this marker in place of a password, so GetPassword is not empty even when
    // nothing is protected.
    EXPECT_EQ(fresh.GetPassword(), CUnicodeString(NotProtectedPassword));
    EXPECT_EQ(fresh.GetPassword().Length(), 20);
    EXPECT_FALSE(fresh.IsPasswordProtected());
    fresh.AddPublicationRecord(u"http://srv/BatchTypes.xml");
    fresh.AddPublicationRecord(u"/second");
    ASSERT_EQ(fresh.GetPublicationRecords().Size(), 2);
    const CPublicationRecord& record = fresh.GetPublicationRecords()[0];
    EXPECT_EQ(record.Path, u"http://srv/BatchTypes.xml");
    EXPECT_FALSE(record.Time.IsEmpty());
    EXPECT_EQ(record.Operator, VObj::FileSystem::GetUserName());
    EXPECT_EQ(record.Station, VObj::FileSystem::GetComputerName());
    EXPECT_EQ(fresh.GetPublicationRecords()[1].Path, u"/second");
}

TEST(BatchTypeContextTest, MissingContext_IsInternalError) {
    // The previous context is kept and put back at the end, so that later tests in the same
    // process do not run without it.
    IBatchTypeContext* previous = SetBatchTypeContext(nullptr);
    EXPECT_THROW(GetBatchTypes(), VObj::CInternalError);
    EXPECT_THROW(MakeUniqueBatchTypeName(u"x"), VObj::CInternalError);
    SetBatchTypeContext(previous);
}

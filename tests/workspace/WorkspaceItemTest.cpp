/*
 * Checks how the items of a workspace tree are addressed, locked, created and loaded. Each test
 * builds its own small tree through the fixture's helpers, which go through the workspace's
 * operations, and then queries the items. A position is a triple of batch index, document serial
 * and page id, with -1 for a part that is not named. Two kinds of failure are told apart: check
 * errors with an identifier for bad item data, and CInternalError for calls that an item's kind or
 * state does not allow.
 */
#include "WorkspaceFixture.h"

#include "foundation/XmlSerialization.h"
#include "resources/messages/pdf.h"
#include "resources/messages/workspace.h"

namespace {

class WorkspaceItem : public CWorkspaceFixture {};

TEST_F(WorkspaceItem, Position_NamesBatchDocumentAndPageByIndexSerialAndId) {
    AddBatch("first");
    // Without the second argument the new batch would go first and have index 0, not the 1
    // expected below.
    CBatch& second = AddBatch("second", Ws().GetFirstBatch());
    CPage& loose = AddPage(second);
    CDocument& document = AddDocument(second, "doc");

    EXPECT_EQ(Ws().GetPosition(), (TItemPosition{-1, -1, -1}));
    EXPECT_EQ(second.GetPosition(), (TItemPosition{1, -1, -1}));
    EXPECT_EQ(document.GetPosition(), (TItemPosition{1, document.GetSerial(), -1}));
    EXPECT_EQ(loose.GetPosition(), (TItemPosition{1, -1, loose.GetId()}));

    // A page keeps its position when it moves into a document of its batch.
    TItemPosition before = loose.GetPosition();
    CUndoGroupScope group(Undo());
    Ws().MoveItems({&loose}, &document, true, false);
    EXPECT_EQ(loose.GetDocument(), &document);
    // Still {1, -1, id}: the document part stays -1 even inside a document, so a stored page
    // position survives this move.
    EXPECT_EQ(loose.GetPosition(), before);
}

TEST_F(WorkspaceItem, GetItemAt_FindsOnlyWhatThePositionNames) {
    CBatch& first = AddBatch("first");
    CBatch& second = AddBatch("second", &first);
    AddBatch("third", &second);
    CPage& page = AddPage(second);
    CDocument& document = AddDocument(first, "doc");

    EXPECT_EQ(Ws().GetItemAt({-1, -1, -1}), &Ws());
    EXPECT_EQ(Ws().GetItemAt({1, -1, -1}), &second);
    // Only indexes 0 to 2 exist; an index past the end gives null, not an error.
    EXPECT_EQ(Ws().GetItemAt({5, -1, -1}), nullptr);
    EXPECT_EQ(Ws().GetItemAt({1, -1, page.GetId()}), &page);
    // The page lies in another batch than the position names.
    EXPECT_EQ(Ws().GetItemAt({0, -1, page.GetId()}), nullptr);
    EXPECT_EQ(Ws().GetItemAt({0, document.GetSerial(), -1}), &document);
    EXPECT_EQ(Ws().GetItemAt({1, document.GetSerial(), -1}), nullptr);
}

TEST_F(WorkspaceItem, PageWithoutImageId_HasNoPosition) {
    CBatch& batch = AddBatch("batch");
    // CreateChild skips the fixture's AddPage, which would supply an image id, and a page's
    // position depends on that id.
    std::unique_ptr<CWorkspaceItem> page = batch.CreateChild(ikPage);
    CWorkspaceItem& placed = batch.AddLast(std::move(page));
    EXPECT_CHECK_ERROR(placed.GetPosition(), ERR_PL_PAGE_FILE_DELETED);
}

TEST_F(WorkspaceItem, LockCounter_LocksTheItemAndEverythingAboveIt) {
    CBatch& batch = AddBatch("batch");
    CDocument& document = AddDocument(batch, "doc");
    CPage& page = AddPage(document);

    EXPECT_FALSE(IsItemLocked(batch));
    document.Lock();
    EXPECT_TRUE(IsItemLocked(batch));
    EXPECT_TRUE(IsItemLocked(document));
    EXPECT_FALSE(IsItemLocked(page));
    // The batch counts as locked through its document, while its own counter stays at 0.
    EXPECT_EQ(batch.GetLockCount(), 0);
    document.Unlock();
    EXPECT_FALSE(IsItemLocked(batch));
    // The one Lock is already released, so a further Unlock has no match and throws.
    EXPECT_THROW(document.Unlock(), VObj::CInternalError);
}

TEST_F(WorkspaceItem, DefaultOperations_OfKindsWithoutThem_AreInternalErrors) {
    CBatch& batch = AddBatch("batch");
    EXPECT_THROW(Ws().GetBatch(), VObj::CInternalError);
    EXPECT_THROW(Ws().SetSelected(true), VObj::CInternalError);
    EXPECT_THROW(batch.SetExportedBy(1, true), VObj::CInternalError);
    EXPECT_THROW(batch.ClearExportedBy(), VObj::CInternalError);
    EXPECT_THROW(batch.SetClipboardState(csCut), VObj::CInternalError);
    // Unlike the setters, the queries answer with a neutral value, so callers may ask them of a
    // batch.
    EXPECT_FALSE(batch.IsExportedBy(1));
    EXPECT_EQ(batch.GetClipboardState(), csNone);
}

TEST_F(WorkspaceItem, CreateChild_OfAKindThatMayNotStandThere_IsCorruption) {
    CBatch& batch = AddBatch("batch");
    CDocument& document = AddDocument(batch, "doc");
    CPage& page = AddPage(batch);
    EXPECT_CHECK_ERROR(Ws().CreateChild(ikPage), ERR_PL_WORKSPACE_CORRUPTED);
    EXPECT_CHECK_ERROR(batch.CreateChild(ikBatch), ERR_PL_WORKSPACE_CORRUPTED);
    EXPECT_CHECK_ERROR(document.CreateChild(ikDocument), ERR_PL_WORKSPACE_CORRUPTED);
    EXPECT_CHECK_ERROR(page.CreateChild(ikPage), ERR_PL_WORKSPACE_CORRUPTED);
    // A document read from a file takes the next serial.
    int32_t serial = document.GetSerial();
    std::unique_ptr<CWorkspaceItem> child = batch.CreateChild(ikDocument);
    // The child is never added to the batch, so creating it is enough to take a serial.
    EXPECT_EQ(static_cast<CDocument&>(*child).GetSerial(), serial + 1);
}

TEST_F(WorkspaceItem, SerializeChildren_WritesNoItemsWithoutChildrenAndRefusesWrongKinds) {
    Xml::CDocument file = CreateXmlDocument();
    Xml::CElement root = GetOrCreateRootElement(file, false, u"Workspace");
    CBatch& batch = AddBatch("batch");
    Xml::CElement element = CreateChildElement(root, u"Batch");
    batch.Serialize(element, false, false);
    EXPECT_FALSE(FindChildElement(element, u"Items"));

    // A page directly under the workspace.
    Xml::CElement item = CreateChildElement(CreateChildElement(root, u"Items"), u"Item");
    SetXmlAttribute(item, u"Type", u"Page");
    // With true as the second argument the children are read from the element, and the Type
    // attribute meets the same refusal as CreateChild(ikPage) on the workspace.
    EXPECT_CHECK_ERROR(Ws().SerializeChildren(root, true, false), ERR_PL_WORKSPACE_CORRUPTED);
}

} // namespace

/*
 * Exercises a document inside a workspace: renaming, priority, undo and redo, export marks and the
 * trip through the workspace file. The fixture builds one batch with one document, then empties
 * the undo stack and the event list, so a test sees just the steps and events it causes itself.
 * Tests call the document directly and then read the effect from the undo count, from the events
 * held by the owner, or from the item that is current.
 */
#include "WorkspaceFixture.h"

#include "foundation/XmlSerialization.h"
#include "workspace/ItemNames.h"

namespace {

class Document : public CWorkspaceFixture {
protected:
    void SetUp() override {
        CWorkspaceFixture::SetUp();
        B = &AddBatch("batch");
        D = &AddDocument(*B, "doc");
        // Creating the batch and the document must not count as edits, or the checks for zero undo
        // steps and for exact events would fail.
        Undo().Clear();
        Owner.TakeEvents();
    }
    CBatch* B = nullptr;
    CDocument* D = nullptr;
};

TEST_F(Document, Rename_ToItsOwnName_IsNoEdit) {
    // Marking a task as done adds neither an undo step nor an event, since both are checked as
    // absent below.
    D->SetExportedBy(5, true);
    D->Rename(u"doc");
    EXPECT_EQ(Undo().GetUndoCount(), 0);
    EXPECT_TRUE(D->IsExportedBy(5));
    EXPECT_TRUE(Owner.TakeEvents().empty());
}

TEST_F(Document, Rename_EmptiesTheExportedByMarksAndAnnouncesThePages) {
    CPage& page = AddPage(*D);
    D->SetExportedBy(5, true);
    // Drops what adding the page announced, so the list below holds the rename alone: the document
    // first, then its page.
    Owner.TakeEvents();
    D->Rename(u"new");
    EXPECT_FALSE(D->IsExportedBy(5));
    EXPECT_EQ(Owner.TakeEvents(),
              (std::vector<std::string>{"Changed Document:new", "Changed Page:" + Id(page)}));
}

TEST_F(Document, RenameAndPriority_UndoSelectsTheDocumentAndRedoReapplies) {
    D->SetPriority(prLowest);
    D->Rename(u"new");
    // Steps come back in reverse order: this one takes back the rename, the next one the priority.
    Undo().Undo();
    EXPECT_EQ(D->GetName(), u"doc");
    EXPECT_TRUE(D->IsSelected());
    EXPECT_EQ(Ws().GetCurrentItem(), D);
    Undo().Undo();
    EXPECT_EQ(D->GetPriority(), prNormal);
    Undo().Redo();
    Undo().Redo();
    EXPECT_EQ(D->GetName(), u"new");
    EXPECT_EQ(D->GetPriority(), prLowest);
}

TEST_F(Document, ExportedBy_SetsAndClearsSingleTasks) {
    D->SetExportedBy(7, false);
    EXPECT_TRUE(D->GetExportedBy().IsEmpty());
    D->SetExportedBy(7, true);
    D->SetExportedBy(8, true);
    D->SetExportedBy(7, false);
    EXPECT_FALSE(D->IsExportedByTask(7));
    EXPECT_TRUE(D->IsExportedByTask(8));
    D->ClearExportedBy();
    EXPECT_FALSE(D->IsExportedBy(8));
}

TEST_F(Document, ParametersFilledAtCreation_SurviveTheWorkspaceFile) {
    VObj::CTime created;
    VObj::CTime::CreateFromLocal(2025, 12, 24, 9, 30, 0, created);
    // Static because the lambda captures nothing and so could not reach an ordinary local
    // variable.
    static VObj::CTime clock;
    clock = created;
    SetNamingClock([] { return clock; });
    CRegistrationParams definitions;
    definitions.SetSize(1);
    definitions[0].Name = u"scanned";
    definitions[0].Value = u"<D>";
    CDocument& dated = B->InsertDocument(*D, false, false, {}, prNormal, definitions, u"dated");
    AddPage(dated);
    SetNamingClock(nullptr);

    Xml::CDocument file = CreateXmlDocument();
    Xml::CElement root = GetOrCreateRootElement(file, false, u"Workspace");
    Ws().SerializeChildren(root, false, false);
    Ws().SetCurrentBatch(nullptr);
    Ws().SerializeChildren(root, true, false);
    CDocument* read = Ws().GetFirstBatch()->GetLastDocument();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), u"dated");
    EXPECT_EQ(read->GetRegistrationParams()[0].Value, u"24.12.2025");
}

TEST_F(Document, GetBatch_OutsideABatch_IsAnInternalError) {
    // Built on its own and put in no batch, so there is no parent to return.
    CDocument loose(1);
    EXPECT_THROW(loose.GetBatch(), VObj::CInternalError);
}

} // namespace

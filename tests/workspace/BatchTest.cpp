/*
 * Exercises a batch's own values: the export stage and its tasks, the refusal of edits during an
 * export, undoable property edits, the XML form, and the settling of export tasks after a load.
 * The fixtures build on one another: the first supplies a selected batch, the second writes and
 * reads it as XML, and the third adds items, fake task files and the save marker to act out a
 * restart. Reading replaces the workspace's batches, so tests copy the values they compare
 * beforehand and fetch the batch anew afterwards.
 */
#include "WorkspaceFixture.h"

#include "foundation/XmlSerialization.h"
#include "resources/messages/workspace.h"
#include "resources/messages/xml.h"
#include "workspace/BatchType.h"
#include "workspace/ExportTaskFiles.h"
#include "workspace/PropertyUndoEvents.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace FileSystem = VObj::FileSystem;

namespace {

class Batch : public CWorkspaceFixture {
protected:
    // The history and the events are emptied last, so that adding and selecting the batch count in
    // no test.
    void SetUp() override {
        CWorkspaceFixture::SetUp();
        B = &AddBatch("batch");
        Ws().SelectItem(B, false, false);
        Undo().Clear();
        Owner.TakeEvents();
    }
    // Has to be fetched again after a read, which replaces the batches. Some tests also point it
    // at another batch, because Write in template mode serializes whatever it refers to.
    CBatch* B = nullptr;
};

// Every stage goes to every other one and says so; the same stage is
// silent.
TEST_F(Batch, SetExportStage_WithoutPendingTasks_GoesAnywhere) {
    const TExportStage stages[] = {esBefore, esProcess, esPartlyExported, esComplete};
    for (TExportStage from : stages) {
        for (TExportStage to : stages) {
            SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
            // The batch keeps its stage from the pair before, so it is first brought to the
            // starting stage. The events of that step are thrown away, and only the step under
            // test is judged.
            B->SetExportStage(from);
            Owner.TakeEvents();
            B->SetExportStage(to);
            EXPECT_EQ(B->GetExportStage(), to);
            // Of the 16 pairs, the 4 with equal stages must give no event and the other 12 exactly
            // one.
            EXPECT_EQ(Owner.TakeEvents(), from == to
                                              ? std::vector<std::string>{}
                                              : std::vector<std::string>{"Selection Batch:batch"});
        }
    }
}

TEST_F(Batch, SetExportStage_WithPendingTasks_StaysInProcess) {
    EXPECT_THROW(B->AddExportTaskID(5), VObj::CInternalError) << "not in Process";
    B->SetExportStage(esProcess);
    B->AddExportTaskID(5);
    B->AddExportTaskID(6);
    Owner.TakeEvents();
    B->SetExportStage(esProcess);
    EXPECT_TRUE(Owner.TakeEvents().empty());
    // With tasks 5 and 6 pending, these requests are ignored without an error, so a caller has to
    // read the stage back to learn whether it changed.
    for (TExportStage to : {esBefore, esPartlyExported, esComplete})
        B->SetExportStage(to);
    EXPECT_EQ(B->GetExportStage(), esProcess);
    B->RemoveExportTaskID(5);
    // An id that is no longer pending is an internal error. Task 6 still holds the batch in
    // esProcess until it is removed as well.
    EXPECT_THROW(B->RemoveExportTaskID(5), VObj::CInternalError);
    B->RemoveExportTaskID(6);
    B->SetExportStage(esComplete);
    EXPECT_EQ(B->GetExportStage(), esComplete);
}

TEST_F(Batch, ChangeNotice_OfACompleteBatch_ReturnsItToBefore) {
    B->SetExportStage(esComplete);
    // A rename makes the finished export out of date, so the stage falls back. The undo restores
    // the name but not the stage, because the stage is no part of the undo step.
    B->Rename(u"renamed");
    EXPECT_EQ(B->GetExportStage(), esBefore);
    Undo().Undo();
    EXPECT_EQ(B->GetName(), u"batch");
    EXPECT_EQ(B->GetExportStage(), esBefore);

    // A notice for a page inside a document leaves the batch's stage alone.
    CDocument& document = AddDocument(*B, "doc");
    CPage& page = AddPage(document);
    B->SetExportStage(esComplete);
    document.SetExportedBy(3, true);
    page.SetExportedBy(3, true);
    // The notice reaches one level up: the document that holds the page loses its export mark,
    // while the page keeps its own and the batch stays complete.
    Ws().NotifyItemsChanged(page);
    EXPECT_EQ(B->GetExportStage(), esComplete);
    EXPECT_FALSE(document.IsExportedBy(3));
    EXPECT_TRUE(page.IsExportedBy(3));
}

// Each edit of a batch being exported, and of what it holds, is refused
// and leaves the tree and the history as they were.
TEST_F(Batch, EveryEditInProcess_IsRefusedWithoutATrace) {
    // A second batch that is not being exported serves as source and target of the moves, which
    // must be refused as soon as either side is exporting.
    CBatch& other = AddBatch("other", B);
    CDocument& document = AddDocument(*B, "doc");
    CPage& page = AddPage(document);
    CPage& loose = AddPage(*B);
    CDocument& elsewhere = AddDocument(other, "elsewhere");
    Undo().Clear();
    B->SetExportStage(esProcess);
    B->AddExportTaskID(1);

    // The lambdas only run in the loop below and capture by reference, so the items they name must
    // still be alive then. That holds because each edit is refused before it changes anything.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"batch priority", [&] { B->SetPriority(prHigh); }},
        {"batch name", [&] { B->Rename(u"new"); }},
        {"batch type", [&] { B->ChangeType(u"another", nullptr); }},
        {"new document", [&] { AddDocument(*B, "new"); }},
        {"new page", [&] { B->InsertPage(loose, false, -1, 0, Ws().AllocateImageId(), {}); }},
        {"remove document", [&] { B->RemoveItems({&document}, false); }},
        {"remove page", [&] { B->RemoveItems({&loose}, false); }},
        {"document priority", [&] { document.SetPriority(prLow); }},
        {"document name", [&] { document.Rename(u"new"); }},
        {"move out", [&] { Ws().MoveItems({&page}, &elsewhere, true, false); }},
        {"move in", [&] { Ws().MoveItems({&elsewhere}, &document, false, false); }},
        {"remove batch", [&] { Ws().RemoveBatch(*B, false); }},
    };
    // The text covers the whole workspace and not just this batch, since a half-done move would
    // also show in the other one.
    std::string tree = WorkspaceTree();
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        EXPECT_CHECK_ERROR(edit(), ERR_PL_MODIFY_EXPORTING_BATCH);
        EXPECT_EQ(WorkspaceTree(), tree);
        EXPECT_EQ(Undo().GetUndoCount(), 0);
        EXPECT_EQ(B->GetPriority(), prNormal);
        EXPECT_EQ(document.GetPriority(), prNormal);
    }
    // Setting what already stands is no edit and is not refused.
    B->SetPriority(prNormal);
    B->Rename(u"batch");
    document.Rename(u"doc");
}

TEST_F(Batch, PropertyEdits_UndoAndRedoAndSelectTheBatch) {
    CBatch& other = AddBatch("other", B);
    // The other batch is selected so that the undo has a selection to change.
    Ws().SelectItem(&other, false, false);
    B->SetPriority(prHighest);
    B->Rename(u"renamed");
    // The undo takes back the rename, the latest edit, and also selects the batch it belongs to,
    // so the user sees what was changed.
    Undo().Undo();
    EXPECT_EQ(B->GetName(), u"batch");
    EXPECT_TRUE(B->IsSelected());
    EXPECT_EQ(Ws().GetCurrentBatch(), B);
    Undo().Undo();
    EXPECT_EQ(B->GetPriority(), prNormal);
    Undo().Redo();
    Undo().Redo();
    EXPECT_EQ(B->GetPriority(), prHighest);
    EXPECT_EQ(B->GetName(), u"renamed");
}

TEST_F(Batch, ChangeType_TakesParametersUpdatesTheCurrentTypeAndUndoes) {
    auto type = std::make_unique<CBatchType>();
    type->Name = u"Invoices";
    // The type is moved into the list, so only the returned pointer may be used from here on.
    CBatchType* invoices = Ws().GetBatchTypes().Add(std::move(type), false);
    CRegistrationParams params;
    params.Add({});
    params[0].Name = u"customer";

    B->ChangeType(invoices->UID, &params);
    EXPECT_EQ(B->GetTypeUID(false), invoices->UID);
    EXPECT_EQ(B->GetRegistrationParams(), params);
    // The current type follows because the changed batch is the selected one.
    EXPECT_EQ(Ws().GetCurrentBatchTypeUID(), invoices->UID);
    EXPECT_EQ(Owner.BatchTypeBandUpdates, 1);

    // The same UID with other parameters is no change.
    B->ChangeType(invoices->UID, nullptr);
    // The count is still 1 because the second call stopped at the equal UID and recorded no step.
    EXPECT_EQ(Undo().GetUndoCount(), 1);

    Undo().Undo();
    // The first undo takes back the type and the parameters together, since both were set by one
    // call.
    EXPECT_EQ(B->GetTypeUID(true), u"");
    EXPECT_TRUE(B->GetRegistrationParams().IsEmpty());
    EXPECT_EQ(Ws().GetCurrentBatchTypeUID(), u"");

    // A UID of no batch type counts as the default type, unless asked.
    B->ChangeType(u"gone", nullptr);
    // With false, a UID that no type carries is reported as the empty default; with true, the
    // stored text comes back unchanged. GetBatchType answers null for such a UID, while the
    // effective type falls back to the first entry of the list.
    EXPECT_EQ(B->GetTypeUID(false), u"");
    EXPECT_EQ(B->GetTypeUID(true), u"gone");
    EXPECT_EQ(B->GetBatchType(), nullptr);
    EXPECT_EQ(&B->GetEffectiveBatchType(), Ws().GetBatchTypes().GetAt(0));
}

TEST_F(Batch, RegParamsEvent_PutsTheOldParametersBackAndRedoes) {
    B->GetRegistrationParams().Add({});
    B->GetRegistrationParams()[0].Value = u"old";
    // The event has to be made before the edit, as it takes the old parameters from the batch.
    // "new" is set only afterwards, yet the redo brings it back, so the undo must save the current
    // parameters before it replaces them.
    Undo().Push(std::make_unique<CBatchChangeRegParamsEvent>(*B));
    B->GetRegistrationParams()[0].Value = u"new";
    Undo().Undo();
    EXPECT_EQ(B->GetRegistrationParams()[0].Value, u"old");
    Undo().Redo();
    EXPECT_EQ(B->GetRegistrationParams()[0].Value, u"new");
}

TEST_F(Batch, PartlyExportTasks_AreFoundAndTakenByTaskId) {
    CExportOptions options;
    options.FTPOptions.URL = u"ftp://host/";
    B->AddPartlyExportTask(7, u"result", u"item", 3, u"time", u"why", etFTP, options);
    B->AddPartlyExportTask(9, u"other", {}, -1, {}, {}, etFolder, {});
    EXPECT_TRUE(B->HasPartlyExportTask(9));
    // The result is a position in the record list, which keeps the order of adding: task 7 is at 0
    // and task 9 at 1.
    EXPECT_EQ(B->FindPartlyExportTask(9), 1);
    EXPECT_EQ(Ws().FindBatchByPartlyExportTask(7), B);
    // Taking a record removes it from the batch and hands over its contents. A second attempt for
    // the same id is therefore an internal error.
    CPartlyExportTask task = B->TakePartlyExportTask(7);
    EXPECT_EQ(task.ResultPath, u"result");
    EXPECT_EQ(task.DestID, 3);
    EXPECT_EQ(task.ExportOptions.FTPOptions.URL, u"ftp://host/");
    EXPECT_FALSE(B->HasPartlyExportTask(7));
    EXPECT_THROW(B->TakePartlyExportTask(7), VObj::CInternalError);
}

TEST_F(Batch, ResetCaptureServerTask_MakesParametersEditableAndCountsAsChange) {
    CRegistrationParams params;
    params.Add({});
    params[0].IsReadOnly = true;
    // Creates a batch tied to server task 77, with a parameter the user may not edit.
    CBatch& linked = *Ws().NewBatch(B, {}, 77, &params, u"linked", std::nullopt, nullptr, true);
    EXPECT_EQ(Ws().FindBatchByTaskID(77), &linked);
    // -1 stands for a batch without a server task, so it is refused as a search key instead of
    // matching some unlinked batch.
    EXPECT_THROW(Ws().FindBatchByTaskID(-1), VObj::CInternalError);
    // The stage is set to complete first, so that its fall to esBefore shows the reset being
    // treated as a change.
    linked.SetExportStage(esComplete);
    linked.ResetCaptureServerTask();
    EXPECT_EQ(linked.GetCaptureServerTaskID(), -1);
    EXPECT_FALSE(linked.GetRegistrationParams()[0].IsReadOnly);
    EXPECT_EQ(linked.GetExportStage(), esBefore);
    EXPECT_EQ(Ws().FindBatchByTaskID(77), nullptr);
}

// Records XML through the workspace's "Items" element.
class BatchXml : public Batch {
protected:
    // Template mode writes only the batch B, straight under the root. Otherwise all batches go
    // through the workspace's own serialization, which is the form Read expects.
    std::string Write(bool templateMode) {
        Xml::CDocument document = CreateXmlDocument();
        Xml::CElement root = GetOrCreateRootElement(document, false, u"Workspace");
        if (templateMode) {
            B->Serialize(CreateChildElement(root, u"Batch"), false, true);
        } else {
            Ws().SerializeChildren(root, false, false);
        }
        return document.SaveMemory();
    }
    // Reads a workspace's "Items" into the workspace (its batches are
    // replaced).
    void Read(const std::string& xml) {
        Xml::CDocument document = CreateXmlDocument();
        // A failed assertion in a helper leaves only the helper: the calling test goes on with the
        // old batches.
        ASSERT_TRUE(document.LoadMemory(xml));
        // The current batch is let go before the read replaces the batches, so the workspace does
        // not keep pointing at one that is gone.
        Ws().SetCurrentBatch(nullptr);
        Ws().SerializeChildren(GetOrCreateRootElement(document, true, u"Workspace"), true, false);
    }
    // Wraps batch elements in the frame that Read looks for, so a test spells out only the part it
    // is about.
    static std::string Items(const std::string& batches) {
        return "<Workspace><Items>" + batches + "</Items></Workspace>";
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

TEST_F(BatchXml, PlainBatch_WritesOnlyItsNameAndReadsBack) {
    std::string xml = Write(false);
    // The fixture selected the batch, which is why the attribute appears even for an otherwise
    // plain one.
    EXPECT_TRUE(Has(xml, "<Item Type=\"Batch\" Selected=\"1\">")) << xml;
    EXPECT_TRUE(Has(xml, "<Name>batch</Name>")) << xml;
    // Values that stand at their default are left out, so the reader has to supply the same
    // defaults, as checked below. The last entry carries six spaces of indentation to single out
    // an Items element inside the batch; the workspace's own is always written and lies less deep.
    for (const char* absent :
         {"TypeUID", "Priority", "ExportStage", "ExportResult", "ExportTime", "HLTaskID",
          "RegistrationParameters", "ExportTasks", "<Items>\n      "})
        EXPECT_FALSE(Has(xml, absent)) << absent;
    Read(xml);
    CBatch* read = Ws().GetFirstBatch();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), u"batch");
    EXPECT_EQ(read->GetPriority(), prNormal);
    EXPECT_EQ(read->GetCaptureServerTaskID(), -1);
    EXPECT_EQ(read->GetExportStage(), esBefore);
}

TEST_F(BatchXml, FullBatch_RoundTripsEveryValue) {
    CRegistrationParams params;
    params.Add({});
    params[0].Name = u"customer";
    params[0].Value = u"4711";
    // The new batch goes behind the fixture's one, so after reading there are two and the full one
    // is the last.
    CBatch& full = *Ws().NewBatch(B, u"type-uid", 12, &params, u"full", prHigh, nullptr, false);
    CDocument& document = AddDocument(full, "invoice");
    AddPage(document);
    CPage& loose = AddPage(full);
    document.SetExportedBy(4, true);
    loose.SetExportedBy(9, true);
    CPageSourceInfo source;
    source.SetFromPath(u"/scans/in.tif", 2);
    // Raw index 3 and a source path with page index 2 are values a default could not produce by
    // chance. The page goes behind the loose one and so gets ordinal 2, after the document's page
    // at 0 and the loose page at 1.
    CPage& sourced =
        full.InsertPage(loose, false, Ws().AllocateRawImageId(1), 3, NewImageId(), source);
    full.SetExportResult(u"result");
    full.SetExportTime(u"time");
    CExportOptions options;
    options.GWOptions.Workflow = u"flow";
    full.AddPartlyExportTask(5, u"half", u"doc 2", 8, u"t", u"r", etGW, options);
    // The stage comes after the other edits because a batch in esProcess refuses them, and before
    // the task id because an id is accepted only in esProcess.
    full.SetExportStage(esProcess);
    full.AddExportTaskID(21);

    // Reading replaces the items: what the test compares is taken first.
    std::string tree = Tree(full);
    CPartlyExportTask task = full.GetPartlyExportTasks()[0];
    int32_t sourcedId = sourced.GetId();
    int32_t looseId = loose.GetId();
    std::string xml = Write(false);
    Read(xml);
    ASSERT_EQ(Ws().GetChildCount(), 2);
    CBatch& read = *Ws().GetLastBatch();
    EXPECT_EQ(read.GetName(), u"full");
    EXPECT_EQ(read.GetTypeUID(true), u"type-uid");
    EXPECT_EQ(read.GetPriority(), prHigh);
    EXPECT_EQ(read.GetCaptureServerTaskID(), 12);
    EXPECT_EQ(read.GetRegistrationParams(), params);
    EXPECT_EQ(read.GetExportResult(), u"result");
    EXPECT_EQ(read.GetExportTime(), u"time");
    EXPECT_EQ(read.GetExportStage(), esProcess);
    // This test writes no save marker, so the pending task is read back as it was and not settled
    // against task files.
    EXPECT_EQ(read.GetExportTaskIDs(), VObj::CArray<int32_t>{21});
    ASSERT_EQ(read.GetPartlyExportTasks().Size(), 1);
    EXPECT_EQ(read.GetPartlyExportTasks()[0], task);
    EXPECT_EQ(Tree(read), tree);
    CDocument* readDocument = read.GetFirstDocument();
    EXPECT_TRUE(readDocument->IsExportedBy(4));
    EXPECT_EQ(readDocument->GetIndex(), 0);
    // Page ids survive the round trip, whereas the old references name pages that the read has
    // replaced.
    CPage* readSourced = read.FindPage(sourcedId);
    EXPECT_EQ(readSourced->GetSource(), source);
    EXPECT_EQ(readSourced->GetRawIndex(), 3);
    EXPECT_EQ(readSourced->GetOrdinal(), 2);
    EXPECT_TRUE(read.FindPage(looseId)->IsExportedBy(9));
}

TEST_F(BatchXml, TemplateMode_WritesTheReducedCopy) {
    CRegistrationParam param;
    param.Name = u"customer";
    param.Value = u"4711";
    param.Comment = u"from the type";
    B->GetRegistrationParams().Add(param);
    CRegistrationParams documentParams;
    documentParams.Add(param);
    CDocument& document = B->InsertDocument(*B, true, false, u"code", prLow, documentParams, u"d");
    CPage& page = AddPage(document);
    // The marks, the selection, the partly exported record and the type set here are all things a
    // normal save would write. Without them, finding them missing from the template would prove
    // nothing.
    page.SetExportedBy(3, true);
    document.SetExportedBy(3, true);
    Ws().SelectItem(&page, false, false);
    B->AddPartlyExportTask(5, u"half", {}, -1, {}, {}, etFolder, {});
    B->ChangeType(u"uid", nullptr);
    Ws().NewBatch(nullptr, {}, 33, nullptr, u"x", std::nullopt, nullptr, true);
    B = Ws().GetFirstBatch(); // the new one carries the server task
    B->InsertDocument(*B, true, false, {}, prNormal, documentParams, u"d2");
    std::string linked = Write(true);
    // The link to the server task is one of the few things about the batch's state that a template
    // keeps.
    EXPECT_TRUE(Has(linked, "HLTaskID=\"33\"")) << linked;

    // The batch created above went to the front, so the one prepared with marks and records is now
    // the last.
    B = Ws().GetLastBatch();
    std::string xml = Write(true);
    for (const char* absent :
         {"TypeUID", "Selected", "ExportStage", "ExportedByTasks", "PartlyExportTasks",
          "<RegistrationParameters><RegParam Type", "Comment"})
        EXPECT_FALSE(Has(xml, absent)) << absent << "\n" << xml;
    // What the user entered stays in the reduced copy: the barcode, a priority other than normal
    // and the parameter's value, though not its comment.
    EXPECT_TRUE(Has(xml, "<Barcode>code</Barcode>")) << xml;
    EXPECT_TRUE(Has(xml, "Priority=\"Low\"")) << xml;
    EXPECT_TRUE(Has(xml, "<Value>4711</Value>")) << xml;
}

TEST_F(BatchXml, Values_AreCorrectedOrRefusedAsTheFormatSays) {
    // The type and the priority are written in lower case to show that matching such words ignores
    // case.
    Read(Items("<Item Type=\"batch\" Priority=\"high\"><Name>b</Name><Items>"
               "<Item Type=\"Page\" Id=\"1\" RawIndex=\"-1\"><SourceFile>a.tif</SourceFile>"
               "<SourceFilePageIndex>-1</SourceFilePageIndex></Item>"
               "<Item Type=\"Page\" Id=\"2\" ExportedByTasks=\"x;-1;7;\"/>"
               "<Item Type=\"Page\" Id=\"3\" ExportedByTasks=\"4;9\"/>"
               "</Items></Item>"));
    WritePageFile(1, pfkOriginal);
    CBatch* read = Ws().GetFirstBatch();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetPriority(), prHigh);
    // The pages had no files when they were read: they went.
    EXPECT_EQ(read->GetFirstPage(), nullptr);

    // This time the files exist before the read, so the pages survive the load and their corrected
    // values can be looked at.
    for (int id : {1, 2, 3})
        WritePageFile(id, pfkOriginal);
    Read(Items("<Item Type=\"Batch\"><Name>b</Name><Items>"
               "<Item Type=\"Page\" Id=\"1\" RawIndex=\"-1\"><SourceFile>a.tif</SourceFile>"
               "<SourceFilePageIndex>-1</SourceFilePageIndex></Item>"
               "<Item Type=\"Page\" Id=\"2\" ExportedByTasks=\"x;-1;7;\"/>"
               "<Item Type=\"Page\" Id=\"3\" ExportedByTasks=\"4;9\"/>"
               "</Items></Item>"));
    read = Ws().GetFirstBatch();
    // A negative raw index or source page index is not refused but raised to 0.
    EXPECT_EQ(read->FindPage(1)->GetRawIndex(), 0);
    EXPECT_EQ(read->FindPage(1)->GetSource().SourceFilePageIndex, 0);
    // Of "x;-1;7;" only 7 is kept: "x" is no number and -1 is no valid task id. Bad entries are
    // skipped without spoiling the rest.
    EXPECT_EQ(read->FindPage(2)->GetExportedBy().GetCount(), 1);
    EXPECT_TRUE(read->FindPage(2)->IsExportedBy(7));
    EXPECT_TRUE(read->FindPage(3)->IsExportedBy(4));
    // In "4;9" the 9 has no semicolon after it and is not taken: an entry counts only once it is
    // closed.
    EXPECT_FALSE(read->FindPage(3)->IsExportedBy(9));

    Xml::CDocument document = CreateXmlDocument();
    ASSERT_TRUE(document.LoadMemory(
        Items("<Item Type=\"Batch\" Priority=\"Urgent\"><Name>b</Name></Item>")));
    // The error is caught by hand because its id and its parameter are checked, not just its type.
    // Unlike the wrong indexes above, an unknown priority word stops the read, and the message can
    // name it.
    try {
        Ws().SerializeChildren(GetOrCreateRootElement(document, true, u"Workspace"), true, false);
        ADD_FAILURE() << "no error";
    } catch (const VObj::CCheckException& error) {
        EXPECT_EQ(error.GetErrorId(), ERR_XML_UNCONVERTABLE_VALUE);
        EXPECT_EQ(error.GetParam(1), u"Urgent");
    }
}

TEST_F(BatchXml, PartlyExportTask_ReadsOnlyTheDestinationOfItsType) {
    Xml::CDocument document = CreateXmlDocument();
    ASSERT_TRUE(document.LoadMemory(
        "<PartlyExportTask TaskID=\"3\" LastExportType=\"FTP\"><ResultPath>r</ResultPath>"
        "<ExportOptions><ToFolder><Path>/elsewhere</Path></ToFolder></ExportOptions>"
        "</PartlyExportTask>"));
    CPartlyExportTask task;
    // The options hold a folder destination while the type says FTP. Only the part that fits the
    // type is read, so the folder path is ignored and the options stay at their defaults. The
    // absent destination id becomes -1.
    task.Serialize(GetOrCreateRootElement(document, true, u"PartlyExportTask"), true);
    EXPECT_EQ(task.TaskID, 3);
    EXPECT_EQ(task.LastExportType, etFTP);
    EXPECT_EQ(task.ResultPath, u"r");
    EXPECT_EQ(task.DestID, -1);
    EXPECT_EQ(task.ExportOptions, CExportOptions());
}

TEST_F(BatchXml, Names_ThatBreakTheRules_AreGeneratedWhileReading) {
    // Pages without files are dropped on load and would take their documents with them, so the
    // files are written first.
    for (int id : {1, 2, 3})
        WritePageFile(id, pfkOriginal);
    Read(Items("<Item Type=\"Batch\"><Name></Name><Items>"
               "<Item Type=\"Document\"><Name>a:b</Name><Items><Item Type=\"Page\" "
               "Id=\"1\"/></Items></Item>"
               "<Item Type=\"Document\"><Name>same</Name><Items><Item Type=\"Page\" "
               "Id=\"2\"/></Items></Item>"
               "<Item Type=\"Document\"><Name>same</Name><Items><Item Type=\"Page\" "
               "Id=\"3\"/></Items></Item>"
               "</Items></Item>"));
    CBatch* read = Ws().GetFirstBatch();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), u"Batch 1");
    // The colon makes "a:b" invalid, and the document gets the generated name "1". Two documents
    // called "same" are both kept: duplicates are no reason to rename while reading.
    EXPECT_EQ(Tree(*read), "1[#1] same[#2] same[#3]");
}

// Export task files as the exporter would keep them: pending task files
// are written on save, results read (and deleted) after loading.
class CFakeTaskFiles : public IExportTaskFiles {
public:
    // Registers itself and remembers the handler it displaced, which the destructor puts back.
    // Objects of this kind must therefore end in the reverse order of their creation.
    CFakeTaskFiles() : m_previous(SetExportTaskFiles(this)) {}
    ~CFakeTaskFiles() override { SetExportTaskFiles(m_previous); }
    // Keeps the exported indexes for the test to inspect, and also writes a real file, because the
    // loader checks for task files on disk.
    void WritePendingTaskFile(int32_t taskId, CBatch&,
                              const CExportTaskFileContent& content) override {
        Written[taskId] = content.ExportedItemIndices;
        FileSystem::WriteFileAtomic(GetBatchXmlFilePath(taskId, true), "task");
    }
    // Hands out each result once and then forgets it, as a reader that deletes the file would. A
    // task without an entry answers false and leaves the content untouched.
    bool ReadTaskResultFile(int32_t taskId, CExportTaskFileContent& content) override {
        auto found = Results.find(taskId);
        if (found == Results.end())
            return false;
        content.ResultPath = found->second.ResultPath;
        content.Time = found->second.Time;
        content.Success = found->second.Success;
        content.Notes = found->second.Notes;
        found->second.ExportedItemIndices.CopyTo(content.ExportedItemIndices);
        Results.erase(found);
        return true;
    }
    std::map<int32_t, VObj::CHashTable<int32_t>> Written;
    // Filled by the tests before a load, keyed by task id.
    std::map<int32_t, CExportTaskFileContent> Results;

private:
    IExportTaskFiles* m_previous;
};

class AfterLoad : public BatchXml {
protected:
    // Gives the batch three direct children: the document with one page at index 0 and two loose
    // pages at 1 and 2. The exported indexes used in the tests refer to this layout.
    void SetUp() override {
        BatchXml::SetUp();
        CDocument& document = AddDocument(*B, "doc");
        AddPage(document);
        AddPage(*B);
        AddPage(*B);
    }
    // Saves and reads the workspace again as a start would, with the save
    // marker in place.
    void SaveAndLoad() {
        // The order matters: the text is taken from the live batches, the marker is put in place,
        // and only then are they replaced. Without the marker the load would not look at any task
        // file.
        std::string xml = Write(false);
        FileSystem::WriteFileAtomic(GetBatchXmlFilePath(0, true), "");
        Read(xml);
        B = Ws().GetFirstBatch();
    }
    // The indexes count direct children of the batch and not pages, so index 0 covers the whole
    // document.
    static CExportTaskFileContent Result(bool success, const char16_t* path, const char16_t* time,
                                         std::initializer_list<int> exported = {}) {
        CExportTaskFileContent result;
        result.Success = success;
        result.ResultPath = path;
        result.Time = time;
        for (int index : exported)
            result.ExportedItemIndices.Set(index);
        return result;
    }
    // As a member it is in place before SetUp runs and stays until the fixture is destroyed, so it
    // covers each save and load of the test.
    CFakeTaskFiles Files;
};

TEST_F(AfterLoad, PendingTasks_DecideTheStageWithTheLastResult) {
    B->SetExportStage(esProcess);
    B->AddExportTaskID(1);
    B->AddExportTaskID(2);
    Files.Results[1] = Result(true, u"first", u"t1");
    Files.Results[2] = Result(true, u"second", u"t2");
    SaveAndLoad();
    EXPECT_EQ(B->GetExportStage(), esComplete);
    // Both results are taken in the order of the task ids in the batch, so path and time come from
    // task 2. The batch is complete because neither task failed and none is left pending.
    EXPECT_EQ(B->GetExportResult(), u"second");
    EXPECT_EQ(B->GetExportTime(), u"t2");
    EXPECT_TRUE(B->GetExportTaskIDs().IsEmpty());
}

TEST_F(AfterLoad, ResultOutcomes_GiveTheirStages) {
    // A failure without a result path leaves nothing to resume, so the batch starts over. With a
    // path, what was exported is kept as a record to be continued. A task that has not answered
    // keeps the batch in esProcess.
    struct {
        const char* Name;
        bool HasResult;
        CExportTaskFileContent Result;
        TExportStage Stage;
        int Records;
    } cases[] = {
        {"no result yet", false, CExportTaskFileContent(), esProcess, 0},
        {"failed without result path", true, Result(false, u"", u"t"), esBefore, 0},
        {"partly exported", true, Result(false, u"half", u"t", {0, 2}), esPartlyExported, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one batch, and its export state travels through each save and load.
        // After the first case task 8 is still pending, so the state is wiped before the id is
        // added again.
        B->RestoreExportState({});
        B->SetExportStage(esProcess);
        B->AddExportTaskID(8);
        if (c.HasResult)
            Files.Results[8] = c.Result;
        else // handed to the background process, waiting for its turn
            FileSystem::WriteFileAtomic(GetBatchXmlFilePath(8, true), "task");
        SaveAndLoad();
        EXPECT_EQ(B->GetExportStage(), c.Stage);
        EXPECT_EQ(B->GetPartlyExportTasks().Size(), c.Records);
        // A task leaves the pending list exactly when its result was read, whether it succeeded or
        // not.
        EXPECT_EQ(B->GetExportTaskIDs().IsEmpty(), c.HasResult);
        if (c.Records) {
            // Direct children 0 and 2 (the document and the second loose page).
            EXPECT_TRUE(B->GetChild(0)->IsExportedBy(8));
            EXPECT_FALSE(B->GetChild(1)->IsExportedBy(8));
            EXPECT_TRUE(B->GetChild(2)->IsExportedBy(8));
            EXPECT_EQ(B->GetPartlyExportTasks()[0].ResultPath, u"half");
        }
        Files.Results.clear();
    }
}

TEST_F(AfterLoad, PartlyExportRecords_FollowTheirTaskFilesOnlyWhileTheMarkerExists) {
    B->AddPartlyExportTask(4, u"half", {}, -1, {}, {}, etFolder, {});
    B->AddPartlyExportTask(5, u"half", {}, -1, {}, {}, etFolder, {});
    B->GetChild(1)->SetExportedBy(4, true);
    B->SetExportStage(esPartlyExported);
    std::string xml = Write(false);
    // Saving wrote a file for each record. For task 4 it lists only child 1, the one marked as
    // exported by that task.
    EXPECT_EQ(Files.Written[4].GetCount(), 1);
    EXPECT_TRUE(Files.Written[4].Has(1));

    // Without the marker nothing is looked at.
    Read(xml);
    B = Ws().GetFirstBatch();
    EXPECT_EQ(B->GetPartlyExportTasks().Size(), 2);
    EXPECT_TRUE(FileSystem::AccessFile(GetBatchXmlFilePath(4, true)));

    // Task 5's file is gone although nobody took it: the record stands.
    FileSystem::Remove(GetBatchXmlFilePath(5, true));
    FileSystem::WriteFileAtomic(GetBatchXmlFilePath(0, true), "");
    Read(xml);
    B = Ws().GetFirstBatch();
    EXPECT_EQ(B->GetPartlyExportTasks().Size(), 2);
    EXPECT_EQ(B->GetExportStage(), esPartlyExported);

    // Task 5's file was handed on to a resumed export, which runs it: it
    // waits for its result.
    FileSystem::WriteFileAtomic(GetBatchXmlFilePath(4, true), "task");
    // The file under the running path is what tells a task in progress from one whose file has
    // simply disappeared.
    FileSystem::WriteFileAtomic(GetRunningTaskFilePath(5), "task");
    FileSystem::WriteFileAtomic(GetBatchXmlFilePath(0, true), "");
    Read(xml);
    B = Ws().GetFirstBatch();
    ASSERT_EQ(B->GetPartlyExportTasks().Size(), 1);
    EXPECT_EQ(B->GetPartlyExportTasks()[0].TaskID, 4);
    // Once the record is back in the workspace its task file is removed, unlike in the read
    // without the marker, which left it alone.
    EXPECT_FALSE(FileSystem::AccessFile(GetBatchXmlFilePath(4, true)));
    // The record of task 4 still stands, but one pending task is enough to put the batch back into
    // esProcess.
    EXPECT_EQ(B->GetExportStage(), esProcess);
    EXPECT_EQ(B->GetExportTaskIDs(), VObj::CArray<int32_t>{5});
}

TEST_F(AfterLoad, CompleteBatch_IsDroppedWhenDeletingAfterExport) {
    Owner.DeleteBatchAfterExport = true;
    B->SetExportStage(esComplete);
    // A second, unfinished batch shows that only the complete one is dropped.
    AddBatch("kept", B);
    SaveAndLoad();
    EXPECT_EQ(Ws().GetChildCount(), 1);
    EXPECT_EQ(Ws().GetFirstBatch()->GetName(), u"kept");
}

TEST_F(AfterLoad, PagesWithoutFiles_GoWithTheirEmptyDocument) {
    // The document is the first child, so the first page in tree order is the one inside it.
    CPage* inDocument = B->GetFirstPage();
    FileSystem::Remove(GetPageFilePath(inDocument->GetId(), pfkOriginal));
    SaveAndLoad();
    EXPECT_EQ(B->GetDocumentCount(), 0);
    EXPECT_EQ(B->GetPageCount(), 2);
    // The first loose page had ordinal 1 behind the lost page, so 0 shows that the pages were
    // numbered again after the removal.
    EXPECT_EQ(B->GetFirstPage()->GetOrdinal(), 0);
}

} // namespace

/*
 * Runs exports of type etHL against a fake capture server and checks both what the server ends up
 * holding and what the exporter reports back. A test fills Options and Batch, may plant a fault in
 * the server, and calls Export. It then compares the server's model, the order of requests and the
 * values kept in the fixture. ResultPath and ItemToRemove carry the state from an aborted run into
 * the next one, so resume tests build a new exporter but leave these values alone. Batches made
 * for a rescan task go into the task's existing server batch instead of a new one.
 */
#include "export/HLExportDestination.h"

#include "ServerExportFixture.h"
#include "TiffChecks.h"
#include "resources/messages/export.h"
#include "server/ServerProxies.h"
#include "server/ServerSettings.h"
#include "server/SessionCacheFile.h"
#include "support/fakeserver/FakeCaptureServer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using TestSupport::CFakeCaptureModel;
using TestSupport::CFakeFault;
using VObj::CUnicodeString;
namespace FS = VObj::FileSystem;

// The standard batch exported to the fake capture server's sample project
// "Invoices" (and its rescan task).
class HLExport : public CServerExportFixture {
protected:
    void SetUp() override {
        CServerExportFixture::SetUp();
        // Settings go back to their defaults here and again in TearDown, so a value changed by one
        // test does not reach the next.
        ServerSettings::ResetToDefaults();
        CSessionCacheFile::SetRetryPolicy(512, 100);
        Server.Start();
        Address = Server.GetAddress();
        // The address is read after Start, and the ids come from the running model, so
        // expectations follow the sample data instead of fixed numbers. The sample needs at least
        // one project, batch type and task, and the task at least one document, because front() on
        // an empty list is undefined. A task's document entry is a pair of batch id and document
        // id.
        Server.WithModel([&](CFakeCaptureModel& model) {
            ProjectId = model.Projects.front().Id;
            BatchTypeId = model.BatchTypes.front().Id;
            TaskId = model.Tasks.front().Id;
            TaskBatchId = model.Tasks.front().Documents.front().first;
            OldDocumentId = model.Tasks.front().Documents.front().second;
        });
        Options.HLOptions.LocalProjectPath =
            CUnicodeString::FromUtf8(Address + "/Invoices/Invoices.hlp");
        // A non-zero type makes the export ask the server for it with GetBatchType; the test that
        // sets 0 expects no such call. BatchName stays empty here.
        Options.HLOptions.BatchTypeID = BatchTypeId;
        Options.HLOptions.BatchDescription = u"From the station";
        Options.HLOptions.RegistrationParameters.SetSize(1);
        Options.HLOptions.RegistrationParameters[0].Name = u"Customer";
        Options.HLOptions.RegistrationParameters[0].Value = u"ACME";
    }
    // The exporter and the proxy are released while the server still runs; stopping it first would
    // leave them with an address that no longer answers.
    void TearDown() override {
        Exporter.reset();
        ReleaseExportServerProxy();
        Server.Stop();
        ServerSettings::ResetToDefaults();
        CServerExportFixture::TearDown();
    }

    // The batch to export comes from the sample rescan task.
    void UseTaskBatch() {
        // An exporter is tied to the batch it was constructed with, so the present one is dropped
        // before Batch is replaced, and another is made for the task's batch.
        Exporter.reset();
        CRegistrationParams none;
        // TaskId is what makes this a rescan: the export then delivers into TaskBatchId and adds
        // no batch, although Options still names a project.
        Batch = Ws().NewBatch(nullptr, {}, TaskId, &none, u"Rescan 1", prNormal, nullptr, true);
        Exporter = std::make_unique<CBatchExporter>(Batch, &ExportOwner, &Host);
    }
    // Returns a copy taken at the moment of the call. A test that wants to see later changes has
    // to call it again.
    CFakeCaptureModel::CBatch ServerBatch(int id) {
        return Server.WithModel([&](CFakeCaptureModel& model) { return model.Batches.at(id); });
    }
    CFakeCaptureModel::CDocument ServerDocument(int id) {
        return Server.WithModel([&](CFakeCaptureModel& model) { return model.Documents.at(id); });
    }
    std::string TaskState() {
        return Server.WithModel(
            [&](CFakeCaptureModel& model) { return model.FindTask(TaskId)->State; });
    }
    // The operations of the export, without the session's own.
    std::vector<std::string> Operations() {
        std::vector<std::string> names;
        // Requests stay in their order of arrival, so tests can compare the whole list, its first
        // entries or its last ones. Session calls are left out because they belong to the
        // connection and would make these sequences depend on how sessions are handled.
        for (const auto& request : Server.GetRequests())
            if (request.Operation != "OpenSession" && request.Operation != "IsSessionExists" &&
                request.Operation != "CloseSession")
                names.push_back(request.Operation);
        return names;
    }
    int BatchIdOfResult() const {
        const std::string path = ResultPath.ToUtf8();
        // The batch id is the text after the last bar, so a path ending in "|0|7|12" gives 12. An
        // empty tail makes stoi throw, which fails the test.
        return std::stoi(path.substr(path.rfind('|') + 1));
    }
    // The page files of the data folder the export left behind.
    std::vector<std::string> LeftTempFiles() const {
        std::vector<std::string> names;
        // An empty list means that the export removed its page files, which is expected after
        // success, abort and cancel alike.
        for (const CUnicodeString& name : FS::GetFilesInDir(GetDataFolder()))
            if (name.EndsWith(u".tif"))
                names.push_back(name.ToUtf8());
        return names;
    }
    // The delivered documents by ExternalId, with the compression of their
    // pages.
    std::vector<std::pair<std::string, std::vector<int>>> DocumentsOf(int batchId) {
        std::vector<std::pair<std::string, std::vector<int>>> documents;
        // The loop runs over a member of a temporary, which keeps the whole copy alive until the
        // loop ends. Documents come in the order of the server batch, so comparing the result also
        // checks the order of delivery.
        for (int id : ServerBatch(batchId).Documents) {
            std::vector<int> pages;
            for (const auto& page : ServerDocument(id).Pages) {
                const std::vector<int> one = TiffTest::PageCompressions(page.Bytes);
                // A delivered page file should hold exactly one image. Any other number becomes
                // -1, which matches no expected compression.
                pages.push_back(one.size() == 1 ? one[0] : -1);
            }
            documents.emplace_back(ServerDocument(id).ExternalId, pages);
        }
        return documents;
    }

    TestSupport::CFakeCaptureServer Server;
    std::string Address;
    CExportOptions Options;
    // All ids are 0 until SetUp reads them from the server's model.
    int ProjectId = 0, BatchTypeId = 0, TaskId = 0, TaskBatchId = 0, OldDocumentId = 0;
};

// Pages 1, 2 of "Contract" are black-and-white and grey, loose page 3
// colour; the one-page documents and page 6 black-and-white and grey.
const std::vector<std::pair<std::string, std::vector<int>>> StandardDocuments = {
    {"Contract", {4, 8}}, {"", {32946}}, {"Page 4", {4}}, {"Contract", {4}}, {"", {8}}};

// Works on its own copy and is applied to both sides of a comparison, so either deflate tag is
// accepted: {"", {32946}} becomes {"", {8}}, while a 4 stays 4.
std::vector<std::pair<std::string, std::vector<int>>>
WithZip(std::vector<std::pair<std::string, std::vector<int>>> documents) {
    // Deflate is written as tag value 8 or 32946; compare as 8.
    for (auto& [name, pages] : documents)
        for (int& page : pages)
            if (page == 32946)
                page = 8;
    return documents;
}

// Covers the complete path of a new batch: result string, batch fields, document fields, page
// sources, request order and clean-up.
TEST_F(HLExport, NewBatch_BecomesServerBatchWithADocumentPerItem) {
    BuildServerBatch();
    ASSERT_TRUE(Export(etHL, Options)) << testing::PrintToString(ExportOwner.Events);

    const int batchId = BatchIdOfResult();
    // The result has four parts split by bars: address with project and batch name, task id (0
    // when there is no task), project id and batch id. BatchIdOfResult and a later resume depend
    // on the batch id being last.
    EXPECT_EQ(ResultPath.ToUtf8(), "HL: " + Address + "/Invoices/Invoices|0|" +
                                       std::to_string(ProjectId) + "|" + std::to_string(batchId));
    // The indices count pages, not documents: the five documents hold 2 + 1 + 1 + 1 + 1 = 6 pages.
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Holds the id of a half-delivered document after an abort, so it has to be empty once
    // everything has arrived.
    EXPECT_TRUE(ItemToRemove.IsEmpty());
    EXPECT_EQ(DestinationId, -1);

    const CFakeCaptureModel::CBatch batch = ServerBatch(batchId);
    EXPECT_EQ(batch.Name, "Invoices");
    EXPECT_EQ(batch.ProjectId, ProjectId);
    EXPECT_EQ(batch.BatchTypeId, BatchTypeId);
    // Priorities arrive on the server's scale, where ToServerPriority gives 1 for high, -1 for low
    // and 0 for normal. The batch, "Contract" and the loose page show one of these each.
    EXPECT_EQ(batch.Priority, 1);
    EXPECT_EQ(batch.Description, "From the station");
    ASSERT_EQ(batch.Properties.size(), 1u);
    EXPECT_EQ(batch.Properties[0].Name + "=" + batch.Properties[0].Value, "Customer=ACME");
    EXPECT_TRUE(batch.Processed);
    // Zero means that nobody holds the batch open any more.
    EXPECT_EQ(batch.OpenedBy, 0);
    EXPECT_EQ(WithZip(DocumentsOf(batchId)), WithZip(StandardDocuments));

    const auto contract = ServerDocument(batch.Documents[0]);
    EXPECT_EQ(contract.Priority, -1);
    EXPECT_TRUE(contract.Exclude);
    ASSERT_EQ(contract.Properties.size(), 1u);
    EXPECT_EQ(contract.Properties[0].Name + "=" + contract.Properties[0].Value, "Customer=ACME");
    ASSERT_EQ(contract.Pages.size(), 2u);
    // A page describes its origin in one of two ways. The scanned page has source details, no file
    // name and page number -1; the page taken from a file has a name and a number but no details.
    EXPECT_EQ(contract.Pages[0].SourceDetails, "Scanner X");
    EXPECT_EQ(contract.Pages[0].SourceFileName, "");
    EXPECT_EQ(contract.Pages[0].SourcePageNumber, -1);
    EXPECT_EQ(contract.Pages[1].SourceFileName, "/scans/in.tif");
    EXPECT_EQ(contract.Pages[1].SourcePageNumber, 3);
    EXPECT_EQ(contract.Pages[1].SourceDetails, "");
    // A loose page gets a document of its own with default values. The batch's Customer property
    // is not copied to it.
    const auto loose = ServerDocument(batch.Documents[1]);
    EXPECT_EQ(loose.Priority, 0);
    EXPECT_FALSE(loose.Exclude);
    EXPECT_TRUE(loose.Properties.empty());

    // Each document's pages are sent after it, in order; the batch is
    // processed only after it is closed.
    EXPECT_EQ(Operations(),
              (std::vector<std::string>{"OpenProject", "GetBatchType", "AddNewBatch", "GetBatch",
                                        "OpenBatch", "AddNewDocumentEx", "AddNewPageEx",
                                        "AddNewPageEx", "AddNewDocumentEx", "AddNewPageEx",
                                        "AddNewDocumentEx", "AddNewPageEx", "AddNewDocumentEx",
                                        "AddNewPageEx", "AddNewDocumentEx", "AddNewPageEx",
                                        "CloseBatch", "ProcessBatch", "CloseProject"}));
    EXPECT_EQ(LeftTempFiles(), std::vector<std::string>{});
    // Only the last progress event is compared, so the number of steps before it may change
    // freely.
    EXPECT_EQ(ExportOwner.TakeEvents("Progress").back(), "Progress 6 0");
}

// A name set in the options is used both for the server batch and for the last part of the path in
// the result. Type id 0 means no type: the batch stores 0 and GetBatchType is not called.
TEST_F(HLExport, EmptyBatchName_NamesTheServerBatchAfterTheBatch_ElseTheOptionsName) {
    Options.HLOptions.BatchName = u"March invoices";
    Options.HLOptions.BatchTypeID = 0;
    AddTruePage(*Batch, Image::ctBlackWhite, 1);
    ASSERT_TRUE(Export(etHL, Options));
    EXPECT_EQ(ServerBatch(BatchIdOfResult()).Name, "March invoices");
    EXPECT_EQ(ServerBatch(BatchIdOfResult()).BatchTypeId, 0);
    EXPECT_NE(ResultPath.ToUtf8().find("/Invoices/March invoices|0|"), std::string::npos);
    EXPECT_EQ(Server.GetCallCount("GetBatchType"), 0);
}

TEST_F(HLExport, FailureAtAPage_AbortKeepsTheHalfDocumentToRemove_ResumeCompletes) {
    BuildServerBatch();
    // The second page of "Contract" cannot be stored, and its half document
    // cannot be deleted at once.
    CFakeFault pageFault(CFakeFault::fkSoapFault, 500, "ERR_DISK_FULL");
    // One AddNewPageEx call passes and the next one fails. The fault strikes once, so the resume
    // can send the same page.
    pageFault.Skip = 1;
    Server.InjectFault("AddNewPageEx", pageFault);
    Server.InjectFault("DeleteDocument", CFakeFault(CFakeFault::fkSoapFault, 500, "ERR_LOCKED"));
    // No answer is queued for the question, and the export then ends as an abort.
    EXPECT_FALSE(Export(etHL, Options));

    const int batchId = BatchIdOfResult();
    // The page failure asks the user; the failed deletion that follows does not ask again, but
    // leaves the document id in ItemToRemove.
    EXPECT_EQ(ExportOwner.TakeEvents("AskUser").size(), 1u);
    // Page 0 was stored before the fault, so it is reported as exported even though its document
    // is incomplete. The resume still sends it again, because the half document is deleted and
    // delivered anew.
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0}));
    const std::vector<int> documents = ServerBatch(batchId).Documents;
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(ItemToRemove.ToUtf8(), std::to_string(documents[0]));
    EXPECT_FALSE(ServerBatch(batchId).Processed);
    // An abort closes the batch too, so that a later run can open it.
    EXPECT_EQ(ServerBatch(batchId).OpenedBy, 0);
    EXPECT_EQ(LeftTempFiles(), std::vector<std::string>{});

    // A later export resumes the same server batch: the half document goes
    // first, nothing is delivered twice.
    Server.ClearRequests();
    // The new exporter starts from the ResultPath and ItemToRemove left by the first run. Clearing
    // either here would turn the resume into a different case.
    Exporter = std::make_unique<CBatchExporter>(Batch, &ExportOwner, &Host);
    ASSERT_TRUE(Export(etHL, Options));
    EXPECT_EQ(BatchIdOfResult(), batchId);
    EXPECT_TRUE(ItemToRemove.IsEmpty());
    // The count covers both runs, since ClearRequests empties the request list but not the
    // counters. One call therefore means that the resume added no batch.
    EXPECT_EQ(Server.GetCallCount("AddNewBatch"), 1);
    EXPECT_EQ(WithZip(DocumentsOf(batchId)), WithZip(StandardDocuments));
    EXPECT_TRUE(ServerBatch(batchId).Processed);
    const std::vector<std::string> operations = Operations();
    // The resume looks the half document up before deleting it, and does both before it sends
    // anything new.
    EXPECT_EQ(std::vector<std::string>(operations.begin(), operations.begin() + 5),
              (std::vector<std::string>{"OpenProject", "GetBatch", "OpenBatch", "GetDocument",
                                        "DeleteDocument"}));
}

// Checks the outcome of a retry and not its steps: "Contract" must appear once with pages {4, 8},
// and no half document may be left over.
TEST_F(HLExport, RetryOfAFailedPage_DeliversTheDocumentOnce) {
    BuildServerBatch();
    CFakeFault pageFault(CFakeFault::fkSoapFault, 500, "ERR_DISK_FULL");
    pageFault.Skip = 1;
    Server.InjectFault("AddNewPageEx", pageFault);
    ExportOwner.AskUserAnswers = {auRetry};
    ASSERT_TRUE(Export(etHL, Options));
    EXPECT_EQ(WithZip(DocumentsOf(BatchIdOfResult())), WithZip(StandardDocuments));
    EXPECT_TRUE(ItemToRemove.IsEmpty());
}

TEST_F(HLExport, RescanTask_ReplacesTheOldDocumentsAndClosesTheTask) {
    UseTaskBatch();
    AddTrueDocument(u"Rescanned", {Image::ctBlackWhite, Image::ctGray});
    AddTruePage(*Batch, Image::ctColor, 5);
    ASSERT_TRUE(Export(etHL, Options));

    // A task result names no project or batch after the address; the task id takes the place of
    // the 0 used for new batches.
    EXPECT_EQ(ResultPath.ToUtf8(), "HL: " + Address + "/|" + std::to_string(TaskId) + "|" +
                                       std::to_string(ProjectId) + "|" +
                                       std::to_string(TaskBatchId));
    // The document that was in the task's batch before is gone, and just the two new ones remain.
    EXPECT_EQ(
        WithZip(DocumentsOf(TaskBatchId)),
        (std::vector<std::pair<std::string, std::vector<int>>>{{"Rescanned", {4, 8}}, {"", {8}}}));
    EXPECT_TRUE(ServerBatch(TaskBatchId).Processed);
    EXPECT_EQ(TaskState(), "closed");
    EXPECT_EQ(Server.GetCallCount("AddNewBatch"), 0);
    EXPECT_EQ(Server.GetCallCount("OpenProject"), 0);
    const std::vector<std::string> operations = Operations();
    // The old document is deleted after all new ones have arrived, so a failure before that point
    // loses nothing. The task is closed last, once its batch has been processed.
    EXPECT_EQ(
        std::vector<std::string>(operations.end() - 4, operations.end()),
        (std::vector<std::string>{"DeleteDocument", "CloseBatch", "ProcessBatch", "CloseTask"}));
}

TEST_F(HLExport, RescanTask_AbortAtTheLastItemKeepsTheOldDocuments_ResumeKeepsTheDelivered) {
    UseTaskBatch();
    AddTrueDocument(u"Rescanned", {Image::ctBlackWhite});
    AddTruePage(*Batch, Image::ctColor, 5);
    CFakeFault documentFault(CFakeFault::fkSoapFault, 500, "ERR_DISK_FULL");
    // The first document passes and the loose page's document fails, so the abort falls between
    // two items and leaves no half document.
    documentFault.Skip = 1;
    Server.InjectFault("AddNewDocumentEx", documentFault);
    EXPECT_FALSE(Export(etHL, Options));

    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0}));
    std::vector<int> documents = ServerBatch(TaskBatchId).Documents;
    // The old document comes first and the delivered "Rescanned" follows it. The batch stays
    // unprocessed, and the postponed task can be taken up again.
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[0], OldDocumentId);
    EXPECT_FALSE(ServerBatch(TaskBatchId).Processed);
    EXPECT_EQ(Server.GetCallCount("ProcessBatch"), 0);
    EXPECT_EQ(TaskState(), "postponed");

    // The resume deletes only the document that was there before the
    // export, not the one its first run delivered.
    Exporter = std::make_unique<CBatchExporter>(Batch, &ExportOwner, &Host);
    ASSERT_TRUE(Export(etHL, Options));
    EXPECT_EQ(
        WithZip(DocumentsOf(TaskBatchId)),
        (std::vector<std::pair<std::string, std::vector<int>>>{{"Rescanned", {4}}, {"", {8}}}));
    EXPECT_TRUE(ServerBatch(TaskBatchId).Processed);
    EXPECT_EQ(TaskState(), "closed");
}

TEST_F(HLExport, RescanTask_OldDocumentNotDeleted_AbortPostponesWithoutProcessing) {
    UseTaskBatch();
    AddTruePage(*Batch, Image::ctBlackWhite, 5);
    // The old document is gone before the export deletes it.
    Host.OnPump = [&] {
        // The hook may run many times during an export. Erasing an id that is no longer in the
        // list changes nothing, so repeated calls do no harm.
        Server.WithModel([&](CFakeCaptureModel& model) {
            auto& documents = model.Batches.at(TaskBatchId).Documents;
            documents.erase(std::remove(documents.begin(), documents.end(), OldDocumentId),
                            documents.end());
        });
    };
    EXPECT_FALSE(Export(etHL, Options));
    // The expected text is built from the same message resource as the exporter's, so a change of
    // wording does not break the test, while a different message or document id does.
    EXPECT_EQ(ExportOwner.TakeEvents("AskUser"),
              (std::vector<std::string>{
                  "AskUser " + VObj::GetMessageText(ERR_PL_DELETE_DOCUMENT_FAILED,
                                                    VObj::UnicodeStr(int32_t{OldDocumentId}))
                                   .ToUtf8()}));
    EXPECT_EQ(Server.GetCallCount("ProcessBatch"), 0);
    // The batch is closed and the task postponed although the new page has been delivered, because
    // the old document could not be replaced.
    EXPECT_EQ(ServerBatch(TaskBatchId).OpenedBy, 0);
    EXPECT_EQ(TaskState(), "postponed");
}

TEST_F(HLExport, Cancel_PostponesTheTaskAndKeepsTheDelivered) {
    UseTaskBatch();
    AddTrueDocument(u"Rescanned", {Image::ctBlackWhite});
    AddTrueDocument(u"Second", {Image::ctBlackWhite, Image::ctGray});
    // The cancel point is a count of pumps, so a change in how often the exporter pumps moves it
    // and the expectations below must be checked again.
    int pumps = 0;
    Host.OnPump = [&] {
        // After the first document's page.
        if (++pumps == 3)
            Exporter->Cancel();
    };
    EXPECT_FALSE(Export(etHL, Options));
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0}));
    EXPECT_TRUE(ItemToRemove.IsEmpty());
    // These are the old document and "Rescanned". Nothing of "Second" has reached the server,
    // hence the empty ItemToRemove.
    EXPECT_EQ(ServerBatch(TaskBatchId).Documents.size(), 2u);
    EXPECT_EQ(TaskState(), "postponed");
    EXPECT_EQ(Server.GetCallCount("ProcessBatch"), 0);
    EXPECT_EQ(LeftTempFiles(), std::vector<std::string>{});
    EXPECT_TRUE(ExportOwner.TakeEvents("AskUser").empty());
}

// --- Failures before the items --------------------------------------------

struct COpenFailureCase {
    // Becomes the suffix of the test name, so it must be unique and made of letters and digits.
    const char* Name;
    std::string LocalProjectPath; // "@" stands for the server's address
    // Left empty for a first export; any other text makes the export try to resume from it.
    std::string ResultPath;
    std::string Expected; // message text
};

class HLExportOpenFailures : public HLExport,
                             public ::testing::WithParamInterface<COpenFailureCase> {};

TEST_P(HLExportOpenFailures, AreAskedAndNothingIsCreated) {
    const COpenFailureCase& c = GetParam();
    std::string path = c.LocalProjectPath;
    // The server's address is not known when the cases are listed, so it is put in here. A path
    // without the sign is used as it stands.
    if (const size_t at = path.find('@'); at != std::string::npos)
        path.replace(at, 1, Address);
    Options.HLOptions.LocalProjectPath = CUnicodeString::FromUtf8(path);
    ResultPath = CUnicodeString::FromUtf8(c.ResultPath);
    AddTruePage(*Batch, Image::ctBlackWhite, 1);
    EXPECT_FALSE(Export(etHL, Options));
    // Exactly one question is expected, and the export stops before it creates a batch or a
    // document.
    EXPECT_EQ(ExportOwner.TakeEvents("AskUser"),
              (std::vector<std::string>{"AskUser " + c.Expected}));
    EXPECT_EQ(Server.GetCallCount("AddNewBatch"), 0);
    EXPECT_EQ(Server.GetCallCount("AddNewDocumentEx"), 0);
}

// The first three cases fail on the project path: empty, without a scheme, and with no project
// folder between server and file. The last two have a good path but a stored result whose batch id
// is missing or -1, so there is nothing to resume.
INSTANTIATE_TEST_SUITE_P(
    Cases, HLExportOpenFailures,
    ::testing::Values(
        COpenFailureCase{"Empty", "", "", VObj::GetMessageText(MSG_PL_BAD_PROJECT_PATH).ToUtf8()},
        COpenFailureCase{"NoScheme", "srv/Invoices/Invoices.hlp", "",
                         VObj::GetMessageText(MSG_PL_BAD_PROJECT_PATH).ToUtf8()},
        COpenFailureCase{"NoProject", "@/Invoices.hlp", "",
                         VObj::GetMessageText(MSG_PL_BAD_PROJECT_PATH).ToUtf8()},
        COpenFailureCase{"ResumeWithoutBatchId", "@/Invoices/Invoices.hlp", "HL: x|0|1|",
                         VObj::GetMessageText(ERR_PL_LOST_PREV_EXPORT_DESTINATION).ToUtf8()},
        COpenFailureCase{"ResumeOfNoBatch", "@/Invoices/Invoices.hlp", "HL: x|0|1|-1",
                         VObj::GetMessageText(ERR_PL_LOST_PREV_EXPORT_DESTINATION).ToUtf8()}),
    [](const auto& info) { return std::string(info.param.Name); });

// The scale is centred on normal. A value outside the five priorities throws instead of being
// moved to the nearest end.
TEST(HLExportPriority, ServerScale_RunsFromMinusTwoToTwo) {
    EXPECT_EQ(ToServerPriority(prLowest), -2);
    EXPECT_EQ(ToServerPriority(prLow), -1);
    EXPECT_EQ(ToServerPriority(prNormal), 0);
    EXPECT_EQ(ToServerPriority(prHigh), 1);
    EXPECT_EQ(ToServerPriority(prHighest), 2);
    EXPECT_THROW(ToServerPriority(TPriority(5)), VObj::CInternalError);
}

} // namespace

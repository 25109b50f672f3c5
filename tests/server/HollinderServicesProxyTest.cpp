/*
 * Runs the proxy through the call sequences of a scanning station against a fake server, then
 * looks into the server's model to see what arrived. The proxy keeps the open project and the open
 * task itself, with -1 for none, and refuses calls that don't fit this state with an internal
 * error. Export goes from project to batch to documents and pages; rescanning opens a task and
 * ends it by cancelling, closing, postponing or sending it to exception. The last tests look at
 * the log record and the exact text of a request.
 */
#include "server/HollinderServicesProxy.h"
#include "server/SoapException.h"

#include "platform/veltobj/FileSystem.h"
#include "server/ServerTestFixture.h"

using TestSupport::CFakeCaptureModel;
using TestSupport::CFakeFault;

namespace {

class CProxyTest : public CServerTest {
protected:
    // Needs at least one task in the model, since the first one is taken without a check.
    int32_t FirstTaskId() {
        return m_server.WithModel([](CFakeCaptureModel& m) { return m.Tasks.front().Id; });
    }
};

} // namespace

TEST_F(CProxyTest, ExportSequence_NewBatch_ReachesTheServer) {
    auto proxy = Connect();
    proxy->OpenProject(u"Invoices");
    // The id comes from the model because the test can't know it beforehand; the name check
    // confirms that it belongs to the expected type.
    CServerBatchType type = proxy->GetBatchType(
        m_server.WithModel([](CFakeCaptureModel& m) { return m.BatchTypes.front().Id; }));
    ASSERT_EQ(type.Name, u"Standard");
    ASSERT_EQ(type.PropertyDefs.Size(), 2);
    EXPECT_EQ(type.PropertyDefs[0].Name, u"Customer");
    EXPECT_TRUE(type.PropertyDefs[0].IsRequired);
    EXPECT_FALSE(type.PropertyDefs[1].IsRequired);

    CServerBatch batch;
    // These characters have a meaning in XML and must be escaped on the way out and restored on
    // the way back.
    batch.Name = u"Batch <1> & \"more\"";
    batch.BatchTypeId = type.Id;
    batch.Priority = -1;
    // Takes a letter outside ASCII and a character that needs two UTF-16 units through UTF-8 and
    // back.
    batch.Properties.Add({u"Customer", u"Müller \U0001F600"});
    int32_t batchId = proxy->AddNewBatch(batch);
    // The batch is read back from the server, so the comparisons cover writing and reading
    // together. The description was never set and must come back empty.
    CServerBatch stored = proxy->GetBatch(batchId);
    EXPECT_EQ(stored.Name, batch.Name);
    EXPECT_EQ(stored.Priority, -1);
    EXPECT_TRUE(stored.Description.IsEmpty());
    ASSERT_EQ(stored.Properties.Size(), 1);
    EXPECT_EQ(stored.Properties[0].Value, batch.Properties[0].Value);

    // The batch stays open while the document and its page are added, and is closed before it is
    // handed over for processing.
    ASSERT_TRUE(proxy->OpenBatch(batchId));
    CServerDocument document;
    document.ExternalId = u"DOC-1";
    document.Priority = 2;
    document.ExcludeFromAutomaticAssembling = true;
    int32_t documentId = proxy->AddNewDocumentEx(batchId, document);
    TestSupport::CTempFolder files;
    // The length 4 is needed because the text contains a zero byte, at which a plain C string
    // would end. The page thus has 5,004 bytes, and a transfer that stops at the zero would be
    // noticed.
    std::string image = std::string("II*\0", 4) + std::string(5000, '\x7f');
    VObj::CUnicodeString path = files.Write(u"page1.tif", image);
    proxy->AddNewPageEx(batchId, documentId, {u"scan 1.tif", 3, u"feeder"}, path);
    EXPECT_TRUE(proxy->GetDocument(batchId, documentId));
    // An id the batch doesn't contain gives false and no exception.
    EXPECT_FALSE(proxy->GetDocument(batchId, 424242));
    VObj::CArray<int32_t> ids;
    proxy->GetDocuments(batchId, ids);
    ASSERT_EQ(ids.Size(), 1);
    EXPECT_EQ(ids[0], documentId);
    proxy->CloseBatch(batchId);
    proxy->ProcessBatch(batchId);
    // Closes the project too, which is why the test expects exactly one CloseProject call although
    // it makes none itself.
    proxy->CloseOpenItems();
    EXPECT_EQ(proxy->GetOpenProjectId(), -1);

    m_server.WithModel([&](CFakeCaptureModel& m) {
        const auto& d = m.Documents.at(documentId);
        EXPECT_EQ(d.ExternalId, "DOC-1");
        EXPECT_EQ(d.Priority, 2);
        EXPECT_TRUE(d.Exclude);
        EXPECT_TRUE(d.Properties.empty());
        // The checks in this lambda are all of the EXPECT kind: an ASSERT returns without a value,
        // which does not compile in a lambda that returns an int. Hence the explicit way out when
        // there are no pages.
        EXPECT_EQ(d.Pages.size(), 1u);
        if (d.Pages.empty())
            return 0;
        EXPECT_EQ(d.Pages[0].Bytes, image); // uncompressed, whole
        // The server gets the path of the uploaded file as the name, not the "scan 1.tif" from the
        // page's own values.
        EXPECT_EQ(d.Pages[0].FileName, path.ToUtf8());
        EXPECT_EQ(d.Pages[0].SourcePageNumber, 3);
        EXPECT_EQ(d.Pages[0].SourceDetails, "feeder");
        EXPECT_TRUE(m.Batches.at(batchId).Processed);
        return 0;
    });
    EXPECT_EQ(Calls("CloseProject"), 1);
}

TEST_F(CProxyTest, RescanSequence_TaskWithBatch) {
    auto proxy = Connect();
    VObj::CArray<CRescanTask> tasks;
    proxy->GetAvailableTasks(tasks);
    ASSERT_EQ(tasks.Size(), 2);
    // The proxy sends a stage number along with the request for tasks, and the model remembers the
    // last one.
    EXPECT_EQ(m_server.WithModel([](CFakeCaptureModel& m) { return m.LastProcessingStage; }), 150);
    // A reference into the array, so tasks must not be filled again while task is in use.
    const CRescanTask& task = tasks[0];
    EXPECT_EQ(task.Comment, u"Page 2 unreadable");
    EXPECT_EQ(task.BatchName, u"Rescan 1");
    EXPECT_EQ(task.BatchPriority, 1);
    ASSERT_EQ(task.Properties.Size(), 1);
    EXPECT_EQ(task.Properties[0].Name, u"Customer");
    EXPECT_FALSE(task.CreationTimeText.IsEmpty());
    // A task without documents has no batch.
    EXPECT_TRUE(tasks[1].BatchName.IsEmpty());
    EXPECT_EQ(tasks[1].Properties.Size(), 0);
    // Despite its name, GetTaskDocuments returns the id of the task's batch, and 0 when the task
    // has none.
    EXPECT_EQ(proxy->GetTaskDocuments(tasks[1].Id), 0);

    int32_t batchId = proxy->GetTaskDocuments(task.Id);
    EXPECT_NE(batchId, 0);
    ASSERT_TRUE(proxy->OpenTask(task.Id));
    EXPECT_EQ(proxy->GetTaskInfo(task.Id).Id, task.Id);
    VObj::CArray<int32_t> documents;
    proxy->GetDocuments(batchId, documents);
    ASSERT_EQ(documents.Size(), 1);
    EXPECT_TRUE(proxy->DeleteDocument(batchId, documents[0]));
    // The document is already gone, which is reported by false and not raised.
    EXPECT_FALSE(proxy->DeleteDocument(batchId, documents[0]));
    proxy->PostponeTask(task.Id); // keeps the comment
    // Postponing ends the work on the task in the proxy as well, so it can be opened again further
    // down.
    EXPECT_EQ(proxy->GetOpenTaskId(), -1);
    m_server.WithModel([&](CFakeCaptureModel& m) {
        EXPECT_EQ(m.FindTask(task.Id)->State, "postponed");
        EXPECT_EQ(m.FindTask(task.Id)->Comment, "Page 2 unreadable");
        return 0;
    });
    ASSERT_TRUE(proxy->OpenTask(task.Id));
    // An empty comment travels as a nil element, not as empty text.
    proxy->SendTaskToException(task.Id, u"");
    EXPECT_TRUE(m_server.WithModel([](CFakeCaptureModel& m) { return m.LastPostponeCommentNil; }));
    // A task the server won't hand out is an ordinary result, false. Exceptions are kept for calls
    // made in the wrong state.
    ASSERT_TRUE(proxy->OpenTask(task.Id) == false); // in the exception state
}

TEST_F(CProxyTest, TaskEndings_ClearTheOpenTask) {
    auto proxy = Connect();
    int32_t task = FirstTaskId();
    ASSERT_TRUE(proxy->OpenTask(task));
    // The refused calls leave the state alone: the task is still open afterwards and can be
    // cancelled.
    EXPECT_THROW(proxy->OpenTask(task), VObj::CInternalError); // one open task at a time
    EXPECT_THROW(proxy->CancelTask(task + 1), VObj::CInternalError);
    proxy->CancelTask(task);
    EXPECT_EQ(proxy->GetOpenTaskId(), -1);
    // After the cancelling no task is open, so even the id that was just open is refused.
    EXPECT_THROW(proxy->CloseTask(task), VObj::CInternalError);
    m_server.WithModel([&](CFakeCaptureModel& m) {
        // Put back by hand so that the same task can be opened a second time.
        m.FindTask(task)->State = "available";
        return 0;
    });
    ASSERT_TRUE(proxy->OpenTask(task));
    proxy->CloseTask(task);
    EXPECT_EQ(proxy->GetOpenTaskId(), -1);
}

TEST_F(CProxyTest, ProjectsAndBatchTypes_ListsAndOrder) {
    auto proxy = Connect();
    VObj::CArray<CServerProject> projects;
    // GetProjects replaces what is in the array, while GetBatchTypes below adds to it: two calls
    // with two types each give 4.
    projects.Add({u"stale", u"x"});
    proxy->GetProjects(projects);
    ASSERT_EQ(projects.Size(), 2); // emptied first
    EXPECT_EQ(projects[1].Name, u"Letters");
    VObj::CArray<CServerBatchType> types;
    EXPECT_THROW(proxy->GetBatchTypes(types), VObj::CInternalError); // no project open
    EXPECT_THROW(proxy->CloseProject(), VObj::CInternalError);
    // A project can be opened by its id in braces as well as by its name.
    proxy->OpenProject(u"{8E1C2A44-0001-4C4B-9F00-00000000A001}");
    // A second project is refused until the first is closed; there is no silent switch.
    EXPECT_THROW(proxy->OpenProject(u"Letters"), VObj::CInternalError);
    proxy->GetBatchTypes(types);
    proxy->GetBatchTypes(types);
    ASSERT_EQ(types.Size(), 4); // appended, not replaced
    EXPECT_EQ(types[1].Name, u"Urgent");
    EXPECT_EQ(types[1].PropertyDefs.Size(), 0);
    proxy->CloseProject();
    EXPECT_EQ(proxy->GetOpenProjectId(), -1);
}

TEST_F(CProxyTest, CloseOpenItems_PostponesTheOpenTaskAndNeverRaises) {
    auto proxy = Connect();
    proxy->OpenProject(u"Invoices");
    int32_t task = FirstTaskId();
    ASSERT_TRUE(proxy->OpenTask(task));
    // The server refuses to close the project. The proxy must swallow this and still forget both
    // project and task, so that cleaning up can't fail halfway.
    m_server.InjectFault("CloseProject", CFakeFault(CFakeFault::fkHttpStatus, 503));
    proxy->CloseOpenItems();
    EXPECT_EQ(proxy->GetOpenProjectId(), -1);
    EXPECT_EQ(proxy->GetOpenTaskId(), -1);
    // An open task is postponed, not cancelled or closed.
    EXPECT_EQ(m_server.WithModel([&](CFakeCaptureModel& m) { return m.FindTask(task)->State; }),
              "postponed");
}

TEST_F(CProxyTest, WriteToLog_OneRecordWithTheStationsFields) {
    ServerSettings::SetStationId(u"SCAN-07");
    auto proxy = Connect();
    // The flag selects the record type: true gives 1, false gives 3. The numbers after the time
    // are task, project and batch, here 12, 7 and 301.
    proxy->WriteToLog(u"2026.01.02 10:00:00 Batch exported", true, 133500000000000000ULL, 12, 7,
                      301);
    proxy->WriteToLog(u"plain", false, 1, 0, 0, 0);
    m_server.WithModel([&](CFakeCaptureModel& m) {
        EXPECT_EQ(m.Log.size(), 2u);
        const auto& r = m.Log[0];
        EXPECT_EQ(r.Type, 1);
        EXPECT_EQ(r.SessionId, proxy->GetSessionId());
        EXPECT_EQ(r.MachineId, "SCAN-07");
        EXPECT_EQ(r.RoleId, 1);
        EXPECT_EQ(r.TaskId, 12);
        EXPECT_EQ(r.ProjectId, 7);
        EXPECT_EQ(r.BatchId, 301);
        EXPECT_EQ(r.DocumentId, 0);
        // The message goes into the details; the comment is sent as nil.
        EXPECT_TRUE(r.CommentNil);
        EXPECT_EQ(r.Details, "2026.01.02 10:00:00 Batch exported");
        EXPECT_EQ(r.Time, 133500000000000000LL);
        // One time value fills both time fields of the record.
        EXPECT_EQ(r.ClientTime, r.Time);
        EXPECT_EQ(m.Log[1].Type, 3);
        return 0;
    });
    // This is the request of the second call. Searching again behind the first hit shows that a
    // request carries one record and not a collection of earlier ones.
    std::string body = m_server.GetRequests().back().Body;
    size_t first = body.find("<LogRecord>");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(body.find("<LogRecord>", first + 1), std::string::npos);
}

TEST_F(CProxyTest, Request_WireForm) {
    auto proxy = Connect();
    proxy->OpenProject(u"Invoices");
    TestSupport::CRecordedRequest request = m_server.GetRequests().back();
    EXPECT_EQ(request.Operation, "OpenProject");
    // The quotation marks are part of the header's value.
    EXPECT_EQ(request.Header("SOAPAction"), "\"#OpenProject\"");
    EXPECT_EQ(request.Header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(request.Header("Accept"), "text/xml");
    EXPECT_EQ(request.Path, "/Hollinder/Server/WebServices.dll?Handler=Version2");
    // The pieces are looked for as plain text, so prefixes, quotation marks and the order of
    // elements matter, even where other XML would mean the same.
    for (const char* piece :
         {"xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"",
          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"",
          "xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\"",
          "<soap:Body><OpenProject xmlns=\"urn:HollinderWebService\"><sessionId>"})
        EXPECT_NE(request.Body.find(piece), std::string::npos) << piece;
    // The service namespace is a setting.
    ServerSettings::SetServiceNamespace(u"urn:elsewhere");
    // The fake server is switched together with the client, so that both use the same namespace.
    m_server.SetNamespace("urn:elsewhere");
    // Constructing a proxy already calls the server, so the last recorded request belongs to this
    // one.
    auto other = std::make_unique<CHollinderServicesProxy>(m_url, u"u", u"p", false);
    EXPECT_NE(m_server.GetRequests().back().Body.find("xmlns=\"urn:elsewhere\""),
              std::string::npos);
}

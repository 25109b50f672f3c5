/*
 * Carries out the station's work on the capture server over a session that several users with the
 * same address and credentials can share. The constructor joins the session recorded in the cache
 * file or opens a new one and counts itself in; the destructor releases the open project and task,
 * then counts itself out and closes the session after the last user. In between, methods check
 * their preconditions, call the web service through Proxy() and pass the outcome to CheckResult,
 * which raises an error on failure. The ids of the open project and task are remembered so that
 * one of each is open at a time.
 */
#include "server/HollinderServicesProxy.h"

#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Time.h"
#include "server/ServerFileBlob.h"
#include "server/ServerSettings.h"
#include "server/SessionCacheFile.h"
#include "server/SoapException.h"
#include "server/WinsockInitializer.h"
#include "workspace/ExportAddress.h"

#include <algorithm>

namespace WS = HollinderWebService;

namespace {

// The stage that GetAvailableTasks passes to the server when it asks for tasks.
constexpr int32_t kRescanStage = 150;

CServerBatchType ToStation(const WS::BatchType& type) {
    CServerBatchType result;
    result.Id = type.Id;
    result.Name = type.Name;
    for (const WS::RegistrationPropertyDef& def : type.PropertyDefs)
        result.PropertyDefs.Add({def.Name, def.IsRequired});
    return result;
}

VObj::CArray<CNamedValue> ToStation(const std::vector<WS::RegistrationProperty>& properties) {
    VObj::CArray<CNamedValue> result;
    for (const WS::RegistrationProperty& p : properties)
        result.Add({p.Name, p.Value});
    return result;
}

// The reverse of the ToStation overload for properties; order and duplicates are kept.
std::vector<WS::RegistrationProperty> ToService(const VObj::CArray<CNamedValue>& values) {
    std::vector<WS::RegistrationProperty> result;
    for (int i = 0; i < values.Size(); ++i)
        result.push_back({values[i].Name, values[i].Value});
    return result;
}

CServerBatch ToStation(const WS::Batch& batch) {
    CServerBatch result;
    result.Id = batch.Id;
    result.Name = batch.Name;
    result.BatchTypeId = batch.BatchTypeId;
    result.Priority = batch.Priority;
    result.Description = batch.Description;
    result.Properties = ToStation(batch.Properties);
    return result;
}

// The whole packed file is held in memory. It is read before the request is made, so a file that
// cannot be opened fails without a call to the server.
WS::File ReadFile(const VObj::CUnicodeString& name, const VObj::CUnicodeString& path,
                  bool compress) {
    VObj::CFile file(path, VObj::CFile::modeRead);
    CServerFileBlob blob;
    PackSoapFile(blob, &file, compress);
    return {name, std::move(blob.Data)};
}

} // namespace

CHollinderServicesProxy::CHollinderServicesProxy(const VObj::CUnicodeString& url,
                                                 const VObj::CUnicodeString& user,
                                                 const VObj::CUnicodeString& password,
                                                 bool keepCredentials)
    : m_url(url), m_userName(user), m_password(password) {
    CWinsockInitializer::Startup();
    // The stored credentials replace the given ones only when the url is the log server's own
    // address. This has to precede the opening of the cache, which is selected by address, user
    // and password; GiveUpShare later opens it with the same members.
    if (!keepCredentials && ExtractServerAddress(ServerSettings::GetLogServer()) == url)
        ServerSettings::GetServersCredentials(m_userName, m_password);

    CSessionCacheFile cache;
    cache.Open(m_url, m_userName, m_password);
    CSessionCacheFile::CContent content = cache.Read();
    // Cached values lead to these results: session 42 with count 2, still known to the server, is
    // joined and written back with count 3. Session 42 with count 0 is closed, and a new one is
    // opened with count 1. Session 42 with count 2 that the server no longer knows is also
    // replaced by a new one with count 1.
    int32_t session = content.SessionId;
    // A count that was never written or went wrong counts as nobody.
    int32_t count = std::max(content.Count, 0);
    if (session != -1) {
        m_connection = std::make_unique<CHLServiceConnection>(m_url, m_userName, m_password);
        if (content.OpenTaskId != -1) {
            // A process left a task open: postpone it, keeping its comment.
            WS::Task task;
            // Results are not checked here: a task that cannot be postponed must not keep this
            // client from starting. The id is compared to make sure the server really described
            // that task.
            if (Proxy().GetTaskInfo(content.OpenTaskId, task) && task.Id == content.OpenTaskId)
                Proxy().PostponeTask(session, content.OpenTaskId, task.Comment);
        }
        if (count < 1) {
            Proxy().CloseSession(session); // nobody uses it any more
            session = -1;
        }
    }
    // A new session starts without users, whatever count the cache held.
    if (session == -1)
        count = 0;
    if (!m_connection)
        m_connection = std::make_unique<CHLServiceConnection>(m_url, m_userName, m_password);
    if (session != -1) {
        bool exists = false;
        // A failed request raises an error here; only a clear answer that the session is gone
        // leads to a new one.
        CheckResult(Proxy().IsSessionExists(session, exists));
        if (exists) {
            m_sessionId = session;
        } else {
            session = -1;
            count = 0;
        }
    }
    if (m_sessionId == -1) {
        int32_t opened = -1;
        CheckResult(Proxy().OpenSession(opened));
        VOBJ_VERIFY(opened != -1);
        m_sessionId = opened;
    }
    try {
        // The task id is written as -1, since any task left over was dealt with above and this
        // object has none open yet.
        cache.Rewrite({m_sessionId, count + 1, -1});
    } catch (...) {
        // Unrecorded, the share would never be given up.
        if (count == 0)
            Proxy().CloseSession(m_sessionId);
        throw;
    }
}

// The order matters: closing the project and postponing the task need the session that GiveUpShare
// may close.
CHollinderServicesProxy::~CHollinderServicesProxy() {
    CloseOpenItems();
    GiveUpShare();
}

// With count 2 in the file the share is given up by writing 1; with count 1 the session is closed
// and the file deleted. Runs from the destructor, so exceptions stop here.
void CHollinderServicesProxy::GiveUpShare() noexcept {
    if (!m_connection || m_sessionId == -1)
        return;
    try {
        CSessionCacheFile cache;
        bool known = false; // the file could be read
        CSessionCacheFile::CContent content;
        try {
            cache.Open(m_url, m_userName, m_password);
            content = cache.Read();
            known = true;
        } catch (...) {
        }
        // False also when the file now records another session. Then the count becomes 0 and this
        // object's session is closed, but the file is left alone because it describes someone
        // else's.
        bool ours = known && content.Count > 0 && content.SessionId == m_sessionId;
        int32_t count = ours ? content.Count - 1 : 0;
        // Without the file nothing is known about other users of the
        // session: keep it rather than close it under them.
        if (known && count == 0) {
            if (Proxy().CloseSession(m_sessionId) && ours) {
                cache.Delete();
                return;
            }
        }
        // Reached with count 0 when closing failed. The record then stays with count 0, and the
        // next constructor to read it tries to close the session again.
        if (cache.IsOpen() && ours)
            cache.Rewrite({m_sessionId, count, content.OpenTaskId});
    } catch (...) {
    }
}

// The web service call runs while the argument is evaluated, so the proxy passed on already holds
// the outcome of that call. The address is cut to 260 characters for the message.
void CHollinderServicesProxy::CheckResult(bool succeeded) {
    VOBJ_VERIFY(m_connection != nullptr);
    VObj::CUnicodeString url = Proxy().GetUrl().Left(260);
    ThrowSoapError(succeeded, url, Proxy());
}

void CHollinderServicesProxy::RequireSession() const {
    VOBJ_VERIFY(m_connection != nullptr && m_sessionId != -1);
}

// True only if the server answered and denied the session. A failed request gives false, so a
// broken connection is not taken for a lost session.
bool CHollinderServicesProxy::IsSessionLost() {
    if (m_sessionId == -1 || !m_connection)
        return false;
    bool exists = true;
    return Proxy().IsSessionExists(m_sessionId, exists) && !exists;
}

// Needs a connection but no session, and empties the array first, unlike GetBatchTypes,
// GetAvailableTasks and GetDocuments, which append to what the caller passes.
void CHollinderServicesProxy::GetProjects(VObj::CArray<CServerProject>& projects) {
    VOBJ_VERIFY(m_connection != nullptr);
    projects.RemoveAll();
    std::vector<WS::Project> items;
    CheckResult(Proxy().GetProjects(items));
    for (const WS::Project& p : items)
        projects.Add({p.Name, p.Guid});
}

// Accepts a name or a GUID and keeps the id the server answers with, which GetBatchTypes and
// AddNewBatch use. A second project needs CloseProject first.
void CHollinderServicesProxy::OpenProject(const VObj::CUnicodeString& projectNameOrGuid) {
    RequireSession();
    VOBJ_VERIFY(m_openProjectId == -1);
    int32_t id = -1;
    CheckResult(Proxy().OpenProject(m_sessionId, projectNameOrGuid, id));
    m_openProjectId = id;
}

void CHollinderServicesProxy::CloseProject() {
    RequireSession();
    VOBJ_VERIFY(m_openProjectId != -1);
    CheckResult(Proxy().CloseProject(m_sessionId, m_openProjectId));
    // Cleared only after success; if the server refuses, the project still counts as open and the
    // destructor tries again.
    m_openProjectId = -1;
}

void CHollinderServicesProxy::GetBatchTypes(VObj::CArray<CServerBatchType>& batchTypes) {
    RequireSession();
    VOBJ_VERIFY(m_openProjectId != -1);
    std::vector<WS::BatchType> items;
    CheckResult(Proxy().GetBatchTypes(m_openProjectId, items));
    for (const WS::BatchType& type : items)
        batchTypes.Add(ToStation(type));
}

CServerBatchType CHollinderServicesProxy::GetBatchType(int32_t batchTypeId) {
    RequireSession();
    WS::BatchType type;
    CheckResult(Proxy().GetBatchType(batchTypeId, type));
    return ToStation(type);
}

// Answers the batch of the first document in the list, or 0 for a task without documents.
// MakeRescanTask takes 0 as "no batch".
int32_t CHollinderServicesProxy::GetTaskDocuments(int32_t taskId) {
    RequireSession();
    WS::TaskDocumentList list;
    CheckResult(Proxy().GetTaskDocuments(taskId, list));
    return list.Documents.empty() ? 0 : list.Documents.front().BatchId;
}

// False means that the server answered but did not open the task; nothing is remembered then, and
// another task may be tried.
bool CHollinderServicesProxy::OpenTask(int32_t taskId) {
    RequireSession();
    VOBJ_VERIFY(m_openTaskId == -1);
    bool opened = false;
    CheckResult(Proxy().OpenTask(m_sessionId, taskId, opened));
    if (opened)
        m_openTaskId = taskId;
    return opened;
}

// The comment is fetched again because the postpone call sends one along; passing the stored text
// back keeps it. Both requests run inside EndTask, after its check that this task is the open one.
void CHollinderServicesProxy::PostponeTask(int32_t taskId) {
    EndTask(taskId, [&] {
        WS::Task task;
        CheckResult(Proxy().GetTaskInfo(taskId, task));
        return Proxy().PostponeTask(m_sessionId, taskId, task.Comment);
    });
}

// Common frame for the ways to finish a task. The id is forgotten only when the call succeeded;
// after a failure the task remains open here, so the caller can retry or leave it to the
// destructor to postpone.
void CHollinderServicesProxy::EndTask(int32_t taskId, const std::function<bool()>& call) {
    RequireSession();
    VOBJ_VERIFY(taskId == m_openTaskId);
    CheckResult(call());
    m_openTaskId = -1;
}

void CHollinderServicesProxy::CancelTask(int32_t taskId) {
    EndTask(taskId, [&] { return Proxy().CancelTask(m_sessionId, taskId); });
}

void CHollinderServicesProxy::CloseTask(int32_t taskId) {
    EndTask(taskId, [&] { return Proxy().CloseTask(m_sessionId, taskId); });
}

void CHollinderServicesProxy::SendTaskToException(int32_t taskId,
                                                  const VObj::CUnicodeString& comment) {
    EndTask(taskId, [&] { return Proxy().SendTaskToException(m_sessionId, taskId, comment); });
}

// Makes one request for the documents and, if there are any, a second for the batch. Without
// documents the batch name, batch priority and properties keep their defaults.
CRescanTask CHollinderServicesProxy::MakeRescanTask(const WS::Task& task) {
    CRescanTask result;
    result.Id = task.Id;
    result.ProjectId = task.ProjectId;
    result.Status = task.Status;
    result.Priority = task.Priority;
    result.Comment = task.Comment;
    result.CreationTimeText =
        VObj::CTime::CreateFromFileTimeGmt(static_cast<uint64_t>(task.CreationTime))
            .UnicodeFormat(u"%c");
    int32_t batchId = GetTaskDocuments(task.Id);
    if (batchId != 0) {
        WS::Batch batch;
        CheckResult(Proxy().GetBatch(batchId, batch));
        result.BatchPriority = batch.Priority;
        result.BatchName = batch.Name;
        result.Properties = ToStation(batch.Properties);
    }
    return result;
}

CRescanTask CHollinderServicesProxy::GetTaskInfo(int32_t taskId) {
    RequireSession();
    WS::Task task;
    CheckResult(Proxy().GetTaskInfo(taskId, task));
    return MakeRescanTask(task);
}

// Each task costs up to two further requests in MakeRescanTask: ten tasks can mean 21 in all. If
// one of them fails, the tasks added before it stay in the array.
void CHollinderServicesProxy::GetAvailableTasks(VObj::CArray<CRescanTask>& tasks) {
    RequireSession();
    WS::TaskList list;
    CheckResult(Proxy().GetAvailableTasks(m_sessionId, 0, kRescanStage, list));
    for (const WS::Task& task : list.Tasks)
        tasks.Add(MakeRescanTask(task));
}

// A refusal by the server comes back as false, a failed call as an exception.
bool CHollinderServicesProxy::OpenBatch(int32_t batchId) {
    RequireSession();
    bool opened = false;
    CheckResult(Proxy().OpenBatch(m_sessionId, batchId, opened));
    return opened;
}

void CHollinderServicesProxy::CloseBatch(int32_t batchId) {
    RequireSession();
    CheckResult(Proxy().CloseBatch(m_sessionId, batchId));
}

void CHollinderServicesProxy::ProcessBatch(int32_t batchId) {
    RequireSession();
    CheckResult(Proxy().ProcessBatch(m_sessionId, batchId));
}

// The batch goes into the project opened by OpenProject. The answer is the id the server gives,
// which may differ from the Id in the record sent.
int32_t CHollinderServicesProxy::AddNewBatch(const CServerBatch& batch) {
    RequireSession();
    VOBJ_VERIFY(m_openProjectId != -1);
    WS::Batch record;
    record.Id = batch.Id;
    record.Name = batch.Name;
    record.BatchTypeId = batch.BatchTypeId;
    record.Priority = batch.Priority;
    record.Description = batch.Description;
    record.Properties = ToService(batch.Properties);
    int32_t id = 0;
    CheckResult(Proxy().AddNewBatch(m_sessionId, m_openProjectId, record, id));
    return id;
}

CServerBatch CHollinderServicesProxy::GetBatch(int32_t batchId) {
    RequireSession();
    WS::Batch batch;
    CheckResult(Proxy().GetBatch(batchId, batch));
    return ToStation(batch);
}

void CHollinderServicesProxy::GetDocuments(int32_t batchId, VObj::CArray<int32_t>& documentIds) {
    RequireSession();
    std::vector<WS::Document> documents;
    CheckResult(Proxy().GetDocuments(batchId, documents));
    for (const WS::Document& d : documents)
        documentIds.Add(d.Id);
}

// Only tells whether the document exists: an Id of 0 in a successful answer means it does not.
bool CHollinderServicesProxy::GetDocument(int32_t batchId, int32_t documentId) {
    RequireSession();
    WS::DocumentEx document;
    CheckResult(Proxy().GetDocument(batchId, documentId, document));
    return document.Id != 0;
}

bool CHollinderServicesProxy::DeleteDocument(int32_t batchId, int32_t documentId) {
    RequireSession();
    bool deleted = false;
    CheckResult(Proxy().DeleteDocument(m_sessionId, batchId, documentId, deleted));
    return deleted;
}

// Sends an empty file with the record, so the document starts without content; AddNewPageEx adds
// pages under the id returned here.
int32_t CHollinderServicesProxy::AddNewDocumentEx(int32_t batchId,
                                                  const CServerDocument& document) {
    RequireSession();
    WS::DocumentEx record;
    record.ExternalId = document.ExternalId;
    record.Priority = document.Priority;
    record.Properties = ToService(document.Properties);
    int32_t id = 0;
    CheckResult(Proxy().AddNewDocumentEx(m_sessionId, batchId, record, WS::File(),
                                         document.ExcludeFromAutomaticAssembling, id));
    return id;
}

void CHollinderServicesProxy::AddNewPageEx(int32_t batchId, int32_t documentId,
                                           const CServerPage& page,
                                           const VObj::CUnicodeString& filePath) {
    RequireSession();
    // The local path also serves as the file's name in the request, and the content is packed
    // without compression. SaveCustomFile instead sends the name its caller chose and compresses.
    WS::File file = ReadFile(filePath, filePath, false);
    WS::PageEx record;
    record.SourceFileName = page.SourceFileName;
    record.SourcePageNumber = page.SourcePageNumber;
    record.SourceDetails = page.SourceDetails;
    int32_t pageId = 0;
    CheckResult(Proxy().AddNewPageEx(m_sessionId, batchId, documentId, record, file, pageId));
}

void CHollinderServicesProxy::SaveCustomFile(const VObj::CUnicodeString& fileName,
                                             const VObj::CUnicodeString& filePath) {
    RequireSession();
    WS::File file = ReadFile(fileName, filePath, true);
    CheckResult(Proxy().SaveCustomFile(m_sessionId, file));
}

// Asks only for a connection, not for a session. The same time goes into the record and into the
// call itself.
void CHollinderServicesProxy::WriteToLog(const VObj::CUnicodeString& text, bool isError,
                                         uint64_t time, int32_t taskId, int32_t projectId,
                                         int32_t batchId) {
    VOBJ_VERIFY(m_connection != nullptr);
    WS::LogRecord record;
    record.Type = isError ? 1 : 3;
    record.SessionId = m_sessionId;
    record.MachineId = ServerSettings::GetStationId();
    record.RoleId = 1;
    record.TaskId = taskId;
    record.ProjectId = projectId;
    record.BatchId = batchId;
    record.Details = text;
    record.Time = static_cast<int64_t>(time);
    CheckResult(Proxy().WriteToLog(static_cast<int64_t>(time), {record}));
}

// Works without CheckResult for the task and swallows exceptions, because the destructor must go
// on to GiveUpShare whatever happens. Both ids are cleared even after a failure, unlike in
// CloseProject and EndTask.
void CHollinderServicesProxy::CloseOpenItems() noexcept {
    if (m_openProjectId != -1) {
        try {
            CloseProject();
        } catch (...) {
        }
        m_openProjectId = -1;
    }
    if (m_openTaskId != -1) {
        try {
            WS::Task task;
            // An Id of 0 means the server described no task, so there is nothing to postpone.
            if (Proxy().GetTaskInfo(m_openTaskId, task) && task.Id != 0)
                Proxy().PostponeTask(m_sessionId, m_openTaskId, task.Comment);
        } catch (...) {
        }
        m_openTaskId = -1;
    }
}

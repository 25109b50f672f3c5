/*
 * Answers the SOAP calls of the capture service from plain in-memory containers. Handle counts the
 * call, checks its namespace, picks a branch by operation name, reads the parameters from the
 * request's node tree and builds the reply through one writer. Refuse throws from any depth, and
 * Handle turns the throw into a SOAP fault, so a half-written reply is dropped. Projects, batch
 * types, batches, documents, pages and tasks draw their ids from one shared counter, while
 * sessions have their own. Nothing here takes a lock, so the caller holds one around Handle.
 */
#include "support/fakeserver/FakeCaptureModel.h"

#include <functional>
#include <stdexcept>

namespace TestSupport {

using FakeSoap::CNode;
using FakeSoap::CWriter;

namespace {

// A refusal of the fake server, answered as a SOAP fault.
struct CFakeFaultError {
    std::string Code;
    std::string Detail;
};

// The thrown struct does not derive from std::exception, so in Handle it reaches the first
// handler, which keeps its code and detail, and not the generic one.
[[noreturn]] void Refuse(const std::string& detail, const std::string& code = "soap:Client") {
    throw CFakeFaultError{code, detail};
}

// Refuses when the element is absent; an element that is present but nil still passes. The
// reference points into the request tree and lives as long as that tree.
const CNode& Need(const CNode& node, const std::string& name) {
    const CNode* child = node.Child(name);
    if (!child)
        Refuse("ERR_MISSING_PARAMETER " + name);
    return *child;
}

// An array field with its count field beside it in the same record.
std::vector<const CNode*> Items(const CNode& record, const std::string& array,
                                const std::string& item, const std::string& count) {
    std::vector<const CNode*> items;
    const CNode* list = record.Child(array);
    if (list && !list->Nil)
        items = list->ChildrenNamed(item);
    // The announced count must equal the elements found: two items with a count of 3 are refused,
    // and a missing or nil array counts as 0. An empty count name skips the check, which
    // WriteToLog uses.
    if (!count.empty() && record.Int(count) != static_cast<int>(items.size()))
        Refuse("ERR_BAD_COUNT " + count);
    return items;
}

std::vector<CFakeCaptureModel::CProperty> ReadProperties(const CNode& record) {
    std::vector<CFakeCaptureModel::CProperty> properties;
    // A vector keeps the order sent and any duplicate names, so WriteProperties gives them back as
    // they came.
    for (const CNode* p : Items(record, "Properties", "RegistrationProperty", "PropertiesCount"))
        properties.push_back({p->String("Name"), p->String("Value")});
    return properties;
}

void WriteProperties(CWriter& w, const std::vector<CFakeCaptureModel::CProperty>& properties) {
    // An empty list goes out as a nil element with a count of 0, the same shape that Items accepts
    // on the way in.
    if (properties.empty()) {
        w.Nil("Properties");
    } else {
        w.Open("Properties");
        for (const auto& p : properties)
            w.Open("RegistrationProperty")
                .String("Name", p.Name)
                .String("Value", p.Value)
                .Close("RegistrationProperty");
        w.Close("Properties");
    }
    w.Int("PropertiesCount", static_cast<int64_t>(properties.size()));
}

// The element name is a parameter because the record appears as "BatchType" inside a list and as
// "return" when it is the whole answer. The project id is not part of the record.
void WriteBatchType(CWriter& w, const std::string& name, const CFakeCaptureModel::CBatchType& t) {
    w.Open(name).Int("Id", t.Id).String("Name", t.Name).String("Description", t.Description);
    if (t.Defs.empty()) {
        w.Nil("PropertyDefs");
    } else {
        w.Open("PropertyDefs");
        for (const auto& d : t.Defs)
            w.Open("RegistrationPropertyDef")
                .Int("Id", d.Id)
                .String("Name", d.Name)
                .Bool("IsRequired", d.IsRequired)
                .Close("RegistrationPropertyDef");
        w.Close("PropertyDefs");
    }
    w.Int("PropertyDefsCount", static_cast<int64_t>(t.Defs.size())).Close(name);
}

// Documents, the opening session and the Processed flag stay out of the record; a client gets the
// documents through GetDocuments.
void WriteBatch(CWriter& w, const CFakeCaptureModel::CBatch& b) {
    w.Open("return")
        .Int("Id", b.Id)
        .String("Name", b.Name)
        .Int("BatchTypeId", b.BatchTypeId)
        .Int("Priority", b.Priority)
        .String("Description", b.Description);
    WriteProperties(w, b.Properties);
    w.Close("return");
}

// Writes fields into a document record that the caller has opened and will close, so it must run
// between those two calls. The stored file name, bytes and source details of a page are not sent.
void WritePages(CWriter& w, const std::vector<CFakeCaptureModel::CPage>& pages) {
    if (pages.empty()) {
        w.Nil("Pages");
    } else {
        w.Open("Pages");
        for (const auto& p : pages)
            w.Open("Page")
                .Int("Id", p.Id)
                .String("SourceFileName", p.SourceFileName)
                .Int("SourcePageNumber", p.SourcePageNumber)
                .Nil("ErrorText")
                .Close("Page");
        w.Close("Pages");
    }
    // These flags are constants: ProcessBatch sets Processed on the batch, but a document still
    // reads as not processed here.
    w.Int("PageCount", static_cast<int64_t>(pages.size()))
        .Bool("IsProcessed", false)
        .Bool("HasProcessingErrors", false)
        .Bool("HasDocumentErrors", false)
        .Nil("ErrorText");
}

// State and OpenedBy are not sent. Status keeps its stored value through opening and closing,
// since Handle tracks a task's progress in State.
void WriteTask(CWriter& w, const std::string& name, const CFakeCaptureModel::CTask& t) {
    w.Open(name)
        .Int("Id", t.Id)
        .Int("ProjectId", t.ProjectId)
        .Int("Priority", t.Priority)
        .Int("Status", t.Status)
        .Int("CreationTime", t.CreationTime)
        .String("Comment", t.Comment)
        .Close(name);
}

} // namespace

int CFakeCaptureModel::AddProject(const std::string& name, const std::string& guid) {
    // The counter is raised first, so with NextId at its initial 1000 the first id given out is
    // 1001.
    int id = ++NextId;
    Projects.push_back({id, name, guid});
    return id;
}

// The pointer goes into the Tasks vector and is good until a task is added or removed; an unknown
// id gives null.
CFakeCaptureModel::CTask* CFakeCaptureModel::FindTask(int id) {
    for (CTask& task : Tasks)
        if (task.Id == id)
            return &task;
    return nullptr;
}

void CFakeCaptureModel::PutCustomFile(const std::string& name, const std::string& bytes) {
    for (auto& file : CustomFiles) {
        if (file.first == name) {
            // Replacing the bytes in place keeps the file's position in the list that
            // GetCustomFileNames sends; a new name goes to the end.
            file.second = bytes;
            return;
        }
    }
    CustomFiles.emplace_back(name, bytes);
}

// Ids follow the order of the statements. On a fresh model the projects get 1001 and 1002, the
// batch types 1003 and 1004, the batch 1005, its document 1006, the page 1007 and the tasks 1008
// and 1009. Moving a statement shifts the ids after it.
void CFakeCaptureModel::AddSampleData() {
    int project = AddProject("Invoices", "{8E1C2A44-0001-4C4B-9F00-00000000A001}");
    AddProject("Letters", "{8E1C2A44-0002-4C4B-9F00-00000000A002}");
    BatchTypes.push_back({++NextId,
                          project,
                          "Standard",
                          "Ordinary invoices",
                          {{1, "Customer", true}, {2, "Region", false}}});
    BatchTypes.push_back({++NextId, project, "Urgent", "", {}});
    CBatch batch;
    batch.Id = ++NextId;
    batch.ProjectId = project;
    batch.Name = "Rescan 1";
    batch.BatchTypeId = BatchTypes.front().Id;
    batch.Priority = 1;
    batch.Properties = {{"Customer", "ACME"}};
    CDocument document;
    document.Id = ++NextId;
    document.BatchId = batch.Id;
    document.Pages.push_back({++NextId, "scan1.tif", 1, "", "scan1.tif", "II*"});
    // A batch holds document ids while the records live in Documents, so both sides must be
    // filled. The locals are copied into the maps, so the page and the id have to be added before
    // the copies are made.
    batch.Documents.push_back(document.Id);
    Documents[document.Id] = document;
    Batches[batch.Id] = batch;
    CTask task;
    task.Id = ++NextId;
    task.ProjectId = project;
    task.Priority = 2;
    task.CreationTime = 133000000000000000LL;
    task.Comment = "Page 2 unreadable";
    task.Documents.push_back({batch.Id, document.Id});
    Tasks.push_back(task);
    // This task has no documents, so GetTaskDocuments answers it with a nil list.
    CTask empty;
    empty.Id = ++NextId;
    empty.ProjectId = project;
    empty.Comment = "";
    Tasks.push_back(empty);
}

std::string CFakeCaptureModel::Handle(const FakeSoap::CCall& call,
                                      const std::string& serviceNamespace, bool& fault) {
    fault = false;
    const CNode& in = *call.Parameters;
    const std::string& op = call.Operation;
    // Counting comes before the checks, so refused calls and unknown operations are counted too.
    ++Calls[op];
    CWriter w(op, serviceNamespace);
    // Answers the caller's session id, or refuses if that session is not open. Branches that need
    // just the check call it and drop the result.
    auto session = [&]() {
        int id = in.Int("sessionId");
        if (!Sessions.count(id))
            Refuse("ERR_SESSION_NOT_FOUND " + std::to_string(id));
        return id;
    };
    // The reference goes into a std::map, so it stays valid while other batches are added.
    auto batchOf = [&](int id) -> CBatch& {
        auto found = Batches.find(id);
        if (found == Batches.end())
            Refuse("ERR_BATCH_NOT_FOUND " + std::to_string(id));
        return found->second;
    };
    // A sessionId of 0 skips the ownership check, which works because session numbers start at 17.
    // With a real id, a task opened by session 17 is refused to session 18.
    auto taskOf = [&](int id, int sessionId) -> CTask& {
        CTask* task = FindTask(id);
        if (!task)
            Refuse("ERR_TASK_NOT_FOUND " + std::to_string(id));
        if (sessionId != 0 && task->OpenedBy != sessionId)
            Refuse("ERR_TASK_NOT_OPEN " + std::to_string(id));
        return *task;
    };
    // Missing or nil Bytes leave the string as it was, which is empty for the callers below; text
    // that does not decode is refused.
    auto readFile = [&](const CNode& file, std::string& bytes) {
        const CNode* data = file.Child("Bytes");
        if (data && !data->Nil && !FakeSoap::Base64Decode(data->Text, bytes))
            Refuse("ERR_BAD_BASE64");
    };

    try {
        // The expected namespace is handed in per call and is also the one the reply is written
        // with.
        if (call.Namespace != serviceNamespace)
            Refuse("ERR_UNKNOWN_NAMESPACE " + call.Namespace);
        if (op == "OpenSession") {
            // The number is used before it is raised, so the first session is 17. Closing a
            // session does not give its number back.
            int id = NextSessionId++;
            Sessions.insert(id);
            w.Int("return", id);
        } else if (op == "CloseSession") {
            // session() runs first, so closing the same session twice is refused the second time.
            Sessions.erase(session());
        } else if (op == "IsSessionExists") {
            // Reads the id directly, without session(), so an unknown session is answered with
            // false and not with a fault.
            w.Bool("return", Sessions.count(in.Int("sessionId")) > 0);
        } else if (op == "GetProjects") {
            if (Projects.empty()) {
                w.Nil("projects");
            } else {
                w.Open("projects");
                for (const CProject& p : Projects)
                    w.Open("Project")
                        .String("Name", p.Name)
                        .String("Guid", p.Guid)
                        .Close("Project");
                w.Close("projects");
            }
        } else if (op == "OpenProject") {
            int s = session();
            std::string key = in.String("projectNameOrGuid");
            const CProject* found = nullptr;
            // The scan runs to the end, so among projects sharing a name or GUID the last one is
            // taken. The comparison is exact, including letter case.
            for (const CProject& p : Projects)
                if (p.Name == key || p.Guid == key)
                    found = &p;
            if (!found)
                Refuse("ERR_PROJECT_NOT_FOUND '" + key + "'");
            // A session has one open project at a time; opening another replaces it.
            OpenProjects[s] = found->Id;
            w.Int("return", found->Id);
        } else if (op == "CloseProject") {
            int s = session();
            // For a session with no open project, operator[] adds an entry of 0, which does not
            // match a real project id, so the call is refused.
            if (OpenProjects[s] != in.Int("projectId"))
                Refuse("ERR_PROJECT_NOT_OPEN");
            OpenProjects.erase(s);
        } else if (op == "GetBatchTypes") {
            int project = in.Int("projectId");
            std::vector<const CBatchType*> found;
            // Project 0 is no wildcard here, unlike in GetAvailableTasks.
            for (const CBatchType& t : BatchTypes)
                if (t.ProjectId == project)
                    found.push_back(&t);
            if (found.empty()) {
                w.Nil("batchTypes");
            } else {
                w.Open("batchTypes");
                for (const CBatchType* t : found)
                    WriteBatchType(w, "BatchType", *t);
                w.Close("batchTypes");
            }
        } else if (op == "GetBatchType") {
            int id = in.Int("batchTypeId");
            // An unknown id is answered with this default record, Id 0 and nil definitions, and
            // not with a fault. It is declared out here because found may point to it until the
            // record is written.
            CBatchType none;
            const CBatchType* found = &none;
            for (const CBatchType& t : BatchTypes)
                if (t.Id == id)
                    found = &t;
            WriteBatchType(w, "return", *found);
        } else if (op == "AddNewBatch") {
            session();
            const CNode& b = Need(in, "batch");
            CBatch batch;
            // The server gives the id; an Id inside the sent batch is not read. Neither the
            // project nor the batch type is looked up.
            batch.Id = ++NextId;
            batch.ProjectId = in.Int("projectId");
            batch.Name = b.String("Name");
            batch.BatchTypeId = b.Int("BatchTypeId");
            batch.Priority = b.Int("Priority");
            batch.Description = b.String("Description");
            batch.Properties = ReadProperties(b);
            Batches[batch.Id] = batch;
            w.Int("return", batch.Id);
        } else if (op == "GetBatch") {
            WriteBatch(w, batchOf(in.Int("batchId")));
        } else if (op == "OpenBatch") {
            int s = session();
            CBatch& b = batchOf(in.Int("batchId"));
            // Opening again from the same session succeeds. With the batch held by session 17, a
            // call from 17 gets true and one from 18 gets false, without a fault.
            bool free = b.OpenedBy == 0 || b.OpenedBy == s;
            if (free)
                b.OpenedBy = s;
            w.Bool("return", free);
        } else if (op == "CloseBatch") {
            session();
            // 0 marks the batch as closed, a value no session number takes.
            batchOf(in.Int("batchId")).OpenedBy = 0;
        } else if (op == "ProcessBatch") {
            session();
            batchOf(in.Int("batchId")).Processed = true;
        } else if (op == "GetDocuments") {
            const CBatch& b = batchOf(in.Int("batchId"));
            if (b.Documents.empty()) {
                w.Nil("documents");
            } else {
                w.Open("documents");
                // Sends documents in the order they were added. Each record has the id and pages;
                // external id, properties and priority come with GetDocument.
                for (int id : b.Documents) {
                    w.Open("Document").Int("Id", id);
                    WritePages(w, Documents[id].Pages);
                    w.Close("Document");
                }
                w.Close("documents");
            }
        } else if (op == "GetDocument") {
            const CBatch& b = batchOf(in.Int("batchId"));
            int id = in.Int("documentId");
            bool present = false;
            for (int d : b.Documents)
                present = present || d == id;
            // A document is looked for through its batch, so an id that belongs to another batch
            // counts as absent and gets this empty record with Id 0.
            CDocument none;
            const CDocument& d = present ? Documents[id] : none;
            w.Open("return").Int("Id", d.Id);
            WritePages(w, d.Pages);
            w.String("ExternalId", d.ExternalId);
            WriteProperties(w, d.Properties);
            w.Int("Priority", d.Priority).Close("return");
        } else if (op == "DeleteDocument") {
            session();
            CBatch& b = batchOf(in.Int("batchId"));
            int id = in.Int("documentId");
            bool removed = false;
            for (auto it = b.Documents.begin(); it != b.Documents.end(); ++it) {
                if (*it == id) {
                    // The id leaves the batch and the record leaves the map together; an id left
                    // in the list would make GetDocuments add an empty record through operator[].
                    // Erasing invalidates the iterator, so the loop must end here.
                    b.Documents.erase(it);
                    Documents.erase(id);
                    removed = true;
                    break;
                }
            }
            w.Bool("return", removed);
        } else if (op == "AddNewDocumentEx") {
            int s = session();
            CBatch& b = batchOf(in.Int("batchId"));
            // Adding needs the batch to be open in this very session, so OpenBatch has to come
            // first.
            if (b.OpenedBy != s)
                Refuse("ERR_BATCH_NOT_OPEN");
            const CNode& d = Need(in, "document");
            CDocument document;
            document.Id = ++NextId;
            document.BatchId = b.Id;
            document.ExternalId = d.String("ExternalId");
            document.Priority = d.Int("Priority");
            document.Properties = ReadProperties(d);
            // Called for its check of PageCount alone; the pages listed here are not stored, and
            // pages arrive through AddNewPageEx.
            Items(d, "Pages", "Page", "PageCount");
            document.Exclude = in.Bool("excludeFromAutomaticAssembling");
            // The file element must be there and its bytes must decode, but the content is not
            // kept.
            std::string bytes;
            readFile(Need(in, "file"), bytes);
            // Storing comes after the checks, so a refused call leaves the batch unchanged,
            // although the id it drew may be skipped.
            b.Documents.push_back(document.Id);
            Documents[document.Id] = document;
            w.Int("return", document.Id);
        } else if (op == "AddNewPageEx") {
            int s = session();
            CBatch& b = batchOf(in.Int("batchId"));
            if (b.OpenedBy != s)
                Refuse("ERR_BATCH_NOT_OPEN");
            auto found = Documents.find(in.Int("documentId"));
            // A document of another batch is refused in the same way as an unknown one.
            if (found == Documents.end() || found->second.BatchId != b.Id)
                Refuse("ERR_DOCUMENT_NOT_FOUND");
            const CNode& p = Need(in, "page");
            const CNode& f = Need(in, "file");
            CPage page;
            page.Id = ++NextId;
            page.SourceFileName = p.String("SourceFileName");
            page.SourcePageNumber = p.Int("SourcePageNumber");
            page.SourceDetails = p.String("SourceDetails");
            page.FileName = f.String("Name");
            readFile(f, page.Bytes);
            // Added after decoding, so bad base64 leaves the document without a partial page.
            found->second.Pages.push_back(page);
            w.Int("return", page.Id);
        } else if (op == "GetAvailableTasks") {
            session();
            // Recorded for later inspection; the stage does not filter the tasks.
            LastProcessingStage = in.Int("processingStage");
            int project = in.Int("projectId");
            std::vector<const CTask*> found;
            // Project 0 stands for tasks of every project. A postponed task is not listed, though
            // OpenTask still accepts its id.
            for (const CTask& t : Tasks)
                if (t.State == "available" && (project == 0 || t.ProjectId == project))
                    found.push_back(&t);
            w.Open("return");
            if (found.empty()) {
                w.Nil("Tasks");
            } else {
                w.Open("Tasks");
                for (const CTask* t : found)
                    WriteTask(w, "Task", *t);
                w.Close("Tasks");
            }
            w.Int("TasksCount", static_cast<int64_t>(found.size())).Close("return");
        } else if (op == "GetTaskInfo") {
            // An unknown task gets a default record with Id 0, where GetTaskDocuments would refuse
            // it.
            CTask none;
            CTask* task = FindTask(in.Int("taskId"));
            WriteTask(w, "return", task ? *task : none);
        } else if (op == "GetTaskDocuments") {
            // Passing 0 lets the documents be read without the task being open.
            const CTask& t = taskOf(in.Int("taskId"), 0);
            w.Open("return");
            if (t.Documents.empty()) {
                w.Nil("Documents");
            } else {
                w.Open("Documents");
                for (const auto& d : t.Documents)
                    w.Open("TaskDocument")
                        .Int("BatchId", d.first)
                        .Int("DocumentId", d.second)
                        .Close("TaskDocument");
                w.Close("Documents");
            }
            w.Int("DocumentsCount", static_cast<int64_t>(t.Documents.size())).Close("return");
        } else if (op == "OpenTask") {
            int s = session();
            CTask& t = taskOf(in.Int("taskId"), 0);
            // An open, closed, cancelled or exception task answers false. Unlike OpenBatch, this
            // also holds for the session that already has it open.
            bool free = t.State == "available" || t.State == "postponed";
            if (free) {
                t.State = "open";
                t.OpenedBy = s;
            }
            w.Bool("return", free);
        } else if (op == "CloseTask" || op == "CancelTask" || op == "PostponeTask" ||
                   op == "SendTaskToException") {
            int s = session();
            // Passing the session means that the opener alone can finish the task. OpenedBy then
            // returns to 0, so a second CloseTask is refused with ERR_TASK_NOT_OPEN.
            CTask& t = taskOf(in.Int("taskId"), s);
            t.OpenedBy = 0;
            if (op == "CloseTask") {
                t.State = "closed";
            } else if (op == "CancelTask") {
                t.State = "cancelled";
            } else {
                t.State = op == "PostponeTask" ? "postponed" : "exception";
                // Set by SendTaskToException as well as PostponeTask, since both share this
                // branch. The new comment replaces the old one and shows up in later task records.
                LastPostponeCommentNil = in.IsNilOrMissing("comment");
                t.Comment = in.String("comment");
            }
        } else if (op == "SaveCustomFile") {
            session();
            const CNode& f = Need(in, "file");
            std::string bytes;
            readFile(f, bytes);
            PutCustomFile(f.String("Name"), bytes);
        } else if (op == "LoadCustomFile") {
            std::string name = in.String("fileName");
            const std::string* bytes = nullptr;
            for (const auto& file : CustomFiles)
                if (file.first == name)
                    bytes = &file.second;
            if (!bytes)
                Refuse("ERR_FILE_NOT_FOUND '" + name + "'");
            w.Open("return").String("Name", name);
            // A file saved without content comes back as nil Bytes, which readFile accepts as
            // empty.
            if (bytes->empty())
                w.Nil("Bytes");
            else
                w.Value("Bytes", FakeSoap::Base64Encode(*bytes));
            w.Close("return");
        } else if (op == "GetCustomFileNames") {
            if (CustomFiles.empty()) {
                w.Nil("fileNames");
            } else {
                w.Open("fileNames");
                for (const auto& file : CustomFiles)
                    w.Value("string", file.first);
                w.Close("fileNames");
            }
        } else if (op == "WriteToLog") {
            // Sent once per call and copied into each record, beside the record's own Time.
            int64_t clientTime = in.Long("clientTime");
            for (const CNode* r : Items(in, "records", "LogRecord", "")) {
                CLogRecord record;
                record.ClientTime = clientTime;
                record.Type = r->Int("Type");
                record.SessionId = r->Int("SessionId");
                record.MachineId = r->String("MachineId");
                record.RoleId = r->Int("RoleId");
                record.TaskId = r->Int("TaskId");
                record.ProjectId = r->Int("ProjectId");
                record.BatchId = r->Int("BatchId");
                record.DocumentId = r->Int("DocumentId");
                record.PageId = r->Int("PageId");
                // Keeps just whether the comment was absent or nil; its text is not stored.
                record.CommentNil = r->IsNilOrMissing("Comment");
                record.Details = r->String("Details");
                record.Time = r->Long("Time");
                Log.push_back(record);
            }
        } else {
            Refuse("ERR_UNKNOWN_OPERATION " + op);
        }
    } catch (const CFakeFaultError& error) {
        // The reply built so far in w is discarded, but changes already made to the model stay.
        fault = true;
        return FakeSoap::MakeFault(error.Code, "Request refused", error.Detail);
    } catch (const std::exception& error) {
        // Standard exceptions raised while handling the call share one fixed detail; their own
        // text is not sent.
        fault = true;
        return FakeSoap::MakeFault("soap:Client", "Bad request", "ERR_BAD_VALUE");
    }
    // Operations that wrote nothing, such as CloseSession, still get a finished response without a
    // return value.
    return w.Finish();
}

} // namespace TestSupport

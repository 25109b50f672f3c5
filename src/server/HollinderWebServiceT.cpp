/*
 * Turns each server operation into one SOAP request over HTTP POST and its answer back into plain
 * values. An operation method supplies a callback that writes its parameters and goes through
 * Invoke, either directly or by way of CallReturning or CallList, which also collect the answer's
 * fields. Invoke writes the envelope, posts it, and sorts the HTTP status into an answer, a fault
 * or an error code. The error state lives in the object and is reset at the start of the next
 * call, so it has to be read before that. Session, project and task ids are not kept here; the
 * caller passes them in each time.
 */
#include "server/HollinderWebServiceT.h"

#include "platform/veltobj/Exception.h"
#include "server/ServerSettings.h"
#include "server/SoapWriter.h"

namespace HollinderWebService {

namespace {

using CName = VObj::CUnicodeString;

// Gives ReadInt the signature that CallReturning takes as its read pointer; the type of the second
// parameter must match the caller's result, since both fix T.
void ReadIntValue(CSoapReader& r, int32_t& v) {
    v = r.ReadInt();
}
void ReadBoolValue(CSoapReader& r, bool& v) {
    v = r.ReadBool();
}
// Gives the overloaded Read a single address per record type, so that ReadRecord<Task>, for
// example, can be passed to CallReturning.
template <typename T>
void ReadRecord(CSoapReader& r, T& v) {
    Read(r, v);
}

// The field reader for operations without return values: it knows no field, so whatever the
// response holds is left unread by this class.
bool NoFields(CSoapReader&, const CName&) {
    return false;
}

// Room for a file in base64 and its envelope, so that a large request is
// written without growing (and copying) its buffer.
size_t Base64SizeHint(const File& file) {
    // Base64 turns each started group of 3 bytes into 4 characters: 10 bytes give (10 + 2) / 3 = 4
    // groups, so 16 characters, and the hint is 4112. The 4096 covers the envelope and the other
    // fields; it is a reservation, not a limit.
    return (file.Bytes.size() + 2) / 3 * 4 + 4096;
}

// Writes the session id first and then one more id under the given name, the opening that most
// session operations share. Further fields are added by the caller after it.
void SessionAnd(CSoapWriter& w, int32_t sessionId, const char* name, int32_t value) {
    w.Int("sessionId", sessionId);
    w.Int(name, value);
}

} // namespace

// The namespace is read from the settings once, here; a later change of the setting reaches this
// object only through SetServiceNamespace.
CHollinderWebServiceT::CHollinderWebServiceT()
    : m_namespace(ServerSettings::GetServiceNamespace()) {
    m_http.SetTimeout(kTimeout);
}

// The URL is stored before it is checked, so GetUrl returns the text last passed in even when the
// answer is false.
bool CHollinderWebServiceT::SetUrl(const VObj::CUnicodeString& url) {
    m_url = url;
    return m_http.SetUrl(url.ToUtf8());
}

// Answers false in every case, so that a failing path can record its code and leave in one
// statement. It touches neither the HTTP status nor the fault, which stay readable beside the
// code.
bool CHollinderWebServiceT::Fail(TSoapClientError error) {
    m_error = error;
    return false;
}

// Runs request at once, before the POST, so callbacks may capture the caller's arguments by
// reference. The answer's fields go to field one by one; returnsValues decides whether an answer
// without content counts as success. Exceptions from writing and from reading are turned into
// error codes rather than passed on.
bool CHollinderWebServiceT::Invoke(const char* operation, const CRequest& request,
                                   const CField& field, bool returnsValues, size_t sizeHint) {
    // Everything an earlier call left is cleared first, so that a failure while writing the
    // request does not show an old status, socket error or fault.
    m_error = seSuccess;
    m_status = -1;
    m_socketError = 0;
    m_socketErrorText.Empty();
    m_fault = CSoapFault();
    std::string body;
    try {
        CSoapWriter writer(operation, m_namespace);
        // A hint of 0, the default for calls without a file, leaves the buffer to grow by itself.
        if (sizeHint)
            writer.Reserve(sizeHint);
        request(writer);
        body = writer.Finish();
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported apart from a request that could not be written, which
        // gives seGenerate; in both cases nothing has been sent.
        return Fail(seOutOfMemory);
    } catch (const VObj::CMemoryException&) {
        return Fail(seOutOfMemory);
    } catch (const VObj::CException&) {
        return Fail(seGenerate);
    }
    // The action is the operation name after a hash, inside quotes that belong to the header
    // value: OpenTask is sent as "#OpenTask".
    const std::vector<Net::CHttpHeader> headers = {
        {"Content-Type", "text/xml; charset=utf-8"},
        {"Accept", "text/xml"},
        {"SOAPAction", std::string("\"#") + operation + "\""},
    };
    Net::CHttpClient::TResult result = m_http.Post(body, headers);
    body = std::string(); // a large request is not kept while the answer is read
    // Copied before the result is examined, so that the accessors describe this call on the
    // failing paths too.
    m_status = m_http.GetStatus();
    m_socketError = m_http.GetLastError();
    m_socketErrorText = m_http.GetLastErrorText();
    // Transport failures are settled before the status is looked at, because without a whole
    // answer the status says nothing about the operation.
    if (result == Net::CHttpClient::hrSendFailed)
        return Fail(seSend);
    if (result == Net::CHttpClient::hrReadFailed)
        return Fail(seRead);
    switch (m_status) {
    case 200:
        return ReadAnswer(operation, field, returnsValues);
    // 202 means accepted, with no result to read: enough for an operation such as CloseTask, but a
    // parse error for one that must return a value.
    case 202:
        return returnsValues ? Fail(seParse) : true;
    // A 500 never succeeds. It becomes seSoapFault when its body holds a readable fault, whose
    // parts are then in m_fault, and seFaultParse otherwise.
    case 500:
        return Fail(ReadFault() ? seSoapFault : seFaultParse);
    default:
        return Fail(seServer);
    }
}

// Reads the body of a 200 answer. An empty body follows the same rule as a 202: success only when
// no values are expected.
bool CHollinderWebServiceT::ReadAnswer(const char* operation, const CField& field,
                                       bool returnsValues) {
    const std::string& document = m_http.GetResponse().Body;
    if (document.empty())
        return returnsValues ? Fail(seParse) : true;
    try {
        CSoapReader reader(document);
        VObj::CUnicodeString name = reader.EnterBody();
        // A fault may also arrive with status 200, so it is looked for before the name check,
        // which it would otherwise fail as a plain parse error.
        if (reader.IsFault()) {
            m_fault = reader.ReadFault();
            return Fail(seSoapFault);
        }
        // The body's element must be named after the operation, for example OpenTaskResponse for
        // OpenTask; the answer to anything else is refused before a field is read.
        if (name != VObj::CUnicodeString(operation) + u"Response")
            return Fail(seParse);
        // An exception raised while a field is being read ends up in the handlers below, so the
        // operation fails as a whole even if earlier fields were read.
        reader.ForEachChild([&](const CName& child) { return field(reader, child); });
        return true;
    } catch (const std::bad_alloc&) {
        return Fail(seOutOfMemory);
    } catch (const VObj::CMemoryException&) {
        return Fail(seOutOfMemory);
    } catch (const VObj::CException&) {
        return Fail(seParse);
    }
}

// Answers whether the body of a 500 holds a fault. Errors while reading it, lack of memory
// included, count as no, and m_fault then stays empty as Invoke left it.
bool CHollinderWebServiceT::ReadFault() {
    try {
        CSoapReader reader(m_http.GetResponse().Body);
        reader.EnterBody();
        if (!reader.IsFault())
            return false;
        m_fault = reader.ReadFault();
        return true;
    } catch (const VObj::CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Collects the field "return" in a local value and moves it into result only after the whole
// answer was read, so a failed call leaves the caller's variable unchanged.
template <typename T>
bool CHollinderWebServiceT::CallReturning(const char* operation, const CRequest& request,
                                          void (*read)(CSoapReader&, T&), T& result,
                                          size_t sizeHint) {
    T value{};
    bool found = false;
    CField field = [&](CSoapReader& r, const CName& name) {
        if (name != u"return")
            return false;
        read(r, value);
        found = true;
        return true;
    };
    if (!Invoke(operation, request, field, true, sizeHint))
        return false;
    // A well-formed response without a "return" field is still a failure; otherwise the default
    // value, such as 0 or false, would pass for the server's answer.
    if (!found)
        return Fail(seParse);
    result = std::move(value);
    return true;
}

// Collects the item elements inside the array field, and replaces result only on success. Unlike
// CallReturning it does not insist on the field: a response that lacks it gives an empty list and
// success.
template <typename T>
bool CHollinderWebServiceT::CallList(const char* operation, const CRequest& request,
                                     const char16_t* field, const char16_t* item,
                                     std::vector<T>& result) {
    std::vector<T> items;
    CField read = [&](CSoapReader& r, const CName& name) {
        if (name != field)
            return false;
        // A nil array counts as an empty list; the element is still skipped, so that the reader
        // moves past it.
        if (r.IsNil()) {
            r.Skip();
            return true;
        }
        r.ForEachChild([&](const CName& child) {
            if (child != item)
                return false;
            // The record is added first and filled in place. If reading it fails, the half-filled
            // entry goes away with the local list.
            Read(r, items.emplace_back());
            return true;
        });
        return true;
    };
    if (!Invoke(operation, request, read, true))
        return false;
    result = std::move(items);
    return true;
}

// The id returned here is what the other calls expect as sessionId; the client does not store it,
// so the caller must keep it for CloseSession.
bool CHollinderWebServiceT::OpenSession(int32_t& result) {
    return CallReturning(
        "OpenSession", [](CSoapWriter&) {}, ReadIntValue, result);
}

bool CHollinderWebServiceT::CloseSession(int32_t sessionId) {
    return Invoke(
        "CloseSession", [&](CSoapWriter& w) { w.Int("sessionId", sessionId); }, NoFields, false);
}

// The return value tells whether the call worked, result whether the session exists. A caller must
// check the first before it trusts the second.
bool CHollinderWebServiceT::IsSessionExists(int32_t sessionId, bool& result) {
    return CallReturning(
        "IsSessionExists", [&](CSoapWriter& w) { w.Int("sessionId", sessionId); }, ReadBoolValue,
        result);
}

bool CHollinderWebServiceT::GetProjects(std::vector<Project>& projects) {
    return CallList(
        "GetProjects", [](CSoapWriter&) {}, u"projects", u"Project", projects);
}

bool CHollinderWebServiceT::OpenProject(int32_t sessionId,
                                        const VObj::CUnicodeString& projectNameOrGuid,
                                        int32_t& result) {
    auto request = [&](CSoapWriter& w) {
        w.Int("sessionId", sessionId);
        w.String("projectNameOrGuid", projectNameOrGuid);
    };
    return CallReturning("OpenProject", request, ReadIntValue, result);
}

bool CHollinderWebServiceT::CloseProject(int32_t sessionId, int32_t projectId) {
    return Invoke(
        "CloseProject", [&](CSoapWriter& w) { SessionAnd(w, sessionId, "projectId", projectId); },
        NoFields, false);
}

bool CHollinderWebServiceT::GetBatchTypes(int32_t projectId, std::vector<BatchType>& batchTypes) {
    return CallList(
        "GetBatchTypes", [&](CSoapWriter& w) { w.Int("projectId", projectId); }, u"batchTypes",
        u"BatchType", batchTypes);
}

bool CHollinderWebServiceT::GetBatchType(int32_t batchTypeId, BatchType& result) {
    return CallReturning(
        "GetBatchType", [&](CSoapWriter& w) { w.Int("batchTypeId", batchTypeId); },
        ReadRecord<BatchType>, result);
}

bool CHollinderWebServiceT::AddNewBatch(int32_t sessionId, int32_t projectId, const Batch& batch,
                                        int32_t& result) {
    auto request = [&](CSoapWriter& w) {
        SessionAnd(w, sessionId, "projectId", projectId);
        Write(w, "batch", batch);
    };
    return CallReturning("AddNewBatch", request, ReadIntValue, result);
}

bool CHollinderWebServiceT::GetBatch(int32_t batchId, Batch& result) {
    return CallReturning(
        "GetBatch", [&](CSoapWriter& w) { w.Int("batchId", batchId); }, ReadRecord<Batch>, result);
}

// True means only that the server answered; whether the batch was opened is in result. OpenTask
// and DeleteDocument split their answers the same way.
bool CHollinderWebServiceT::OpenBatch(int32_t sessionId, int32_t batchId, bool& result) {
    return CallReturning(
        "OpenBatch", [&](CSoapWriter& w) { SessionAnd(w, sessionId, "batchId", batchId); },
        ReadBoolValue, result);
}

bool CHollinderWebServiceT::CloseBatch(int32_t sessionId, int32_t batchId) {
    return Invoke(
        "CloseBatch", [&](CSoapWriter& w) { SessionAnd(w, sessionId, "batchId", batchId); },
        NoFields, false);
}

bool CHollinderWebServiceT::ProcessBatch(int32_t sessionId, int32_t batchId) {
    return Invoke(
        "ProcessBatch", [&](CSoapWriter& w) { SessionAnd(w, sessionId, "batchId", batchId); },
        NoFields, false);
}

bool CHollinderWebServiceT::GetDocuments(int32_t batchId, std::vector<Document>& documents) {
    return CallList(
        "GetDocuments", [&](CSoapWriter& w) { w.Int("batchId", batchId); }, u"documents",
        u"Document", documents);
}

bool CHollinderWebServiceT::GetDocument(int32_t batchId, int32_t documentId, DocumentEx& result) {
    auto request = [&](CSoapWriter& w) {
        w.Int("batchId", batchId);
        w.Int("documentId", documentId);
    };
    return CallReturning("GetDocument", request, ReadRecord<DocumentEx>, result);
}

bool CHollinderWebServiceT::DeleteDocument(int32_t sessionId, int32_t batchId, int32_t documentId,
                                           bool& result) {
    auto request = [&](CSoapWriter& w) {
        SessionAnd(w, sessionId, "batchId", batchId);
        w.Int("documentId", documentId);
    };
    return CallReturning("DeleteDocument", request, ReadBoolValue, result);
}

// The size hint covers the file alone; the document's own fields have to fit the fixed extra or
// make the buffer grow.
bool CHollinderWebServiceT::AddNewDocumentEx(int32_t sessionId, int32_t batchId,
                                             const DocumentEx& document, const File& file,
                                             bool excludeFromAutomaticAssembling, int32_t& result) {
    auto request = [&](CSoapWriter& w) {
        SessionAnd(w, sessionId, "batchId", batchId);
        Write(w, "document", document);
        Write(w, "file", file);
        w.Bool("excludeFromAutomaticAssembling", excludeFromAutomaticAssembling);
    };
    return CallReturning("AddNewDocumentEx", request, ReadIntValue, result, Base64SizeHint(file));
}

bool CHollinderWebServiceT::AddNewPageEx(int32_t sessionId, int32_t batchId, int32_t documentId,
                                         const PageEx& page, const File& file, int32_t& result) {
    auto request = [&](CSoapWriter& w) {
        SessionAnd(w, sessionId, "batchId", batchId);
        w.Int("documentId", documentId);
        Write(w, "page", page);
        Write(w, "file", file);
    };
    return CallReturning("AddNewPageEx", request, ReadIntValue, result, Base64SizeHint(file));
}

bool CHollinderWebServiceT::GetAvailableTasks(int32_t sessionId, int32_t projectId,
                                              int32_t processingStage, TaskList& result) {
    auto request = [&](CSoapWriter& w) {
        SessionAnd(w, sessionId, "projectId", projectId);
        w.Int("processingStage", processingStage);
    };
    return CallReturning("GetAvailableTasks", request, ReadRecord<TaskList>, result);
}

bool CHollinderWebServiceT::GetTaskInfo(int32_t taskId, Task& result) {
    return CallReturning(
        "GetTaskInfo", [&](CSoapWriter& w) { w.Int("taskId", taskId); }, ReadRecord<Task>, result);
}

bool CHollinderWebServiceT::GetTaskDocuments(int32_t taskId, TaskDocumentList& result) {
    return CallReturning(
        "GetTaskDocuments", [&](CSoapWriter& w) { w.Int("taskId", taskId); },
        ReadRecord<TaskDocumentList>, result);
}

bool CHollinderWebServiceT::OpenTask(int32_t sessionId, int32_t taskId, bool& result) {
    return CallReturning(
        "OpenTask", [&](CSoapWriter& w) { SessionAnd(w, sessionId, "taskId", taskId); },
        ReadBoolValue, result);
}

bool CHollinderWebServiceT::CloseTask(int32_t sessionId, int32_t taskId) {
    return Invoke(
        "CloseTask", [&](CSoapWriter& w) { SessionAnd(w, sessionId, "taskId", taskId); }, NoFields,
        false);
}

bool CHollinderWebServiceT::CancelTask(int32_t sessionId, int32_t taskId) {
    return Invoke(
        "CancelTask", [&](CSoapWriter& w) { SessionAnd(w, sessionId, "taskId", taskId); }, NoFields,
        false);
}

bool CHollinderWebServiceT::PostponeTask(int32_t sessionId, int32_t taskId,
                                         const VObj::CUnicodeString& comment) {
    return Invoke(
        "PostponeTask",
        [&](CSoapWriter& w) {
            SessionAnd(w, sessionId, "taskId", taskId);
            w.String("comment", comment);
        },
        NoFields, false);
}

bool CHollinderWebServiceT::SendTaskToException(int32_t sessionId, int32_t taskId,
                                                const VObj::CUnicodeString& comment) {
    return Invoke(
        "SendTaskToException",
        [&](CSoapWriter& w) {
            SessionAnd(w, sessionId, "taskId", taskId);
            w.String("comment", comment);
        },
        NoFields, false);
}

bool CHollinderWebServiceT::SaveCustomFile(int32_t sessionId, const File& file) {
    return Invoke(
        "SaveCustomFile",
        [&](CSoapWriter& w) {
            w.Int("sessionId", sessionId);
            Write(w, "file", file);
        },
        NoFields, false, Base64SizeHint(file));
}

bool CHollinderWebServiceT::LoadCustomFile(const VObj::CUnicodeString& fileName, File& result) {
    return CallReturning(
        "LoadCustomFile", [&](CSoapWriter& w) { w.String("fileName", fileName); }, ReadRecord<File>,
        result);
}

// Does the work of CallList by hand, because the items are plain "string" elements that ReadString
// returns, not records filled by Read. A nil or absent field likewise gives an empty list, and
// fileNames changes only on success.
bool CHollinderWebServiceT::GetCustomFileNames(std::vector<VObj::CUnicodeString>& fileNames) {
    std::vector<VObj::CUnicodeString> names;
    CField field = [&](CSoapReader& r, const CName& name) {
        if (name != u"fileNames")
            return false;
        if (r.IsNil()) {
            r.Skip();
            return true;
        }
        r.ForEachChild([&](const CName& item) {
            if (item != u"string")
                return false;
            names.push_back(r.ReadString());
            return true;
        });
        return true;
    };
    if (!Invoke(
            "GetCustomFileNames", [](CSoapWriter&) {}, field, true))
        return false;
    fileNames = std::move(names);
    return true;
}

bool CHollinderWebServiceT::WriteToLog(int64_t clientTime, const std::vector<LogRecord>& records) {
    return Invoke(
        "WriteToLog",
        [&](CSoapWriter& w) {
            w.Long("clientTime", clientTime);
            // An empty list is sent as a nil element, and the early return keeps a second
            // "records" element from being written after it.
            if (records.empty()) {
                w.Nil("records");
                return;
            }
            // Open and Close must enclose the records, which are written in the order of the
            // vector, each as its own LogRecord element.
            w.Open("records");
            for (const LogRecord& record : records)
                Write(w, "LogRecord", record);
            w.Close("records");
        },
        NoFields, false);
}

} // namespace HollinderWebService

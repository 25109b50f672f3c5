#pragma once

#include "platform/net/HttpClient.h"
#include "server/SoapReader.h"
#include "server/SoapRecords.h"

#include <functional>
#include <string>
#include <vector>

namespace HollinderWebService {

// The client's error state after a call.
enum TSoapClientError {
    seSuccess = 0,
    seInitialize = 1,  // the XML reader could not be made
    seOutOfMemory = 2, // writing the request ran out of memory
    seGenerate = 3,    // writing the request failed
    seSend = 5,        // no answer arrived
    seServer = 6,      // an HTTP status other than 200, 202 and a 500 fault
    seSoapFault = 7,   // a SOAP fault (parts in GetFault)
    seFaultParse = 8,  // a 500 answer that is no readable fault
    seRead = 9,        // the answer began but did not arrive whole
    seParse = 10,      // the answer could not be read as the operation's response
};

// The client of the capture server's web service: one method per
// operation, each sending one POST with its request and reading the
// response fields, which are set only on success. A failed call answers
// false and leaves the error state, the HTTP status (-1 when none), the
// socket's last error and, for a fault, its parts. An operation that
// returns values fails on a 202 or an empty answer. One owner, one thread.
class CHollinderWebServiceT {
public:
    static constexpr char kEndpointPath[] = "/Hollinder/Server/WebServices.dll?Handler=Version2";
    static constexpr int kTimeout = 30000;

    CHollinderWebServiceT();

    // The endpoint URL; false when it is no http or https URL.
    bool SetUrl(const VObj::CUnicodeString& url);
    const VObj::CUnicodeString& GetUrl() const { return m_url; }
    void SetTimeout(int milliseconds) { m_http.SetTimeout(milliseconds); }
    void SetServiceNamespace(const VObj::CUnicodeString& uri) { m_namespace = uri; }
    Net::CHttpClient& GetHttpClient() { return m_http; }

    TSoapClientError GetClientError() const { return m_error; }
    int GetStatusCode() const { return m_status; }
    int GetLastSocketError() const { return m_socketError; }
    VObj::CUnicodeString GetLastSocketErrorText() const { return m_socketErrorText; }
    const CSoapFault& GetFault() const { return m_fault; }

    bool OpenSession(int32_t& result);
    bool CloseSession(int32_t sessionId);
    bool IsSessionExists(int32_t sessionId, bool& result);
    bool GetProjects(std::vector<Project>& projects);
    bool OpenProject(int32_t sessionId, const VObj::CUnicodeString& projectNameOrGuid,
                     int32_t& result);
    bool CloseProject(int32_t sessionId, int32_t projectId);
    bool GetBatchTypes(int32_t projectId, std::vector<BatchType>& batchTypes);
    bool GetBatchType(int32_t batchTypeId, BatchType& result);
    bool AddNewBatch(int32_t sessionId, int32_t projectId, const Batch& batch, int32_t& result);
    bool GetBatch(int32_t batchId, Batch& result);
    bool OpenBatch(int32_t sessionId, int32_t batchId, bool& result);
    bool CloseBatch(int32_t sessionId, int32_t batchId);
    bool ProcessBatch(int32_t sessionId, int32_t batchId);
    bool GetDocuments(int32_t batchId, std::vector<Document>& documents);
    bool GetDocument(int32_t batchId, int32_t documentId, DocumentEx& result);
    bool DeleteDocument(int32_t sessionId, int32_t batchId, int32_t documentId, bool& result);
    bool AddNewDocumentEx(int32_t sessionId, int32_t batchId, const DocumentEx& document,
                          const File& file, bool excludeFromAutomaticAssembling, int32_t& result);
    bool AddNewPageEx(int32_t sessionId, int32_t batchId, int32_t documentId, const PageEx& page,
                      const File& file, int32_t& result);
    bool GetAvailableTasks(int32_t sessionId, int32_t projectId, int32_t processingStage,
                           TaskList& result);
    bool GetTaskInfo(int32_t taskId, Task& result);
    bool GetTaskDocuments(int32_t taskId, TaskDocumentList& result);
    bool OpenTask(int32_t sessionId, int32_t taskId, bool& result);
    bool CloseTask(int32_t sessionId, int32_t taskId);
    bool CancelTask(int32_t sessionId, int32_t taskId);
    bool PostponeTask(int32_t sessionId, int32_t taskId, const VObj::CUnicodeString& comment);
    bool SendTaskToException(int32_t sessionId, int32_t taskId,
                             const VObj::CUnicodeString& comment);
    bool SaveCustomFile(int32_t sessionId, const File& file);
    bool LoadCustomFile(const VObj::CUnicodeString& fileName, File& result);
    bool GetCustomFileNames(std::vector<VObj::CUnicodeString>& fileNames);
    bool WriteToLog(int64_t clientTime, const std::vector<LogRecord>& records);

private:
    using CRequest = std::function<void(CSoapWriter&)>;
    // Reads one response field; answers false for a field it does not know.
    using CField = std::function<bool(CSoapReader&, const VObj::CUnicodeString&)>;

    bool Invoke(const char* operation, const CRequest& request, const CField& field,
                bool returnsValues, size_t sizeHint = 0);
    // A call answered by its field "return", which read turns into result.
    template <typename T>
    bool CallReturning(const char* operation, const CRequest& request,
                       void (*read)(CSoapReader&, T&), T& result, size_t sizeHint = 0);
    // A call answered by one array field of records.
    template <typename T>
    bool CallList(const char* operation, const CRequest& request, const char16_t* field,
                  const char16_t* item, std::vector<T>& result);
    bool ReadAnswer(const char* operation, const CField& field, bool returnsValues);
    bool ReadFault();
    bool Fail(TSoapClientError error);

    Net::CHttpClient m_http;
    VObj::CUnicodeString m_url;
    VObj::CUnicodeString m_namespace;
    TSoapClientError m_error = seSuccess;
    int m_status = -1;
    int m_socketError = 0;
    VObj::CUnicodeString m_socketErrorText;
    CSoapFault m_fault;
};

} // namespace HollinderWebService

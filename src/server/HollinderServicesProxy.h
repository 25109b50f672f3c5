#pragma once

#include "foundation/Array.h"
#include "server/HLServiceConnection.h"
#include "server/ServerRecords.h"

#include <cstdint>
#include <functional>
#include <memory>

// The station's client of the capture server. A client object owns one
// share of a server session that every client object for the same server,
// user and password shares, in this and in other processes, through the
// session cache file (CSessionCacheFile): the last one to go closes the
// session. It holds at most one open project and one open task, and checks
// that operations come in a sound order (a wrong order is an internal
// error). Every failed call raises CSoapException; CloseOpenItems and the
// destructor never raise. Main thread; one owner.
class CHollinderServicesProxy {
public:
    // Opens or joins the session of url ("scheme://host[:port]"). Unless
    // keepCredentials, the stored server credentials replace user and
    // password when url is the log server (Shell\LogServer). Raises
    // CSoapException when the server cannot be reached or refuses, the
    // file exceptions when the session cache file cannot be used.
    CHollinderServicesProxy(const VObj::CUnicodeString& url, const VObj::CUnicodeString& user,
                            const VObj::CUnicodeString& password, bool keepCredentials);
    ~CHollinderServicesProxy();
    CHollinderServicesProxy(const CHollinderServicesProxy&) = delete;
    CHollinderServicesProxy& operator=(const CHollinderServicesProxy&) = delete;

    VObj::CUnicodeString GetUrl() const { return m_url; }
    VObj::CUnicodeString GetUserName() const { return m_userName; }
    VObj::CUnicodeString GetPassword() const { return m_password; }
    int32_t GetSessionId() const { return m_sessionId; }
    int32_t GetOpenProjectId() const { return m_openProjectId; }
    int32_t GetOpenTaskId() const { return m_openTaskId; }
    // True only when the server answers that the session does not exist;
    // a failing call counts as not lost.
    bool IsSessionLost();

    void GetProjects(VObj::CArray<CServerProject>& projects);
    void OpenProject(const VObj::CUnicodeString& projectNameOrGuid);
    void CloseProject();
    // Appends the open project's batch types (the array is not emptied).
    void GetBatchTypes(VObj::CArray<CServerBatchType>& batchTypes);
    CServerBatchType GetBatchType(int32_t batchTypeId);
    // The batch of the task's first document; 0 when it has none.
    int32_t GetTaskDocuments(int32_t taskId);
    bool OpenTask(int32_t taskId);
    // Keeps the task's comment.
    void PostponeTask(int32_t taskId);
    void CancelTask(int32_t taskId);
    void CloseTask(int32_t taskId);
    void SendTaskToException(int32_t taskId, const VObj::CUnicodeString& comment);
    CRescanTask GetTaskInfo(int32_t taskId);
    // Appends the tasks available for rescanning (stage 150, all projects).
    void GetAvailableTasks(VObj::CArray<CRescanTask>& tasks);
    bool OpenBatch(int32_t batchId);
    void CloseBatch(int32_t batchId);
    void ProcessBatch(int32_t batchId);
    int32_t AddNewBatch(const CServerBatch& batch);
    CServerBatch GetBatch(int32_t batchId);
    // Appends the ids of the batch's documents.
    void GetDocuments(int32_t batchId, VObj::CArray<int32_t>& documentIds);
    // Whether the batch holds the document.
    bool GetDocument(int32_t batchId, int32_t documentId);
    bool DeleteDocument(int32_t batchId, int32_t documentId);
    int32_t AddNewDocumentEx(int32_t batchId, const CServerDocument& document);
    // Sends the page file as it is (no compression).
    void AddNewPageEx(int32_t batchId, int32_t documentId, const CServerPage& page,
                      const VObj::CUnicodeString& filePath);
    // Sends a custom file, compressed when that pays off.
    void SaveCustomFile(const VObj::CUnicodeString& fileName, const VObj::CUnicodeString& filePath);
    // One record of the server log: type 1 for an error, else 3; time is a
    // FILETIME in UTC.
    void WriteToLog(const VObj::CUnicodeString& text, bool isError, uint64_t time, int32_t taskId,
                    int32_t projectId, int32_t batchId);
    // Closes the open project and postpones the open task (keeping its
    // comment); failures are swallowed.
    void CloseOpenItems() noexcept;

    HollinderWebService::CHollinderWebServiceT& GetWebService() { return m_connection->GetProxy(); }

private:
    void CheckResult(bool succeeded);
    void RequireSession() const;
    HollinderWebService::CHollinderWebServiceT& Proxy() { return m_connection->GetProxy(); }
    CRescanTask MakeRescanTask(const HollinderWebService::Task& task);
    void GiveUpShare() noexcept;
    // Checks that the task is the open one, makes the call and forgets it.
    void EndTask(int32_t taskId, const std::function<bool()>& call);

    VObj::CUnicodeString m_url;
    VObj::CUnicodeString m_userName;
    VObj::CUnicodeString m_password;
    std::unique_ptr<CHLServiceConnection> m_connection;
    int32_t m_sessionId = -1;
    int32_t m_openProjectId = -1;
    int32_t m_openTaskId = -1;
};

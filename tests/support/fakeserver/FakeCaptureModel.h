#pragma once

#include "support/fakeserver/FakeSoap.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// The in-memory capture server: sessions, projects, batch types, batches,
// documents, pages, tasks, custom files and the log, with one handler per
// operation of the web service. Guarded by the fake server's lock.
struct CFakeCaptureModel {
    struct CProperty {
        std::string Name;
        std::string Value;
    };
    struct CPropertyDef {
        int Id = 0;
        std::string Name;
        bool IsRequired = false;
    };
    struct CBatchType {
        int Id = 0;
        int ProjectId = 0;
        std::string Name;
        std::string Description;
        std::vector<CPropertyDef> Defs;
    };
    struct CProject {
        int Id = 0;
        std::string Name;
        std::string Guid;
    };
    struct CPage {
        int Id = 0;
        std::string SourceFileName;
        int SourcePageNumber = 0;
        std::string SourceDetails;
        std::string FileName;
        std::string Bytes;
    };
    struct CDocument {
        int Id = 0;
        int BatchId = 0;
        std::string ExternalId;
        int Priority = 0;
        bool Exclude = false;
        std::vector<CProperty> Properties;
        std::vector<CPage> Pages;
    };
    struct CBatch {
        int Id = 0;
        int ProjectId = 0;
        std::string Name;
        int BatchTypeId = 0;
        int Priority = 0;
        std::string Description;
        std::vector<CProperty> Properties;
        std::vector<int> Documents;
        int OpenedBy = 0; // session, 0 when closed
        bool Processed = false;
    };
    struct CTask {
        int Id = 0;
        int ProjectId = 0;
        int Priority = 0;
        uint32_t Status = 150;
        int64_t CreationTime = 0;
        std::string Comment;
        std::vector<std::pair<int, int>> Documents; // batch, document
        int OpenedBy = 0;
        std::string State = "available"; // open, closed, cancelled, postponed, exception
    };
    struct CLogRecord {
        int64_t ClientTime = 0;
        int Type = 0;
        int SessionId = 0;
        std::string MachineId;
        int RoleId = 0;
        int TaskId = 0;
        int ProjectId = 0;
        int BatchId = 0;
        int DocumentId = 0;
        int PageId = 0;
        bool CommentNil = false;
        std::string Details;
        int64_t Time = 0;
    };

    std::set<int> Sessions;
    int NextSessionId = 17;
    int NextId = 1000;
    std::vector<CProject> Projects;
    std::vector<CBatchType> BatchTypes;
    std::map<int, CBatch> Batches;
    std::map<int, CDocument> Documents;
    std::vector<CTask> Tasks;
    std::vector<std::pair<std::string, std::string>> CustomFiles; // in the server's order
    std::vector<CLogRecord> Log;
    std::map<int, int> OpenProjects; // session -> project
    std::map<std::string, int> Calls;
    // Parameters of the last GetAvailableTasks and PostponeTask calls.
    int LastProcessingStage = -1;
    bool LastPostponeCommentNil = false;

    // A project with one batch type of two definitions, and a task whose
    // batch has one document: enough for every operation.
    void AddSampleData();
    int AddProject(const std::string& name, const std::string& guid);
    CTask* FindTask(int id);
    void PutCustomFile(const std::string& name, const std::string& bytes);

    // Answers one call: the response envelope, or a fault (status 500).
    std::string Handle(const FakeSoap::CCall& call, const std::string& serviceNamespace,
                       bool& fault);
};

} // namespace TestSupport

#pragma once

#include "WorkspaceFixture.h"

#include "foundation/XmlSerialization.h"
#include "workspace/BatchTypesFile.h"
#include "workspace/ExportTaskFiles.h"
#include "workspace/WorkspaceBatchTypeContext.h"

#include <map>
#include <set>
#include <string>

// The export task files as the exporter keeps them, on disk: a pending
// task file is written on save; a result file is read and deleted, and it
// counts as readable only when the test gave a result for its id.
class CFakeExportTaskFiles : public IExportTaskFiles {
public:
    CFakeExportTaskFiles() : m_previous(SetExportTaskFiles(this)) {}
    ~CFakeExportTaskFiles() override { SetExportTaskFiles(m_previous); }

    void WritePendingTaskFile(int32_t taskId, CBatch&,
                              const CExportTaskFileContent& content) override {
        Written[taskId] = content.ItemToRemove.ToUtf8();
        VObj::FileSystem::WriteFileAtomic(GetBatchXmlFilePath(taskId, true), "task");
    }
    bool ReadTaskResultFile(int32_t taskId, CExportTaskFileContent& content) override {
        VObj::CUnicodeString path = GetBatchXmlFilePath(taskId, false);
        if (!VObj::FileSystem::AccessFile(path))
            return false;
        VObj::FileSystem::Remove(path);
        auto found = Results.find(taskId);
        if (found == Results.end())
            return false;
        content = found->second;
        return true;
    }
    // A result file on disk, readable with that content.
    void PutResult(int32_t taskId, const CExportTaskFileContent& content) {
        Results[taskId] = content;
        PutUnreadableResult(taskId);
    }
    // A result file on disk that does not read.
    static void PutUnreadableResult(int32_t taskId) {
        VObj::FileSystem::WriteFileAtomic(GetBatchXmlFilePath(taskId, false), "<broken");
    }

    std::map<int32_t, std::string> Written;
    std::map<int32_t, CExportTaskFileContent> Results;

private:
    IExportTaskFiles* m_previous;
};

// Stations that start, save and end like the real one: Restart destroys
// the workspace (which saves it) and starts a new one on the same data
// folder.
class CWorkspaceFileFixture : public CWorkspaceFixture {
protected:
    void SetUp() override {
        CWorkspaceFixture::SetUp();
        Context.SetWorkspace(Workspace.get());
    }
    void TearDown() override {
        Workspace.reset();
        Context.SetWorkspace(nullptr);
        CWorkspaceFixture::TearDown();
    }

    // A new workspace through the start sequence (the previous one is
    // destroyed first and saves itself when it was started).
    void Restart() {
        Stop();
        Workspace = std::make_unique<CWorkspace>(&Owner, &Owner);
        Context.SetWorkspace(Workspace.get());
        Ws().Start();
        Owner.TakeEvents();
    }
    // Ends the station (a started workspace saves itself).
    void Stop() {
        Workspace.reset();
        Context.SetWorkspace(nullptr);
    }
    // The whole workspace element as text (the tree with every value).
    std::string Xml() {
        Xml::CDocument document = CreateXmlDocument();
        Ws().Serialize(GetOrCreateRootElement(document, false, u"Workspace"), false, false);
        return document.SaveMemory();
    }
    static std::set<std::string> FilesIn(const VObj::CUnicodeString& folder) {
        std::set<std::string> names;
        for (const VObj::CUnicodeString& name : VObj::FileSystem::GetFilesInDir(folder))
            names.insert(name.ToUtf8());
        return names;
    }
    // The page files of the data folder, as "<folder>/<name>".
    static std::set<std::string> PageFiles() {
        std::set<std::string> names;
        for (int kind = 0; kind < PageFileKindCount; ++kind) {
            VObj::CUnicodeString folder = GetPageFileFolder(kind);
            VObj::CUnicodeString path = folder.IsEmpty()
                                            ? GetDataFolder()
                                            : VObj::FileSystem::Merge(GetDataFolder(), folder);
            for (const VObj::CUnicodeString& name :
                 VObj::FileSystem::GetFilesInDir(path, u"*." + GetPageFileExtension(kind)))
                names.insert((folder.IsEmpty() ? "" : folder.ToUtf8() + "/") + name.ToUtf8());
        }
        return names;
    }
    static bool MarkerExists() {
        return VObj::FileSystem::AccessFile(GetBatchXmlFilePath(0, true));
    }
    static void WriteWorkspaceFile(std::string_view text) {
        VObj::FileSystem::WriteFileAtomic(CWorkspace::GetWorkspaceFilePath(), text);
    }

    CWorkspaceBatchTypeContext Context;
    CFakeExportTaskFiles TaskFiles;
};

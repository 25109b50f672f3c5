#pragma once

#include "platform/veltobj/FileSystem.h"
#include "workspace/BatchTypeCollection.h"
#include "workspace/BatchTypeContext.h"
#include "workspace/BatchTypesFile.h"

#include <set>

// A station around the batch types for tests: its own data folder with
// "BatchTypes.xml", its collection and a side-file id space handed out in
// rising order like the workspace's. Installs itself for its lifetime.
class CFakeBatchTypeContext : public IBatchTypeContext {
public:
    explicit CFakeBatchTypeContext(const VObj::CUnicodeString& dataFolder)
        : m_filePath(VObj::FileSystem::Merge(dataFolder, u"BatchTypes.xml")),
          m_previous(SetBatchTypeContext(this)) {}
    ~CFakeBatchTypeContext() override { SetBatchTypeContext(m_previous); }

    CBatchTypeCollection* GetStationBatchTypes() override { return &Types; }
    int32_t AllocateBatchTypeFileId() override {
        while (UsedIds.contains(m_cursor))
            ++m_cursor;
        UsedIds.insert(m_cursor);
        return m_cursor;
    }
    void ReleaseBatchTypeFileId(int32_t id) override {
        UsedIds.erase(id);
        ReleasedIds.push_back(id);
        for (int which = 0; which < BatchTypeSideFileCount; ++which)
            VObj::FileSystem::RemoveIgnoreErrors(GetBatchTypeSideFilePath(id, which, {}));
    }
    VObj::CUnicodeString GetBatchTypesFilePath() override { return m_filePath; }
    bool IsBatchTypesFileWriteProtected() override { return WriteProtected; }

    // Makes this station's context the installed one (two stations in one
    // test take turns).
    void Activate() { SetBatchTypeContext(this); }
    // The station's profiles folder.
    VObj::CUnicodeString ProfilesFolder() const {
        return VObj::FileSystem::ChangeExt(m_filePath, u"spr");
    }

    CBatchTypeCollection Types;
    std::set<int32_t> UsedIds;
    std::vector<int32_t> ReleasedIds;
    bool WriteProtected = false;

private:
    VObj::CUnicodeString m_filePath;
    IBatchTypeContext* m_previous;
    int32_t m_cursor = 0;
};

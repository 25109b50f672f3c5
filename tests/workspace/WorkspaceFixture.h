#pragma once

#include "foundation/SharedDefs.h"
#include "platform/veltobj/FileSystem.h"
#include "support/RecordingWorkspaceOwner.h"
#include "support/TempFolder.h"
#include "support/WarningRecorder.h"
#include "workspace/Batch.h"
#include "workspace/Document.h"
#include "workspace/Page.h"
#include "workspace/Workspace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

// A workspace in an isolated station (its own data folder with the page
// folders), owned by a recording owner, with warnings recorded. Builders
// make batches, documents and pages through the workspace's operations;
// a page gets a small file as its image as it came in, so that it counts as
// present.
class CWorkspaceFixture : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        TestSupport::CIsolatedEnvironment::SetUp();
        SetStationRoots();
        MakeStationFolder(GetDataFolder());
        for (int kind = pfkRaw; kind < PageFileKindCount; ++kind)
            MakeStationFolder(VObj::FileSystem::Merge(GetDataFolder(), GetPageFileFolder(kind)));
        Workspace = std::make_unique<CWorkspace>(&Owner, &Owner);
    }
    void TearDown() override {
        Workspace.reset();
        TestSupport::CIsolatedEnvironment::TearDown();
    }

    CWorkspace& Ws() { return *Workspace; }
    CUndoStack& Undo() { return Workspace->GetUndoStack(); }

    // A batch of the default type after `after` (first when null).
    CBatch& AddBatch(const char* name, CBatch* after = nullptr) {
        CRegistrationParams none;
        CBatch* batch = Ws().NewBatch(after, {}, -1, &none, name, std::nullopt, nullptr, true);
        EXPECT_NE(batch, nullptr);
        return *batch;
    }
    // A document at the end of the batch.
    CDocument& AddDocument(CBatch& batch, const char* name) {
        CWorkspaceItem* last = batch.Last();
        return batch.InsertDocument(last ? *last : batch, last == nullptr, false, {}, prNormal, {},
                                    name);
    }
    // A new image id with a file of the kind (0: the image as it came in).
    int32_t NewImageId(int kind = pfkOriginal) {
        int32_t id = Ws().AllocateImageId();
        WritePageFile(id, kind);
        return id;
    }
    static void WritePageFile(int32_t id, int kind, std::string_view bytes = "page") {
        std::ofstream(GetPageFilePath(id, kind).ToUtf8(), std::ios::binary) << bytes;
    }
    static bool PageFileExists(int32_t id, int kind) {
        return VObj::FileSystem::AccessFile(GetPageFilePath(id, kind));
    }
    // A page at the end of a batch (loose) or of a document.
    CPage& AddPage(CWorkspaceItem& parent) {
        CWorkspaceItem* last = parent.Last();
        return parent.GetBatch()->InsertPage(last ? *last : parent, last == nullptr, -1, 0,
                                             NewImageId(), {});
    }
    void AddPages(CWorkspaceItem& parent, int count) {
        for (int i = 0; i < count; ++i)
            AddPage(parent);
    }

    // The items of a batch as text: documents as "name[#id #id]", loose
    // pages as "#id".
    static std::string Tree(const CWorkspaceItem& parent) {
        std::string text;
        for (const CWorkspaceItem* child = parent.First(); child; child = child->Next()) {
            if (!text.empty())
                text += " ";
            text += TestSupport::CRecordingWorkspaceOwner::ItemText(*child);
            if (child->GetKind() == ikDocument)
                text += "[" + Tree(*child) + "]";
        }
        return text;
    }
    // The batches of the workspace with their trees.
    std::string WorkspaceTree() {
        std::string text;
        for (CBatch* batch = Ws().GetFirstBatch(); batch; batch = Ws().GetNextBatch(*batch))
            text += (text.empty() ? "" : " | ") + batch->GetName().ToUtf8() + ": " + Tree(*batch);
        return text;
    }
    static std::string Id(const CPage& page) { return "#" + std::to_string(page.GetId()); }

    TestSupport::CWarningRecorder Warnings;
    TestSupport::CRecordingWorkspaceOwner Owner;
    std::unique_ptr<CWorkspace> Workspace;
};

// Runs the statement and expects the check error of that identifier.
#define EXPECT_CHECK_ERROR(statement, id)                                                          \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
            ADD_FAILURE() << "no check error " #id;                                                \
        } catch (const VObj::CCheckException& error) {                                             \
            EXPECT_EQ(error.GetErrorId().View(), (id).View());                                     \
        }                                                                                          \
    } while (false)

/*
 * Checks how the workspace hands out image ids, raw image ids and batch type file ids, and how the
 * files named after those ids live and die with them. A typical test allocates ids through Ws(),
 * writes files under them, releases the ids or rebuilds the id tables from the pages, and then
 * looks at which files are left. Raw ids carry a reference count because several pages may share
 * one raw file, while an image id belongs to a single page. The tests that remove orphan page
 * files call RebuildPageIds first, and StationContext ties the batch type code to the same
 * workspace.
 */
#include "WorkspaceFixture.h"

#include "resources/messages/workspace.h"
#include "workspace/BatchTypeContext.h"
#include "workspace/BatchTypesFile.h"

#include <vector>

namespace FileSystem = VObj::FileSystem;

namespace {

class PageIds : public CWorkspaceFixture {};

// Allocation scripts: "+" allocates (the answer is compared with the next
// expected id), "-n" releases n, "=" fills the rest of the space.
struct CAllocationCase {
    // Also becomes the suffix of the generated test name, so it has to be unique and made of
    // letters, digits and underscores only.
    const char* Name;
    std::vector<int> Taken;    // ids in use first, in order of allocation
    std::vector<int> Released; // then freed
    std::vector<int> NextIds;  // what the following allocations answer
};

class PageIdAllocation : public CWorkspaceFixture,
                         public ::testing::WithParamInterface<CAllocationCase> {};

TEST_P(PageIdAllocation, Allocate_HandsOutRisingIdsAndReusesFreedOnesAfterWrapping) {
    const CAllocationCase& c = GetParam();
    // The ids in Taken serve as expected answers too, so they must be what a fresh workspace hands
    // out, starting from 0. A mismatch aborts the test, because the later expectations build on
    // this state.
    for (int expected : c.Taken)
        ASSERT_EQ(Ws().AllocateImageId(), expected);
    for (int id : c.Released)
        Ws().ReleaseImageId(id);
    for (int expected : c.NextIds)
        EXPECT_EQ(Ws().AllocateImageId(), expected);
}

// The search for a free id starts at the id handed out last, not at 0. With 0, 1, 2 taken and 1
// freed it starts at 2, finds it in use and answers 3. With only 0 taken and freed again it starts
// at 0, which is free, so 0 comes back at once and 1 follows.
INSTANTIATE_TEST_SUITE_P(
    Rules, PageIdAllocation,
    ::testing::Values(CAllocationCase{"RisingFromZero", {}, {}, {0, 1, 2}},
                      CAllocationCase{"FreedIdWaitsForTheWrap", {0, 1, 2}, {1}, {3, 4, 5}},
                      CAllocationCase{"FreedIdAtTheCursorComesBack", {0}, {0}, {0, 1}}),
    [](const auto& info) { return std::string(info.param.Name); });

// One full id space serves both cases: filling one takes a while.
TEST_F(PageIds, Allocate_WithEveryIdInUse_RaisesAndWrapsToFreedIds) {
    // Ids run from 0 to 65535, so these 65536 allocations use up the whole space. The assertion
    // stops the loop at the first wrong answer instead of reporting thousands.
    for (int i = 0; i <= 65535; ++i)
        ASSERT_EQ(Ws().AllocateImageId(), i);
    EXPECT_CHECK_ERROR(Ws().AllocateImageId(), ERR_PL_MAX_PAGE_COUNT_REACHED);
    EXPECT_TRUE(Ws().IsImageIdInUse(65535));
    EXPECT_TRUE(Ws().IsImageIdInUse(0));
    // Released in the order 40000, 1 but expected back as 1, 40000: the search wraps from 65535 to
    // 0 and climbs, so position decides and not the time of release.
    Ws().ReleaseImageId(40000);
    Ws().ReleaseImageId(1);
    EXPECT_EQ(Ws().AllocateImageId(), 1);
    EXPECT_EQ(Ws().AllocateImageId(), 40000);
}

TEST_F(PageIds, RawIds_CountTheirPages) {
    // The argument is the starting reference count: 2 pages here, and the reference added next
    // makes 3. However many references it has, the raw image takes up a single id, so the next
    // allocation answers raw + 1.
    int32_t raw = Ws().AllocateRawImageId(2);
    Ws().AddRawImageReference(raw);
    EXPECT_EQ(Ws().GetRawImageReferenceCount(raw), 3);
    EXPECT_EQ(Ws().AllocateRawImageId(1), raw + 1);
}

TEST_F(PageIds, ThreeIdSpaces_AreSeparate) {
    // Each space starts at 0 on its own, so the same number can be in use as an image id, a raw id
    // and a batch type file id at once.
    EXPECT_EQ(Ws().AllocateImageId(), 0);
    EXPECT_EQ(Ws().AllocateRawImageId(1), 0);
    EXPECT_EQ(Ws().AllocateBatchTypeFileId(), 0);
    EXPECT_EQ(Ws().AllocateBatchTypeFileId(), 1);
    EXPECT_TRUE(Ws().IsBatchTypeFileIdInUse(1));
}

TEST_F(PageIds, SharedRawFile_GoesWithTheLastReference) {
    int32_t raw = Ws().AllocateRawImageId(3);
    WritePageFile(raw, pfkRaw);
    // The count goes from 3 to 1 with these two releases, so the file has to survive them. The
    // third release brings it to 0 and deletes the file.
    Ws().ReleaseRawImageReference(raw);
    Ws().ReleaseRawImageReference(raw);
    EXPECT_TRUE(PageFileExists(raw, pfkRaw));
    Ws().ReleaseRawImageReference(raw);
    EXPECT_FALSE(PageFileExists(raw, pfkRaw));
    EXPECT_EQ(Ws().GetRawImageReferenceCount(raw), 0);
    // A count of 0 means the id is no longer allocated. Adding a reference cannot revive it and
    // raises an internal error.
    EXPECT_THROW(Ws().AddRawImageReference(raw), VObj::CInternalError);
}

TEST_F(PageIds, ReleaseImageId_DeletesEveryFileOfTheId) {
    int32_t id = Ws().AllocateImageId();
    for (int kind : {pfkOriginal, pfkImage, pfkTiny, pfkSmall})
        WritePageFile(id, kind);
    Ws().ReleaseImageId(id);
    for (int kind : {pfkOriginal, pfkImage, pfkTiny, pfkSmall})
        EXPECT_FALSE(PageFileExists(id, kind)) << kind;
    EXPECT_FALSE(Ws().IsImageIdInUse(id));
    // A second release finds nothing and says nothing.
    Ws().ReleaseImageId(id);
    EXPECT_TRUE(Warnings.Warnings.empty());
}

TEST_F(PageIds, RemoveOrphanPageFiles_KeepsOnlyWhatPagesNeed) {
    CBatch& batch = AddBatch("batch");
    CPage& onlyOriginal = AddPage(batch); // kind 0 only: kept
    CPage& processed = AddPage(batch);    // kinds 0 and 2: kind 0 goes
    WritePageFile(processed.GetId(), pfkImage);
    WritePageFile(processed.GetId(), pfkSmall);
    int32_t raw = Ws().AllocateRawImageId(1);
    WritePageFile(raw, pfkRaw);
    // The new page refers to the raw id, which is what keeps the raw file through the clean-up
    // below.
    batch.InsertPage(processed, false, raw, 0, Ws().AllocateImageId(), {});
    // Ids 900 and 901 are never allocated and no page names them, so nothing the rebuild collects
    // can claim their files.
    WritePageFile(900, pfkOriginal); // no page
    WritePageFile(901, pfkRaw);      // no page
    // The name begins with a number as a page file's name might, but goes on with other text. Only
    // a match of the whole name may mark a file for deletion.
    FileSystem::WriteFileAtomic(FileSystem::Merge(GetDataFolder(), u"17 copy.tif"), "x");
    FileSystem::WriteFileAtomic(FileSystem::Merge(GetDataFolder(), u"notes.txt"), "x");

    Ws().RebuildPageIds();
    Ws().RemoveOrphanPageFiles();

    EXPECT_TRUE(PageFileExists(onlyOriginal.GetId(), pfkOriginal));
    EXPECT_FALSE(PageFileExists(processed.GetId(), pfkOriginal));
    EXPECT_TRUE(PageFileExists(processed.GetId(), pfkImage));
    EXPECT_TRUE(PageFileExists(processed.GetId(), pfkSmall));
    EXPECT_TRUE(PageFileExists(raw, pfkRaw));
    EXPECT_FALSE(PageFileExists(900, pfkOriginal));
    EXPECT_FALSE(PageFileExists(901, pfkRaw));
    // A name the station never gives a page file is left alone.
    EXPECT_TRUE(FileSystem::AccessFile(FileSystem::Merge(GetDataFolder(), u"17 copy.tif")));
    EXPECT_TRUE(FileSystem::AccessFile(FileSystem::Merge(GetDataFolder(), u"notes.txt")));
}

TEST_F(PageIds, RemoveOrphanPageFiles_OfAnEmptyWorkspace_EmptiesEveryKindFolder) {
    // Running up to PageFileKindCount makes the test cover a newly added kind without a change
    // here.
    for (int kind = 0; kind < PageFileKindCount; ++kind)
        WritePageFile(3, kind);
    Ws().RebuildPageIds();
    Ws().RemoveOrphanPageFiles();
    for (int kind = 0; kind < PageFileKindCount; ++kind)
        EXPECT_FALSE(PageFileExists(3, kind)) << kind;
}

TEST_F(PageIds, RebuildPageIds_CountsRawReferencesAndGivesSharingPagesTheirOwnFiles) {
    CBatch& batch = AddBatch("batch");
    CPage& first = AddPage(batch);
    WritePageFile(first.GetId(), pfkOriginal, "first image");
    // Allocated with a count of 2, matching the two pages inserted next. The rebuild must count
    // afresh from the pages: adding to the old count would give 4 instead of 2.
    int32_t raw = Ws().AllocateRawImageId(2);
    CPage& a = batch.InsertPage(first, false, raw, 0, Ws().AllocateImageId(), {});
    batch.InsertPage(a, false, raw, 1, Ws().AllocateImageId(), {});
    // A file naming one image id twice (edited by hand, or written by a
    // faulty version).
    CPage& twin = batch.InsertPage(*batch.Last(), false, -1, 0, first.GetId() + 100, {});
    // The page goes in under an unused id first and takes the duplicate only afterwards, so that
    // the insertion itself meets no clash.
    twin.AssignImageId(first.GetId());

    Ws().RebuildPageIds();

    EXPECT_EQ(Ws().GetRawImageReferenceCount(raw), 2);
    // The earlier page keeps the id. The twin moves to a new one with its own copy of the file,
    // and the batch must find each page under the id it now has.
    EXPECT_NE(twin.GetId(), first.GetId());
    EXPECT_EQ(FileSystem::ReadFileBytes(GetPageFilePath(twin.GetId(), pfkOriginal)), "first image");
    EXPECT_EQ(batch.FindPage(twin.GetId()), &twin);
    EXPECT_EQ(batch.FindPage(first.GetId()), &first);
    EXPECT_EQ(Warnings.Warnings.size(), 1u);
    // Releasing one no longer takes the other's image.
    Ws().ReleaseImageId(twin.GetId());
    EXPECT_TRUE(PageFileExists(first.GetId(), pfkOriginal));
}

// Makes the given workspace answer the batch type code's questions for as long as the object
// lives. The destructor puts the previous context back, so nested instances must end in reverse
// order of creation.
class StationContext : public IBatchTypeContext {
public:
    explicit StationContext(CWorkspace& workspace) : m_workspace(workspace) {
        m_previous = SetBatchTypeContext(this);
    }
    ~StationContext() override { SetBatchTypeContext(m_previous); }
    CBatchTypeCollection* GetStationBatchTypes() override { return &m_workspace.GetBatchTypes(); }
    int32_t AllocateBatchTypeFileId() override { return m_workspace.AllocateBatchTypeFileId(); }
    void ReleaseBatchTypeFileId(int32_t id) override { m_workspace.ReleaseBatchTypeFileId(id); }
    VObj::CUnicodeString GetBatchTypesFilePath() override {
        return FileSystem::Merge(GetDataFolder(), BatchTypesFileName);
    }
    bool IsBatchTypesFileWriteProtected() override { return false; }

private:
    // Held by reference and not owned, so the workspace must outlive this context.
    CWorkspace& m_workspace;
    IBatchTypeContext* m_previous;
};

TEST_F(PageIds, BatchTypeSideFiles_GoWithTheirIdAndAsOrphans) {
    StationContext context(Ws());
    VObj::CUnicodeString folder = GetDefaultProfilesFolder({});
    MakeStationFolder(folder);
    int32_t kept = Ws().AllocateBatchTypeFileId();
    int32_t released = Ws().AllocateBatchTypeFileId();
    // Id 77 is never allocated, so its side files are orphans from the start, while the other two
    // ids come from the workspace.
    for (int32_t id : {kept, released, 77})
        for (int which = 0; which < BatchTypeSideFileCount; ++which)
            FileSystem::WriteFileAtomic(GetBatchTypeSideFilePath(id, which, folder), "x");
    // The name holds no id, so the orphan removal must not touch it although it lies in the same
    // folder.
    FileSystem::WriteFileAtomic(FileSystem::Merge(folder, u"old.prf"), "x");

    Ws().ReleaseBatchTypeFileId(released);
    Ws().RemoveOrphanBatchTypeFiles();

    for (int which = 0; which < BatchTypeSideFileCount; ++which) {
        EXPECT_TRUE(FileSystem::AccessFile(GetBatchTypeSideFilePath(kept, which, folder)));
        EXPECT_FALSE(FileSystem::AccessFile(GetBatchTypeSideFilePath(released, which, folder)));
        EXPECT_FALSE(FileSystem::AccessFile(GetBatchTypeSideFilePath(77, which, folder)));
    }
    EXPECT_TRUE(FileSystem::AccessFile(FileSystem::Merge(folder, u"old.prf")));
}

} // namespace

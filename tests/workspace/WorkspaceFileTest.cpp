/*
 * Checks what a workspace leaves in its data folder and what the next one makes of it at start:
 * the saved tree, page files, export task files, damaged files, an earlier installation and the
 * batch types. The usual pattern is to change the running workspace and call Restart, which
 * destroys it, so that it saves itself, and starts a new one on the same folder. What is seen
 * after that has come through the files. Tests that write files by hand call Stop first or use a
 * workspace that was not started, since the save at the end would replace their text.
 */
#include "WorkspaceFileFixture.h"

#include "foundation/Setup.h"
#include "platform/veltobj/SetupBase.h"
#include "resources/messages/workspace.h"
#include "support/ChildProcess.h"
#include "workspace/BatchTypesDownload.h"

#include <string>
#include <unistd.h>
#include <vector>

namespace FileSystem = VObj::FileSystem;
using VObj::CUnicodeString;

namespace {

class WorkspaceFile : public CWorkspaceFileFixture {
protected:
    // The default batch type never separates batches, so a start without
    // batches makes one.
    void MakeDefaultTypeNeverSeparate() {
        // Index 0 is the default type. The change shows after the next start, because the first
        // batch is made while starting.
        Ws().GetBatchTypes().GetAt(0)->SeparationOptions.BatchSeparationType = bstNever;
    }
    // The collection takes ownership of the type; the returned reference is good until the type is
    // removed or the workspace is destroyed.
    CBatchType& AddType(const char16_t* name) {
        auto type = std::make_unique<CBatchType>();
        type->Name = name;
        return *Ws().GetBatchTypes().Add(std::move(type), false);
    }
    // A started station whose only batch is gone (saved that way).
    void StartWithoutBatches() {
        Restart();
        while (CBatch* batch = Ws().GetFirstBatch()) {
            // A batch left over from an earlier case may still be in Process with a pending task,
            // so its export state is reset before it is removed.
            batch->RestoreExportState({});
            CUndoGroupScope group(Undo());
            Ws().RemoveBatch(*batch, true);
        }
        // Drops the removals from the undo list. This has to stand outside the loop's group scope,
        // because Clear is an internal error while a group is open.
        Undo().Clear();
    }
    // Fills the fields that the tests have in common. Those that matter for resuming an export,
    // such as ItemToRemove and DestID, are set by the test that needs them.
    static CExportTaskFileContent Result(bool success, const char16_t* path) {
        CExportTaskFileContent result;
        result.Success = success;
        result.ResultPath = path;
        result.Time = u"12:00";
        return result;
    }
};

TEST_F(WorkspaceFile, PristineStart_HasTheDefaultTypeExportingToTheServer) {
    Restart();
    ASSERT_EQ(Ws().GetBatchTypes().GetCount(), 1);
    // The empty UID is the mark of the default type; other tests use it to say "no particular
    // type".
    EXPECT_TRUE(Ws().GetBatchTypes().GetAt(0)->UID.IsEmpty());
    EXPECT_EQ(Ws().GetBatchTypes().GetAt(0)->ExportType, etHL);
    // The default type starts batches when scanning starts: no first batch.
    EXPECT_EQ(Ws().GetFirstBatch(), nullptr);
    EXPECT_TRUE(Warnings.Warnings.empty());
    // Starting by itself writes no workspace file. It appears with the first save, so an untouched
    // folder stays recognisable as new.
    EXPECT_FALSE(FileSystem::AccessFile(CWorkspace::GetWorkspaceFilePath()));
    EXPECT_TRUE(Owner.Questions.empty());
}

// Two starts are needed: the first gives a workspace whose type can be changed, its end saves that
// change, and the second start reads it and makes the batch.
TEST_F(WorkspaceFile, FirstBatch_ComesOnlyFromATypeThatNeverSeparates) {
    Restart();
    MakeDefaultTypeNeverSeparate();
    Restart();
    CBatch* batch = Ws().GetFirstBatch();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(Ws().GetNextBatch(*batch), nullptr);
    EXPECT_EQ(batch->GetName(), u"Batch 1");
    EXPECT_TRUE(batch->IsSelected());
    EXPECT_EQ(Ws().GetCurrentBatch(), batch);
    // The batch made at start is not an edit of the operator, so there is nothing to undo.
    EXPECT_FALSE(Undo().CanUndo());

    // A saved batch is no first batch: none is added next to it.
    Restart();
    ASSERT_NE(Ws().GetFirstBatch(), nullptr);
    EXPECT_EQ(Ws().GetNextBatch(*Ws().GetFirstBatch()), nullptr);
}

// Shows which type the first batch gets. With the types unlocked an empty UID means the default
// type, index 0; with locked types the same UID leads to index 1, the first type after the
// default. A UID that names no type is handled like an empty one.
TEST_F(WorkspaceFile, FirstBatch_TypeChoice) {
    struct {
        const char* Name;
        bool Locked;
        bool CurrentIsSecond; // else empty
        bool RemoveCurrent;   // the current UID names no type
        int Expected;         // index of the type the batch gets
    } cases[] = {
        {"unlocked, empty UID", false, false, false, 0},
        {"locked, empty UID", true, false, false, 1},
        {"locked, UID of the second type", true, true, false, 2},
        {"UID of no type", false, true, true, 0},
        {"locked, UID of no type", true, true, true, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StartWithoutBatches();
        // The types are saved from one case to the next, so the list is cut back to the default
        // type before the two named ones are added.
        while (Ws().GetBatchTypes().GetCount() > 1)
            Ws().GetBatchTypes().Remove(Ws().GetBatchTypes().GetAt(1));
        MakeDefaultTypeNeverSeparate();
        AddType(u"First").SeparationOptions.BatchSeparationType = bstNever;
        CBatchType& second = AddType(u"Second");
        // The types that a case can choose are set to bstNever, since otherwise the start would
        // make no batch to look at.
        second.SeparationOptions.BatchSeparationType = bstNever;
        // The first call sets the password of the types, the second the one entered at this
        // station. They differ in the locked cases, and that difference is what locks the types.
        Ws().GetBatchTypes().SetPassword(c.Locked ? u"secret" : NotProtectedPassword);
        Ws().SetBatchTypesPassword(NotProtectedPassword);
        Ws().SetCurrentBatchTypeUID(c.CurrentIsSecond ? second.UID : CUnicodeString());
        CUnicodeString expectedUID = Ws().GetBatchTypes().GetAt(c.Expected)->UID;
        // The second type goes after its UID has been made the current one, which leaves a UID
        // that names nothing. The reference must not be used after this.
        if (c.RemoveCurrent)
            Ws().GetBatchTypes().Remove(&second);
        Restart();
        ASSERT_NE(Ws().GetFirstBatch(), nullptr);
        EXPECT_EQ(Ws().GetFirstBatch()->GetTypeUID(true), expectedUID);
        // The start also makes the chosen type the current one, which replaces a UID that no
        // longer names a type.
        EXPECT_EQ(Ws().GetCurrentBatchTypeUID(), expectedUID);
    }
}

// A password on the types locks them until the station has entered the same one. Once entered it
// is kept in the workspace file as a Tag element, so the next start is unlocked too.
TEST_F(WorkspaceFile, EnteredPassword_IsRememberedAcrossStarts) {
    Restart();
    Ws().GetBatchTypes().SetPassword(u"secret");
    EXPECT_TRUE(Ws().AreBatchTypesLocked());
    Restart();
    EXPECT_TRUE(Ws().AreBatchTypesLocked());
    EXPECT_EQ(Xml().find("<Tag>"), std::string::npos);

    Ws().SetBatchTypesPassword(u"secret");
    EXPECT_FALSE(Ws().AreBatchTypesLocked());
    std::string xml = Xml();
    EXPECT_NE(xml.find("<Tag>"), std::string::npos);
    // The password must not stand in the file as plain text.
    EXPECT_EQ(xml.find("secret"), std::string::npos);
    Restart();
    EXPECT_FALSE(Ws().AreBatchTypesLocked());
}

// A tree with the values that must survive the file: names with double
// blanks, a drop-down parameter with a tab in a value, export marks and
// records.
TEST_F(WorkspaceFile, SaveAndReload_GivesTheSameTree) {
    Restart();
    CBatch& b1 = AddBatch("Two  blanks");
    CBatch& b2 = AddBatch("Second", &b1);
    CDocument& d1 = AddDocument(b1, "doc  one");
    AddPages(d1, 2);
    AddPage(b1);
    CDocument& d2 = AddDocument(b2, "doc two");
    AddPages(d2, 3);
    b2.SetPriority(prHighest);

    CRegistrationParam choice;
    choice.Name = u"Department";
    choice.Type = rptDropdownList;
    choice.PossibleValues = {u"North", u"South  East", u"West\tside"};
    // The chosen value has the same double blank as its entry in the list. If the file shortened
    // blanks, the two would come back changed.
    choice.Value = u"South  East";
    choice.IsRequired = true;
    b1.GetRegistrationParams().Add(choice);

    // Edit, undo, redo before saving.
    {
        CUndoGroupScope group(Undo());
        b1.Rename(u"Renamed  batch");
    }
    // Sends the new name through undo and redo, so the name that is saved is the one redo restored
    // and not the one the first edit left.
    Undo().Undo();
    EXPECT_EQ(b1.GetName(), u"Two  blanks");
    Undo().Redo();
    EXPECT_EQ(b1.GetName(), u"Renamed  batch");

    // The record, the mark on the first child and the stage belong together: task 7 exported a
    // part, and the marks tell which items it got. The checks after the restart look at the three
    // again.
    b2.AddPartlyExportTask(7, u"/out/half", u"item 1", 3, u"10:00", u"cut off", etFTP, {});
    b2.GetChild(0)->SetExportedBy(7, true);
    b2.SetExportStage(esPartlyExported);
    // Selecting a page of the second batch makes that batch the current one, which must also hold
    // after the restart.
    Ws().SelectItem(d2.GetChild(1), false, false);
    Ws().NextTaskID();

    // Both texts are taken now, because Restart destroys the tree and the references into it.
    std::string before = Xml();
    std::string tree = WorkspaceTree();
    Restart();
    EXPECT_EQ(Xml(), before);
    EXPECT_EQ(WorkspaceTree(), tree);
    // Equal texts alone would not reveal a value that is missing from both, so the important
    // values are also compared one by one.
    CBatch* second = Ws().GetNextBatch(*Ws().GetFirstBatch());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetName(), u"Second");
    EXPECT_EQ(Ws().GetFirstBatch()->GetRegistrationParams()[0], choice);
    EXPECT_EQ(Ws().GetCurrentBatch(), second);
    EXPECT_TRUE(second->GetChild(0)->IsExportedBy(7));
    EXPECT_EQ(second->GetExportStage(), esPartlyExported);
    ASSERT_EQ(second->GetPartlyExportTasks().Size(), 1);
    EXPECT_EQ(second->GetPartlyExportTasks()[0].ItemToRemove, u"item 1");
    EXPECT_TRUE(Warnings.Warnings.empty());
}

// At start, page files that no page refers to are removed. The test collects the files in use,
// adds orphans and foreign files, restarts, and expects the used ones and the foreign ones to be
// left.
TEST_F(WorkspaceFile, OrphanCleanUp_KeepsExactlyTheReferencedFiles) {
    Restart();
    CBatch& batch = AddBatch("B");
    CPage& page = AddPage(batch);
    WritePageFile(page.GetId(), pfkImage);
    WritePageFile(page.GetId(), pfkSmall);
    // The raw image has an id of its own that differs from the page's. Its file must survive
    // because a page names it as its raw image, although no page has that id.
    int32_t raw = Ws().AllocateRawImageId(1);
    CPage& shared = batch.InsertPage(page, false, raw, 0, Ws().AllocateImageId(), {});
    WritePageFile(raw, pfkRaw);
    WritePageFile(shared.GetId(), pfkTiny);
    // Taken before the orphans are written, so it holds just the files of the two pages.
    std::set<std::string> referenced = PageFiles();

    // One orphan of each kind, with ids from 900 up that no page here uses.
    for (int kind = 0; kind < PageFileKindCount; ++kind)
        WritePageFile(900 + kind, kind);
    // The image as it came in goes once a processed image exists.
    CUnicodeString processedOriginal = GetPageFilePath(page.GetId(), pfkOriginal);
    // Only the station's own page-file names are its to remove: anything
    // else in its folders is somebody's file.
    std::set<std::string> foreign = {"notes.tif",   "-7.tif",        "70000.tif",    "017.tif",
                                     "17 copy.tif", "Image/abc.pli", "Raw/99999.plr"};
    for (const std::string& name : foreign)
        FileSystem::WriteFileAtomic(
            FileSystem::Merge(GetDataFolder(), CUnicodeString(name.c_str())), "x");
    Restart();
    std::set<std::string> expected = referenced;
    expected.insert(foreign.begin(), foreign.end());
    // The original of the first page is taken out of the expected set, because that page has a
    // processed image from pfkImage above. The original of the second page stays.
    expected.erase(FileSystem::GetNameExt(processedOriginal).ToUtf8());
    EXPECT_EQ(PageFiles(), expected);
    EXPECT_EQ(WorkspaceTree(), "B: #0 #1");
}

TEST_F(WorkspaceFile, Start_RemovesTheTemporaryFilesOfEndedProcessesOnly) {
    // Gives a process id that surely belonged to a process which has ended. The wait matters:
    // until the parent has collected it, an ended child still occupies its id and would look
    // alive.
    const pid_t ended = TestSupport::StartChildProcess([] {});
    ASSERT_EQ(TestSupport::WaitForChildProcess(ended), 0);
    const std::string dead = ".pl-tmp-" + std::to_string(ended) + "-Ab12Cd";
    // A running background export process keeps its own.
    const std::string live = ".pl-tmp-" + std::to_string(::getppid()) + "-Ab12Cd";
    // The left-over files lie in the data folder itself and in several folders below it, so a
    // clean-up of the top folder alone would fail here.
    const std::vector<std::string> left = {dead, "Image/" + dead + ".pli", "BatchTypes.spr/" + dead,
                                           "http/127.0.0.1-1/" + dead};
    for (const std::string& name : left)
        FileSystem::MakeDir(FileSystem::GetDir(FileSystem::Merge(GetDataFolder(), name.c_str())));
    for (const std::string& name : left)
        FileSystem::WriteFileAtomic(FileSystem::Merge(GetDataFolder(), name.c_str()), "x");
    FileSystem::WriteFileAtomic(FileSystem::Merge(GetDataFolder(), live.c_str()), "x");
    // A batch-types download that a kill interrupted.
    FileSystem::WriteFileAtomic(GetTemporaryBatchTypesFilePath(), "<BatchTypes>");
    FileSystem::MakeDir(GetDefaultProfilesFolder(GetTemporaryBatchTypesFilePath()));
    FileSystem::WriteFileAtomic(
        FileSystem::Merge(GetDefaultProfilesFolder(GetTemporaryBatchTypesFilePath()), u"7.prf"),
        "x");
    // Even when the workspace file does not load.
    WriteWorkspaceFile("<Workspace><Items>");
    // The workspace file written above is cut off. The clean-up of temporary files must not depend
    // on whether the tree could be read.
    Restart();
    for (const std::string& name : left)
        EXPECT_FALSE(FileSystem::Exists(FileSystem::Merge(GetDataFolder(), name.c_str()))) << name;
    EXPECT_TRUE(FileSystem::Exists(FileSystem::Merge(GetDataFolder(), live.c_str())));
    EXPECT_FALSE(FileSystem::Exists(GetTemporaryBatchTypesFilePath()));
    EXPECT_FALSE(FileSystem::Exists(GetDefaultProfilesFolder(GetTemporaryBatchTypesFilePath())));
}

// Plays the states in which a start can find an exported batch. A waiting or running task keeps
// the batch in Process; a readable result decides the stage; a lost task or a broken result file
// takes the batch back to esBefore with one warning.
TEST_F(WorkspaceFile, ExportResults_AreAppliedAtLoad) {
    struct {
        const char* Name;
        int Readable; // 0 missing, 1 readable, 2 unreadable, 3 task waits, 4 task runs
        CExportTaskFileContent Content;
        TExportStage Stage;
        bool StillPending;
        bool Warned;
    } cases[] = {
        {"success", 1, Result(true, u"/out/done"), esComplete, false, false},
        {"failure with resume data", 1, Result(false, u"/out/half"), esPartlyExported, false,
         false},
        {"task still waiting", 3, CExportTaskFileContent(), esProcess, true, false},
        {"task running", 4, CExportTaskFileContent(), esProcess, true, false},
        // Nobody has the task any more, nobody will report it.
        {"task lost", 0, CExportTaskFileContent(), esBefore, false, true},
        {"unreadable file", 2, CExportTaskFileContent(), esBefore, false, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StartWithoutBatches();
        CBatch& batch = AddBatch("B");
        AddPages(batch, 2);
        // The stage and the task id go together: a batch with a pending id that is not in Process
        // counts as damage when it is loaded.
        batch.SetExportStage(esProcess);
        int32_t id = Ws().NextTaskID();
        batch.AddExportTaskID(id);
        // Handed to the background process, which has not taken it yet.
        FileSystem::WriteFileAtomic(GetBatchXmlFilePath(id, true), "task");
        // These values are put into the content of each case but matter for the failed export
        // alone, where they must arrive in the record from which the export is resumed.
        c.Content.ItemToRemove = u"resume";
        c.Content.DestID = 4;
        // Index 1 is the second page. After loading, child 0 must be without the export mark and
        // child 1 must have it.
        c.Content.ExportedItemIndices.Set(1);
        // Saves the batch with its pending task and loads it again while the task file is still
        // waiting, so nothing is decided yet. Warnings of this start are dropped, and the count
        // below belongs to the second one.
        Restart();
        Warnings.Warnings.clear();
        // Renaming the file stands for a background process that has taken the task. Removing it
        // stands for a task that is gone from the queue, and what then counts is whether a result
        // file exists. In case 3 the file stays where it is.
        if (c.Readable == 4)
            FileSystem::Rename(GetBatchXmlFilePath(id, true), GetRunningTaskFilePath(id));
        else if (c.Readable != 3)
            FileSystem::Remove(GetBatchXmlFilePath(id, true));
        if (c.Readable == 1)
            TaskFiles.PutResult(id, c.Content);
        else if (c.Readable == 2)
            TaskFiles.PutUnreadableResult(id);
        Restart();
        CBatch* read = Ws().GetFirstBatch();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetExportStage(), c.Stage);
        EXPECT_EQ(read->GetExportTaskIDs().Contains(id), c.StillPending);
        // A result file is used up by the load, also when it could not be read; otherwise the same
        // warning would return at each start.
        EXPECT_FALSE(FileSystem::AccessFile(GetBatchXmlFilePath(id, false)));
        EXPECT_EQ(Warnings.Warnings.size(), c.Warned ? 1u : 0u);
        if (c.Stage == esComplete) {
            EXPECT_EQ(read->GetExportResult(), u"/out/done");
        }
        if (c.Stage == esPartlyExported) {
            ASSERT_EQ(read->GetPartlyExportTasks().Size(), 1);
            EXPECT_EQ(read->GetPartlyExportTasks()[0].ItemToRemove, u"resume");
            EXPECT_EQ(read->GetPartlyExportTasks()[0].DestID, 4);
            EXPECT_FALSE(read->GetChild(0)->IsExportedBy(id));
            EXPECT_TRUE(read->GetChild(1)->IsExportedBy(id));
        }
        // Keeps a result of this case from being readable in the next one.
        TaskFiles.Results.clear();
    }
}

TEST_F(WorkspaceFile, SeveralPendingIds_AreEachApplied) {
    Restart();
    CBatch& batch = AddBatch("B");
    AddPage(batch);
    // This earlier record decides the end of the test: when the last task fails, the batch goes
    // back to partly exported and not to esBefore.
    batch.AddPartlyExportTask(1, u"/earlier", {}, -1, {}, {}, etFolder, {});
    batch.SetExportStage(esProcess);
    for (int32_t id : {11, 12, 13}) {
        batch.AddExportTaskID(id);
        FileSystem::WriteFileAtomic(GetBatchXmlFilePath(id, true), "task");
    }
    Restart();
    // Tasks 11 and 12 are finished and their task files are gone, while 13 still has its file. The
    // next start must settle the first two and leave the third alone.
    FileSystem::Remove(GetBatchXmlFilePath(11, true));
    FileSystem::Remove(GetBatchXmlFilePath(12, true));
    TaskFiles.PutResult(11, Result(true, u"/out/a"));
    TaskFiles.PutUnreadableResult(12);
    Restart();
    CBatch* read = Ws().GetFirstBatch();
    // 13 has not reported yet: the batch stays in Process, waiting for it.
    EXPECT_EQ(read->GetExportTaskIDs(), VObj::CArray<int32_t>{13});
    EXPECT_EQ(read->GetExportStage(), esProcess);
    // The result of task 11 is stored at once, although the batch still waits for 13.
    EXPECT_EQ(read->GetExportResult(), u"/out/a");
    ASSERT_EQ(Warnings.Warnings.size(), 1u);
    // The single warning names the task whose result could not be read.
    EXPECT_NE(Warnings.Warnings[0].find("12"), std::string::npos);

    // The last one fails unreadably: back to the stage before the export,
    // which for a batch with records is partly exported.
    FileSystem::Remove(GetBatchXmlFilePath(13, true));
    TaskFiles.PutUnreadableResult(13);
    Restart();
    // The batch has to be fetched again, since the restart destroyed the tree that the old pointer
    // led into.
    read = Ws().GetFirstBatch();
    EXPECT_TRUE(read->GetExportTaskIDs().IsEmpty());
    EXPECT_EQ(read->GetExportStage(), esPartlyExported);
}

// The marker tells a start that the last run ended with a save. With it, the task files of the
// records are compared with the records; without it they are not looked at. Loading removes it, so
// a run that ends without saving leaves none behind.
TEST_F(WorkspaceFile, SaveMarker_LivesFromASaveToTheNextLoad) {
    Restart();
    CBatch& batch = AddBatch("B");
    AddPage(batch);
    batch.AddPartlyExportTask(5, u"/half", {}, -1, {}, {}, etFolder, {});
    batch.SetExportStage(esPartlyExported);
    EXPECT_FALSE(MarkerExists());
    // A save writes the marker and also a task file for the record of task 5. A start compares
    // that file with the record.
    Ws().Save();
    EXPECT_TRUE(MarkerExists());
    EXPECT_TRUE(FileSystem::AccessFile(GetBatchXmlFilePath(5, true)));

    // A load deletes the marker; the record's task file is still there, so
    // the record stands and the file goes.
    Restart();
    EXPECT_EQ(Ws().GetFirstBatch()->GetPartlyExportTasks().Size(), 1);
    EXPECT_FALSE(FileSystem::AccessFile(GetBatchXmlFilePath(5, true)));
    EXPECT_FALSE(MarkerExists());

    // A run that ended without saving (a second station reads the files as
    // a crash of the first leaves them) finds no marker: the task files are
    // not looked at, even when the record's file is gone.
    {
        // The first workspace is still running and its load has already removed the marker, so
        // this second one finds the folder in the state a crash would leave.
        CWorkspace crashed(&Owner, &Owner);
        Context.SetWorkspace(&crashed);
        crashed.Start();
        EXPECT_EQ(crashed.GetFirstBatch()->GetPartlyExportTasks().Size(), 1);
        EXPECT_EQ(crashed.GetFirstBatch()->GetExportStage(), esPartlyExported);
    }
    // The second workspace has been destroyed at the end of its block, and the context must not go
    // on pointing to it.
    Context.SetWorkspace(Workspace.get());

    // With the marker and the task file handed on (the background process
    // runs it), the record waits for its result.
    Stop();
    // Done after Stop, because the save at the end writes the task file that is renamed here.
    // Before the save, a new waiting file would have appeared next to the running one.
    FileSystem::Rename(GetBatchXmlFilePath(5, true), GetRunningTaskFilePath(5));
    Restart();
    // The record has turned back into a pending task: the batch is in Process and waits for id 5.
    EXPECT_EQ(Ws().GetFirstBatch()->GetExportStage(), esProcess);
    EXPECT_EQ(Ws().GetFirstBatch()->GetExportTaskIDs(), VObj::CArray<int32_t>{5});
}

// A file that can't be loaded is renamed and kept, the station starts empty, and page files stay
// as long as the kept file is there. The first text is cut off; the second is well-formed XML with
// a priority that doesn't exist.
TEST_F(WorkspaceFile, DamagedFile_IsKeptAsideAndNoPageFileIsLost) {
    for (const char* content :
         {"<Workspace><Items><Item Type=\"Batch\"><Name>B</Name>",
          "<Workspace><Items><Item Type=\"Batch\" Priority=\"Urgent\"><Name>B</Name>"
          "<Items><Item Type=\"Page\" Id=\"3\"/></Items></Item></Items></Workspace>"}) {
        SCOPED_TRACE(content);
        // Ends the workspace of the round before, whose save would otherwise overwrite the text
        // written below.
        Stop();
        WritePageFile(3, pfkOriginal);
        WriteWorkspaceFile(content);
        Warnings.Warnings.clear();
        Restart();
        EXPECT_EQ(Ws().GetFirstBatch(), nullptr);
        std::vector<CUnicodeString> kept =
            FileSystem::GetFilesInDir(GetDataFolder(), u"workspace-damaged-*.xml");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(FileSystem::ReadFileBytes(FileSystem::Merge(GetDataFolder(), kept[0])), content);
        ASSERT_EQ(Warnings.Warnings.size(), 1u);
        EXPECT_NE(Warnings.Warnings[0].find(kept[0].ToUtf8()), std::string::npos);
        EXPECT_TRUE(CWorkspace::HasKeptAsideWorkspaceFile());
        EXPECT_TRUE(PageFileExists(3, pfkOriginal));

        // Later starts delete nothing either while the kept file lies there.
        Restart();
        EXPECT_TRUE(PageFileExists(3, pfkOriginal));
        // The warning came with the start that set the file aside; starting again next to the kept
        // file adds none.
        EXPECT_TRUE(Warnings.Warnings.size() == 1u);

        // Once the operator took it away, the clean-up runs again.
        FileSystem::Remove(FileSystem::Merge(GetDataFolder(), kept[0]));
        Restart();
        // The new workspace has no page 3, so its file is now an ordinary orphan and goes.
        EXPECT_FALSE(PageFileExists(3, pfkOriginal));
    }
}

// Batch A is sound and waits for task 5, while batch B has a priority that doesn't exist. If
// results were applied while batches are being read, A would have used up its result file before B
// made the load fail.
TEST_F(WorkspaceFile, FileFailingHalfWay_TakesNoResultFile) {
    WritePageFile(3, pfkOriginal);
    TaskFiles.PutResult(5, Result(true, u"/out"));
    WriteWorkspaceFile("<Workspace><Items>"
                       "<Item Type=\"Batch\" ExportStage=\"Process\"><Name>A</Name>"
                       "<ExportTasks><ExportTask ID=\"5\"/></ExportTasks>"
                       "<Items><Item Type=\"Page\" Id=\"3\"/></Items></Item>"
                       "<Item Type=\"Batch\" Priority=\"Urgent\"><Name>B</Name></Item>"
                       "</Items></Workspace>");
    Restart();
    EXPECT_EQ(Ws().GetFirstBatch(), nullptr);
    EXPECT_TRUE(CWorkspace::HasKeptAsideWorkspaceFile());
    // The result waits for the kept file to be mended and loaded.
    EXPECT_TRUE(FileSystem::AccessFile(GetBatchXmlFilePath(5, false)));
}

// The name of the root element is not checked. The batch, the page and the task counter of 9 must
// come in as usual, and the file must not be set aside.
TEST_F(WorkspaceFile, RootOfAnotherName_IsLoadedAsWritten) {
    for (const char* root : {"workspace", "Other"}) {
        SCOPED_TRACE(root);
        Stop();
        WritePageFile(3, pfkOriginal);
        WriteWorkspaceFile("<" + std::string(root) +
                           " CurrentTaskID=\"9\"><Items><Item Type=\"Batch\"><Name>B</Name>"
                           "<Items><Item Type=\"Page\" Id=\"3\"/></Items></Item></Items></" +
                           root + ">");
        Restart();
        EXPECT_EQ(WorkspaceTree(), "B: #3");
        EXPECT_EQ(Ws().GetCurrentTaskID(), 9);
        EXPECT_TRUE(PageFileExists(3, pfkOriginal));
        EXPECT_TRUE(Warnings.Warnings.empty());
    }
}

// Page and raw image ids of 65536 and more, or below zero, make the whole file count as damaged
// instead of dropping the one page.
TEST_F(WorkspaceFile, IdsOutsideTheirRange_KeepTheFileAsideAndEveryPageFile) {
    for (const char* page : {"Id=\"65536\"", "Id=\"70000\"", "Id=\"-7\"", "Id=\"3\" RawId=\"-7\"",
                             "Id=\"3\" RawId=\"65536\""}) {
        SCOPED_TRACE(page);
        Stop();
        // In the first three rounds no page refers to 3.tif, so a normal clean-up would remove it.
        // It has to survive because a kept file is there.
        for (const char16_t* name : {u"3.tif", u"65536.tif", u"70000.tif", u"-7.tif"})
            FileSystem::WriteFileAtomic(FileSystem::Merge(GetDataFolder(), name), "page");
        WriteWorkspaceFile(std::string("<Workspace><Items><Item Type=\"Batch\"><Name>B</Name>"
                                       "<Items><Item Type=\"Page\" ") +
                           page + "/></Items></Item></Items></Workspace>");
        Warnings.Warnings.clear();
        Restart();
        EXPECT_EQ(Ws().GetFirstBatch(), nullptr);
        std::vector<CUnicodeString> kept =
            FileSystem::GetFilesInDir(GetDataFolder(), u"workspace-damaged-*.xml");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(Warnings.Warnings.size(), 1u);
        EXPECT_EQ(FilesIn(GetDataFolder()).count("3.tif"), 1u);
        // Takes the kept file away so that the next round again finds exactly one.
        FileSystem::Remove(FileSystem::Merge(GetDataFolder(), kept[0]));
    }
}

// Like the test with the file that fails half way, but here the damage is a contradiction inside a
// later batch. The first batch has both a pending result and a record with a task file, and
// neither may be touched by the failed load.
TEST_F(WorkspaceFile, LaterBatchFailingAfterItsRead_TakesNoResultOrTaskFile) {
    Restart();
    CBatch& batch = AddBatch("A");
    AddPage(batch);
    batch.AddPartlyExportTask(7, u"/half", {}, -1, {}, {}, etFolder, {});
    batch.SetExportStage(esProcess);
    batch.AddExportTaskID(5);
    Stop();
    // Makes sure that the save left the marker and the task file; without them the checks at the
    // end would prove nothing.
    ASSERT_TRUE(MarkerExists());
    ASSERT_TRUE(FileSystem::AccessFile(GetBatchXmlFilePath(7, true)));
    TaskFiles.PutResult(5, Result(true, u"/out"));
    // A second batch that waits for a task although it is not being
    // exported: the file is damaged.
    std::string text = FileSystem::ReadFileBytes(CWorkspace::GetWorkspaceFilePath());
    // The last closing tag belongs to the outer list, as the list of batch A is closed before it.
    // Inserting here makes B a batch next to A and not an item inside it.
    size_t end = text.rfind("</Items>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, "<Item Type=\"Batch\"><Name>B</Name>"
                     "<ExportTasks><ExportTask ID=\"6\"/></ExportTasks></Item>");
    WriteWorkspaceFile(text);

    Restart();
    EXPECT_EQ(Ws().GetFirstBatch(), nullptr);
    EXPECT_TRUE(CWorkspace::HasKeptAsideWorkspaceFile());
    // The result, the task file and the marker are still there, so a mended workspace file can
    // later be loaded as if this start had not taken place.
    EXPECT_TRUE(FileSystem::AccessFile(GetBatchXmlFilePath(5, false)));
    EXPECT_TRUE(FileSystem::AccessFile(GetBatchXmlFilePath(7, true)));
    EXPECT_TRUE(MarkerExists());
}

// Moves a clock of its own to test when changes are saved by themselves: after two quiet seconds,
// with changes that keep coming putting it off for a limited time.
TEST_F(WorkspaceFile, IdleSave_WaitsForTheChangesToRest) {
    // Static, so that the clock function can read it without capturing anything.
    static CIdleSave::TTimePoint now{};
    auto clock = [] { return now; };
    Restart();
    Ws().GetIdleSave().SetClock(clock);
    using std::chrono::milliseconds;
    // Sets the starting point: time moves on by a minute and the present state counts as saved at
    // that moment.
    now += milliseconds(60000);
    Ws().GetIdleSave().MarkSaved();

    AddBatch("B");
    EXPECT_TRUE(Ws().HasUnsavedChanges());
    // 1.5 seconds of rest are too few, since two are needed.
    now += milliseconds(1500);
    EXPECT_FALSE(Ws().SaveWhenIdle());
    // Changes every second put it off, but not beyond the longest delay.
    for (int i = 0; i < 8; ++i) {
        // In each round the newest change is one second old when the save is tried. After eight
        // rounds the first change is 9.5 seconds old and there has still been no save.
        AddPage(*Ws().GetFirstBatch());
        now += milliseconds(1000);
        EXPECT_FALSE(Ws().SaveWhenIdle()) << i;
    }
    // The first change is now 10.5 seconds old and the newest two. A save is due, but a busy owner
    // holds it back until it is free.
    now += milliseconds(1000);
    Owner.Busy = true;
    EXPECT_FALSE(Ws().SaveWhenIdle());
    Owner.Busy = false;
    EXPECT_TRUE(Ws().SaveWhenIdle());
    EXPECT_FALSE(Ws().HasUnsavedChanges());
    EXPECT_TRUE(MarkerExists());
    // Nothing has changed since the save, so there is nothing to do.
    EXPECT_FALSE(Ws().SaveWhenIdle());

    // After a quiet two seconds.
    Ws().GetFirstBatch()->Rename(u"C");
    now += milliseconds(2000);
    EXPECT_TRUE(Ws().SaveWhenIdle());

    // A failing save is shown once and tried again later.
    Ws().GetFirstBatch()->Rename(u"D");
    // A folder in the place of the workspace file makes the save fail. The change stays unsaved,
    // so it is tried again once the folder is gone.
    FileSystem::Remove(CWorkspace::GetWorkspaceFilePath());
    FileSystem::MakeDir(CWorkspace::GetWorkspaceFilePath());
    for (int i = 0; i < 2; ++i) {
        now += milliseconds(2000);
        EXPECT_FALSE(Ws().SaveWhenIdle());
    }
    // Two attempts failed, yet the operator was told once.
    EXPECT_EQ(Warnings.Warnings.size(), 1u);
    FileSystem::DelTree(CWorkspace::GetWorkspaceFilePath());
    now += milliseconds(2000);
    EXPECT_TRUE(Ws().SaveWhenIdle());
    Ws().GetIdleSave().SetClock(nullptr);
}

// When the folder of an earlier installation is found, the operator is asked whether to take it
// over. The test answers no first and yes later, and checks that the old folder is read but left
// as it is.
TEST_F(WorkspaceFile, PreviousInstallation_IsImportedOnYes) {
    CUnicodeString oldFolder = GetPreviousInstallationPath(GetDataFolder());
    ASSERT_NE(oldFolder, GetDataFolder());
    MakeStationFolder(oldFolder);
    FileSystem::WriteFileAtomic(FileSystem::Merge(oldFolder, u"5.tif"), "old page");
    MakeStationFolder(FileSystem::Merge(oldFolder, u"Profiles"));
    FileSystem::WriteFileAtomic(FileSystem::Merge(oldFolder, u"Profiles/4.prf"), "profile");
    // The old batch is in Process and waits for task 29, and the profile has the id 4. Both get
    // special treatment during the import, as the checks below show.
    FileSystem::WriteFileAtomic(
        FileSystem::Merge(oldFolder, WorkspaceFileName),
        "<Workspace CurrentTaskID=\"30\"><ScanProfiles><Profile ID=\"4\" SourceType=\"Twain\">"
        "<SourceName>Old scanner</SourceName><Name>Old profile</Name></Profile></ScanProfiles>"
        "<Items><Item Type=\"Batch\" ExportStage=\"Process\"><Name>Old batch</Name>"
        "<ExportTasks><ExportTask ID=\"29\"/></ExportTasks>"
        "<Items><Item Type=\"Page\" Id=\"5\"/></Items></Item></Items></Workspace>");
    {
        // Settings go to whatever root is set. It is switched to the old installation for two
        // values and must be put back, or the station itself would read and write there.
        CUnicodeString root = VObj::GetSetupRoot();
        VObj::SetSetupRoot(GetPreviousInstallationPath(root));
        VObj::CSetup<int32_t>(u"ScanSection\\Frames\\ScanToolBar", u"ZRExport", 40012).Set(40013);
        VObj::CSetup<CUnicodeString>(u"Shell\\Batch", u"BatchNamingSchema", {}).Set(u"Old <N>");
        VObj::SetSetupRoot(root);
    }

    // No: nothing is taken, the old files stay.
    Owner.YesNoAnswer = false;
    Restart();
    EXPECT_EQ(Owner.Questions.size(), 1u);
    EXPECT_EQ(Ws().GetFirstBatch(), nullptr);
    EXPECT_EQ(Ws().GetBatchTypes().GetAt(0)->ExportType, etHL);
    EXPECT_FALSE(PageFileExists(5, pfkOriginal));

    // Yes, at a start without workspace and batch-types file.
    Workspace.reset();
    for (const char16_t* name : {WorkspaceFileName, BatchTypesFileName})
        FileSystem::Remove(FileSystem::Merge(GetDataFolder(), name));
    Owner.YesNoAnswer = true;
    Restart();
    ASSERT_NE(Ws().GetFirstBatch(), nullptr);
    CBatch& batch = *Ws().GetFirstBatch();
    EXPECT_EQ(batch.GetName(), u"Old batch");
    // The task of the old installation is not waited for: the batch is back before its export and
    // has no pending id.
    EXPECT_EQ(batch.GetExportStage(), esBefore);
    EXPECT_TRUE(batch.GetExportTaskIDs().IsEmpty());
    EXPECT_EQ(Tree(batch), "#5");
    EXPECT_TRUE(PageFileExists(5, pfkOriginal));
    EXPECT_EQ(Ws().GetCurrentTaskID(), 30);
    const CBatchTypeCollection& types = Ws().GetBatchTypes();
    EXPECT_EQ(types.GetAt(0)->ExportType, etFTP);
    ASSERT_EQ(types.GetCount(), 2);
    EXPECT_EQ(types.GetAt(1)->Name, u"Old profile");
    EXPECT_EQ(types.GetAt(1)->ScanSourceOptions.SourceName, u"Old scanner");
    EXPECT_EQ(types.GetAt(1)->SeparationOptions.BatchNamingSchema, u"Old <N>");
    // The profile has become a batch type and its file was stored under an id given by this
    // station. The id is therefore read from the type, and the content "profile" proves that the
    // right file was copied.
    int32_t newId = types.GetAt(1)->ScanSourceOptions.ScanID;
    ASSERT_NE(newId, -1);
    EXPECT_EQ(FileSystem::ReadFileBytes(GetScanProfilePath(newId, false, {})), "profile");
    EXPECT_TRUE(FileSystem::AccessFile(FileSystem::Merge(oldFolder, u"5.tif")));

    // The next start finds the station's own workspace and asks nothing.
    Owner.Questions.clear();
    Restart();
    EXPECT_TRUE(Owner.Questions.empty());
    EXPECT_EQ(WorkspaceTree(), "Old batch: #5");
}

// Stands in for the download from a server: it notes the requested address and copies a local file
// to the target. It registers itself when constructed and puts the former downloader back when
// destroyed, so it must live for as long as types are refreshed in the test.
class CFakeDownloader : public IBatchTypesDownloader {
public:
    CFakeDownloader() : m_previous(SetBatchTypesDownloader(this)) {}
    ~CFakeDownloader() override { SetBatchTypesDownloader(m_previous); }
    void DownloadBatchTypesFromServer(const CUnicodeString& remote,
                                      const CUnicodeString& local) override {
        Remotes.push_back(remote.ToUtf8());
        FileSystem::Copy(Source, local);
    }
    std::vector<std::string> Remotes;
    CUnicodeString Source;

private:
    IBatchTypesDownloader* m_previous;
};

class BatchTypeRefresh : public WorkspaceFile {
protected:
    // A batch-types file elsewhere with two types, one named like a type
    // of the station.
    CUnicodeString WriteCentralFile(const char16_t* password = NotProtectedPassword) {
        CUnicodeString path = m_root.File(u"central/BatchTypes.xml");
        MakeStationFolder(FileSystem::GetDir(path));
        CBatchTypeCollection central;
        // The default type goes in first and takes index 0, so "Invoices" is at 1 and "Letters" at
        // 2 after a refresh.
        central.InsertDefaultBatchType(std::make_unique<CBatchType>());
        for (const char16_t* name : {u"Invoices", u"Letters"}) {
            auto type = std::make_unique<CBatchType>();
            type->Name = name;
            central.Add(std::move(type), false);
        }
        central.SetPassword(password);
        central.Save(path, nullptr, {});
        return path;
    }
    static void SetSetting(const char16_t* section, const char16_t* name,
                           const CUnicodeString& value) {
        VObj::CSetup<CUnicodeString>(section, name, {}).Set(value);
    }
};

// A refresh replaces the whole list instead of merging it: "Old" disappears, "Letters" exists
// once, and the password of the new file, here none, takes the place of the station's.
TEST_F(BatchTypeRefresh, FromTheAutoImportFile_ReplacesTheTypes) {
    Restart();
    AddType(u"Letters");
    CBatchType& gone = AddType(u"Old");
    CBatch& batch = AddBatch("B");
    batch.ChangeType(gone.UID, nullptr);
    // Selecting the batch makes its type the current one. Both the batch and the current type thus
    // point to a type that is about to vanish.
    Ws().SelectItem(&batch, false, false);
    Ws().GetBatchTypes().SetPassword(u"p");
    Ws().SetBatchTypesPassword(u"p");

    // With no path set there is nothing to refresh from, which gives false and no message.
    EXPECT_FALSE(Ws().RefreshBatchTypes());
    SetSetting(u"Shell", u"BatchTypesAutoImportPath", WriteCentralFile());
    int bandUpdates = Owner.BatchTypeBandUpdates;
    EXPECT_TRUE(Ws().RefreshBatchTypes());
    const CBatchTypeCollection& types = Ws().GetBatchTypes();
    // The default type and the two of the central file.
    ASSERT_EQ(types.GetCount(), 3);
    EXPECT_EQ(types.GetAt(1)->Name, u"Invoices");
    EXPECT_EQ(types.GetAt(2)->Name, u"Letters");
    // The batch's type is gone: it counts as of the default type.
    EXPECT_EQ(batch.GetTypeUID(false), u"");
    EXPECT_EQ(Ws().GetCurrentBatchTypeUID(), u"");
    EXPECT_FALSE(types.IsPasswordProtected());
    EXPECT_GT(Owner.BatchTypeBandUpdates, bandUpdates);
    EXPECT_TRUE(Warnings.MessageBoxes.empty());
    EXPECT_EQ(Owner.MaxWaitCursorDepth, 1);

    // The refreshed types are the station's own at the next start.
    Restart();
    EXPECT_EQ(Ws().GetBatchTypes().GetCount(), 3);
}

// A missing file, a cut-off file and a server without an address each give false and one message
// box. The station's types must be as before after the three attempts.
TEST_F(BatchTypeRefresh, Failures_LeaveTheTypesAlone) {
    Restart();
    AddType(u"Mine");
    SetSetting(u"Shell", u"BatchTypesAutoImportPath", m_root.File(u"missing.xml"));
    EXPECT_FALSE(Ws().RefreshBatchTypes());
    ASSERT_EQ(Warnings.MessageBoxes.size(), 1u);
    EXPECT_NE(Warnings.MessageBoxes[0].find("missing.xml"), std::string::npos);

    m_root.Write(u"bad.xml", "<BatchTypes>");
    SetSetting(u"Shell", u"BatchTypesAutoImportPath", m_root.File(u"bad.xml"));
    EXPECT_FALSE(Ws().RefreshBatchTypes());
    EXPECT_EQ(Warnings.MessageBoxes.size(), 2u);

    // From the server with no server named anywhere.
    Owner.UpdateBatchTypes = true;
    EXPECT_FALSE(Ws().RefreshBatchTypes());
    ASSERT_EQ(Warnings.MessageBoxes.size(), 3u);
    EXPECT_NE(Warnings.MessageBoxes[2].find("capture server"), std::string::npos);
    // The default type and "Mine" are still there, so a failed attempt did not empty the list
    // first.
    ASSERT_EQ(Ws().GetBatchTypes().GetCount(), 2);
    EXPECT_EQ(Ws().GetBatchTypes().GetAt(1)->Name, u"Mine");
}

// Shows that the server is used when the owner asks for it, although an import file is set as
// well, and how the address of the types is put together.
TEST_F(BatchTypeRefresh, FromTheServer_WinsOverTheFileAndFindsItsAddress) {
    Restart();
    CFakeDownloader downloader;
    downloader.Source = WriteCentralFile(u"locked");
    // This file doesn't exist. Reading it would bring up a message box, and the last check wants
    // none.
    SetSetting(u"Shell", u"BatchTypesAutoImportPath", m_root.File(u"never-read.xml"));
    Owner.UpdateBatchTypes = true;
    // Without a source of its own the address is that of the log server with the file name
    // BatchTypes.xml added. A source that already names a file is used unchanged, and a source
    // that is just a host gets the file name added.
    struct {
        const char16_t* Source; // null: the default
        const char16_t* LogServer;
        const char* Remote;
    } cases[] = {
        {nullptr, u"https://log.example", "https://log.example/BatchTypes.xml"},
        {u"https://types.example/store/Types.xml", u"", "https://types.example/store/Types.xml"},
        {u"https://types.example", u"https://log.example", "https://types.example/BatchTypes.xml"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Remote);
        // The source is set and not reset between cases, so the case that relies on the default
        // has to stay first.
        if (c.Source)
            Owner.BatchTypesSource = c.Source;
        SetSetting(u"Shell", u"LogServer", c.LogServer);
        downloader.Remotes.clear();
        ASSERT_TRUE(Ws().RefreshBatchTypes());
        EXPECT_EQ(downloader.Remotes, std::vector<std::string>{c.Remote});
        EXPECT_TRUE(Ws().GetBatchTypes().IsPasswordProtected());
        // The downloaded types bring their own password, which this station has not entered, so
        // they are locked at once.
        EXPECT_TRUE(Ws().AreBatchTypesLocked());
    }
    // The download goes to a temporary file first, and that file must be gone after a successful
    // refresh.
    EXPECT_FALSE(FileSystem::AccessFile(GetTemporaryBatchTypesFilePath()));
    EXPECT_TRUE(Warnings.MessageBoxes.empty());
}

} // namespace

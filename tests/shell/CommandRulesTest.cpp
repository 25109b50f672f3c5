/*
 * Checks which commands of the main window are enabled or ticked in which situation, and that
 * commands which no longer apply do nothing. The table-driven part builds a small batch, brings it
 * into one named state through Enter and compares the answer for one command with the row. The
 * remaining tests look at several commands at once: rules that must agree, stale commands, the
 * state during an export, and the mapping of command numbers to operations, scales and export
 * types.
 */
#include "shell/CommandHelpers.h"
#include "shell/CommandsFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The states of the station the rules are read in.
enum TState {
    stNothing,            // nothing selected, no current batch
    stBatch,              // the batch (document "D" of three pages, a loose page) selected
    stTwoPages,           // the first two pages of "D"
    stAllPagesOfDocument, // all three pages of "D"
    stFirstPage,          // the batch's first page alone
    stLastPage,           // the batch's last page alone
    stDocument,           // "D"
    stScanRunning,        // as stBatch, a scan runs
    stLocked,             // as stBatch, batch types locked, the default type current
    stLockedOwnFolder,    // as stBatch, locked, a current type exporting to a folder itself
    stTaskBatch,          // a batch of a capture-server task current
    stExporting,          // the batch in stage Process
    stPartly,             // the batch partly exported
    stRescanServer,       // as stBatch, a rescan server set
    stTinyScale,          // as stBatch, scale Tiny
    stToolActive,         // as stFirstPage, the crop tool active
    stClipboardFiles,     // as stBatch, another program offers files
    stCopiedDocsOnPage,   // documents copied, a page of a document selected
    stCopiedDocsOnBatch,  // documents copied, the batch selected
};

// One row of the table: in this state the command gives this answer. Checked may be left out for
// commands that carry no tick. Rows for the same command in different states belong together,
// since the contrast shows the rule: making a new batch is refused in stLocked and allowed in
// stLockedOwnFolder.
struct CRuleCase {
    TState State;
    int Command;
    bool Enabled;
    bool Checked = false;
};

// The test framework finds this by the argument type and uses it to describe a failing row;
// without it the row would be printed as bare bytes.
void PrintTo(const CRuleCase& c, std::ostream* os) {
    *os << "state " << c.State << ", command " << c.Command;
}

class CommandRulesTest : public CCommandsFixture, public ::testing::WithParamInterface<CRuleCase> {
protected:
    // Pages are added in order, so the batch holds the three pages of the document followed by the
    // loose one. Enter relies on this: the first page belongs to the document and the last page
    // does not.
    void SetUp() override {
        CCommandsFixture::SetUp();
        Document = &DocumentWithPages("D", 3);
        PageWith(Grey(20, 20));
    }

    // Expects the batch just as SetUp left it and is called once per test. It changes settings,
    // selection and export stage without putting them back, so two states cannot be entered one
    // after the other.
    void Enter(TState state) {
        CPage* first = B->GetFirstPage();
        switch (state) {
        case stNothing:
            Ws().ClearSelection();
            Ws().SetCurrentBatch(nullptr);
            break;
        case stBatch:
        case stScanRunning:
        case stRescanServer:
        case stTinyScale:
        case stClipboardFiles:
            // These states share the selected batch and differ from stBatch in one respect, so a
            // changed answer can be put down to that one thing.
            Select(*B);
            Scan.Busy = state == stScanRunning;
            if (state == stRescanServer)
                Settings.RescanTaskServer = u"http://server";
            // Tiny is the end of the scale: zooming out is refused there while zooming in still
            // works.
            if (state == stTinyScale)
                Settings.ThumbnailScale = tsTiny;
            if (state == stClipboardFiles)
                Frame.ClipboardFiles.Add(u"/tmp/a.tif");
            break;
        case stTwoPages:
            Select(*first);
            // The second argument adds to the selection instead of replacing it. Two of three
            // pages can be regrouped, whereas all three, the next state, cannot.
            Select(*first->Next(), true);
            break;
        case stAllPagesOfDocument:
            Select(*first);
            Select(*first->Next(), true);
            Select(*first->Next()->Next(), true);
            break;
        case stFirstPage:
        case stToolActive:
            // A single page is what the crop tool needs; with two pages selected it is disabled.
            // At this end of the batch there is a next page but no previous one.
            Select(*first);
            if (state == stToolActive)
                Frame.Tool = Resources::ID_PL_CROP_TOOL;
            break;
        case stLastPage:
            Select(*B->GetLastPage());
            break;
        case stDocument:
            // Selecting the document is not the same as selecting its pages: regrouping documents
            // is allowed, but rotating or changing the resolution is not.
            Select(*Document);
            break;
        case stLocked:
        case stLockedOwnFolder:
            // With types locked and the default type current, new batches, scanning and export to
            // a folder are all refused.
            Station.BatchTypesLocked = true;
            Select(*B);
            if (state == stLockedOwnFolder) {
                // A current type with its own export options lifts part of the lock. New batches
                // and export to a folder are allowed again, but export to FTP stays refused
                // because the type names a folder, and the general export options are disabled.
                CBatchType& type = AddCurrentType(u"Own");
                type.UseTypeExportOptions = true;
                type.ExportType = etFolder;
            }
            break;
        case stTaskBatch: {
            CBatch* task =
                Ws().NewBatch(B, {}, 17, &NoParams, u"Task", std::nullopt, nullptr, true);
            // The third argument puts the page into the task's batch; left out, as in SetUp, it
            // would go into the fixture's own. For such a batch plain export is enabled and export
            // to a folder is not.
            PageWith(Grey(20, 20), pfkImage, task);
            Select(*task);
            break;
        }
        case stExporting:
        case stPartly:
            // The two stages enable different commands: a batch in process can have its export
            // cancelled, a partly exported one can be sent.
            B->SetExportStage(state == stExporting ? esProcess : esPartlyExported);
            Select(*B);
            break;
        case stCopiedDocsOnPage:
        case stCopiedDocsOnBatch:
            Select(*Document);
            Ws().CopyItems();
            // Copies first and moves the selection afterwards, because the answer for paste
            // depends on the target: copied documents fit into a batch but not onto a page. The
            // cast gives both branches of the choice one common type.
            Select(state == stCopiedDocsOnPage ? static_cast<CWorkspaceItem&>(*first) : *B);
            break;
        }
    }

    CDocument* Document = nullptr;
    // Passed by address when the task's batch is made, so it is a member and lives as long as the
    // test.
    CRegistrationParams NoParams;
};

TEST_P(CommandRulesTest, GetState_InState_AnswersTheRule) {
    const CRuleCase& c = GetParam();
    Enter(c.State);
    const CCommandState state = State(c.Command);
    EXPECT_EQ(state.Enabled, c.Enabled);
    EXPECT_EQ(state.Checked, c.Checked);
}

// clang-format off
const CRuleCase RuleCases[] = {
    {stNothing, Resources::ID_PL_NEW_BATCH, true},
    {stLocked, Resources::ID_PL_NEW_BATCH, false},
    {stLockedOwnFolder, Resources::ID_PL_NEW_BATCH, true},
    {stBatch, Resources::ID_PL_IMPORT_IMAGES, true},
    {stScanRunning, Resources::ID_PL_IMPORT_IMAGES, false},
    {stTwoPages, Resources::ID_PL_IMPORT_IMAGES, false},
    {stTwoPages, Resources::ID_PL_REGROUP_PAGES, true},
    {stAllPagesOfDocument, Resources::ID_PL_REGROUP_PAGES, false},
    {stDocument, Resources::ID_PL_REGROUP_PAGES, false},
    {stDocument, Resources::ID_PL_REGROUP_DOCUMENTS, true},
    {stTwoPages, Resources::ID_PL_REGROUP_DOCUMENTS, false},
    {stNothing, Resources::ID_EDIT_CLEAR, false},
    {stTwoPages, Resources::ID_EDIT_CLEAR, true},
    {stBatch, Resources::ID_PL_BATCH_TYPES, true},
    {stScanRunning, Resources::ID_PL_BATCH_TYPES, false},
    {stBatch, Resources::ID_PL_BATCH_TYPE_PROPERTIES, false},
    {stLockedOwnFolder, Resources::ID_PL_BATCH_TYPE_PROPERTIES, true},
    {stBatch, Resources::ID_PL_BATCH_TYPE_FILTER, false},
    {stLockedOwnFolder, Resources::ID_PL_BATCH_TYPE_FILTER, true},
    {stBatch, Resources::ID_PL_RESCAN_TASK, false},
    {stRescanServer, Resources::ID_PL_RESCAN_TASK, true},
    {stBatch, Resources::ID_PL_SCAN, true},
    {stScanRunning, Resources::ID_PL_SCAN, false},
    {stLocked, Resources::ID_PL_SCAN, false},
    {stBatch, Resources::ID_PL_SCAN_WITH_SOURCE_CHOICE, true},
    {stLockedOwnFolder, Resources::ID_PL_SCAN_WITH_SOURCE_CHOICE, false},
    {stBatch, Resources::ID_PL_INSERT_SCAN, true},
    {stTwoPages, Resources::ID_PL_INSERT_SCAN, false},
    {stTwoPages, Resources::ID_PL_SCAN_SELECTED_PAGES, true},
    {stBatch, Resources::ID_PL_SCAN_SELECTED_PAGES, false},
    {stBatch, Resources::ID_PL_STOP_SCANNING, false},
    {stScanRunning, Resources::ID_PL_STOP_SCANNING, true},
    {stBatch, Resources::ID_PL_EXPORT_OPTIONS, true},
    {stLockedOwnFolder, Resources::ID_PL_EXPORT_OPTIONS, false},
    {stBatch, Resources::ID_PL_EXPORT_TO_FOLDER, true},
    {stNothing, Resources::ID_PL_EXPORT_TO_FOLDER, false},
    {stLocked, Resources::ID_PL_EXPORT_TO_FOLDER, false},
    {stLockedOwnFolder, Resources::ID_PL_EXPORT_TO_FOLDER, true},
    {stLockedOwnFolder, Resources::ID_PL_EXPORT_TO_FTP, false},
    {stLockedOwnFolder, Resources::ID_PL_EXPORT_TO_HOLLINDER, false},
    {stLockedOwnFolder, Resources::ID_PL_EXPORT, true},
    {stBatch, Resources::ID_PL_EXPORT_TO_FTP, true},
    {stTaskBatch, Resources::ID_PL_EXPORT_TO_HOLLINDER, true},
    {stTaskBatch, Resources::ID_PL_EXPORT_TO_FOLDER, false},
    {stTaskBatch, Resources::ID_PL_EXPORT, true},
    {stBatch, Resources::ID_PL_EXPORT, true},
    {stNothing, Resources::ID_PL_EXPORT, false},
    {stExporting, Resources::ID_PL_CANCEL_EXPORT, true},
    {stBatch, Resources::ID_PL_CANCEL_EXPORT, false},
    {stPartly, Resources::ID_PL_SEND_BATCH, true},
    {stBatch, Resources::ID_PL_SEND_BATCH, false},
    {stBatch, Resources::ID_PL_REMOVE_EMPTY_PAGES, true},
    {stNothing, Resources::ID_PL_SEPARATE_DOCUMENTS, false},
    {stLocked, Resources::ID_PL_SEPARATE_DOCUMENTS, false},
    {stNothing, Resources::ID_PL_OPTIONS, true},
    {stNothing, Resources::ID_PL_BATCH_LIST, true, true},
    {stNothing, Resources::ID_PL_SCAN_EXPORT_TOOLBAR, true, true},
    {stNothing, Resources::ID_PL_PAGE_VIEW_TOOLBAR, true, false},
    {stNothing, Resources::ID_PL_STATUS_BAR, true, true},
    {stBatch, Resources::ID_PL_ZOOM_IN, true},
    {stBatch, Resources::ID_PL_ZOOM_OUT, true},
    {stTinyScale, Resources::ID_PL_ZOOM_OUT, false},
    {stTinyScale, Resources::ID_PL_ZOOM_IN, true},
    {stBatch, Resources::ID_PL_SCALE_SMALL, true, true},
    {stBatch, Resources::ID_PL_SCALE_TINY, true, false},
    {stTinyScale, Resources::ID_PL_SCALE_TINY, true, true},
    {stNothing, Resources::ID_PL_PREVIOUS_PAGE, false},
    {stBatch, Resources::ID_PL_PREVIOUS_PAGE, true},
    {stFirstPage, Resources::ID_PL_PREVIOUS_PAGE, false},
    {stFirstPage, Resources::ID_PL_NEXT_PAGE, true},
    {stLastPage, Resources::ID_PL_NEXT_PAGE, false},
    {stTwoPages, Resources::ID_PL_NEXT_PAGE, true},
    {stNothing, Resources::ID_EDIT_SELECT_ALL, false},
    {stTwoPages, Resources::ID_EDIT_SELECT_ALL, true},
    {stBatch, Resources::ID_PL_COLLAPSE_ALL, false},
    {stTwoPages, Resources::ID_PL_ROTATE_CLOCKWISE, true},
    {stTwoPages, Resources::ID_PL_DESPECKLE, true},
    {stDocument, Resources::ID_PL_ROTATE_CLOCKWISE, false},
    {stTwoPages, Resources::ID_PL_CHANGE_RESOLUTION, true},
    {stDocument, Resources::ID_PL_CHANGE_RESOLUTION, false},
    {stTwoPages, Resources::ID_PL_CROP_TOOL, false},
    {stFirstPage, Resources::ID_PL_CROP_TOOL, true},
    {stToolActive, Resources::ID_PL_CROP_TOOL, true, true},
    {stToolActive, Resources::ID_PL_ERASE_TOOL, true, false},
    {stBatch, Resources::ID_PL_PROPERTIES, true},
    {stTwoPages, Resources::ID_PL_PROPERTIES, false},
    {stBatch, Resources::ID_PL_RENAME, false},
    {stBatch, Resources::ID_EDIT_UNDO, true},
    {stBatch, Resources::ID_EDIT_REDO, false},
    {stTwoPages, Resources::ID_EDIT_CUT, true},
    {stDocument, Resources::ID_EDIT_COPY, true},
    {stBatch, Resources::ID_EDIT_COPY, false},
    {stBatch, Resources::ID_EDIT_PASTE, false},
    {stClipboardFiles, Resources::ID_EDIT_PASTE, true},
    {stCopiedDocsOnPage, Resources::ID_EDIT_PASTE, false},
    {stCopiedDocsOnBatch, Resources::ID_EDIT_PASTE, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, CommandRulesTest, ::testing::ValuesIn(RuleCases),
                         [](const ::testing::TestParamInfo<CRuleCase>& info) {
                             // The row index keeps the names unique, as many commands occur in
                             // several rows. Names may contain nothing but letters, digits and
                             // underscores, so the parts are joined by an underscore.
                             return std::to_string(info.index) + "_" +
                                    std::to_string(info.param.Command);
                         });

class CommandTableTest : public CCommandsFixture {};

// Rules that share one handler are enabled and disabled together.
TEST_F(CommandTableTest, SharedRules_AnswerAlike) {
    CDocument& document = DocumentWithPages("D", 2);
    // Compares each command with the first of its group, not with a fixed answer: what the answer
    // should be is left to the table above. The plain numbers are page operations of the kind
    // PageCommandToOperation maps.
    const std::vector<std::vector<int>> groups = {
        {40044, 40045, 40046, 40047, 40048, 40050, 40051, 40052, 40053,
         Resources::ID_PL_CHANGE_RESOLUTION},
        {Resources::ID_PL_REMOVE_EMPTY_PAGES, Resources::ID_PL_SEPARATE_DOCUMENTS},
        {Resources::ID_EDIT_CUT, Resources::ID_EDIT_COPY},
    };
    // The batch, the document and a page are tried in turn, so a group must agree whether its
    // commands are enabled or not. The casts give the list a single element type.
    for (CWorkspaceItem* selected :
         {static_cast<CWorkspaceItem*>(B), static_cast<CWorkspaceItem*>(&document),
          static_cast<CWorkspaceItem*>(document.First())}) {
        Select(*selected);
        for (const std::vector<int>& group : groups)
            for (int command : group)
                EXPECT_EQ(State(command), State(group[0])) << command;
    }
    // Leaving the program is not among the commands handled here, and asking for its state gives
    // the default answer instead of an error.
    EXPECT_FALSE(CMainFrameCommands::Handles(Resources::ID_PL_EXIT));
    EXPECT_EQ(State(Resources::ID_PL_EXIT), CCommandState());
}

// A command chosen on a state that has changed since is dropped, never
// run into a broken invariant.
TEST_F(CommandTableTest, Run_OnStaleState_DropsTheCommand) {
    const int commands[] = {Resources::ID_PL_REGROUP_PAGES, Resources::ID_PL_REGROUP_DOCUMENTS,
                            Resources::ID_PL_CANCEL_EXPORT, Resources::ID_PL_SEND_BATCH,
                            Resources::ID_EDIT_UNDO,        Resources::ID_EDIT_REDO,
                            Resources::ID_EDIT_PASTE,       Resources::ID_PL_ROTATE_CLOCKWISE,
                            Resources::ID_EDIT_SELECT_ALL,  Resources::ID_PL_STOP_SCANNING,
                            Resources::ID_PL_CROP_TOOL,     Resources::ID_PL_PROPERTIES,
                            Resources::ID_PL_NEXT_PAGE,     Resources::ID_PL_EXPORT_TO_FOLDER};
    // Building the fixture's batch leaves something to undo, so the stack has to be emptied before
    // undo counts as stale. With no selection and no current batch the other commands lose their
    // object too.
    Ws().GetUndoStack().Clear();
    Ws().ClearSelection();
    Ws().SetCurrentBatch(nullptr);
    for (int command : commands) {
        // Both ways of starting a command must report that nothing was done, and the empty warning
        // list below shows that the operator is not bothered with it.
        EXPECT_FALSE(Commands->Run(command)) << command;
        EXPECT_FALSE(Commands->Execute(command)) << command;
    }
    EXPECT_TRUE(Warnings.Warnings.empty());
}

TEST_F(CommandTableTest, InStationExport_DisablesExportAndItsBatchProperties) {
    PageWith(Grey(20, 20));
    Select(*B);
    std::vector<bool> during;
    // The script is called from inside the export, the one moment at which the running state can
    // be observed. If it were not called, the vector would stay empty and the comparison below
    // would fail.
    Runs.Script = [&](ShellFakes::CRunCall&) {
        during = {IsEnabled(Resources::ID_PL_EXPORT_TO_FOLDER), IsEnabled(Resources::ID_PL_EXPORT),
                  IsEnabled(Resources::ID_PL_PROPERTIES)};
        return true;
    };
    Driver->ExportBatch(*B, {});
    EXPECT_EQ(during, (std::vector<bool>{false, false, false}));
    // The same batch is still selected, so the refusal during the export came from the export and
    // ended with it.
    EXPECT_TRUE(IsEnabled(Resources::ID_PL_PROPERTIES));
}

TEST_F(CommandTableTest, Helpers_MapCommands) {
    EXPECT_EQ(PageCommandToOperation(40044), poRotate90);
    EXPECT_EQ(PageCommandToOperation(40048), poFlip);
    EXPECT_EQ(PageCommandToOperation(40050), poInvert);
    EXPECT_EQ(PageCommandToOperation(40053), poDespeckle);
    // A tool is no page operation. Asking for one is a programming error and raises an internal
    // error instead of returning some default.
    EXPECT_THROW(PageCommandToOperation(Resources::ID_PL_CROP_TOOL), VObj::CInternalError);
    EXPECT_EQ(ZoomCommandToScale(Resources::ID_PL_SCALE_ZOOM), tsZoom);
    EXPECT_EQ(ZoomCommandToScale(Resources::ID_PL_SCALE_TINY), tsTiny);
    // Goes from type to command and back, which fails if two of these types share a command or if
    // the two mappings drift apart.
    for (TExportType type : {etFolder, etFTP, etHL, etGW})
        EXPECT_EQ(CommandToExportType(ExportTypeToCommand(type)), type);
}

} // namespace

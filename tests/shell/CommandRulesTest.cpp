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

struct CRuleCase {
    TState State;
    int Command;
    bool Enabled;
    bool Checked = false;
};

void PrintTo(const CRuleCase& c, std::ostream* os) {
    *os << "state " << c.State << ", command " << c.Command;
}

class CommandRulesTest : public CCommandsFixture, public ::testing::WithParamInterface<CRuleCase> {
protected:
    void SetUp() override {
        CCommandsFixture::SetUp();
        Document = &DocumentWithPages("D", 3);
        PageWith(Grey(20, 20));
    }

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
            Select(*B);
            Scan.Busy = state == stScanRunning;
            if (state == stRescanServer)
                Settings.RescanTaskServer = u"http://server";
            if (state == stTinyScale)
                Settings.ThumbnailScale = tsTiny;
            if (state == stClipboardFiles)
                Frame.ClipboardFiles.Add(u"/tmp/a.tif");
            break;
        case stTwoPages:
            Select(*first);
            Select(*first->Next(), true);
            break;
        case stAllPagesOfDocument:
            Select(*first);
            Select(*first->Next(), true);
            Select(*first->Next()->Next(), true);
            break;
        case stFirstPage:
        case stToolActive:
            Select(*first);
            if (state == stToolActive)
                Frame.Tool = Command::CropTool;
            break;
        case stLastPage:
            Select(*B->GetLastPage());
            break;
        case stDocument:
            Select(*Document);
            break;
        case stLocked:
        case stLockedOwnFolder:
            Station.BatchTypesLocked = true;
            Select(*B);
            if (state == stLockedOwnFolder) {
                CBatchType& type = AddCurrentType(u"Own");
                type.UseTypeExportOptions = true;
                type.ExportType = etFolder;
            }
            break;
        case stTaskBatch: {
            CBatch* task =
                Ws().NewBatch(B, {}, 17, &NoParams, u"Task", std::nullopt, nullptr, true);
            PageWith(Grey(20, 20), pfkImage, task);
            Select(*task);
            break;
        }
        case stExporting:
        case stPartly:
            B->SetExportStage(state == stExporting ? esProcess : esPartlyExported);
            Select(*B);
            break;
        case stCopiedDocsOnPage:
        case stCopiedDocsOnBatch:
            Select(*Document);
            Ws().CopyItems();
            Select(state == stCopiedDocsOnPage ? static_cast<CWorkspaceItem&>(*first) : *B);
            break;
        }
    }

    CDocument* Document = nullptr;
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
    {stNothing, Command::NewBatch, true},
    {stLocked, Command::NewBatch, false},
    {stLockedOwnFolder, Command::NewBatch, true},
    {stBatch, Command::ImportImages, true},
    {stScanRunning, Command::ImportImages, false},
    {stTwoPages, Command::ImportImages, false},
    {stTwoPages, Command::RegroupPages, true},
    {stAllPagesOfDocument, Command::RegroupPages, false},
    {stDocument, Command::RegroupPages, false},
    {stDocument, Command::RegroupDocuments, true},
    {stTwoPages, Command::RegroupDocuments, false},
    {stNothing, Command::Delete, false},
    {stTwoPages, Command::Delete, true},
    {stBatch, Command::BatchTypes, true},
    {stScanRunning, Command::BatchTypes, false},
    {stBatch, Command::BatchTypeProperties, false},
    {stLockedOwnFolder, Command::BatchTypeProperties, true},
    {stBatch, Command::BatchTypeFilter, false},
    {stLockedOwnFolder, Command::BatchTypeFilter, true},
    {stBatch, Command::RescanTask, false},
    {stRescanServer, Command::RescanTask, true},
    {stBatch, Command::Scan, true},
    {stScanRunning, Command::Scan, false},
    {stLocked, Command::Scan, false},
    {stBatch, Command::ScanWithSourceChoice, true},
    {stLockedOwnFolder, Command::ScanWithSourceChoice, false},
    {stBatch, Command::InsertScan, true},
    {stTwoPages, Command::InsertScan, false},
    {stTwoPages, Command::ScanForSelectedPages, true},
    {stBatch, Command::ScanForSelectedPages, false},
    {stBatch, Command::StopScanning, false},
    {stScanRunning, Command::StopScanning, true},
    {stBatch, Command::ExportOptions, true},
    {stLockedOwnFolder, Command::ExportOptions, false},
    {stBatch, Command::ExportToFolder, true},
    {stNothing, Command::ExportToFolder, false},
    {stLocked, Command::ExportToFolder, false},
    {stLockedOwnFolder, Command::ExportToFolder, true},
    {stLockedOwnFolder, Command::ExportToFtp, false},
    {stLockedOwnFolder, Command::ExportToHollinder, false},
    {stLockedOwnFolder, Command::Export, true},
    {stBatch, Command::ExportToFtp, true},
    {stTaskBatch, Command::ExportToHollinder, true},
    {stTaskBatch, Command::ExportToFolder, false},
    {stTaskBatch, Command::Export, true},
    {stBatch, Command::Export, true},
    {stNothing, Command::Export, false},
    {stExporting, Command::CancelExport, true},
    {stBatch, Command::CancelExport, false},
    {stPartly, Command::SendBatch, true},
    {stBatch, Command::SendBatch, false},
    {stBatch, Command::RemoveEmptyPages, true},
    {stNothing, Command::SeparateDocuments, false},
    {stLocked, Command::SeparateDocuments, false},
    {stNothing, Command::Options, true},
    {stNothing, Command::BatchList, true, true},
    {stNothing, Command::ScanExportToolBar, true, true},
    {stNothing, Command::PageViewToolBar, true, false},
    {stNothing, Command::StatusBar, true, true},
    {stBatch, Command::ZoomIn, true},
    {stBatch, Command::ZoomOut, true},
    {stTinyScale, Command::ZoomOut, false},
    {stTinyScale, Command::ZoomIn, true},
    {stBatch, Command::ScaleSmall, true, true},
    {stBatch, Command::ScaleTiny, true, false},
    {stTinyScale, Command::ScaleTiny, true, true},
    {stNothing, Command::PreviousPage, false},
    {stBatch, Command::PreviousPage, true},
    {stFirstPage, Command::PreviousPage, false},
    {stFirstPage, Command::NextPage, true},
    {stLastPage, Command::NextPage, false},
    {stTwoPages, Command::NextPage, true},
    {stNothing, Command::SelectAll, false},
    {stTwoPages, Command::SelectAll, true},
    {stBatch, Command::CollapseAll, false},
    {stTwoPages, Command::PageOperationFirst, true},
    {stTwoPages, Command::PageOperationLast, true},
    {stDocument, Command::PageOperationFirst, false},
    {stTwoPages, Command::ChangeResolution, true},
    {stDocument, Command::ChangeResolution, false},
    {stTwoPages, Command::CropTool, false},
    {stFirstPage, Command::CropTool, true},
    {stToolActive, Command::CropTool, true, true},
    {stToolActive, Command::EraseTool, true, false},
    {stBatch, Command::Properties, true},
    {stTwoPages, Command::Properties, false},
    {stBatch, Command::Rename, false},
    {stBatch, Command::Undo, true},
    {stBatch, Command::Redo, false},
    {stTwoPages, Command::Cut, true},
    {stDocument, Command::Copy, true},
    {stBatch, Command::Copy, false},
    {stBatch, Command::Paste, false},
    {stClipboardFiles, Command::Paste, true},
    {stCopiedDocsOnPage, Command::Paste, false},
    {stCopiedDocsOnBatch, Command::Paste, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, CommandRulesTest, ::testing::ValuesIn(RuleCases),
                         [](const ::testing::TestParamInfo<CRuleCase>& info) {
                             return std::to_string(info.index) + "_" +
                                    std::to_string(info.param.Command);
                         });

class CommandTableTest : public CCommandsFixture {};

// Rules that share one handler are enabled and disabled together.
TEST_F(CommandTableTest, SharedRules_AnswerAlike) {
    CDocument& document = DocumentWithPages("D", 2);
    const std::vector<std::vector<int>> groups = {
        {40044, 40045, 40046, 40047, 40048, 40050, 40051, 40052, 40053, Command::ChangeResolution},
        {Command::RemoveEmptyPages, Command::SeparateDocuments},
        {Command::Cut, Command::Copy},
    };
    for (CWorkspaceItem* selected :
         {static_cast<CWorkspaceItem*>(B), static_cast<CWorkspaceItem*>(&document),
          static_cast<CWorkspaceItem*>(document.First())}) {
        Select(*selected);
        for (const std::vector<int>& group : groups)
            for (int command : group)
                EXPECT_EQ(State(command), State(group[0])) << command;
    }
    EXPECT_FALSE(CMainFrameCommands::Handles(Command::Exit));
    EXPECT_EQ(State(Command::Exit), CCommandState());
}

// A command chosen on a state that has changed since is dropped, never
// run into a broken invariant.
TEST_F(CommandTableTest, Run_OnStaleState_DropsTheCommand) {
    const int commands[] = {Command::RegroupPages, Command::RegroupDocuments,
                            Command::CancelExport, Command::SendBatch,
                            Command::Undo,         Command::Redo,
                            Command::Paste,        Command::PageOperationFirst,
                            Command::SelectAll,    Command::StopScanning,
                            Command::CropTool,     Command::Properties,
                            Command::NextPage,     Command::ExportToFolder};
    Ws().GetUndoStack().Clear();
    Ws().ClearSelection();
    Ws().SetCurrentBatch(nullptr);
    for (int command : commands) {
        EXPECT_FALSE(Commands->Run(command)) << command;
        EXPECT_FALSE(Commands->Execute(command)) << command;
    }
    EXPECT_TRUE(Warnings.Warnings.empty());
}

TEST_F(CommandTableTest, InStationExport_DisablesExportAndItsBatchProperties) {
    PageWith(Grey(20, 20));
    Select(*B);
    std::vector<bool> during;
    Runs.Script = [&](ShellFakes::CRunCall&) {
        during = {IsEnabled(Command::ExportToFolder), IsEnabled(Command::Export),
                  IsEnabled(Command::Properties)};
        return true;
    };
    Driver->ExportBatch(*B, {});
    EXPECT_EQ(during, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(IsEnabled(Command::Properties));
}

TEST_F(CommandTableTest, Helpers_MapCommands) {
    EXPECT_EQ(PageCommandToOperation(40044), poRotate90);
    EXPECT_EQ(PageCommandToOperation(40048), poFlip);
    EXPECT_EQ(PageCommandToOperation(40050), poInvert);
    EXPECT_EQ(PageCommandToOperation(40053), poDespeckle);
    EXPECT_THROW(PageCommandToOperation(Command::CropTool), VObj::CInternalError);
    EXPECT_EQ(ZoomCommandToScale(Command::ScaleZoom), tsZoom);
    EXPECT_EQ(ZoomCommandToScale(Command::ScaleTiny), tsTiny);
    for (TExportType type : {etFolder, etFTP, etHL, etGW})
        EXPECT_EQ(CommandToExportType(ExportTypeToCommand(type)), type);
}

} // namespace

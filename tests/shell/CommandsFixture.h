/*
 * Lets menu commands run in a test without real windows, a scanner or a server. A test sets public
 * fields on the fakes, runs a command through Commands, then checks the workspace, the recorded
 * fields or the lines in the frame's log. The commands reach the fakes through what SetUp hands
 * them, and export work goes through Driver, which has fakes of its own. SetUp has to build the
 * driver before the commands, and TearDown drops them in the opposite order while the workspace
 * still stands.
 */
#pragma once

#include "intake/PageProcessCallback.h"
#include "resources/windows/CommandIds.h"
#include "shell/CaptureServerQueries.h"
#include "shell/CommandFrame.h"
#include "shell/MainFrameCommands.h"
#include "shell/ScanSupportLink.h"
#include "shell/ShellFakes.h"
#include "shell/ShellSettings.h"
#include "shell/StationStartup.h"
#include "workspace/BatchType.h"
#include "workspace/ExportOptions.h"
#include "workspace/PageImageFixture.h"
#include "workspace/RegistrationParam.h"
#include "workspace/ScanSourceOptions.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The main window as the commands see it: view state the test sets,
// actions and dialogs recorded as lines ("Redraw", "FolderOptions", ...),
// dialog answers from what the test set.
class CFakeCommandFrame : public ICommandFrame, public IPageProcessCallback {
public:
    bool IsBatchListShown() override { return BatchListShown; }
    bool HasBatchTree() override { return BatchTree; }
    bool IsBatchTreeFocused() override { return TreeFocused; }
    bool HasExpandedBatch() override { return ExpandedBatch; }
    bool CanRenameInTree() override { return CanRename; }
    bool IsBatchTypeFilterOn() override { return FilterOn; }
    bool HasPageView() override { return PageView; }
    int GetPageViewTool() override { return Tool; }
    // A fixed answer: ToggleBand only writes to the log, so a band reads the same before and after
    // it is toggled.
    bool IsBandVisible(int command) override {
        return command != Resources::ID_PL_PAGE_VIEW_TOOLBAR;
    }
    // Follows ClipboardFiles, so it turns false once TakeSystemClipboard has emptied that list.
    bool SystemClipboardHasFiles() override { return !ClipboardFiles.IsEmpty(); }
    bool IsShiftDown() override { return Shift; }
    bool IsModalWindowOpen() override { return ModalOpen; }
    bool AreViewsBusy() override { return false; }
    IPageProcessCallback& GetPageProcessCallback() override { return *this; }

    void ActivateFrame() override {}
    void BringModalWindowForward() override { Log.push_back("ModalForward"); }
    // Leaves no line in the log, so a test that compares the whole log need not expect redraws.
    void RedrawAll() override {}
    void CollapseAll() override { Log.push_back("CollapseAll"); }
    void BeginRename() override { Log.push_back("BeginRename"); }
    void ToggleBatchTypeFilter() override { Log.push_back("Filter"); }
    void ToggleBatchList() override { Log.push_back("BatchList"); }
    void ToggleBand(int command) override { Log.push_back("Band " + std::to_string(command)); }
    void ShowStatusBar(bool show) override {
        Log.push_back(show ? "StatusBar on" : "StatusBar off");
    }
    void Zoom(bool in) override { Log.push_back(in ? "ZoomIn" : "ZoomOut"); }
    void ApplyScale() override { Log.push_back("ApplyScale"); }
    // Stored instead of logged. GetPageViewTool hands the value back, so running a tool's command
    // a second time finds that tool already on.
    void SetPageViewTool(int command) override { Tool = command; }
    void UpdateBatchTypeBand() override { Log.push_back("BatchTypeBand"); }
    void UpdateExportAccelerator() override {}
    void UpdateToolbarButtons() override {}
    // Taking the clipboard over drops the files another program had put there. A later paste then
    // finds no system files and has to use the workspace's own clipboard.
    void TakeSystemClipboard() override {
        Log.push_back("TakeClipboard");
        ClipboardFiles.RemoveAll();
    }
    bool GetSystemClipboardFiles(VObj::CArray<VObj::CUnicodeString>& files) override {
        files = ClipboardFiles;
        return !files.IsEmpty();
    }

    // An empty ChosenFiles plays the cancelled dialog; DialogAnswer has no say here.
    bool ChooseImageFiles(VObj::CArray<VObj::CUnicodeString>& files) override {
        files = ChosenFiles;
        return !ChosenFiles.IsEmpty();
    }
    bool EditEmptyPageSettings(CEmptyPageDetectionOptions&) override {
        Log.push_back("EmptyPageSettings");
        return DialogAnswer;
    }
    bool ChooseResolution(int32_t& dpi) override {
        // Keeps the value the command offered before overwriting it, so a test can check the
        // proposal and the result apart. The chosen value is written even when DialogAnswer is
        // false, which shows whether the command ignores it after a cancel.
        ProposedResolution = dpi;
        dpi = ChosenResolution;
        return DialogAnswer;
    }
    // An empty SourceAnswer means cancel: the options stay as they were and the result is false.
    // The log line keeps the preselected name, which may differ from the answer.
    bool SelectScanSource(CScanSourceOptions& options,
                          const VObj::CUnicodeString& preselected) override {
        Log.push_back("SelectSource " + preselected.ToUtf8());
        if (!SourceAnswer.IsEmpty())
            options.SourceName = SourceAnswer;
        return !SourceAnswer.IsEmpty();
    }
    bool EditFolderExportOptions(CFolderExportOptions&) override {
        Log.push_back("FolderOptions");
        return DialogAnswer;
    }
    bool EditFtpExportOptions(CFTPExportOptions&) override {
        Log.push_back("FtpOptions");
        return DialogAnswer;
    }
    bool EditGWExportOptions(CGWExportOptions&) override {
        Log.push_back("GWOptions");
        return DialogAnswer;
    }
    bool EditHLExportOptions(CHLExportOptions& options,
                             const VObj::CUnicodeString& batchName) override {
        Log.push_back("HLOptions " + batchName.ToUtf8());
        // With HLSheet set, the test's function edits the options and decides the answer itself;
        // without it the options stay untouched and DialogAnswer counts.
        return HLSheet ? HLSheet(options) : DialogAnswer;
    }
    bool EditRegistrationParams(CRegistrationParams& params, const VObj::CUnicodeString& title,
                                bool) override {
        Log.push_back("RegParams " + title.ToUtf8());
        // Works like HLSheet: the function may fill in the parameters, and its result replaces
        // DialogAnswer.
        return RegParams ? RegParams(params) : DialogAnswer;
    }
    void EditExportOptions(CExportOptions&, TExportType type) override {
        Log.push_back("ExportOptions " + std::to_string(type));
    }
    void ShowBatchTypes() override { Log.push_back("BatchTypes"); }
    bool AskBatchTypesPassword(const VObj::CUnicodeString&) override { return DialogAnswer; }
    bool EditBatchTypeProperties(CBatchType&) override { return DialogAnswer; }
    bool ChooseRescanTask(CRescanTaskChoice& choice) override {
        // The choice is copied out even when the dialog is answered with false.
        choice = RescanChoice;
        return DialogAnswer;
    }
    void ShowProperties(CWorkspaceItem& item) override {
        Log.push_back("Properties " + item.GetDisplayName().ToUtf8());
    }
    bool ShowOptions() override { return DialogAnswer; }

    // IPageProcessCallback.
    void OnProgress(int, int) override {}
    void SetStatusText(const VObj::CUnicodeString&) override {}
    void OnFinish() override {}
    int AskOnError(const VObj::CUnicodeString&) override { return 3; }

    // Returns the lines and leaves the log empty, so each call sees just what happened since the
    // one before.
    std::vector<std::string> TakeLog() { return std::exchange(Log, {}); }

    bool BatchListShown = true;
    bool BatchTree = true;
    bool TreeFocused = false;
    bool ExpandedBatch = false;
    bool CanRename = false;
    bool FilterOn = false;
    bool PageView = true;
    int Tool = 0;
    bool Shift = false;
    bool ModalOpen = false;
    // One answer shared by the yes-or-no dialogs. File choice and source choice go by their own
    // fields, and HLSheet and RegParams override it when set.
    bool DialogAnswer = true;
    VObj::CUnicodeString SourceAnswer;
    VObj::CArray<VObj::CUnicodeString> ClipboardFiles;
    VObj::CArray<VObj::CUnicodeString> ChosenFiles;
    int32_t ProposedResolution = 0;
    int32_t ChosenResolution = 200;
    std::function<bool(CHLExportOptions&)> HLSheet;
    std::function<bool(CRegistrationParams&)> RegParams;
    CRescanTaskChoice RescanChoice;
    std::vector<std::string> Log;
};

// Records scan requests without making pages: AcquirePages notes the mode and reports success.
// Busy changes only when a test sets it, so starting a scan here does not make the link busy.
class CFakeScanSupport : public IScanSupportLink {
public:
    bool IsBusy() override { return Busy; }
    bool AcquirePages(CWorkspace&, IPageProcessCallback&, int mode) override {
        Acquired.push_back(mode);
        return true;
    }
    void CancelScan() override { ++Cancels; }
    void GetScanSources(VObj::CArray<CScanSourceEntry>& sources) override { sources = Sources; }

    bool Busy = false;
    std::vector<int> Acquired;
    int Cancels = 0;
    VObj::CArray<CScanSourceEntry> Sources;
};

// Returns the same property list whatever options it is asked with, and counts the calls so that a
// test can tell a repeated query from a saved result.
class CFakeServerQueries : public ICaptureServerQueries {
public:
    VObj::CArray<CServerPropertyDef> GetBatchTypeProperties(const CHLExportOptions&) override {
        ++Calls;
        return Properties;
    }
    VObj::CArray<CServerPropertyDef> Properties;
    int Calls = 0;
};

// A workspace with real page images, the commands over fake windows, the
// export driver over fakes, and a shell settings record installed.
class CCommandsFixture : public CPageImageFixture {
protected:
    void SetUp() override {
        // The base comes first because the driver and the commands are both built on its
        // workspace.
        CPageImageFixture::SetUp();
        // Installs a pointer to a member of this fixture, so it must be cleared again before the
        // fixture dies.
        SetShellSettings(&Settings);
        Driver = std::make_unique<CExportDriver>(Ws(), DriverHost, Tasks, Runs, Files, Clock);
        Commands = std::make_unique<CMainFrameCommands>(Ws(), Frame, *Driver, Station, Server);
        Commands->SetScanSupport(&Scan);
    }
    void TearDown() override {
        // The commands hold on to the driver's object, so they go first. The settings are
        // withdrawn after both are gone, and the workspace goes last.
        Commands.reset();
        Driver.reset();
        SetShellSettings(nullptr);
        CPageImageFixture::TearDown();
    }

    CCommandState State(int command) { return Commands->GetState(command); }
    bool IsEnabled(int command) { return Commands->GetState(command).Enabled; }
    // A document of the fixture's batch with pages of real images.
    CDocument& DocumentWithPages(const char* name, int pages) {
        CDocument& document = AddDocument(*B, name);
        for (int i = 0; i < pages; ++i)
            PageWith(Grey(20, 20), pfkImage, &document);
        return document;
    }
    // Without add the item replaces the selection; with it the item joins what is already
    // selected.
    void Select(CWorkspaceItem& item, bool add = false) { Ws().SelectItem(&item, add, false); }
    // A batch type with a UID, made the current one.
    CBatchType& AddCurrentType(const char16_t* name) {
        auto type = std::make_unique<CBatchType>();
        type->Name = name;
        // The list owns the type from here and the local pointer is empty, so the UID is read
        // through the pointer that Add returns.
        CBatchType* added = Ws().GetBatchTypes().Add(std::move(type), false);
        Ws().SetCurrentBatchTypeUID(added->UID);
        return *added;
    }
    // Relies on the workspace holding at least one batch type; the first is taken as the default.
    CBatchType& DefaultType() { return *Ws().GetBatchTypes().GetAt(0); }

    CShellSettings Settings;
    CFakeCommandFrame Frame;
    CFakeScanSupport Scan;
    CFakeServerQueries Server;
    CStationState Station;
    ShellFakes::CFakeHost DriverHost{Owner};
    ShellFakes::CFakeTasks Tasks;
    ShellFakes::CFakeRuns Runs;
    ShellFakes::CRecordingFiles Files;
    ShellFakes::CFixedClock Clock;
    // Declared after the fakes they were given, so these two are also destroyed before them.
    std::unique_ptr<CExportDriver> Driver;
    std::unique_ptr<CMainFrameCommands> Commands;
};

#pragma once

#include "workspace/RegistrationParam.h"
#include "workspace/WorkspaceCallback.h"
#include "workspace/WorkspaceHost.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

// A workspace owner and host for tests: it records every notice as one
// line, in order, and answers the questions from what the test set.
// Notice lines read "<notice> <kind>:<item>,<item>", the items named by
// ItemText: a batch or document by its name, a page as "#" and its image
// id. Other lines: "CurrentBatch", "ShowPage #<id>", "Progress <done>
// <left>", "ProgressText <text>", "EndProgress", "AskUser <question>",
// "UpdateViews", "StopScanning".
class CRecordingWorkspaceOwner : public IWorkspaceCallback, public IWorkspaceHost {
public:
    // A batch or document by its display name; a page as "#" and its image id.
    static std::string ItemText(const CWorkspaceItem& item);

    // IWorkspaceCallback.
    void OnItemsRemoving(const CWorkspaceItemList& items) override;
    void OnItemsInserted(const CWorkspaceItemList& items) override;
    void OnItemsChanged(const CWorkspaceItemList& items) override;
    void OnSelectionChanged(const CWorkspaceItemList& items) override;
    void ShowPage(CPage& page) override;
    void OnCurrentBatchChanged() override;
    bool IsItemExpanded(CWorkspaceItem& item) override;
    bool IsBatchTypeFilterOn() override { return BatchTypeFilterOn; }
    void SetProgress(int processed, int remaining, bool flag) override;
    void SetProgressText(const VObj::CUnicodeString& text) override;
    void EndProgress() override;
    int AskUser(const VObj::CUnicodeString& question) override;
    void UpdateViews() override;
    bool IsBusy() override { return Busy; }
    void StopScanning() override;

    // IWorkspaceHost.
    bool AskYesNo(const VObj::CUnicodeString& question) override;
    void SetWaitCursor(bool wait) override;
    bool PumpMessages() override;
    bool EditBatchRegParams(CRegistrationParams& params) override;
    void OnCurrentBatchTypeChanged() override { ++BatchTypeBandUpdates; }
    bool IsDeleteBatchAfterExportOn() override { return DeleteBatchAfterExport; }
    uint32_t GetEraserColor() override { return EraserColor; }
    bool IsSplitA3PageOn() override { return SplitA3Page; }
    bool IsUpdateBatchTypesOn() override { return UpdateBatchTypes; }
    VObj::CUnicodeString GetBatchTypesSource() override { return BatchTypesSource; }

    // The lines recorded since the last call, which forgets them.
    std::vector<std::string> TakeEvents();
    // Only the lines that start with the prefix ("Changed", "Selection").
    std::vector<std::string> TakeEvents(const std::string& prefix);

    std::vector<std::string> Events;
    // Answers of AskUser, in order; auAbort when none is left.
    std::deque<int> AskUserAnswers;
    std::vector<std::string> Questions;
    bool YesNoAnswer = false;
    // Escape presses the pump reports, one per call, before it reports none.
    int EscapePresses = 0;
    int PumpCalls = 0;
    // Called at the start of each pump (with the call's number, from 1) and
    // with each AskUser question before it is answered: a test changes
    // files or presses Escape there.
    std::function<void(int)> OnPump;
    // Called after StopScanning is recorded (the main window cancels the scan).
    std::function<void()> OnStopScanning;
    std::function<void(const std::string&)> OnAskUser;
    // What the registration-parameter dialog does; null answers Cancel.
    std::function<bool(CRegistrationParams&)> RegParamsDialog;
    int RegParamsDialogCalls = 0;
    // Items shown collapsed (range selection skips their children).
    std::vector<const CWorkspaceItem*> Collapsed;
    bool BatchTypeFilterOn = false;
    bool Busy = false;
    bool DeleteBatchAfterExport = false;
    int BatchTypeBandUpdates = 0;
    uint32_t EraserColor = 0;
    bool SplitA3Page = false;
    bool UpdateBatchTypes = false;
    VObj::CUnicodeString BatchTypesSource = u"BatchTypes.xml";
    // The wait cursor's depth now and the most it reached.
    int WaitCursorDepth = 0;
    int MaxWaitCursorDepth = 0;

private:
    void Record(const std::string& notice, const CWorkspaceItemList& items);
};

} // namespace TestSupport

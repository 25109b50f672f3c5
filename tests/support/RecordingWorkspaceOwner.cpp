/*
 * Records what a workspace tells its owner and host, and plays back answers that the test prepared
 * in public fields. Notices about items pass through Record, which makes one line of each; other
 * notices add their line to Events directly. Yes/no questions, pump calls, dialog calls and the
 * wait cursor are kept apart from Events. Hooks run inside the call they belong to, so a test can
 * act in the middle of an operation.
 */
#include "support/RecordingWorkspaceOwner.h"

#include "workspace/Page.h"
#include "workspace/WorkspaceItem.h"

#include <algorithm>

namespace TestSupport {

namespace {

const char* KindText(TItemKind kind) {
    switch (kind) {
    case ikWorkspace:
        return "Workspace";
    case ikBatch:
        return "Batch";
    case ikDocument:
        return "Document";
    case ikPage:
        return "Page";
    }
    return "?";
}

} // namespace

std::string CRecordingWorkspaceOwner::ItemText(const CWorkspaceItem& item) {
    // The kind is what makes the downcast to CPage valid.
    if (item.GetKind() == ikPage)
        return "#" + std::to_string(static_cast<const CPage&>(item).GetId());
    return item.GetDisplayName().ToUtf8();
}

// The kind is read from the first item and stands for the whole list, so the list must not be
// empty. Pages 3 and 4 changing give "Changed Page:#3,#4".
void CRecordingWorkspaceOwner::Record(const std::string& notice, const CWorkspaceItemList& items) {
    std::string line = notice + " " + KindText(items[0]->GetKind()) + ":";
    for (int i = 0; i < items.Size(); ++i)
        line += (i ? "," : "") + ItemText(*items[i]);
    Events.push_back(line);
}

void CRecordingWorkspaceOwner::OnItemsRemoving(const CWorkspaceItemList& items) {
    Record("Removing", items);
}

void CRecordingWorkspaceOwner::OnItemsInserted(const CWorkspaceItemList& items) {
    Record("Inserted", items);
}

void CRecordingWorkspaceOwner::OnItemsChanged(const CWorkspaceItemList& items) {
    Record("Changed", items);
}

void CRecordingWorkspaceOwner::OnSelectionChanged(const CWorkspaceItemList& items) {
    Record("Selection", items);
}

void CRecordingWorkspaceOwner::ShowPage(CPage& page) {
    Events.push_back("ShowPage " + ItemText(page));
}

void CRecordingWorkspaceOwner::OnCurrentBatchChanged() {
    Events.push_back("CurrentBatch");
}

bool CRecordingWorkspaceOwner::IsItemExpanded(CWorkspaceItem& item) {
    // Items are compared by address, and one that is not listed counts as expanded.
    return std::find(Collapsed.begin(), Collapsed.end(), &item) == Collapsed.end();
}

void CRecordingWorkspaceOwner::SetProgress(int processed, int remaining, bool) {
    Events.push_back("Progress " + std::to_string(processed) + " " + std::to_string(remaining));
}

void CRecordingWorkspaceOwner::SetProgressText(const VObj::CUnicodeString& text) {
    Events.push_back("ProgressText " + text.ToUtf8());
}

void CRecordingWorkspaceOwner::EndProgress() {
    Events.push_back("EndProgress");
}

int CRecordingWorkspaceOwner::AskUser(const VObj::CUnicodeString& question) {
    Events.push_back("AskUser " + question.ToUtf8());
    // Runs before the queue is looked at, so the hook can still supply the answer to this very
    // question.
    if (OnAskUser)
        OnAskUser(question.ToUtf8());
    if (AskUserAnswers.empty())
        return auAbort;
    int answer = AskUserAnswers.front();
    AskUserAnswers.pop_front();
    return answer;
}

void CRecordingWorkspaceOwner::UpdateViews() {
    Events.push_back("UpdateViews");
}

void CRecordingWorkspaceOwner::StopScanning() {
    Events.push_back("StopScanning");
    if (OnStopScanning)
        OnStopScanning();
}

bool CRecordingWorkspaceOwner::AskYesNo(const VObj::CUnicodeString& question) {
    Questions.push_back(question.ToUtf8());
    return YesNoAnswer;
}

void CRecordingWorkspaceOwner::SetWaitCursor(bool wait) {
    WaitCursorDepth += wait ? 1 : -1;
    // The peak stays after the depth has returned to 0, so a test can tell afterwards that the
    // cursor was shown.
    MaxWaitCursorDepth = std::max(MaxWaitCursorDepth, WaitCursorDepth);
}

bool CRecordingWorkspaceOwner::PumpMessages() {
    ++PumpCalls;
    // The hook may raise EscapePresses and have this same call report the press.
    if (OnPump)
        OnPump(PumpCalls);
    if (EscapePresses <= 0)
        return false;
    --EscapePresses;
    return true;
}

bool CRecordingWorkspaceOwner::EditBatchRegParams(CRegistrationParams& params) {
    ++RegParamsDialogCalls;
    // With no dialog function set, the call is still counted and answers false.
    return RegParamsDialog && RegParamsDialog(params);
}

std::vector<std::string> CRecordingWorkspaceOwner::TakeEvents() {
    std::vector<std::string> events;
    events.swap(Events);
    return events;
}

std::vector<std::string> CRecordingWorkspaceOwner::TakeEvents(const std::string& prefix) {
    std::vector<std::string> events;
    // This empties Events completely: lines without the prefix are dropped, not left for a later
    // call.
    for (const std::string& event : TakeEvents())
        if (event.rfind(prefix, 0) == 0)
            events.push_back(event);
    return events;
}

} // namespace TestSupport

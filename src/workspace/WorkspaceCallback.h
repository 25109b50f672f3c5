#pragma once

#include "foundation/Array.h"
#include "platform/veltobj/UnicodeString.h"

class CPage;
class CWorkspaceItem;

// Items of one notice: never empty, all of one kind, in the order the
// notice gives.
using CWorkspaceItemList = VObj::CArray<CWorkspaceItem*>;

// Answers of IWorkspaceCallback::AskUser.
enum TAskUserAnswer : int {
    auAbort = 3,
    auRetry = 4,
    auIgnore = 5,
};

// The workspace's owner (the main window): it hears of every change of the
// tree and answers the few questions the workspace has. The workspace calls
// it on the main thread, synchronously, in the middle of its operations: an
// implementation reads the workspace but does not change it from a notice.
class IWorkspaceCallback {
public:
    virtual ~IWorkspaceCallback() = default;

    // Just before items leave the tree; the workspace has already forgotten
    // them as current and clicked item.
    virtual void OnItemsRemoving(const CWorkspaceItemList& items) = 0;
    // Right after items entered the tree.
    virtual void OnItemsInserted(const CWorkspaceItemList& items) = 0;
    // Names, priorities, states, images or content of the items changed.
    virtual void OnItemsChanged(const CWorkspaceItemList& items) = 0;
    // The selected flag of the items changed, or a batch stopped being
    // current, or a batch's export stage changed (its look changes).
    virtual void OnSelectionChanged(const CWorkspaceItemList& items) = 0;
    // A view asks that one page be shown alone in the page view.
    virtual void ShowPage(CPage& page) = 0;
    // The current batch changed (it may now be none).
    virtual void OnCurrentBatchChanged() = 0;
    // Whether the item's children are visible (range selection walks only
    // those).
    virtual bool IsItemExpanded(CWorkspaceItem& item) = 0;
    // Whether the operator sees only the batches of one batch type.
    virtual bool IsBatchTypeFilterOn() = 0;
    // Progress of a long workspace operation; the flag is always true.
    virtual void SetProgress(int processed, int remaining, bool flag) = 0;
    virtual void SetProgressText(const VObj::CUnicodeString& text) = 0;
    virtual void EndProgress() = 0;
    // An abort, retry or ignore question about a failure during a long
    // operation; answers a TAskUserAnswer.
    virtual int AskUser(const VObj::CUnicodeString& question) = 0;
    // After each item a long operation added, so the views paint at once.
    virtual void UpdateViews() = 0;
    // Whether the station is busy (a modal window, a drag, an open undo
    // group...); the page adder asks before it acts on outside events.
    virtual bool IsBusy() = 0;
    // The page adder asks that a running scan end.
    virtual void StopScanning() = 0;
};

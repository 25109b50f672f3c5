#pragma once

#include "support/RecordingWorkspaceOwner.h"
#include "workspace/Batch.h"
#include "workspace/Page.h"

// The main window's part in the page view's tests: it records every notice
// and hands those of the shown batch's items to the view (the rules or the
// window, which answer the same calls), as the main window does.
template <typename TView>
class CPageViewForwarder : public TestSupport::CRecordingWorkspaceOwner {
public:
    void OnItemsRemoving(const CWorkspaceItemList& items) override {
        CRecordingWorkspaceOwner::OnItemsRemoving(items);
        if (Shown(items))
            items[0]->GetKind() == ikPage ? View->OnPagesRemoving(items)
                                          : View->OnDocumentsRemoving(items);
    }
    void OnItemsInserted(const CWorkspaceItemList& items) override {
        CRecordingWorkspaceOwner::OnItemsInserted(items);
        if (Shown(items))
            items[0]->GetKind() == ikPage ? View->OnPagesInserted(items)
                                          : View->OnDocumentsInserted(items);
    }
    void OnItemsChanged(const CWorkspaceItemList& items) override {
        CRecordingWorkspaceOwner::OnItemsChanged(items);
        if (Shown(items))
            items[0]->GetKind() == ikPage ? View->OnPagesChanged(items)
                                          : View->OnDocumentsChanged(items);
    }
    void OnSelectionChanged(const CWorkspaceItemList& items) override {
        CRecordingWorkspaceOwner::OnSelectionChanged(items);
        if (Shown(items))
            items[0]->GetKind() == ikPage ? View->OnPagesSelectionChanged(items)
                                          : View->OnDocumentsSelectionChanged(items);
    }
    void ShowPage(CPage& page) override {
        CRecordingWorkspaceOwner::ShowPage(page);
        if (View && page.GetBatch() == View->GetShownBatch())
            View->ShowPage(page);
    }
    bool IsBusy() override {
        return CRecordingWorkspaceOwner::IsBusy() || (View && View->IsBusy());
    }

    TView* View = nullptr;

private:
    // Batch notices go to the frame's caption, not to the view.
    bool Shown(const CWorkspaceItemList& items) const {
        return View && View->GetShownBatch() && items[0]->GetKind() != ikWorkspace &&
               items[0]->GetKind() != ikBatch && items[0]->GetBatch() == View->GetShownBatch();
    }
};

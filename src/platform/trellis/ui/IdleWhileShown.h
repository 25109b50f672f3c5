/*
 * Registers a window as an idle handler when it is shown and removes it when it is hidden or
 * destroyed.
 */
#pragma once

#include "platform/trellis/ui/IdleHandler.h"
#include "platform/trellis/ui/WinApp.h"

#include <QHideEvent>
#include <QShowEvent>

namespace Trellis {

// A window whose idle handler (OnIdleUpdate) runs while it is shown.
template <class TWindow>
class CIdleWhileShown : public TWindow, protected IIdleHandler {
public:
    using TWindow::TWindow;
    // A window can be destroyed while shown. When the base destructor hides it, the hideEvent
    // below is no longer reached, so the handler is removed here.
    ~CIdleWhileShown() override {
        if (CWinApp* app = CWinApp::GetApp())
            app->RemoveIdleHandler(this);
    }

protected:
    void showEvent(QShowEvent* event) override {
        TWindow::showEvent(event);
        if (CWinApp* app = CWinApp::GetApp())
            app->AddIdleHandler(this);
    }
    void hideEvent(QHideEvent* event) override {
        if (CWinApp* app = CWinApp::GetApp())
            app->RemoveIdleHandler(this);
        TWindow::hideEvent(event);
    }
};

} // namespace Trellis

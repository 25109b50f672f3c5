#pragma once

#include "platform/trellis/CommandTarget.h"
#include "platform/trellis/ui/IdleHandler.h"

#include <QObject>

#include <map>
#include <string_view>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace Resources {
struct CMenuItem;
}

namespace Trellis {

// The commands of one window as Qt actions, made from the command table on
// first use: text with mnemonic, icon, status-bar prompt, tooltip, check
// mark, and the keys of the accelerator tables added. Triggering runs the
// command on the target inside the error guard; at idle time, and before a
// menu opens, the target's update rules set every action's enabling and
// check mark. Menus, menu bars and toolbars are built from the resources.
// The object is a child of the window and goes with it; the target must
// outlive it.
class CCommandActions : public QObject, private IIdleHandler {
public:
    CCommandActions(QWidget* window, ICommandTarget& target);
    ~CCommandActions() override;

    // The action of a command; a number outside the command table (a
    // dialog's own command bound to a key) gets an action without text.
    QAction* GetAction(int command);

    // The menu bar from a menu resource: its top-level popups.
    void BuildMenuBar(QMenuBar& bar, std::string_view menuName);
    // The first popup of a menu resource, for a context menu; owned by the
    // parent.
    QMenu* CreatePopupMenu(std::string_view menuName, QWidget* parent);
    // A toolbar from a toolbar resource, separators included.
    void BuildToolBar(QToolBar& bar, std::string_view toolbarName);
    // Binds the keys of an accelerator table; they work while the focus is
    // in the window.
    void AddAccelerators(std::string_view tableName);

    // Asks the target for the state of every action now.
    void UpdateActions();

private:
    void OnIdleUpdate() override;
    void FillMenu(QMenu& menu, const Resources::CMenuItem& popup);

    QWidget* m_window;
    ICommandTarget& m_target;
    std::map<int, QAction*> m_actions;
};

} // namespace Trellis

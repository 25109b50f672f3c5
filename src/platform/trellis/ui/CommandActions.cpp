/*
 * Turns a window's commands into shared Qt actions and builds its menus, toolbars and keys from
 * resources. Every builder gets its actions from GetAction, so one command has one action wherever
 * it appears, and one update changes all its places. A trigger goes to the target's RunCommand;
 * state comes back through UpdateCommand, asked at idle time and when a menu is about to show.
 */
#include "platform/trellis/ui/CommandActions.h"

#include "platform/trellis/ui/ErrorGuard.h"
#include "platform/trellis/ui/PlainText.h"
#include "platform/trellis/ui/QtText.h"
#include "platform/trellis/ui/ResourceLoading.h"
#include "platform/trellis/ui/WinApp.h"
#include "platform/veltobj/Exception.h"
#include "resources/windows/WindowResources.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

namespace Trellis {

CCommandActions::CCommandActions(QWidget* window, ICommandTarget& target)
    : QObject(window), m_window(window), m_target(target) {
    // Without an application object there are no idle updates, and the actions are refreshed only
    // when a menu opens or UpdateActions is called.
    if (CWinApp* app = CWinApp::GetApp())
        app->AddIdleHandler(this);
}

CCommandActions::~CCommandActions() {
    // Unregisters so that the application does not keep a pointer to a destroyed handler.
    if (CWinApp* app = CWinApp::GetApp())
        app->RemoveIdleHandler(this);
}

QAction* CCommandActions::GetAction(int command) {
    auto it = m_actions.find(command);
    if (it != m_actions.end())
        return it->second;
    // The window owns the action as its parent; m_actions only refers to it.
    auto* action = new QAction(m_window);
    if (const Resources::CCommandInfo* info = Resources::FindCommand(command)) {
        action->setText(ToQString(LoadResourceString(command, csMenuText)));
        action->setIconText(ToQString(LoadResourceString(command, csShortText)));
        action->setToolTip(PlainToolTip(LoadResourceString(command, csShortText)));
        action->setStatusTip(ToQString(LoadResourceString(command, csPrompt)));
        action->setIcon(LoadIcon(info->IconName));
        action->setCheckable(info->Checkable);
    }
    // The check mark Qt toggles on a click is set right by the next update.
    Connect(action, &QAction::triggered, this, [this, command] { m_target.RunCommand(command); });
    // Stored even when the command table has no entry, so later calls return the same action
    // instead of connecting a second one.
    m_actions.emplace(command, action);
    return action;
}

void CCommandActions::FillMenu(QMenu& menu, const Resources::CMenuItem& popup) {
    for (const Resources::CMenuItem& item : popup.Items) {
        switch (item.Kind) {
        case Resources::mikCommand:
            menu.addAction(GetAction(item.Command));
            break;
        case Resources::mikSeparator:
            menu.addSeparator();
            break;
        case Resources::mikPopup: {
            QMenu* sub = menu.addMenu(
                ToQString(VObj::GetMessageText(VObj::CMessageId{item.TextId.c_str()})));
            // The recursion also connects the submenu's own aboutToShow, so opening a nested menu
            // refreshes the states again.
            FillMenu(*sub, item);
            break;
        }
        }
    }
    Connect(&menu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
}

void CCommandActions::BuildMenuBar(QMenuBar& bar, std::string_view menuName) {
    Resources::CMenuItem root = Resources::LoadMenu(menuName);
    for (const Resources::CMenuItem& popup : root.Items) {
        // A menu bar takes only popups at its top level; a plain command or separator there is an
        // internal error.
        VOBJ_VERIFY(popup.Kind == Resources::mikPopup);
        QMenu* menu =
            bar.addMenu(ToQString(VObj::GetMessageText(VObj::CMessageId{popup.TextId.c_str()})));
        FillMenu(*menu, popup);
    }
}

QMenu* CCommandActions::CreatePopupMenu(std::string_view menuName, QWidget* parent) {
    Resources::CMenuItem root = Resources::LoadMenu(menuName);
    // The resource's root is just a container; the context menu is its first popup, and any
    // further ones are ignored.
    VOBJ_VERIFY(!root.Items.empty() && root.Items.front().Kind == Resources::mikPopup);
    auto* menu = new QMenu(parent);
    FillMenu(*menu, root.Items.front());
    return menu;
}

void CCommandActions::BuildToolBar(QToolBar& bar, std::string_view toolbarName) {
    for (int command : Resources::LoadToolbar(toolbarName)) {
        if (command == 0)
            bar.addSeparator();
        else
            bar.addAction(GetAction(command));
    }
}

void CCommandActions::AddAccelerators(std::string_view tableName) {
    for (const Resources::CAccelerator& accelerator : Resources::LoadAccelerators(tableName)) {
        QAction* action = GetAction(accelerator.Command);
        // setShortcuts replaces the whole list, so the keys bound earlier are read first and the
        // new one appended. A command with two entries in the table thus keeps both keys.
        QList<QKeySequence> keys = action->shortcuts();
        keys.append(QKeySequence::fromString(QString::fromStdString(accelerator.Keys),
                                             QKeySequence::PortableText));
        action->setShortcuts(keys);
        // Attaching the action to the window lets its keys work even when no menu or toolbar shows
        // the command.
        m_window->addAction(action);
    }
}

void CCommandActions::UpdateActions() {
    for (const auto& [command, action] : m_actions) {
        // A fresh state for each command, so that nothing one command's handler set carries over
        // to the next.
        CCommandState state;
        // A command no target handles stays enabled, as its handler decides.
        if (!m_target.UpdateCommand(command, state))
            continue;
        action->setEnabled(state.Enabled);
        // setChecked does not emit triggered, so correcting the mark never runs the command.
        if (action->isCheckable())
            action->setChecked(state.Checked);
    }
}

void CCommandActions::OnIdleUpdate() {
    if (m_window->isVisible())
        UpdateActions();
}

} // namespace Trellis

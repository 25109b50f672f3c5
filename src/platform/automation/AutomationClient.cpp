/*
 * Sends the running station one blocking Activate call over the session bus and reports whether it
 * was answered.
 */
#include "platform/automation/AutomationClient.h"

#include "platform/automation/AutomationNames.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

namespace Automation {

bool ActivateRunningInstance(int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromUtf8(ServiceName), QString::fromUtf8(ObjectPath),
        QString::fromUtf8(PrivateInterface), QStringLiteral("Activate"));
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    // An error reply, as for an unowned name or an expired timeout, has another type and counts as
    // false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace Automation

/*
 * Publishes the station on the session bus and passes incoming calls to the application.
 * CAutomationServer owns the CBusObject and controls its registration; CBusObject checks each call
 * and queues the real work to the event loop, so the bus handler returns quickly. Activate is
 * answered before its work runs, ScanWithScanner after it. Exceptions from the application are
 * caught inside the queued work.
 */
#include "platform/automation/AutomationServer.h"

#include "foundation/AutomationError.h"
#include "platform/automation/AutomationErrorName.h"
#include "platform/automation/AutomationNames.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/automation.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>

namespace Automation {

namespace {

QString ToQString(const VObj::CUnicodeString& text) {
    return QString::fromUtf16(text.c_str(), text.Length());
}

VObj::CUnicodeString FromQString(const QString& text) {
    return VObj::CUnicodeString(reinterpret_cast<const char16_t*>(text.utf16()),
                                static_cast<int>(text.size()));
}

// Only describes the interfaces to callers; handleMessage does the dispatch, so a new method has
// to be added in both places.
const char* IntrospectionXml = R"(  <interface name="org.tovin.Paperlane.Application">
    <method name="ScanWithScanner">
      <arg name="scannerName" type="s" direction="in"/>
      <arg name="started" type="b" direction="out"/>
    </method>
  </interface>
  <interface name="org.tovin.Paperlane.Private">
    <method name="Activate"/>
  </interface>
)";

} // namespace

// The object the bus delivers to. A virtual object answers each call
// itself, so the scan call can be answered later, from the event loop.
class CBusObject final : public QDBusVirtualObject {
public:
    explicit CBusObject(IAutomationApplication& application) : m_application(application) {}

    QString introspect(const QString&) const override {
        return QString::fromUtf8(IntrospectionXml);
    }

    // Returning false tells Qt the call was not handled, and the caller gets an error. Both the
    // interface and the member must match, so a call that omits the interface is not accepted.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        if (message.interface() == QLatin1String(ApplicationInterface) &&
            message.member() == QLatin1String("ScanWithScanner")) {
            HandleScanWithScanner(message, connection);
            return true;
        }
        if (message.interface() == QLatin1String(PrivateInterface) &&
            message.member() == QLatin1String("Activate") && message.signature().isEmpty()) {
            // Replying first keeps a second start from waiting on the window. The connection is
            // copied because send is not const.
            QDBusConnection(connection).send(message.createReply());
            QPointer<CBusObject> self(this);
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (!self)
                        return;
                    try {
                        self->m_application.Activate();
                    } catch (...) {
                        // Nobody waits for an answer; the caller only asked.
                    }
                },
                Qt::QueuedConnection);
            return true;
        }
        return false;
    }

private:
    void HandleScanWithScanner(const QDBusMessage& message, const QDBusConnection& connection) {
        QDBusConnection bus(connection);
        // Checked before the arguments are read, so value(0) below is known to be a string.
        if (message.signature() != QLatin1String("s")) {
            bus.send(message.createErrorReply(
                QString::fromUtf8(ErrorInvalidArgs),
                ToQString(VObj::GetMessageText(ERR_PL_AUTOMATION_BAD_ARGUMENTS))));
            return;
        }
        const QString name = message.arguments().value(0).toString();
        // QString counts UTF-16 units, the unit of the limit: 1024 passes, 1025 is refused.
        if (name.size() > MaxScannerNameLength) {
            bus.send(message.createErrorReply(
                QString::fromUtf8(ErrorInvalidArgs),
                ToQString(VObj::GetMessageText(ERR_PL_AUTOMATION_NAME_TOO_LONG,
                                               VObj::UnicodeStr(MaxScannerNameLength)))));
            return;
        }
        // Tells Qt that the reply comes later; the queued lambda sends it.
        message.setDelayedReply(true);
        QPointer<CBusObject> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, message, bus, scanner = FromQString(name)]() mutable {
                if (!self)
                    return;
                QDBusMessage reply;
                try {
                    // The application may run for long here; afterwards only the captured copies
                    // are used, not self, so the reply does not depend on the object still
                    // existing.
                    reply =
                        message.createReply(QVariant(self->m_application.ScanWithScanner(scanner)));
                } catch (...) {
                    // The foundation's mapping supplies a result code and a description;
                    // AutomationErrorName turns the code into the bus name.
                    const CAutomationError error =
                        ExceptionToAutomationError(std::current_exception());
                    reply = message.createErrorReply(
                        QString::fromStdString(AutomationErrorName(error.Result)),
                        ToQString(error.Description));
                }
                bus.send(reply);
            },
            Qt::QueuedConnection);
    }

    IAutomationApplication& m_application;
};

CAutomationServer::CAutomationServer(IAutomationApplication& application)
    : m_application(application) {}

// Qt holds only a raw pointer to the object, so it has to be off the bus before m_object goes.
CAutomationServer::~CAutomationServer() {
    Unregister();
}

bool CAutomationServer::Register() {
    if (m_registered)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    m_object = std::make_unique<CBusObject>(m_application);
    // The object goes up before the name, so a caller that finds the name also finds an object to
    // answer it.
    if (!bus.registerVirtualObject(QString::fromUtf8(ObjectPath), m_object.get(),
                                   QDBusConnection::SingleNode)) {
        m_object.reset();
        return false;
    }
    // By default Qt does not queue for a name that is taken, so this fails at once and the object
    // is withdrawn again.
    if (!bus.registerService(QString::fromUtf8(ServiceName))) {
        bus.unregisterObject(QString::fromUtf8(ObjectPath));
        m_object.reset();
        return false;
    }
    m_registered = true;
    return true;
}

void CAutomationServer::Unregister() {
    if (m_registered) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Reverse order of Register: the name goes first, the object is destroyed last.
        bus.unregisterService(QString::fromUtf8(ServiceName));
        bus.unregisterObject(QString::fromUtf8(ObjectPath));
        m_registered = false;
    }
    m_object.reset();
}

} // namespace Automation

/*
 * Runs the callbacks of ITimer on a QTimer, so a timeout arrives from the Qt event loop and passes
 * through GuardQuiet on its way to the caller's function.
 */
#include "platform/trellis/ui/QtTimer.h"

#include "platform/trellis/ui/ErrorGuard.h"

#include <QTimer>

namespace Trellis {

namespace {

class CQtTimer : public ITimer {
public:
    explicit CQtTimer(std::function<void()> onTimeout) : m_onTimeout(std::move(onTimeout)) {
        // Capturing this is sound because the connection ends with m_timer, a member of the same
        // object.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { GuardQuiet("timer", m_onTimeout); });
    }
    void Start(int milliseconds) override { m_timer.start(milliseconds); }
    void Stop() override { m_timer.stop(); }
    bool IsActive() const override { return m_timer.isActive(); }
    int GetInterval() const override { return m_timer.interval(); }

private:
    std::function<void()> m_onTimeout;
    QTimer m_timer;
};

} // namespace

std::unique_ptr<ITimer> CQtTimerFactory::CreateTimer(std::function<void()> onTimeout) {
    return std::make_unique<CQtTimer>(std::move(onTimeout));
}

} // namespace Trellis

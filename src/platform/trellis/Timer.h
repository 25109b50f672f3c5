#pragma once

#include <functional>
#include <memory>

namespace Trellis {

// A repeating timer of the main thread. Its callback runs on the main
// thread between events and must not throw (a fault is logged, never shown,
// so a failing timer cannot flood the operator with boxes).
class ITimer {
public:
    virtual ~ITimer() = default;
    // Starts, or restarts with the new interval, counting from now.
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    virtual int GetInterval() const = 0;
};

// Makes the timers; the application installs the event-loop one, tests a
// fake whose timers they fire by hand.
class ITimerFactory {
public:
    virtual ~ITimerFactory() = default;
    virtual std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTimeout) = 0;
};

// Installs the factory (null restores the default) and answers the
// previous one; the caller keeps it alive while it is set and destroys the
// timers it made before it.
ITimerFactory* SetTimerFactory(ITimerFactory* factory);
// The application object's own factory, used while no other is set.
void SetDefaultTimerFactory(ITimerFactory* factory);
// A stopped timer from the installed factory; an internal error when none
// is installed (no application object yet).
std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTimeout);

} // namespace Trellis

/*
 * Keeps the current timer factory beside a default that stands in when none is set.
 */
#include "platform/trellis/Timer.h"

#include "platform/veltobj/Exception.h"

namespace Trellis {

namespace {

ITimerFactory* g_defaultFactory = nullptr;
ITimerFactory* g_factory = nullptr;

} // namespace

void SetDefaultTimerFactory(ITimerFactory* factory) {
    // Compared before the default is overwritten, so a factory set explicitly stays in force.
    if (g_factory == g_defaultFactory)
        g_factory = factory;
    g_defaultFactory = factory;
}

ITimerFactory* SetTimerFactory(ITimerFactory* factory) {
    ITimerFactory* previous = g_factory;
    g_factory = factory ? factory : g_defaultFactory;
    // The default is answered as null, so handing the result back to SetTimerFactory restores
    // whatever default is current then.
    return previous == g_defaultFactory ? nullptr : previous;
}

std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTimeout) {
    VOBJ_VERIFY(g_factory != nullptr);
    return g_factory->CreateTimer(std::move(onTimeout));
}

} // namespace Trellis

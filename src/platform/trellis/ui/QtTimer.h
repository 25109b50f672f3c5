#pragma once

#include "platform/trellis/Timer.h"

namespace Trellis {

// Timers of the Qt event loop; the application object's default factory.
class CQtTimerFactory : public ITimerFactory {
public:
    std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTimeout) override;
};

} // namespace Trellis

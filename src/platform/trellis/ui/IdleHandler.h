#pragma once

namespace Trellis {

// Code that runs when the event loop is about to wait: the update rules of
// commands and controls. Must not throw (a fault is logged, not shown).
class IIdleHandler {
public:
    virtual ~IIdleHandler() = default;
    virtual void OnIdleUpdate() = 0;
};

} // namespace Trellis

#pragma once

#include "platform/trellis/Timer.h"
#include "platform/trellis/ui/ErrorGuard.h"

#include <algorithm>
#include <vector>

namespace TestSupport {

// Timers that run only when a test fires them, installed while it lives.
class CFakeTimers : public Trellis::ITimerFactory {
public:
    class CTimer : public Trellis::ITimer {
    public:
        CTimer(CFakeTimers& owner, std::function<void()> onTimeout)
            : m_owner(owner), m_onTimeout(std::move(onTimeout)) {
            m_owner.m_timers.push_back(this);
        }
        ~CTimer() override { std::erase(m_owner.m_timers, this); }
        void Start(int milliseconds) override {
            m_interval = milliseconds;
            m_active = true;
        }
        void Stop() override { m_active = false; }
        bool IsActive() const override { return m_active; }
        int GetInterval() const override { return m_interval; }
        // One tick, as the event loop would run it (a fault logged, not
        // shown); nothing when stopped.
        void Fire() {
            if (m_active)
                Trellis::GuardQuiet("timer", m_onTimeout);
        }

    private:
        CFakeTimers& m_owner;
        std::function<void()> m_onTimeout;
        int m_interval = 0;
        bool m_active = false;
    };

    CFakeTimers() : m_previous(Trellis::SetTimerFactory(this)) {}
    ~CFakeTimers() override { Trellis::SetTimerFactory(m_previous); }
    CFakeTimers(const CFakeTimers&) = delete;
    CFakeTimers& operator=(const CFakeTimers&) = delete;

    std::unique_ptr<Trellis::ITimer> CreateTimer(std::function<void()> onTimeout) override {
        return std::make_unique<CTimer>(*this, std::move(onTimeout));
    }
    // The timers made and not yet destroyed, in order of making.
    const std::vector<CTimer*>& GetTimers() const { return m_timers; }

private:
    Trellis::ITimerFactory* m_previous;
    std::vector<CTimer*> m_timers;
};

} // namespace TestSupport

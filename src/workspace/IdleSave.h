#pragma once

#include <chrono>

// When the workspace is due for its save after changes: once they have
// rested for the delay, or once the first unsaved change has waited for
// the longest delay (so that a long scan is saved as it goes). The clock
// is the caller's, so that a main loop's timer and a test can both drive
// it. Main thread only.
class CIdleSave {
public:
    using TClock = std::chrono::steady_clock;
    using TTimePoint = TClock::time_point;
    using TDuration = std::chrono::milliseconds;

    static constexpr TDuration DefaultDelay{2000};
    static constexpr TDuration DefaultLongestDelay{10000};

    explicit CIdleSave(TDuration delay = DefaultDelay, TDuration longestDelay = DefaultLongestDelay)
        : m_delay(delay), m_longestDelay(longestDelay) {}

    void SetDelays(TDuration delay, TDuration longestDelay) {
        m_delay = delay;
        m_longestDelay = longestDelay;
    }
    // The clock the workspace reads (steady_clock::now unless a test sets
    // its own).
    void SetClock(TTimePoint (*clock)()) { m_clock = clock ? clock : &SteadyNow; }
    TTimePoint Now() const { return m_clock(); }

    void MarkModified(TTimePoint now) {
        if (!m_modified)
            m_firstChange = now;
        m_modified = true;
        m_lastChange = now;
    }
    void MarkSaved() { m_modified = false; }
    bool IsModified() const { return m_modified; }
    bool IsDue(TTimePoint now) const {
        return m_modified &&
               (now - m_lastChange >= m_delay || now - m_firstChange >= m_longestDelay);
    }

private:
    static TTimePoint SteadyNow() { return TClock::now(); }

    TDuration m_delay;
    TDuration m_longestDelay;
    TTimePoint (*m_clock)() = &SteadyNow;
    bool m_modified = false;
    TTimePoint m_firstChange{};
    TTimePoint m_lastChange{};
};

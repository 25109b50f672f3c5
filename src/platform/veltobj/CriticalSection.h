#pragma once

#include <mutex>

namespace VObj {

// A recursive lock for state shared between threads inside one process.
class CCriticalSection {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }

    // Holds the section for a scope.
    class CGuard {
    public:
        explicit CGuard(CCriticalSection& section) : m_section(section) { m_section.Lock(); }
        ~CGuard() { m_section.Unlock(); }
        CGuard(const CGuard&) = delete;
        CGuard& operator=(const CGuard&) = delete;

    private:
        CCriticalSection& m_section;
    };

private:
    std::recursive_mutex m_mutex;
};

} // namespace VObj

#pragma once

namespace Trellis {

// A process-wide service of the windows (message boxes, file choosers)
// that tests replace: the real one unless another is set.
template <class TService>
class CReplaceable {
public:
    explicit CReplaceable(TService& real) : m_real(real), m_current(&real) {}

    // Null restores the real one; answers the previous one, null for the
    // real one.
    TService* Set(TService* service) {
        TService* previous = m_current;
        m_current = service ? service : &m_real;
        return previous == &m_real ? nullptr : previous;
    }
    TService& Get() const { return *m_current; }

private:
    TService& m_real;
    TService* m_current;
};

} // namespace Trellis

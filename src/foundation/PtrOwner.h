#pragma once

#include "platform/veltobj/Exception.h"

#include <memory>
#include <utility>

// Owning pointer: the one owner of a heap object. Access to an empty owner
// is an internal error rather than a crash.
template <typename T>
class CPtrOwner {
public:
    CPtrOwner() = default;
    CPtrOwner(std::nullptr_t) {}
    explicit CPtrOwner(std::unique_ptr<T> object) : m_object(std::move(object)) {}
    template <typename U>
    CPtrOwner(std::unique_ptr<U> object) : m_object(std::move(object)) {}
    CPtrOwner(CPtrOwner&&) noexcept = default;
    CPtrOwner& operator=(CPtrOwner&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    // Assigning deletes the previous object.
    template <typename U>
    CPtrOwner& operator=(std::unique_ptr<U> object) {
        Reset(std::move(object));
        return *this;
    }

    // Deletes the current object first, then takes the new one (null
    // allowed), so the old object's destructor never sees its successor.
    void Reset(std::unique_ptr<T> object = nullptr) {
        m_object.reset();
        m_object = std::move(object);
    }
    template <typename... Args>
    T& Emplace(Args&&... args) {
        m_object.reset();
        m_object = std::make_unique<T>(std::forward<Args>(args)...);
        return *m_object;
    }
    std::unique_ptr<T> Release() { return std::move(m_object); }

    T* Get() const { return m_object.get(); }
    T* operator->() {
        if (!m_object)
            VOBJ_INTERNAL_ERROR();
        return m_object.get();
    }
    const T* operator->() const {
        if (!m_object)
            VOBJ_INTERNAL_ERROR();
        return m_object.get();
    }
    T& operator*() const {
        if (!m_object)
            VOBJ_INTERNAL_ERROR();
        return *m_object;
    }
    explicit operator bool() const { return m_object != nullptr; }
    bool IsNull() const { return m_object == nullptr; }

private:
    std::unique_ptr<T> m_object;
};

// Re-entrancy guard: sets the flag for its lifetime and clears it after.
class CBoolLocker {
public:
    explicit CBoolLocker(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CBoolLocker() { m_flag = false; }
    CBoolLocker(const CBoolLocker&) = delete;
    CBoolLocker& operator=(const CBoolLocker&) = delete;

private:
    bool& m_flag;
};

template <typename TLocker>
class CLock : public TLocker {
public:
    using TLocker::TLocker;
};

#pragma once

#include "platform/veltobj/Exception.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

namespace VObj {

class CArchive;

// Root of reference-counted objects: objects of the stand-in libraries and
// the station's interface implementations. Interfaces derive from it
// virtually. The count changes atomically, so an object may be held from
// more than one thread; it is deleted when the last CPtr lets go.
class IObject {
public:
    IObject() = default;
    IObject(const IObject&) {}
    IObject& operator=(const IObject&) { return *this; }
    virtual ~IObject();

    // Writes or reads the object in a binary archive. Objects without an
    // archive form keep this default, an internal error.
    virtual void Serialize(CArchive& archive);

    void AddRef() const noexcept { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const noexcept {
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t GetRefCount() const noexcept { return m_refCount.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<int32_t> m_refCount{0};
};

[[noreturn]] void RaiseNullObjectAccess(const char* file, int line);

// Counting pointer to an object derived from IObject. Holding a non-null
// pointer holds one reference. Access through a null pointer is an
// internal error.
template <typename I>
class CPtr {
public:
    CPtr() noexcept = default;
    CPtr(std::nullptr_t) noexcept {}
    CPtr(I* object) noexcept : m_object(object) {
        if (m_object)
            AsObject(m_object)->AddRef();
    }
    CPtr(const CPtr& other) noexcept : CPtr(other.m_object) {}
    CPtr(CPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, I*>>>
    CPtr(const CPtr<U>& other) noexcept : CPtr(other.Get()) {}
    ~CPtr() { Reset(); }

    CPtr& operator=(const CPtr& other) noexcept {
        // Add the new reference before releasing the old one: self-assignment is safe.
        CPtr copy(other);
        Swap(copy);
        return *this;
    }
    CPtr& operator=(CPtr&& other) noexcept {
        CPtr moved(std::move(other));
        Swap(moved);
        return *this;
    }

    void Reset() noexcept {
        if (I* old = std::exchange(m_object, nullptr))
            AsObject(old)->Release();
    }
    void Swap(CPtr& other) noexcept { std::swap(m_object, other.m_object); }

    I* Get() const noexcept { return m_object; }
    I* operator->() const {
        if (!m_object)
            RaiseNullObjectAccess(__FILE__, __LINE__);
        return m_object;
    }
    I& operator*() const {
        if (!m_object)
            RaiseNullObjectAccess(__FILE__, __LINE__);
        return *m_object;
    }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    bool IsNull() const noexcept { return m_object == nullptr; }
    friend bool operator==(const CPtr& a, const CPtr& b) noexcept {
        return a.m_object == b.m_object;
    }

private:
    static const IObject* AsObject(const I* object) noexcept { return object; }
    I* m_object = nullptr;
};

// Creates a reference-counted object and hands out its first reference.
template <typename T, typename... Args>
CPtr<T> MakeObject(Args&&... args) {
    return CPtr<T>(new T(std::forward<Args>(args)...));
}

// Checked down-cast by run-time type: a null result (a null argument
// included) is an internal error.
[[noreturn]] void RaiseBadCast(const char* file, int line);

template <typename T, typename U>
T* CheckedCast(U* object) {
    T* result = dynamic_cast<T*>(object);
    if (!result)
        RaiseBadCast(__FILE__, __LINE__);
    return result;
}

template <typename T, typename U>
CPtr<T> CheckedPtrCast(const CPtr<U>& object) {
    return CPtr<T>(CheckedCast<T>(object.Get()));
}

// Object factory: objects created by registered name ("Image.ImageServices").
using TCreateObjectFunction = CPtr<IObject> (*)();

void RegisterCreateObjectFunction(TCreateObjectFunction function, std::string_view name);
void UnregisterCreateObjectFunction(std::string_view name);
bool IsRegisteredClassName(std::string_view name);

// A library's table of the objects it offers by name: `MakeObjectOf<T>`
// creates one, RegisterObjects / UnregisterObjects enter or remove the
// whole table.
template <typename T>
CPtr<IObject> MakeObjectOf() {
    return MakeObject<T>();
}

struct CObjectRegistration {
    std::string_view Name;
    TCreateObjectFunction Function;
};

template <std::size_t N>
void RegisterObjects(const CObjectRegistration (&table)[N]) {
    for (const CObjectRegistration& r : table)
        RegisterCreateObjectFunction(r.Function, r.Name);
}

template <std::size_t N>
void UnregisterObjects(const CObjectRegistration (&table)[N]) {
    for (const CObjectRegistration& r : table)
        UnregisterCreateObjectFunction(r.Name);
}
// The object registered under the name, empty when none is registered.
CPtr<IObject> DoCreateObject(std::string_view name);

inline CPtr<IObject> CreateObjectByName(std::string_view name) {
    return DoCreateObject(name);
}

[[noreturn]] void RaiseUnknownObject(std::string_view name);

// The object registered under the name, as interface I; an unknown name or
// an object of another type is an internal error.
template <typename I>
CPtr<I> CreateObject(std::string_view name) {
    CPtr<IObject> object = DoCreateObject(name);
    if (!object)
        RaiseUnknownObject(name);
    return CheckedPtrCast<I>(object);
}

} // namespace VObj

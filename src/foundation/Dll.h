#pragma once

#include "platform/veltobj/Module.h"
#include "platform/veltobj/UnicodeString.h"

#include <string_view>

namespace VObj {

// Owns one library loaded at run time and finds functions in it. Empty,
// then holding one module from Load until Free or destruction. Misuse
// (loading twice, using an empty object, an unknown way) is an internal
// error; a library that cannot be loaded or lacks a function is a check
// error naming it. Main thread only.
class CDll {
public:
    enum TLoadWay {
        // Through VObj::LoadModule: the module stays loaded for the process.
        lwShared = 0,
        // A module of this object's own, unloaded by Free.
        lwOwn = 1,
    };

    CDll() = default;
    CDll(const CDll&) = delete;
    CDll& operator=(const CDll&) = delete;
    virtual ~CDll();

    void Load(const CUnicodeString& path, int way = lwShared);
    bool IsLoaded() const { return m_module != nullptr; }
    // The function's address; a missing one raises ERR_CANT_LOAD_DLL with
    // "<module path> (<name>)".
    void* GetProcAddress(std::string_view name) const;
    template <typename TFunction>
    TFunction GetFunction(std::string_view name) const {
        return reinterpret_cast<TFunction>(GetProcAddress(name));
    }
    CUnicodeString GetModulePath() const;
    // Nothing when empty; an own module is unloaded, a shared one only
    // forgotten.
    virtual void Free();

private:
    TModuleHandle m_module = nullptr;
    int m_way = lwShared;
};

} // namespace VObj

/*
 * Loads a module in one of two ways and remembers the way, because Free must later undo exactly
 * that one. Symbol and path lookups need a held module, so Load comes first.
 */
#include "foundation/Dll.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/veltobj.h"

namespace VObj {

CDll::~CDll() {
    try {
        // In a destructor this virtual call reaches CDll's own Free, not an override in a derived
        // class.
        Free();
    } catch (...) {
        // A destructor must not throw; Free of a held module cannot fail.
    }
}

void CDll::Load(const CUnicodeString& path, int way) {
    VOBJ_VERIFY(m_module == nullptr);
    switch (way) {
    case lwShared:
        m_module = LoadModule(path);
        break;
    case lwOwn:
        m_module = LoadOwnModule(path);
        break;
    default:
        VOBJ_INTERNAL_ERROR();
    }
    // Set only after loading succeeded; a load that throws leaves the object empty, ready for
    // another Load.
    m_way = way;
}

void* CDll::GetProcAddress(std::string_view name) const {
    VOBJ_VERIFY(m_module != nullptr);
    void* function = FindModuleSymbol(m_module, name);
    if (!function)
        GenerateCheck(ERR_CANT_LOAD_DLL,
                      GetModulePath() + u" (" + CUnicodeString::FromUtf8(name) + u")");
    return function;
}

CUnicodeString CDll::GetModulePath() const {
    VOBJ_VERIFY(m_module != nullptr);
    return VObj::GetModulePath(m_module);
}

void CDll::Free() {
    // Lets Free be called again, as the destructor does after an explicit Free.
    if (!m_module)
        return;
    switch (m_way) {
    case lwShared:
        break;
    case lwOwn:
        FreeModule(m_module);
        break;
    default:
        VOBJ_INTERNAL_ERROR();
    }
    m_module = nullptr;
}

} // namespace VObj

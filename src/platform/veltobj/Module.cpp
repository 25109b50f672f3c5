/*
 * Wraps the dynamic loader. Both load functions go through Open, which turns a failed dlopen into
 * a raised check, and the handle they return is what the other functions work on.
 */
#include "platform/veltobj/Module.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/veltobj.h"

#include <dlfcn.h>
#include <link.h>

#include <string>

namespace VObj {

namespace {

// dlopen's status becomes our check error here, and only here.
TModuleHandle Open(const CUnicodeString& path, int flags) {
    VOBJ_VERIFY(!path.IsEmpty());
    void* module = ::dlopen(path.ToUtf8().c_str(), flags);
    if (!module) {
        // Read once into a variable, because dlerror clears the text it returns.
        const char* reason = ::dlerror();
        GenerateCheck(ERR_CANT_OPEN_MODULE, path, reason ? reason : "");
    }
    return module;
}

} // namespace

TModuleHandle LoadModule(const CUnicodeString& path) {
    // RTLD_NODELETE keeps the object mapped even after a dlclose. RTLD_NOW resolves its symbols
    // here, so a missing function fails the load, not a later call.
    return Open(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

TModuleHandle LoadOwnModule(const CUnicodeString& path) {
    return Open(path, RTLD_NOW | RTLD_LOCAL);
}

void FreeModule(TModuleHandle module) {
    VOBJ_VERIFY(module != nullptr);
    ::dlclose(module);
}

void* FindModuleSymbol(TModuleHandle module, std::string_view name) {
    VOBJ_VERIFY(module != nullptr);
    ::dlerror();
    // dlsym needs a terminated string, which a string_view does not promise.
    return ::dlsym(module, std::string(name).c_str());
}

CUnicodeString GetModulePath(TModuleHandle module) {
    VOBJ_VERIFY(module != nullptr);
    link_map* map = nullptr;
    if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        VOBJ_INTERNAL_ERROR();
    return FileSystem::MakeFullPath(CUnicodeString::FromUtf8(map->l_name));
}

} // namespace VObj

#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <string_view>

namespace VObj {

// A loaded shared object.
using TModuleHandle = void*;

// Loads a shared object for the rest of the process: it is never unloaded,
// and loading the same path again answers the same handle. A path without
// '/' is looked up on the system's library path. A failure raises
// ERR_CANT_OPEN_MODULE with the path and the loader's reason.
TModuleHandle LoadModule(const CUnicodeString& path);
// Loads a shared object that the caller gives back with FreeModule.
TModuleHandle LoadOwnModule(const CUnicodeString& path);
void FreeModule(TModuleHandle module);
// The address of an exported symbol, null when the module has none.
void* FindModuleSymbol(TModuleHandle module, std::string_view name);
// The full path the module was loaded from.
CUnicodeString GetModulePath(TModuleHandle module);

} // namespace VObj

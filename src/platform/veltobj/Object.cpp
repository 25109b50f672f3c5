/*
 * Holds the out-of-line parts of the object model and the table that maps class names to creator
 * functions. Registration, removal and lookup share one table and lock its mutex for each access.
 */
#include "platform/veltobj/Object.h"

#include <map>
#include <mutex>
#include <string>

namespace VObj {

IObject::~IObject() = default;

void IObject::Serialize(CArchive&) {
    VOBJ_INTERNAL_ERROR();
}

void RaiseNullObjectAccess(const char* file, int line) {
    GenerateInternalError(0, file, line, 0);
}

void RaiseBadCast(const char* file, int line) {
    GenerateInternalError(0, file, line, 0);
}

namespace {

struct CFactory {
    std::mutex Lock;
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, TCreateObjectFunction, std::less<>> Functions;
};

CFactory& Factory() {
    // Built on first use, so a registration made during static initialisation finds the table
    // ready.
    static CFactory factory;
    return factory;
}

} // namespace

void RegisterCreateObjectFunction(TCreateObjectFunction function, std::string_view name) {
    VOBJ_VERIFY(function != nullptr && !name.empty());
    CFactory& f = Factory();
    std::lock_guard lock(f.Lock);
    // A name registered twice keeps the later function.
    f.Functions[std::string(name)] = function;
}

void UnregisterCreateObjectFunction(std::string_view name) {
    CFactory& f = Factory();
    std::lock_guard lock(f.Lock);
    auto it = f.Functions.find(name);
    if (it != f.Functions.end())
        f.Functions.erase(it);
}

bool IsRegisteredClassName(std::string_view name) {
    CFactory& f = Factory();
    std::lock_guard lock(f.Lock);
    return f.Functions.find(name) != f.Functions.end();
}

CPtr<IObject> DoCreateObject(std::string_view name) {
    // Copied out under the lock and called after it is released, so an object's constructor may
    // itself use the factory; the mutex cannot be locked twice by one thread.
    TCreateObjectFunction function = nullptr;
    {
        CFactory& f = Factory();
        std::lock_guard lock(f.Lock);
        auto it = f.Functions.find(name);
        if (it != f.Functions.end())
            function = it->second;
    }
    return function ? function() : CPtr<IObject>();
}

void RaiseUnknownObject(std::string_view name) {
    VOBJ_INTERNAL_ERROR();
}

} // namespace VObj

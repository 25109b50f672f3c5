/*
 * Loads a small module through CDll and checks function lookup, freeing and the errors for missing
 * things and misuse.
 */
#include "foundation/Dll.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/veltobj.h"

#include <gtest/gtest.h>

namespace {

const VObj::CUnicodeString g_module = PAPERLANE_TEST_MODULE;

} // namespace

TEST(Dll, Load_BothWaysFindFunctions) {
    for (int way : {VObj::CDll::lwShared, VObj::CDll::lwOwn}) {
        VObj::CDll dll;
        dll.Load(g_module, way);
        EXPECT_TRUE(dll.IsLoaded());
        EXPECT_EQ(dll.GetFunction<int (*)()>("PaperlaneTestModuleAnswer")(), 42);
        EXPECT_EQ(dll.GetModulePath(), g_module);
        // A loaded object must be freed before it can load again, even for the same module.
        EXPECT_THROW(dll.Load(g_module, way), VObj::CInternalError) << "loaded twice";
        dll.Free();
        EXPECT_FALSE(dll.IsLoaded());
        dll.Free(); // empty: nothing happens
    }
}

TEST(Dll, GetProcAddress_MissingFunctionNamesModuleAndFunction) {
    VObj::CDll dll;
    dll.Load(g_module);
    try {
        dll.GetProcAddress("NoSuchFunction");
        FAIL() << "found";
    } catch (const VObj::CCheckException& e) {
        EXPECT_EQ(e.GetErrorId(), VObj::ERR_CANT_LOAD_DLL);
        // The error id is shared with a failed load, so the parameter has to say which function
        // was missing.
        EXPECT_EQ(e.GetParam(1), g_module + u" (NoSuchFunction)");
    }
}

TEST(Dll, Misuse_IsInternalError) {
    VObj::CDll dll;
    EXPECT_THROW(dll.GetProcAddress("PaperlaneTestModuleAnswer"), VObj::CInternalError);
    EXPECT_THROW(dll.GetModulePath(), VObj::CInternalError);
    // 2 is neither of the two ways to load and must be refused before anything is loaded.
    EXPECT_THROW(dll.Load(g_module, 2), VObj::CInternalError);
    EXPECT_FALSE(dll.IsLoaded());
    // A missing file can happen in normal use, so it gives a check exception and not the internal
    // error kept for misuse.
    EXPECT_THROW(dll.Load(g_module + u".missing"), VObj::CCheckException);
    EXPECT_FALSE(dll.IsLoaded());
}

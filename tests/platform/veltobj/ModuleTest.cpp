/*
 * Checks loading a shared module, whose path the build supplies as a macro, and finding functions
 * in it by name. LoadModule hands out the same handle for the same path, while a handle from
 * LoadOwnModule is released by its caller.
 */
#include "platform/veltobj/Module.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/veltobj.h"

#include <gtest/gtest.h>

namespace {

const VObj::CUnicodeString g_module = PAPERLANE_TEST_MODULE;

using TAnswer = int (*)();

} // namespace

TEST(Module, LoadModule_SameHandleSymbolsAndPath) {
    VObj::TModuleHandle module = VObj::LoadModule(g_module);
    EXPECT_EQ(VObj::LoadModule(g_module), module);
    auto answer =
        reinterpret_cast<TAnswer>(VObj::FindModuleSymbol(module, "PaperlaneTestModuleAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    // An unknown symbol gives null rather than an exception, so callers must test the pointer
    // before calling.
    EXPECT_EQ(VObj::FindModuleSymbol(module, "NoSuchFunction"), nullptr);
    EXPECT_EQ(VObj::GetModulePath(module), g_module);
}

TEST(Module, LoadOwnModule_FreedByCaller) {
    VObj::TModuleHandle module = VObj::LoadOwnModule(g_module);
    EXPECT_NE(VObj::FindModuleSymbol(module, "PaperlaneTestModuleAnswer"), nullptr);
    VObj::FreeModule(module);
}

TEST(Module, MissingFile_IsCheckErrorNamingPathAndReason) {
    const VObj::CUnicodeString missing = g_module + u".missing";
    // Both loaders share one signature, so one loop can hold them to the same error.
    for (auto load : {&VObj::LoadModule, &VObj::LoadOwnModule}) {
        try {
            load(missing);
            // ADD_FAILURE does not leave the test, so the second loader is still tried.
            ADD_FAILURE() << "loaded";
        } catch (const VObj::CCheckException& e) {
            EXPECT_EQ(e.GetErrorId(), VObj::ERR_CANT_OPEN_MODULE);
            EXPECT_EQ(e.GetParam(1), missing);
            EXPECT_FALSE(e.GetParam(2).IsEmpty());
        }
    }
}

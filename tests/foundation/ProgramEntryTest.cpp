/*
 * Drives RunProgramEntry with small lambdas in place of a real main and checks the exit code, the
 * warnings and the static-part state it leaves behind. A body's own return value passes through,
 * while the library's errors and an out-of-memory exception become -1 with one warning. The error
 * flag and the static-part state belong to the whole process, so tests that disturb them put them
 * back.
 */
#include "foundation/ProgramEntry.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/StaticPart.h"
#include "resources/messages/veltobj.h"
#include "support/WarningRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace {

char g_program[] = "paperlane";
char g_switch[] = "Install";
// Ends with a null pointer like a real argument vector; the count of 2 passed below leaves it out.
char* g_argv[] = {g_program, g_switch, nullptr};

} // namespace

TEST(ProgramEntry, Run_ExitCodeAndWarnings) {
    const struct {
        const char* Name;
        std::function<int()> Body;
        int ExitCode;
        const char* Warning; // a piece of the one warning, or null for none
    } cases[] = {
        {"normal run", [] { return 0; }, 0, nullptr},
        {"main's own code", [] { return 7; }, 7, nullptr},
        {"negative code", [] { return -3; }, -3, nullptr},
        {"check error",
         []() -> int { VObj::GenerateCheck(VObj::ERR_BAD_ARCHIVE, "workspace.xml"); }, -1,
         "workspace.xml"},
        {"internal error", []() -> int { VOBJ_INTERNAL_ERROR(); }, -1, "ProgramEntryTest"},
        {"out of memory", []() -> int { throw std::bad_alloc(); }, -1, "not enough memory"},
    };
    for (const auto& c : cases) {
        TestSupport::CWarningRecorder recorder;
        // Start values that differ from what is passed, so the checks below prove that the body
        // was called with the caller's arguments.
        int argc = 0;
        char** argv = nullptr;
        int exitCode = RunProgramEntry(2, g_argv, [&](int n, char** v) {
            argc = n;
            argv = v;
            // The static part is left while the body runs and entered again afterwards, also when
            // the body throws one of the handled errors.
            EXPECT_FALSE(VObj::IsInStaticPart());
            return c.Body();
        });
        EXPECT_EQ(exitCode, c.ExitCode) << c.Name;
        EXPECT_EQ(argc, 2) << c.Name;
        EXPECT_EQ(argv, g_argv) << c.Name;
        EXPECT_TRUE(VObj::IsInStaticPart()) << c.Name;
        if (!c.Warning) {
            EXPECT_TRUE(recorder.Warnings.empty()) << c.Name;
            continue;
        }
        // Must stop here on a mismatch, since the next check reads element 0.
        ASSERT_EQ(recorder.Warnings.size(), 1u) << c.Name;
        EXPECT_NE(recorder.Warnings[0].find(c.Warning), std::string::npos)
            << c.Name << ": " << recorder.Warnings[0];
    }
}

TEST(ProgramEntry, ErrorFlagSet_MainNeverCalled) {
    TestSupport::CWarningRecorder recorder;
    VObj::SetErrorFlag();
    bool called = false;
    int exitCode = RunProgramEntry(1, g_argv, [&](int, char**) {
        called = true;
        return 0;
    });
    // Cleared again, or later runs in this process would return -1 without calling their body.
    VObj::SetErrorFlag(false);
    EXPECT_EQ(exitCode, -1);
    EXPECT_FALSE(called);
    EXPECT_TRUE(VObj::IsInStaticPart());
    EXPECT_TRUE(recorder.Warnings.empty());
}

TEST(ProgramEntry, ForeignException_IsNotCaught) {
    EXPECT_THROW(RunProgramEntry(1, g_argv,
                                 [](int, char**) -> int { throw std::runtime_error("not ours"); }),
                 std::runtime_error);
    // The exception cut the run short, so the state a finished run leaves is set by hand for later
    // tests.
    VObj::BeginStaticPart();
}

TEST(ProgramEntry, ProgramModulePath_IsTheRunningTestProgram) {
    const VObj::CUnicodeString path = GetProgramModulePath();
    EXPECT_TRUE(VObj::FileSystem::IsAbsolute(path));
    // Tied to the name of the test binary; renaming the target means changing this text.
    EXPECT_EQ(VObj::FileSystem::GetNameExt(path), u"pl_foundation_tests");
    EXPECT_TRUE(VObj::FileSystem::AccessFile(path));
}

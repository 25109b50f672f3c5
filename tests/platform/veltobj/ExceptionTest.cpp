/*
 * Checks how errors describe themselves: where an internal error was raised, which numbered
 * parameters a failed check carries, and what text is built from them. Message text comes from a
 * catalogue, with a fallback for identifiers it lacks. The last test sends caught exceptions
 * through the warning path and reads the results from a recorder.
 */
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Warning.h"
#include "resources/messages/veltobj.h"
#include "support/WarningRecorder.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(Exception, InternalError_NamesSourceBelowRootAndLine) {
    // The macro must stay exactly two lines below this one, or the expected line number no longer
    // matches.
    int line = __LINE__ + 2;
    try {
        VOBJ_INTERNAL_ERROR();
    } catch (const VObj::CInternalError& e) {
        EXPECT_EQ(e.GetSource().ToUtf8(), "platform/veltobj/ExceptionTest");
        EXPECT_EQ(e.GetLine(), line);
        EXPECT_NE(e.GetErrorText().ToUtf8().find("platform/veltobj/ExceptionTest"),
                  std::string::npos);
        // Leaving here is the passing path; falling out of the try block reaches FAIL.
        return;
    }
    FAIL() << "no internal error";
}

TEST(Exception, SourcePathOf_StripsRootAndExtension) {
    // The build names sources from the project's root, wherever the
    // checkout lies (under a folder called "src" too).
    EXPECT_STREQ(__FILE__, "tests/platform/veltobj/ExceptionTest.cpp");
    // A relative path loses only its first folder, so the inner "src" of the third case stays.
    // Only the file's own extension is cut, so the dot in "a.b" survives.
    const struct {
        const char* File;
        const char* Source;
    } cases[] = {
        {"src/workspace/Batch.cpp", "workspace/Batch"},
        {"src/foundation/a.b/Setup.h", "foundation/a.b/Setup"},
        {"tests/platform/src/Helper.cpp", "platform/src/Helper"},
        {"bench/workspace_bench.cpp", "workspace_bench"},
        // Named by an absolute path (a file the build generates): below
        // the last "src".
        {"/x/y/src/build/src/resources/messages/workspace.h", "resources/messages/workspace"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VObj::SourcePathOf(c.File).ToUtf8(), c.Source) << c.File;
}

TEST(Exception, CheckWithNumbers_PassesDecimalParameters) {
    try {
        VObj::CheckWithNumbers(false, VObj::ERR_BAD_ARCHIVE, 12, -3, 0);
    } catch (const VObj::CCheckException& e) {
        EXPECT_EQ(e.GetErrorId(), VObj::ERR_BAD_ARCHIVE);
        // Parameters are counted from 1, and the numbers arrive as decimal text, sign included.
        EXPECT_EQ(e.GetParam(1).ToUtf8(), "12");
        EXPECT_EQ(e.GetParam(2).ToUtf8(), "-3");
        EXPECT_EQ(e.GetParam(3).ToUtf8(), "0");
        EXPECT_EQ(e.GetErrorText().ToUtf8(),
                  "The file \"12\" is damaged or has an unknown format.");
        return;
    }
    FAIL();
}

TEST(Exception, MissingMessage_ShowsIdentifierAndParameters) {
    // An identifier without a message is shown itself, followed by its parameters in parentheses.
    // The empty second parameter is dropped, giving "(a, c)", and without parameters the
    // parentheses go too.
    constexpr Resources::CMessageId unknown{"ERR_PL_NOT_IN_CATALOGUE"};
    EXPECT_EQ(VObj::GetMessageText(unknown, "a", "", "c").ToUtf8(),
              "ERR_PL_NOT_IN_CATALOGUE (a, c)");
    EXPECT_EQ(VObj::GetMessageText(unknown).ToUtf8(), "ERR_PL_NOT_IN_CATALOGUE");
}

TEST(Exception, GetExceptionText_MapsBadAllocAndForeignExceptions) {
    TestSupport::CWarningRecorder recorder;
    try {
        throw std::bad_alloc();
    } catch (...) {
        // Takes no argument and works on the exception being handled, so it has to be called
        // inside a catch block.
        VObj::WarningForCurrentException();
    }
    try {
        VObj::ThrowFileException(ENOENT, "/no/such");
    } catch (...) {
        VObj::WarningForCurrentException();
    }
    ASSERT_EQ(recorder.Warnings.size(), 2u);
    EXPECT_EQ(recorder.Warnings[0], VObj::GetMessageText(VObj::MSG_OUT_OF_MEMORY).ToUtf8());
    // Only the path is looked for, which keeps the test independent of the wording around it.
    EXPECT_NE(recorder.Warnings[1].find("/no/such"), std::string::npos);
}

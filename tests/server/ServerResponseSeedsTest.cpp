/*
 * Runs the stored inputs one by one through the same harness as the fuzzer and expects no
 * exception to leave it.
 */
#include "fuzz/ServerResponseHarness.h"

#include "platform/veltobj/FileSystem.h"

#include <gtest/gtest.h>

// The fuzzer's seeds and the inputs it found, replayed in every test run.
TEST(ServerResponseSeedsTest, EverySeed_ParsesOrIsRefused) {
    VObj::CUnicodeString folder = VObj::CUnicodeString(PAPERLANE_TEST_DATA_DIR) + u"/server/fuzz";
    std::vector<VObj::CUnicodeString> seeds = VObj::FileSystem::GetFilesInDir(folder);
    // A wrong or empty folder would otherwise let the loop pass without testing anything.
    ASSERT_FALSE(seeds.empty());
    for (const VObj::CUnicodeString& name : seeds) {
        SCOPED_TRACE(name.ToUtf8());
        std::string bytes = VObj::FileSystem::ReadFileBytes(VObj::FileSystem::Merge(folder, name));
        EXPECT_NO_THROW(
            RunServerResponseInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
}

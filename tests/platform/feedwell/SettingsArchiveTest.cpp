// The profile record of the source settings.
#include "platform/feedwell/ScanSettings.h"
#include "platform/veltobj/Archive.h"
#include "platform/veltobj/File.h"
#include "resources/messages/veltobj.h"
#include "support/CheckError.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Feedwell;

namespace {

CScanSourceSettings Sample() {
    CScanSourceSettings s;
    s.SetResolution(300);
    s.SetColorMode(cmColor);
    s.SetRotation(90);
    s.SetPaperType(16);
    s.SetPageRect(VObj::CRect(0, 0, 8268, 11693));
    s.SetCompression(cpJpeg);
    s.SetUseFeeder(true);
    s.SetBrightness({bmManual, -250});
    s.SetMultiPageOptions({true, 5, 1});
    return s;
}

std::string Store(CScanSourceSettings& s) {
    VObj::CMemoryFile file;
    VObj::CArchive archive(file, VObj::CArchive::Store);
    s.Serialize(archive);
    archive.Close();
    return file.GetData();
}

void Load(CScanSourceSettings& s, std::string bytes) {
    VObj::CMemoryFile file(std::move(bytes));
    VObj::CArchive archive(file, VObj::CArchive::Load);
    s.Serialize(archive);
}

bool SameValues(const CScanSourceSettings& a, const CScanSourceSettings& b) {
    return a.GetResolution() == b.GetResolution() && a.GetColorMode() == b.GetColorMode() &&
           a.GetRotation() == b.GetRotation() && a.GetPaperType() == b.GetPaperType() &&
           a.GetPageRect() == b.GetPageRect() && a.GetCompression() == b.GetCompression() &&
           a.GetPaperSource() == b.GetPaperSource() && a.GetBrightness() == b.GetBrightness() &&
           a.GetMultiPageOptions() == b.GetMultiPageOptions();
}

} // namespace

TEST(SettingsArchiveTest, Serialize_RoundTrip_EveryValue) {
    CScanSourceSettings written = Sample();
    CScanSourceSettings read;
    Load(read, Store(written));
    EXPECT_TRUE(SameValues(read, written));
}

TEST(SettingsArchiveTest, Serialize_DamagedForeignOrOutOfBounds_BadArchiveAndNothingChanged) {
    CScanSourceSettings sample = Sample();
    const std::string good = Store(sample);
    // Offsets after the tag and the version: resolution at 8, colour mode 12,
    // rotation 16, paper type 20, page rectangle 24..39, pause value after it.
    auto patched = [&](size_t offset, int32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
        return bytes;
    };
    const std::string cases[] = {
        good.substr(0, good.size() - 1), // cut short
        good + "x",                      // something after the record
        "PLNP\x01\0\0\0",                // another record
        patched(4, 2),                   // a later version
        patched(8, 100000),              // resolution beyond the bounds
        patched(12, 7),                  // no such colour mode
        patched(16, 45),                 // no such rotation
        patched(20, 43),                 // no such paper type
        patched(32, -1),                 // right edge left of the left edge
    };
    for (const std::string& bytes : cases) {
        CScanSourceSettings target;
        target.SetResolution(123);
        EXPECT_EQ(TestSupport::CheckErrorOf([&] { Load(target, bytes); }).Id,
                  VObj::ERR_BAD_ARCHIVE);
        EXPECT_EQ(target.GetResolution(), 123);
    }
}

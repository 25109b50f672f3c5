/*
 * Checks where the station keeps its data, logs, page files and task files, and how registered
 * messages reach an installed poster. The fixture sets the station roots inside an isolated
 * environment and works out the expected data folder itself, so the paths are compared with an
 * independent value. Both the relative data path and the poster are process-wide, and the tests
 * set them back when done.
 */
#include "foundation/SharedDefs.h"

#include "foundation/MessagePoster.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/SetupBase.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace FS = VObj::FileSystem;

namespace {

class SharedDefsTest : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        CIsolatedEnvironment::SetUp();
        // Saved before SetStationRoots replaces it, so that TearDown can put the old path back for
        // other tests.
        m_savedRelative = FS::GetRelativeApplicationDataPath();
        SetStationRoots();
        // XDG_DATA_HOME must be set by now, as a std::string cannot be built from a null pointer.
        m_data = std::string(std::getenv("XDG_DATA_HOME")) + "/Tovin/PaperlaneHL/1.0";
    }
    void TearDown() override { FS::SetRelativeApplicationDataPath(m_savedRelative); }

    VObj::CUnicodeString m_savedRelative;
    std::string m_data;
};

} // namespace

TEST_F(SharedDefsTest, RootsCarryTheEditionTag) {
    EXPECT_EQ(GetEditionTag().ToUtf8(), "HL");
    EXPECT_TRUE(IsHollinderEdition());
    EXPECT_EQ(GetRegistryRoot().ToUtf8(), "Software\\Tovin\\PaperlaneHL\\1.0");
    EXPECT_EQ(GetRelativeDataPath().ToUtf8(), "Tovin\\PaperlaneHL\\1.0");
    EXPECT_EQ(VObj::GetSetupRoot(), GetRegistryRoot());
    EXPECT_EQ(GetDataFolder().ToUtf8(), m_data);
    EXPECT_EQ(GetLogFolder().ToUtf8(),
              std::string(std::getenv("XDG_STATE_HOME")) + "/Tovin/PaperlaneHL/1.0");
    EXPECT_EQ(GetLogFolderFilePath(LogFileName).ToUtf8(), GetLogFolder().ToUtf8() + "/log.txt");
    // Both occurrences of the placeholder are replaced, not just the first.
    EXPECT_EQ(ReplaceEditionTag(u"a<ToReplace>b<ToReplace>").ToUtf8(), "aHLbHL");
}

TEST_F(SharedDefsTest, PageFilesHaveAFolderAndExtensionPerKind) {
    // Originals lie directly in the data folder; the other kinds have a folder and an extension of
    // their own. The largest 32-bit id shows that the number is not cut short.
    struct Case {
        int Id;
        int Kind;
        const char* Relative;
    } cases[] = {{0, pfkOriginal, "/0.tif"},
                 {17, pfkRaw, "/Raw/17.plr"},
                 {17, pfkImage, "/Image/17.pli"},
                 {17, pfkTiny, "/Tiny/17.plt"},
                 {2147483647, pfkSmall, "/Small/2147483647.pls"}};
    for (const Case& c : cases)
        EXPECT_EQ(GetPageFilePath(c.Id, c.Kind).ToUtf8(), m_data + c.Relative) << c.Kind;
    // Values on either side of the known kinds are refused by the path, extension and folder
    // functions alike.
    for (int kind : {-1, 5}) {
        EXPECT_THROW(GetPageFilePath(1, kind), VObj::CInternalError);
        EXPECT_THROW(GetPageFileExtension(kind), VObj::CInternalError);
        EXPECT_THROW(GetPageFileFolder(kind), VObj::CInternalError);
    }
}

TEST(SharedDefs, ReadPageFileName_TakesOnlyTheStationsOwnNames) {
    // A name must be exactly what the station would write: a number up to 65535 without sign or
    // leading zero, then the extension of the given kind in lower case. So "017.tif" and "17.TIF"
    // are refused, and "17.tif" is refused when images are asked for.
    struct {
        const char16_t* Name;
        int Kind;
        int32_t Id; // -1: not a page file of the station
    } cases[] = {
        {u"0.tif", pfkOriginal, 0},      {u"17.tif", pfkOriginal, 17},
        {u"65535.pli", pfkImage, 65535}, {u"17.plr", pfkRaw, 17},
        {u"65536.tif", pfkOriginal, -1}, {u"-7.tif", pfkOriginal, -1},
        {u"017.tif", pfkOriginal, -1},   {u"17 copy.tif", pfkOriginal, -1},
        {u"17.TIF", pfkOriginal, -1},    {u"17.tif", pfkImage, -1},
        {u".tif", pfkOriginal, -1},      {u"17.tif.tmp", pfkOriginal, -1},
    };
    for (const auto& c : cases) {
        int32_t id = -1;
        const bool read = ReadPageFileName(c.Name, c.Kind, id);
        EXPECT_EQ(read, c.Id != -1) << VObj::CUnicodeString(c.Name).ToUtf8();
        // The id is compared after a successful read; its value after a refusal is left open.
        if (read) {
            EXPECT_EQ(id, c.Id);
        }
    }
}

TEST_F(SharedDefsTest, TaskFilesAreNamedByTaskId) {
    // The flag picks the letter behind the id: i for true, r for false. The running task's file
    // uses p.
    EXPECT_EQ(GetBatchXmlFilePath(12, true).ToUtf8(), m_data + "/12i.xml");
    EXPECT_EQ(GetBatchXmlFilePath(12, false).ToUtf8(), m_data + "/12r.xml");
    EXPECT_EQ(GetBatchXmlFilePath(0, true).ToUtf8(), m_data + "/0i.xml");
    EXPECT_EQ(GetRunningTaskFilePath(12).ToUtf8(), m_data + "/12p.xml");
}

TEST_F(SharedDefsTest, StationFoldersArePrivate) {
    MakeStationFolder(GetLogFolder());
    struct stat st {};
    ASSERT_EQ(::stat(GetLogFolder().ToUtf8().c_str(), &st), 0);
    // The mask drops the file type bits; what remains gives access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(MessagePoster, PostsThroughTheInstalledPoster) {
    struct CRecorder : IMessagePoster {
        void PostRegisteredMessage(int message, intptr_t wParam, intptr_t lParam) override {
            Posted.push_back({message, wParam, lParam});
        }
        std::vector<std::vector<intptr_t>> Posted;
    } recorder;
    // With no poster installed the message is dropped and the result is false.
    EXPECT_FALSE(PostRegisteredMessage(WM_TOVIN_PAPERLANE_EXPORT_BATCH_PROCESSED, 5));
    EXPECT_EQ(SetMessagePoster(&recorder), nullptr);
    EXPECT_TRUE(PostRegisteredMessage(WM_TOVIN_PAPERLANE_EXPORT_BATCH_RESUME, 7, 0));
    // Returns the poster that was installed. The recorder is a local object and must be taken out
    // before it goes out of scope.
    EXPECT_EQ(SetMessagePoster(nullptr), &recorder);
    EXPECT_FALSE(PostRegisteredMessage(WM_TOVIN_PAPERLANE_SOURCE_CHANGED));
    // The messages sent before and after the installation are missing.
    ASSERT_EQ(recorder.Posted.size(), 1u);
    EXPECT_EQ(recorder.Posted[0],
              (std::vector<intptr_t>{WM_TOVIN_PAPERLANE_EXPORT_BATCH_RESUME, 7, 0}));
}

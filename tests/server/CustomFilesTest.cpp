/*
 * Exercises listing, saving and downloading of custom files against a fake server whose file list
 * the tests set and read directly. Uploads go through a proxy, while the listing and download
 * functions take only the server address. Local files live in a temporary folder, so each test can
 * check what a success writes and what a failure leaves alone.
 */
#include "server/CustomFiles.h"
#include "server/HollinderServicesProxy.h"
#include "server/SoapException.h"

#include "platform/veltobj/FileSystem.h"
#include "resources/messages/server.h"
#include "server/ServerTestFixture.h"

using TestSupport::CFakeCaptureModel;
using TestSupport::CFakeFault;

namespace {

class CCustomFilesTest : public CServerTest {
protected:
    // Replaces the whole list on the server; files from an earlier call are gone. The lambda
    // returns a value only because WithModel passes its result on.
    void PutFiles(const std::vector<std::pair<std::string, std::string>>& files) {
        m_server.WithModel([&](CFakeCaptureModel& m) {
            m.CustomFiles = files;
            return 0;
        });
    }
    // Gives the content as the server stores it, which may be packed. The marker for a missing
    // name keeps that case apart from an empty file.
    std::string ServerFile(const std::string& name) {
        return m_server.WithModel([&](CFakeCaptureModel& m) {
            for (const auto& file : m.CustomFiles)
                if (file.first == name)
                    return file.second;
            return std::string("<missing>");
        });
    }
    TestSupport::CTempFolder m_local;
};

} // namespace

TEST_F(CCustomFilesTest, GetNames_PrefixFiltersAndComesFirst) {
    // With the prefix Types, the name equal to the prefix comes first although the server lists
    // Types1 before it. A has another beginning, and types2 is left out because case counts.
    PutFiles({{"A", "a"}, {"Types1", "1"}, {"Types", "t"}, {"types2", "2"}});
    VObj::CArray<VObj::CUnicodeString> names;
    // The old entry must vanish: the call empties the array before filling it, otherwise the size
    // below would be 3.
    names.Add(u"stale");
    GetCustomFileNamesFromServer(m_url, names, u"Types");
    ASSERT_EQ(names.Size(), 2);
    EXPECT_EQ(names[0], u"Types");
    EXPECT_EQ(names[1], u"Types1");
    GetCustomFileNamesFromServer(m_url, names, u"");
    EXPECT_EQ(names.Size(), 4);
    PutFiles({});
    // An empty list is a valid answer and still clears the four names from the call before.
    GetCustomFileNamesFromServer(m_url, names, u"");
    EXPECT_EQ(names.Size(), 0);
}

TEST_F(CCustomFilesTest, SaveAndLoad_RoundTripCompressedOrNot) {
    std::string text;
    // Makes 58,890 bytes of nearly equal lines, which pack well; the packed form must stay below a
    // fifth, 11,778 bytes.
    for (int i = 0; i < 2000; ++i)
        text += "<BatchType Name=\"Type " + std::to_string(i) + "\"/>\n";
    std::string small = "abc";
    {
        CHollinderServicesProxy proxy(m_url, u"", u"", false);
        proxy.SaveCustomFile(u"BatchTypes.xml", m_local.Write(u"up.xml", text));
        proxy.SaveCustomFile(u"small.txt", m_local.Write(u"small.txt", small));
    }
    // A packed file starts with this four-byte mark, by which a download knows that it has to
    // unpack. The three-byte file is stored as it is, without the mark.
    EXPECT_EQ(ServerFile("BatchTypes.xml").substr(0, 4), "ZLIB");
    EXPECT_LT(ServerFile("BatchTypes.xml").size(), text.size() / 5);
    EXPECT_EQ(ServerFile("small.txt"), small);
    // Both downloads go to the same local file, the long one first. Any rest of it behind the
    // three bytes of the second would fail the comparison.
    for (const auto& [name, content] :
         {std::pair{u"BatchTypes.xml", text}, {u"small.txt", small}}) {
        VObj::CUnicodeString target = m_local.File(u"down");
        ASSERT_TRUE(LoadCustomFileFromServer(m_url, name, target));
        EXPECT_EQ(VObj::FileSystem::ReadFileBytes(target), content);
    }
}

TEST_F(CCustomFilesTest, Load_FailuresLeaveTheLocalFileAsItWas) {
    std::string zeros(50000, '\0');
    VObj::CMemoryFile packedFile;
    // The second file carries the mark for packed content, but what follows does not unpack. The
    // length is given explicitly and covers all 13 bytes.
    PutFiles({{"empty", ""}, {"broken", std::string("ZLIB\x78\x01garbage", 13)}});
    VObj::CUnicodeString target = m_local.Write(u"local.xml", "previous");
    // An empty server file is reported by false, without an exception. Content that can't be
    // unpacked raises a file error, and a name the server doesn't have raises a SOAP error.
    EXPECT_FALSE(LoadCustomFileFromServer(m_url, u"empty", target));
    EXPECT_THROW(LoadCustomFileFromServer(m_url, u"broken", target), VObj::CFileException);
    EXPECT_THROW(LoadCustomFileFromServer(m_url, u"absent", target), CSoapException);
    m_server.InjectFault("LoadCustomFile", CFakeFault(CFakeFault::fkTruncatedReply));
    EXPECT_THROW(LoadCustomFileFromServer(m_url, u"empty", target), CSoapException);
    // Checked after all four failures, so none of them may have emptied or shortened the file
    // beforehand.
    EXPECT_EQ(VObj::FileSystem::ReadFileBytes(target), "previous");
    // When there was no local file, an empty server file must not create one either.
    EXPECT_FALSE(LoadCustomFileFromServer(m_url, u"empty", m_local.File(u"new.xml")));
    EXPECT_FALSE(VObj::FileSystem::Exists(m_local.File(u"new.xml")));
}

TEST_F(CCustomFilesTest, DownloadWithSideFiles_NamesCheckedAsOneComponent) {
    VObj::CUnicodeString target = m_local.File(u"Tmp.xml");
    // Unlike the target, this is a folder. The side file BatchTypes.xml_7.prf goes into it as
    // 7.prf, without the main name and the underscore.
    VObj::CUnicodeString side = m_local.File(u"Tmp.spr");
    PutFiles({{"BatchTypes.xml", "<types/>"},
              {"BatchTypes.xml_7.prf", "profile"},
              {"BatchTypes.xmlOther", "not a side file"},
              {"Other.xml", "x"}});
    DownloadServerFileWithSideFiles(m_url, u"BatchTypes.xml", target, side);
    EXPECT_EQ(VObj::FileSystem::ReadFileBytes(target), "<types/>");
    EXPECT_EQ(VObj::FileSystem::ReadFileBytes(VObj::FileSystem::Merge(side, u"7.prf")), "profile");
    // BatchTypes.xmlOther begins with the main name but lacks the underscore, so it is not taken
    // along.
    EXPECT_EQ(VObj::FileSystem::GetFilesInDir(side).size(), 1u);

    // The part after the underscore becomes a local file name, so it must be one non-empty path
    // component. Side files alone are not enough: without the main file the server counts as not
    // having it.
    struct {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Files;
        Resources::CMessageId Error;
    } cases[] = {
        {"escaping name",
         {{"BatchTypes.xml", "t"}, {"BatchTypes.xml_../evil", "x"}},
         ERR_PL_SERVER_FILE_NAME_INVALID},
        {"empty side name",
         {{"BatchTypes.xml", "t"}, {"BatchTypes.xml_", "x"}},
         ERR_PL_SERVER_FILE_NAME_INVALID},
        {"no file", {{"Other.xml", "x"}}, ERR_PL_SERVER_FILE_ABSENT},
        {"only side files", {{"BatchTypes.xml_1.prf", "x"}}, ERR_PL_SERVER_FILE_ABSENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PutFiles(c.Files);
        try {
            DownloadServerFileWithSideFiles(m_url, u"BatchTypes.xml", target, side);
            ADD_FAILURE() << "no error";
        } catch (const VObj::CCheckException& error) {
            EXPECT_EQ(error.GetErrorId(), c.Error);
        }
    }
    // The escaping name, joined to the side folder, would have ended up exactly here.
    EXPECT_FALSE(VObj::FileSystem::Exists(m_local.File(u"evil")));
}

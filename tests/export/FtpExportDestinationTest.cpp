#include "export/FtpExportDestination.h"

#include "ExportFixture.h"
#include "export/PdfImageOnlyExporter.h"
#include "resources/messages/export.h"
#include "support/FtpServerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using VObj::CUnicodeString;
namespace FS = VObj::FileSystem;

// An escape counts only when two hex digits follow the percent sign, in either case, and the
// resulting bytes are read as UTF-8: %C3%BC gives ü and %c3%9f gives ß. A percent sign followed by
// other characters, or cut short at the end as in "a%2", stays as it is.
TEST(FtpExportUrl, DecodeUrlPath_DecodesEscapedUtf8Only) {
    EXPECT_EQ(DecodeUrlPath(u"/in%20box/Gr%C3%BC%c3%9fe").ToUtf8(), "/in box/Grüße");
    EXPECT_EQ(DecodeUrlPath(u"/100%/a%2").ToUtf8(), "/100%/a%2");
    EXPECT_EQ(DecodeUrlPath(u"/%zz").ToUtf8(), "/%zz");
}

// One FTP server for the suite, over a folder the tests look into; every
// test exports into a remote folder of its own whose name needs escaping.
class FtpExport : public CExportFixture {
protected:
    static void SetUpTestSuite() {
        s_serverRoot = std::make_unique<TestSupport::CTempFolder>();
        s_server = std::make_unique<TestSupport::CFtpServerFixture>();
        // A server that does not start is no failure of the suite: its error text goes into
        // s_skip, and SetUp then skips each test with that text as the reason.
        if (!s_server->Start(s_serverRoot->PathUtf8()))
            s_skip = s_server->GetError();
    }
    static void TearDownTestSuite() {
        // The server goes first because it still serves the folder that the next line deletes.
        s_server.reset();
        s_serverRoot.reset();
    }
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so neither the batch nor the remote folder is made when
        // there is no server to use.
        if (!s_skip.empty())
            GTEST_SKIP() << s_skip;
        CExportFixture::SetUp();
        BuildStandardBatch();
        m_folder =
            std::string("in ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterized tests have a slash in their name, such as
        // "Batch_IsTheFolderExportsTreeByteForByte/0". Left in, it would mean a nested folder,
        // which create_directory below cannot make in one step; the name ends in "_0" instead.
        for (char& c : m_folder)
            c = c == '/' ? '_' : c;
        std::filesystem::create_directory(Remote(""));
    }

    // The remote export folder's local path on the server.
    std::string Remote(const std::string& relative) const {
        return s_serverRoot->PathUtf8() + "/" + m_folder + (relative.empty() ? "" : "/" + relative);
    }
    bool RemoteExists(const std::string& relative) const {
        return std::filesystem::exists(Remote(relative));
    }
    // Escaping the space is enough here, because the rest of m_folder is a test name made of
    // identifier characters. With credentials the URL repeats the login that FtpOptions also puts
    // into the separate fields.
    std::string Url(bool withCredentials = true) const {
        std::string escaped;
        for (char c : m_folder)
            escaped += c == ' ' ? std::string("%20") : std::string(1, c);
        return std::string("ftp://") + (withCredentials ? "user:secret@" : "") +
               "127.0.0.1:" + std::to_string(s_server->Port()) + "/" + escaped;
    }
    // Takes the image, registration and batch type settings from a folder export's options, so
    // that the two exports differ in their destination only. The password argument changes just
    // the Password field; the URL keeps "secret".
    CExportOptions FtpOptions(const CFolderExportOptions& like,
                              const char16_t* password = u"secret") const {
        CExportOptions options;
        CFTPExportOptions& ftp = options.FTPOptions;
        ftp.URL = CUnicodeString::FromUtf8(Url());
        ftp.LoginType = ltAuthorized;
        ftp.Login = u"user";
        ftp.Password = password;
        ftp.ImageSavingOptions = like.ImageSavingOptions;
        ftp.RegistrationParams = like.RegistrationParams;
        ftp.BatchTypeName = like.BatchTypeName;
        return options;
    }
    // Forgets the earlier run. With these values kept, the next Export would count as a resume and
    // skip the items already marked in Exported.
    void NewExport() {
        ResultPath.Empty();
        Exported.DeleteAll();
        ItemToRemove.Empty();
    }
    // Looks in the station's data folder, not on the server: a file is prepared there before it is
    // sent and has to be gone afterwards.
    static bool NoTemporaryFiles() {
        return FS::GetFilesInDir(GetDataFolder(), u".pl-tmp-*").empty();
    }

    static inline std::unique_ptr<TestSupport::CTempFolder> s_serverRoot;
    static inline std::unique_ptr<TestSupport::CFtpServerFixture> s_server;
    // Empty means the server is running.
    static inline std::string s_skip;
    // The unescaped name, as it stands on disk and in ResultPath; Url makes the escaped form.
    std::string m_folder;
};

class FtpExportTree : public FtpExport,
                      public ::testing::WithParamInterface<CImageSavingOptions> {};

TEST_P(FtpExportTree, Batch_IsTheFolderExportsTreeByteForByte) {
    // The PDF case compares two separate exports byte for byte, and a creation time written into
    // each file would make them differ.
    PDFExport::PDFDontWriteCreationTime.Set(true);
    const CImageSavingOptions& saving = GetParam();
    CFolderExportOptions folder =
        FolderOptions(saving.Format, saving.Color, saving.DocumentSavingType);
    // FolderOptions is not given the quality, so it is set here; FtpOptions then copies it along
    // with the other image settings.
    folder.ImageSavingOptions.Quality = saving.Quality;
    ASSERT_TRUE(Export(etFolder, WithFolder(folder)));
    // The folder export's result is read before the FTP run and serves as the reference for it.
    const auto expected = ReadTree(Root.PathUtf8());

    NewExport();
    ASSERT_TRUE(Export(etFTP, FtpOptions(folder)));
    EXPECT_EQ(ExportOwner.TakeEvents("AskUser"), std::vector<std::string>{});
    const auto sent = ReadTree(Remote(""));
    // Names are compared first, so a lost or extra file shows up by name; the contents are
    // compared as a plain bool to keep file bytes out of the failure output.
    EXPECT_EQ(Names(sent), Names(expected));
    EXPECT_TRUE(sent == expected) << "the files differ";
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(NoTemporaryFiles());

    // The URL of the batch folder, on the server's port, without the login.
    EXPECT_EQ(ResultPath.ToUtf8(),
              "ftp://127.0.0.1:" + std::to_string(s_server->Port()) + "/" + m_folder + "/Invoices");
    const std::string log = FS::ReadFileBytes(GetLogFolderFilePath(LogFileName));
    // The log is UTF-16, so two bytes make one character and the byte count is halved.
    const CUnicodeString text(
        std::u16string(reinterpret_cast<const char16_t*>(log.data()), log.size() / 2));
    EXPECT_NE(text.Find(ResultPath), -1);
    // The password was in both the URL and the Password field, and neither may reach the log.
    EXPECT_EQ(text.Find(u"secret"), -1);
}

CImageSavingOptions Saving(TImageFormat format, TImageColor color, TImageQuality quality,
                           TDocumentSavingType type) {
    CImageSavingOptions options;
    options.Format = format;
    options.Color = color;
    options.Quality = quality;
    options.DocumentSavingType = type;
    return options;
}

// The two cases cover both shapes of a document on the server: one multipage file, and a folder
// with its pages.
INSTANTIATE_TEST_SUITE_P(Formats, FtpExportTree,
                         ::testing::Values(Saving(ifTif, icBlackWhite, iqBest, dsAsMultipageFile),
                                           Saving(ifPdf, icGray, iqNormal, dsAsFolder)));

// The URL still carries the right password, so the refusal also shows that the Password field wins
// over it. Neither of the two may appear in the question, and a refused login leaves no ResultPath
// and nothing on the server.
TEST_F(FtpExport, RefusedLogin_IsAskedWithoutThePassword) {
    EXPECT_FALSE(Export(etFTP, FtpOptions(FolderOptions(ifTif, icBlackWhite), u"wrong-Pa55")));
    const auto questions = ExportOwner.TakeEvents("AskUser");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("refused"), std::string::npos) << questions[0];
    EXPECT_EQ(questions[0].find("wrong-Pa55"), std::string::npos);
    EXPECT_EQ(questions[0].find("secret"), std::string::npos);
    EXPECT_TRUE(ResultPath.IsEmpty());
    EXPECT_TRUE(ReadTree(Remote("")).empty());
}

// A cancel between the pages of a document saved as a folder removes the
// remote folder with the pages sent so far.
TEST_F(FtpExport, CancelInsideAFolderDocument_RemovesWhatItSent) {
    const CExportOptions options = FtpOptions(FolderOptions(ifTif, icGray, dsAsFolder));
    // The hook runs during the export and cancels once page 1 is on the server, which is before
    // the document is complete.
    Host.OnPump = [this] {
        if (RemoteExists("Invoices/Contract/Page 1.tif"))
            Exporter->Cancel();
    };
    EXPECT_FALSE(Export(etFTP, options));
    // Only the item before the document is marked as exported, so the resume below sends the whole
    // document again, page 1 included.
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0}));
    EXPECT_FALSE(RemoteExists("Invoices/Contract"));
    EXPECT_FALSE(RemoteExists("Invoices.xml"));
    EXPECT_TRUE(ItemToRemove.IsEmpty());
    EXPECT_TRUE(NoTemporaryFiles());

    // The hook has to go, or page 1 would cancel the second run too. ResultPath and Exported are
    // kept, so that run continues in the same Invoices folder and ends with the description file.
    Host.OnPump = nullptr;
    ASSERT_TRUE(Export(etFTP, options));
    EXPECT_TRUE(RemoteExists("Invoices/Contract/Page 2.tif"));
    EXPECT_TRUE(RemoteExists("Invoices.xml"));
}

// A cancel while a file is being sent stops the transfer; the connection
// is made again to remove the part that arrived.
TEST_F(FtpExport, CancelDuringAnUpload_RemovesThePartialFile) {
    // A page large enough to take several rounds of the transfer.
    AddImagePage(*Batch, TestSupport::MakePatternImage(Image::ctColor, 1600, 1200, 200, 200, 7));
    const CExportOptions options = FtpOptions(FolderOptions(ifBmp, icColor, dsAsFolder));
    bool cancelledInside = false;
    Host.OnPump = [&] {
        // The local file exists only until it is sent; the remote one only
        // once sending began.
        if (RemoteExists("Invoices/Page 7.bmp") && !NoTemporaryFiles()) {
            cancelledInside = true;
            Exporter->Cancel();
        }
    };
    EXPECT_FALSE(Export(etFTP, options));
    // Guards the checks below: without a cancel in the middle of the transfer they would say
    // nothing about a partial file.
    EXPECT_TRUE(cancelledInside);
    // The six standard items were delivered; the added page, index 6, was not and is left for the
    // resume.
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(RemoteExists("Invoices/Page 7.bmp"));
    EXPECT_TRUE(ItemToRemove.IsEmpty());
    EXPECT_TRUE(NoTemporaryFiles());

    Host.OnPump = nullptr;
    ASSERT_TRUE(Export(etFTP, options));
    EXPECT_TRUE(RemoteExists("Invoices/Page 7.bmp"));
}

TEST_F(FtpExport, RemoteEntriesWithTheBatchsName_MakeTheFolderTakeTheNextOne) {
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // the export starts. The file blocks the name Invoices, the description blocks Invoices1, and
    // the first free name is Invoices2.
    std::ofstream(Remote("Invoices")) << "a file";
    std::ofstream(Remote("Invoices1.xml")) << "a description";
    ASSERT_TRUE(Export(etFTP, FtpOptions(FolderOptions(ifTif, icBlackWhite))));
    EXPECT_TRUE(RemoteExists("Invoices2/Page 3.tif"));
    EXPECT_TRUE(RemoteExists("Invoices2.xml"));
    EXPECT_FALSE(RemoteExists("Invoices1"));
}

// A server that refuses listings cannot tell whether the batch's name is
// free: the export stops instead of writing into another batch's folder.
TEST_F(FtpExport, ListingRefused_StopsBeforeWritingAnywhere) {
    // A second server over the same root, so the folder of the other batch is visible to it while
    // the suite's own server stays unchanged.
    TestSupport::CFtpServerFixture unlisted;
    TestSupport::CFtpServerFixture::COptions rights;
    rights.Permissions = "eradfmwMT";
    ASSERT_TRUE(unlisted.Start(s_serverRoot->PathUtf8(), rights)) << unlisted.GetError();
    std::filesystem::create_directory(Remote("Invoices"));
    std::ofstream(Remote("Invoices/other batch.tif")) << "theirs";
    CExportOptions options = FtpOptions(FolderOptions(ifTif, icBlackWhite));
    const std::string port = ":" + std::to_string(s_server->Port()) + "/";
    std::string url = options.FTPOptions.URL.ToUtf8();
    // The port is replaced together with its colon and slash, so equal digits elsewhere in the URL
    // are not touched.
    url.replace(url.find(port), port.size(), ":" + std::to_string(unlisted.Port()) + "/");
    options.FTPOptions.URL = CUnicodeString::FromUtf8(url);

    EXPECT_FALSE(Export(etFTP, options));
    const auto questions = ExportOwner.TakeEvents("AskUser");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("refused"), std::string::npos) << questions[0];
    EXPECT_TRUE(ResultPath.IsEmpty());
    // Exactly what the test put there: no file added to the other batch's folder and no new folder
    // beside it.
    EXPECT_EQ(Names(ReadTree(Remote(""))),
              (std::vector<std::string>{"Invoices/", "Invoices/other batch.tif"}));
}

// A run killed between handing on its folder and making it: the resume
// makes it there, no second one.
TEST_F(FtpExport, ResumeOfARunThatMadeNoFolderYet_MakesItThere) {
    const CExportOptions options = FtpOptions(FolderOptions(ifTif, icGray));
    std::vector<std::string> seen;
    Host.OnResumeValues = [&](const CExportResumeValues& resume) {
        seen.push_back(resume.ResultPath.ToUtf8());
    };
    const std::string folder =
        "ftp://127.0.0.1:" + std::to_string(s_server->Port()) + "/" + m_folder + "/Invoices";
    // A ResultPath with nothing in Exported is the state such a run leaves behind.
    ResultPath = CUnicodeString::FromUtf8(folder);
    ASSERT_TRUE(Export(etFTP, options));
    EXPECT_EQ(ResultPath.ToUtf8(), folder);
    ASSERT_FALSE(seen.empty());
    // The first value handed on is already the given folder, so no other name was tried in
    // between.
    EXPECT_EQ(seen[0], folder);
    EXPECT_TRUE(RemoteExists("Invoices.xml"));
    EXPECT_TRUE(RemoteExists("Invoices/Page 3.tif"));
    EXPECT_FALSE(RemoteExists("Invoices1"));
}

// ItemToRemove may be a full path on the server or a path relative to the batch folder. Either
// form is refused with one question when it leads outside that folder, and keep.txt has to survive
// each case.
TEST_F(FtpExport, Resume_RemovesTheItemToRemoveAndNothingOutside) {
    const CExportOptions options = FtpOptions(FolderOptions(ifTif, icGray, dsAsFolder));
    std::filesystem::create_directories(Remote("Invoices/Contract"));
    std::ofstream(Remote("Invoices/Contract/Page 1.tif")) << "half";
    std::ofstream(Remote("Invoices/Page 3.tif")) << "half";
    std::ofstream(Remote("keep.txt")) << "keep";
    const std::string batchFolder = "/" + m_folder + "/Invoices";
    const struct {
        std::string Item;
        bool Refused;
        std::string Gone;
    } cases[] = {
        {"../keep.txt", true, ""},
        {"/" + m_folder + "/keep.txt", true, ""},
        {batchFolder + "/Contract", false, "Invoices/Contract"},
        {"Page 3.tif", false, "Invoices/Page 3.tif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item);
        ResultPath = CUnicodeString::FromUtf8(Url(false) + "/Invoices");
        ItemToRemove = CUnicodeString::FromUtf8(c.Item);
        Exported.DeleteAll();
        // With all six items marked as exported there is nothing left to send, so the outcome
        // depends on the removal.
        for (int i : {0, 1, 2, 3, 4, 5})
            Exported.Set(i);
        EXPECT_EQ(Export(etFTP, options), !c.Refused);
        const auto questions = ExportOwner.TakeEvents("AskUser");
        EXPECT_EQ(questions.size(), c.Refused ? 1u : 0u);
        if (!c.Gone.empty()) {
            EXPECT_FALSE(RemoteExists(c.Gone));
        }
        EXPECT_EQ(VObj::FileSystem::ReadFileBytes(CUnicodeString::FromUtf8(Remote("keep.txt"))),
                  "keep");
    }

    // Items are still marked as exported, but their folder is gone. Unlike the run that had
    // delivered nothing, this one must not make the folder anew, since the earlier items would be
    // lost from it.
    std::filesystem::remove_all(Remote("Invoices"));
    ItemToRemove.Empty();
    EXPECT_FALSE(Export(etFTP, options));
    EXPECT_EQ(
        ExportOwner.TakeEvents("AskUser"),
        (std::vector<std::string>{
            "AskUser " + VObj::GetMessageText(ERR_PL_LOST_PREV_EXPORT_DESTINATION).ToUtf8()}));
}

} // namespace

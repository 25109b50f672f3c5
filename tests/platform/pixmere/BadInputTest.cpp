/*
 * Gives foreign, truncated and oversized image files to the image services and checks that they
 * end in a check error which names the file. SavedFile makes valid bytes through a format's own
 * writer, and the tests then cut or patch them; other headers are built by hand. OpenAll opens the
 * result, visits its pages and turns a check error into an identifier. Meanwhile the fixture
 * routes library messages to Record, which collects them in g_messages.
 */
#include "platform/pixmere/ImageInterfaces.h"
#include "platform/pixmere/LibraryMessages.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/image.h"
#include "support/ImageBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace Image;
using TestSupport::ImageServices;

namespace {

// Filled by Record and cleared in SetUp, so a test sees only its own messages.
std::vector<std::string> g_messages;

void Record(std::string_view library, std::string_view text) {
    g_messages.emplace_back(std::string(library) + ": " + std::string(text));
}

// Opens a file and reads every page the way the station does; answers the
// identifier of the check error, or an empty one when all went well.
Resources::CMessageId OpenAll(const VObj::CUnicodeString& path,
                              VObj::CUnicodeString* param = nullptr) {
    // Only CCheckException is caught. Anything else leaves OpenAll, which is what lets the corpus
    // test tell an orderly refusal from another failure.
    try {
        VObj::CPtr<IImageFile> file = ImageServices()->Open(path);
        for (int32_t i = 0; i < file->GetPageCount(); ++i) {
            file->GetPageInfo(i);
            file->GetPage(i)->GetInfo();
        }
        return {};
    } catch (const VObj::CCheckException& e) {
        // Parameter 1 is where the tests expect the file's path. When the file opens without an
        // error, param is left untouched.
        if (param)
            *param = e.GetParam(1);
        return e.GetErrorId();
    }
}

// Mode is a save mode of the chosen format, so the same number means different things for
// different codes.
std::string SavedFile(int32_t code, int32_t mode, const VObj::CPtr<IImage>& image) {
    TestSupport::CTempFolder folder;
    const VObj::CUnicodeString path = folder.File(u"f");
    VObj::CPtr<IImageFileFormat> format = ImageServices()->GetFormats()->FindFormat(code);
    VObj::CPtr<IImageSaveParams> params = format->CreateSaveParams();
    params->SetSaveMode(mode);
    VObj::CPtr<IImageWriter> writer = format->CreateWriter(path);
    writer->Write(*image, *params);
    // The writer is closed before the file is read back, so that the bytes are complete; they are
    // returned by value because the folder goes away with this call.
    writer->Close();
    return VObj::FileSystem::ReadFileBytes(path);
}

class BadInputTest : public testing::Test {
protected:
    void SetUp() override {
        g_messages.clear();
        m_previous = SetLibraryMessageSink(Record);
    }
    // The earlier sink is put back so that later tests in the process don't write into g_messages.
    void TearDown() override { SetLibraryMessageSink(m_previous); }

    TestSupport::CTempFolder m_folder;
    TLibraryMessageSink m_previous = nullptr;
};

TEST_F(BadInputTest, UnknownAndUnsupportedFormats_NameTheFile) {
    VObj::CUnicodeString param;
    // The name says TIFF but the content is text: the format is judged by the bytes, not by the
    // extension.
    const VObj::CUnicodeString text = m_folder.Write(u"notes.tif", "This is text.\n");
    EXPECT_EQ(OpenAll(text, &param), ERR_IMAGE_UNRECOGNIZED_IMAGE_FILE_FORMAT);
    EXPECT_EQ(param, text);
    EXPECT_EQ(OpenAll(m_folder.Write(u"empty.png", "")), ERR_IMAGE_UNRECOGNIZED_IMAGE_FILE_FORMAT);
    // These start with signatures that are recognised but not readable here, so the error differs
    // from the one for unknown content.
    for (const char* name : {"a.pdf", "a.djvu", "a.jb2", "a.xps"}) {
        const std::string bytes = std::string(name) == "a.pdf"    ? "%PDF-1.7\n"
                                  : std::string(name) == "a.djvu" ? "AT&TFORM\0\0\0\0DJVU"
                                  : std::string(name) == "a.jb2"  ? "\x97JB2\r\n\x1a\n\x01"
                                                                  : "PK\x03\x04rest";
        const VObj::CUnicodeString path = m_folder.Write(VObj::CUnicodeString(name), bytes);
        EXPECT_EQ(OpenAll(path, &param), ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT) << name;
        EXPECT_EQ(param, path);
    }
}

TEST_F(BadInputTest, TruncatedFiles_GiveTheImageFileError) {
    const VObj::CPtr<IImage> bw = TestSupport::MakePatternImage(ctBlackWhite, 300, 200);
    const VObj::CPtr<IImage> colour = TestSupport::MakePatternImage(ctColor, 120, 90);
    struct CCase {
        const char16_t* Name;
        std::string Bytes;
    };
    const CCase cases[] = {
        {u"cut.pcx", SavedFile(fcPcx, 1, bw)},      {u"cut.dcx", SavedFile(fcDcx, 5, colour)},
        {u"cut.tif", SavedFile(fcTiff, 4, bw)},     {u"cutzip.tif", SavedFile(fcTiff, 17, colour)},
        {u"cut.png", SavedFile(fcPng, 12, colour)}, {u"cut.bmp", SavedFile(fcBmp, 6, colour)},
        {u"cut.jpg", SavedFile(fcJpeg, 2, colour)}, {u"cut.jp2", SavedFile(fcJpeg2k, 2, colour)},
    };
    for (const CCase& c : cases) {
        // Half the file cuts into the image data, while 40 and 9 bytes leave little more than a
        // header or part of one.
        for (size_t keep : {c.Bytes.size() / 2, size_t(40), size_t(9)}) {
            const VObj::CUnicodeString path = m_folder.Write(c.Name, c.Bytes.substr(0, keep));
            VObj::CUnicodeString param;
            const Resources::CMessageId id = OpenAll(path, &param);
            // Two errors are allowed because a very short remainder may no longer show which
            // format it was.
            EXPECT_TRUE(id == ERR_IMAGE_INVALID_IMAGE_FILE ||
                        id == ERR_IMAGE_UNRECOGNIZED_IMAGE_FILE_FORMAT)
                << VObj::CUnicodeString(c.Name).ToUtf8() << " " << keep << " " << id.View();
            EXPECT_EQ(param, path);
        }
    }
}

TEST_F(BadInputTest, HostileHeaders_AreRefusedBeforeAnyLargeAllocation) {
    // PCX claiming 65535 x 65535 in a 200-byte file.
    std::string pcx(200, '\0');
    pcx[0] = 0x0a;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx[8] = pcx[9] = pcx[10] = pcx[11] = '\xff';
    pcx[65] = 3;
    pcx[66] = pcx[67] = '\xff';
    EXPECT_EQ(OpenAll(m_folder.Write(u"huge.pcx", pcx)).View(),
              ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG.View());
    // The same header now claims a modest 101 x 101 pixels in one plane (0 to 100 each way) with
    // 102 bytes a row. That is 10302 bytes, but only 72 follow the 128-byte header, so the size
    // passes and the missing data is the error.
    pcx[65] = 1;
    pcx[8] = pcx[10] = 100;
    pcx[9] = pcx[11] = 0;
    pcx[66] = 102;
    pcx[67] = 0;
    EXPECT_EQ(OpenAll(m_folder.Write(u"short.pcx", pcx)), ERR_IMAGE_INVALID_IMAGE_FILE);
    // A TIFF strip that claims 60000 x 60000 colour pixels.
    std::string tiff = TestSupport::MakeStripTiff(60000, 60000, 1, 8, "abcd");
    // 60000 * 60000 is 3,600,000,000, more than a signed 32-bit integer holds, so a size check has
    // to multiply in a wider type.
    EXPECT_EQ(OpenAll(m_folder.Write(u"huge.tif", tiff)).View(),
              ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG.View());
    // GIF and BMP headers of 60000 x 60000 pixels over a few bytes of data.
    std::string gif =
        TestSupport::MakeGreyGif(TestSupport::MakePatternImage(ctGray, 4, 4)->ReadPixels());
    // The size stands twice in a GIF: in the screen descriptor at 6 and 8, and in the image
    // descriptor. The latter follows the 6-byte signature, the 7-byte screen descriptor and 768
    // bytes of palette; its width comes after the separator and 4 bytes of position.
    for (size_t at :
         {size_t(6), size_t(8), size_t(6 + 7 + 768 + 1 + 4), size_t(6 + 7 + 768 + 1 + 6)}) {
        // Low byte first: 0xEA60 is 60000.
        gif[at] = '\x60';
        gif[at + 1] = '\xea';
    }
    const Resources::CMessageId gifError = OpenAll(m_folder.Write(u"huge.gif", gif));
    // Either answer will do, as a reader may stop at the size or at the data that runs out.
    EXPECT_TRUE(gifError == ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG ||
                gifError == ERR_IMAGE_INVALID_IMAGE_FILE)
        << gifError.View();
    std::string bmp = SavedFile(fcBmp, 3, TestSupport::MakePatternImage(ctGray, 4, 4));
    // Width and height are 4-byte fields at 18 and 22, of which the lower two bytes are replaced.
    bmp[18] = bmp[22] = '\x60';
    bmp[19] = bmp[23] = '\xea';
    const Resources::CMessageId bmpError = OpenAll(m_folder.Write(u"huge.bmp", bmp));
    EXPECT_TRUE(bmpError == ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG ||
                bmpError == ERR_IMAGE_INVALID_IMAGE_FILE)
        << bmpError.View();
    // DCX whose page offsets point outside the file.
    std::string dcx("\xb1\x68\xde\x3a\xff\xff\x00\x00\x00\x00\x00\x00", 12);
    EXPECT_EQ(OpenAll(m_folder.Write(u"bad.dcx", dcx)), ERR_IMAGE_INVALID_IMAGE_FILE);
    // Here the page list ends at once, and a file without pages counts as invalid, not as an empty
    // document.
    EXPECT_EQ(OpenAll(m_folder.Write(u"none.dcx", std::string("\xb1\x68\xde\x3a\0\0\0\0", 8))),
              ERR_IMAGE_INVALID_IMAGE_FILE);
}

TEST_F(BadInputTest, LibraryMessages_GoToTheSinkNotToStderr) {
    std::string tiff = SavedFile(fcTiff, 4, TestSupport::MakePatternImage(ctBlackWhite, 64, 64));
    tiff.resize(tiff.size() - 30); // cut into the directory
    const VObj::CUnicodeString path = m_folder.Write(u"m.tif", tiff);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // The result is ignored, since only the place where the messages end up matters in this test.
    OpenAll(path);
    OpenAll(m_folder.Write(
        u"m.png", SavedFile(fcPng, 8, TestSupport::MakePatternImage(ctGray, 9, 9)).substr(0, 60)));
    std::string jpeg = SavedFile(fcJpeg, 2, TestSupport::MakePatternImage(ctColor, 64, 64));
    // XOR with a value other than zero changes each of the 40 bytes for certain. They lie in the
    // middle, so the start of the file stays intact.
    for (size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 40; ++i)
        jpeg[i] = static_cast<char>(jpeg[i] ^ 0x5a);
    OpenAll(m_folder.Write(u"m.jpg", jpeg));
    OpenAll(m_folder.Write(u"n.jpg", jpeg.substr(0, jpeg.size() * 2 / 3)));
    std::string jp2 = SavedFile(fcJpeg2k, 2, TestSupport::MakePatternImage(ctColor, 64, 64));
    OpenAll(m_folder.Write(u"m.jp2", jp2.substr(0, jp2.size() / 2)));
    // Standard output is released before the checks, because googletest prints failures there and
    // the capture would swallow them.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(out, "");
    // Without this, silent streams could simply mean that no library had anything to say.
    EXPECT_FALSE(g_messages.empty());
}

TEST_F(BadInputTest, SeedCorpus_OpensOrFailsWithACheckError) {
    // The fuzzer's seeds and the inputs it found; each must end in success
    // or in one of the layer's check errors, never in a crash or another
    // exception.
    const VObj::CUnicodeString folder = PAPERLANE_TEST_DATA_DIR "/images";
    const std::vector<VObj::CUnicodeString> names = VObj::FileSystem::GetFilesInDir(folder);
    // An empty folder would let the loop pass without testing anything.
    ASSERT_FALSE(names.empty());
    for (const VObj::CUnicodeString& name : names) {
        EXPECT_NO_THROW(OpenAll(VObj::FileSystem::Merge(folder, name))) << name.ToUtf8();
        // This call has no catch around it, so finding the kind of a file may not throw even a
        // check error.
        EXPECT_NO_THROW(ImageServices()->GetFileKind(VObj::FileSystem::Merge(folder, name)));
    }
}

} // namespace

/*
 * Writes small generated images through CDocumentImageWriter and reads the files back, PDFs with
 * external tools and other formats with the imaging services. The saving options supply the format
 * objects, each page is converted to the wanted colour and added, then Finish completes the file
 * and Close releases it. Closing without Finish discards the output.
 */
#include "export/DocumentImageWriter.h"

#include "export/PdfFileChecks.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/pdf.h"
#include "support/ImageBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using VObj::CPtr;
using VObj::CUnicodeString;

namespace {

class DocumentImageWriterTest : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        CIsolatedEnvironment::SetUp();
        TestSupport::ImageServices();
    }

    // Writes the pages as an export does: colour conversion, then the page.
    CUnicodeString Write(const CImageSavingOptions& options,
                         const std::vector<CPtr<Image::IImage>>& pages, const char16_t* name) {
        CPtr<Image::IImageFileFormat> format;
        CPtr<Image::IImageSaveParams> params;
        // Fills both objects from the options. The writer takes them along with the options, and
        // for a format other than PDF it cannot do without the format object.
        options.CreateImageSaver(format, params);
        const CUnicodeString path = m_folder.File(name);
        CDocumentImageWriter writer(path, &options, format, params);
        for (const auto& page : pages)
            writer.AddPage(ConvertPageImageColor(page, options.Color));
        // Has to come before Close, which on its own leaves no file behind.
        writer.Finish();
        writer.Close();
        return path;
    }

    static CImageSavingOptions Options(TImageFormat format, TImageColor color,
                                       TImageQuality quality = iqBest) {
        CImageSavingOptions options;
        options.Format = format;
        options.Color = color;
        options.Quality = quality;
        return options;
    }

    TestSupport::CTempFolder m_folder;
};

TEST_F(DocumentImageWriterTest, ColourPagesAsBlackWhitePdf_AreThresholdedAt127) {
    // The checks need external programs, so the test is skipped, not failed, on a machine that
    // lacks one.
    if (const std::string tool = PdfTest::MissingTool(); !tool.empty())
        GTEST_SKIP() << tool << " is not installed";
    // Greys on both sides of the threshold, and colours whose luminance is.
    std::vector<CPtr<Image::IImage>> pages;
    for (int page = 0; page < 3; ++page) {
        std::vector<uint32_t> values;
        for (int i = 0; i < 48 * 32; ++i) {
            // Greys run from 120 to 134, and the page number shifts the ramp so that the three
            // pages differ. On page 0, pixel 1 is 121 and turns black, while pixel 22 is 127 and
            // turns white. Every seventh pixel is a colour instead.
            const uint32_t grey = uint32_t(120 + (i + page) % 15);
            values.push_back(i % 7 == 0 ? 0x2040FFu : grey << 16 | grey << 8 | grey);
        }
        pages.push_back(
            TestSupport::MakeImage(Image::ctColor, 48, 32, std::move(values), 144, 144));
    }
    const std::string path = Write(Options(ifPdf, icBlackWhite), pages, u"doc.pdf").ToUtf8();

    PdfTest::ExpectValidLinearizedPdf(path, 3);
    for (const PdfTest::CListedImage& image : PdfTest::ListImages(path))
        EXPECT_EQ(image.Encoding, "ccitt");
    // Rendered at the pages' own 144 ppi, so one rendered pixel stands for one image pixel and can
    // be compared with a direct conversion at threshold 127.
    const auto renders = PdfTest::RenderPages(path, 144, 144, true);
    ASSERT_EQ(renders.size(), 3u);
    auto transformation = TestSupport::TransformationServices();
    for (size_t i = 0; i < 3; ++i)
        PdfTest::ExpectRenderMatches(renders[i],
                                     transformation->ToBlackWhite(*pages[i], 127)->ReadPixels(), 0);
}

TEST_F(DocumentImageWriterTest, Pdf_KeepsThePageResolutionAndAddsThumbnails) {
    if (const std::string tool = PdfTest::MissingTool(); !tool.empty())
        GTEST_SKIP() << tool << " is not installed";
    // The PDF parameters' own default resolution (96) would halve this page.
    const std::string path =
        Write(Options(ifPdf, icGray, iqLow),
              {TestSupport::MakePatternImage(Image::ctGray, 64, 48, 200, 200)}, u"doc.pdf")
            .ToUtf8();
    const auto images = PdfTest::ListImages(path);
    // The tool lists the page image alone, so the thumbnail is looked for below as a key in the
    // file's raw bytes.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].Width, 64);
    EXPECT_EQ(images[0].XPpi, 200);
    EXPECT_EQ(images[0].Encoding, "jpeg");
    EXPECT_NE(VObj::FileSystem::ReadFileBytes(CUnicodeString::FromUtf8(path)).find("/Thumb "),
              std::string::npos);
}

TEST_F(DocumentImageWriterTest, OtherFormats_GoThroughTheImagingWriter) {
    const auto page = [](int seed) {
        return TestSupport::MakePatternImage(Image::ctGray, 40, 30, 300, 300, uint32_t(seed));
    };
    auto services = TestSupport::ImageServices();
    const CUnicodeString tiff =
        Write(Options(ifTif, icBlackWhite), {page(1), page(2), page(3)}, u"doc.tif");
    auto file = services->Open(tiff);
    EXPECT_EQ(file->GetFormatCode(), Image::fcTiff);
    EXPECT_EQ(file->GetPageCount(), 3);
    // Page numbers start at 0, so this is the third page. It was made grey, which shows that the
    // conversion was applied up to the last page.
    EXPECT_EQ(file->GetPageInfo(2).ColorType, Image::ctBlackWhite);
    const CUnicodeString jpeg = Write(Options(ifJpg, icColor, iqNormal), {page(4)}, u"page.jpg");
    EXPECT_EQ(services->Open(jpeg)->GetPageInfo(0).ColorType, Image::ctColor);
}

TEST_F(DocumentImageWriterTest, CloseWithoutFinish_LeavesNoFile) {
    // PDF and TIFF take different paths inside the writer, so both have to clean up after
    // themselves.
    for (TImageFormat format : {ifPdf, ifTif}) {
        const CImageSavingOptions options = Options(format, icBlackWhite);
        CPtr<Image::IImageFileFormat> imageFormat;
        CPtr<Image::IImageSaveParams> params;
        options.CreateImageSaver(imageFormat, params);
        CDocumentImageWriter writer(m_folder.File(u"doc"), &options, imageFormat, params);
        writer.AddPage(TestSupport::MakePatternImage(Image::ctBlackWhite, 16, 16));
        writer.Close();
        // A closed writer refuses further pages instead of starting the file again.
        EXPECT_THROW(writer.AddPage(TestSupport::MakePatternImage(Image::ctBlackWhite, 16, 16)),
                     VObj::CInternalError);
    }
    // The whole folder is checked, not just the target name, so a temporary file left by either
    // format would fail the test too.
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.PathUtf8()));
}

TEST_F(DocumentImageWriterTest, OtherFormatWithoutFormatObject_IsAnInternalError) {
    const CImageSavingOptions options = Options(ifPng, icGray);
    // The constructor itself throws, so the mistake shows before any page is added.
    EXPECT_THROW(CDocumentImageWriter(m_folder.File(u"a.png"), &options, nullptr, nullptr),
                 VObj::CInternalError);
}

TEST_F(DocumentImageWriterTest, ConvertPageImageColor_ConvertsOnlyWhenTheColourDiffers) {
    const auto bw = TestSupport::MakeBlackWhiteImage({"#.", ".#"});
    // The same object comes back when the colour already fits, so the result may be shared with
    // the caller's page.
    EXPECT_EQ(ConvertPageImageColor(bw, icBlackWhite), bw);
    EXPECT_EQ(ConvertPageImageColor(bw, icGray)->GetColorType(), Image::ctGray);
    const auto grey = TestSupport::MakeImage(Image::ctGray, 2, 1, {126, 127});
    EXPECT_EQ(ConvertPageImageColor(grey, icColor)->GetColorType(), Image::ctColor);
    // Below 127 is black.
    EXPECT_EQ(ConvertPageImageColor(grey, icBlackWhite)->ReadPixels().Values,
              (std::vector<uint32_t>{1, 0}));
    // Caught by hand because the error id matters: a missing page image raises the message about a
    // deleted page file, the one the batch export asks the operator about.
    try {
        ConvertPageImageColor(nullptr, icGray);
        FAIL() << "no error";
    } catch (const VObj::CCheckException& e) {
        EXPECT_EQ(e.GetErrorId(), ERR_PL_PAGE_FILE_DELETED);
    }
    // An unknown colour value, by contrast, is a programming error and raises an internal error.
    EXPECT_THROW(ConvertPageImageColor(grey, TImageColor(3)), VObj::CInternalError);
}

} // namespace

#include "export/PdfImageOnlyExporter.h"

#include "export/PdfFileChecks.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/pdf.h"
#include "support/ImageBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace PDFExport;
using VObj::CPtr;
using VObj::CUnicodeString;

namespace {

// Pages that differ from one another: black-and-white noise of the page's
// seed, grey and colour in blocks of smooth tones (JPEG keeps them close).
CPtr<Image::IImage> MakePage(Image::TColorType kind, int32_t width, int32_t height, int32_t xres,
                             int32_t yres, int page) {
    if (kind == Image::ctBlackWhite)
        return TestSupport::MakePatternImage(kind, width, height, xres, yres, uint32_t(page + 1));
    std::vector<uint32_t> values;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t tone = uint32_t(40 + (page * 23) % 90 + (x / 16) * 9 + (y / 16) * 6);
            values.push_back(kind == Image::ctGray
                                 ? tone
                                 : tone << 16 | (255 - tone) << 8 | uint32_t(60 + (x / 16) * 7));
        }
    return TestSupport::MakeImage(kind, width, height, std::move(values), xres, yres);
}

class PdfWriterTest : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        CIsolatedEnvironment::SetUp();
        TestSupport::ImageServices();
        // The writer's scratch and picture files, which must not stay.
        ::setenv("TMPDIR", m_scratch.PathUtf8().c_str(), 1);
        PDFDontCompressTextStream.Set(false);
        PDFDontWriteCreationTime.Set(false);
    }
    void TearDown() override {
        EXPECT_TRUE(std::filesystem::is_empty(m_scratch.PathUtf8())) << "temporary files left";
        ::unsetenv("TMPDIR");
    }

    std::string Write(const std::vector<CPtr<Image::IImage>>& pages, CPDFImageOnlyParams params,
                      const char* name = "out.pdf") {
        const CUnicodeString path = m_output.File(name);
        CPDFImageOnlyExporter writer(path, params);
        for (const auto& page : pages)
            writer.AddPage(page);
        writer.Finish();
        return path.ToUtf8();
    }

    static CPDFImageOnlyParams Params(int32_t colorKind, int32_t quality = 100) {
        CPDFImageOnlyParams params;
        params.ColorKind = colorKind;
        params.Quality = quality;
        params.Resolution = 0;
        return params;
    }

    TestSupport::CTempFolder m_output;
    TestSupport::CTempFolder m_scratch;
};

// --- Whole files through qpdf and poppler ---------------------------------

struct CDocumentCase {
    const char* Name;
    int Pages;
    Image::TColorType Kind;
    int32_t Width, Height, XRes, YRes;
    bool Compress, CreationTime;
};

class PdfDocumentTest : public PdfWriterTest,
                        public ::testing::WithParamInterface<CDocumentCase> {};

TEST_P(PdfDocumentTest, ToolsAcceptTheFileAndRenderThePages) {
    if (const std::string tool = PdfTest::MissingTool(); !tool.empty())
        GTEST_SKIP() << tool << " is not installed";
    const CDocumentCase& c = GetParam();
    PDFDontCompressTextStream.Set(!c.Compress);
    PDFDontWriteCreationTime.Set(!c.CreationTime);
    std::vector<CPtr<Image::IImage>> pages;
    for (int i = 0; i < c.Pages; ++i)
        pages.push_back(MakePage(c.Kind, c.Width, c.Height, c.XRes, c.YRes, i));
    const std::string path = Write(pages, Params(c.Kind));

    PdfTest::ExpectValidLinearizedPdf(path, c.Pages);
    const std::vector<PdfTest::CListedImage> images = PdfTest::ListImages(path);
    ASSERT_EQ(int(images.size()), c.Pages);
    for (int i = 0; i < c.Pages; ++i) {
        const PdfTest::CListedImage& image = images[size_t(i)];
        EXPECT_EQ(image.Page, i + 1);
        EXPECT_EQ(image.Encoding, c.Kind == Image::ctBlackWhite ? "ccitt" : "jpeg");
        EXPECT_EQ(image.Color, c.Kind == Image::ctColor ? "rgb" : "gray");
        EXPECT_EQ(image.BitsPerComponent, c.Kind == Image::ctBlackWhite ? 1 : 8);
        EXPECT_EQ(image.Width, c.Width);
        EXPECT_EQ(image.Height, c.Height);
        EXPECT_EQ(image.XPpi, c.XRes);
        EXPECT_EQ(image.YPpi, c.YRes);
    }
    const std::vector<PdfTest::CRaster> renders =
        PdfTest::RenderPages(path, c.XRes, c.YRes, c.Kind != Image::ctColor);
    ASSERT_EQ(int(renders.size()), c.Pages);
    for (int i = 0; i < c.Pages; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        PdfTest::ExpectRenderMatches(renders[size_t(i)], pages[size_t(i)]->ReadPixels(), 12);
    }
    const std::string bytes = VObj::FileSystem::ReadFileBytes(CUnicodeString::FromUtf8(path));
    EXPECT_EQ(bytes.find("/Filter /FlateDecode") != std::string::npos, c.Compress);
    EXPECT_EQ(bytes.find("/CreationDate (D:") != std::string::npos, c.CreationTime);
}

// Page sizes are whole points, so the truncated media box cuts nothing off.
INSTANTIATE_TEST_SUITE_P(
    Documents, PdfDocumentTest,
    ::testing::Values(
        CDocumentCase{"OnePageBlackWhite", 1, Image::ctBlackWhite, 100, 150, 300, 300, true, true},
        CDocumentCase{"TwoPagesGrey", 2, Image::ctGray, 48, 64, 72, 72, false, false},
        CDocumentCase{"TwoPagesColour", 2, Image::ctColor, 48, 64, 72, 72, true, false},
        CDocumentCase{"ThirtyOnePagesColour", 31, Image::ctColor, 50, 75, 150, 150, true, false},
        CDocumentCase{"ThirtyTwoPagesBlackWhite", 32, Image::ctBlackWhite, 48, 64, 72, 72, false,
                      true},
        CDocumentCase{"FortyPagesGrey", 40, Image::ctGray, 50, 75, 150, 150, true, true},
        CDocumentCase{"FortyPagesColourUncompressed", 40, Image::ctColor, 48, 64, 72, 72, false,
                      true},
        // A fax page keeps its whole height: 49 rows at 98 dpi are 36 points.
        CDocumentCase{"FaxPagesBlackWhite", 2, Image::ctBlackWhite, 68, 49, 204, 98, true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace

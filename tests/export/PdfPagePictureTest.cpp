/*
 * Drives the step that turns a page image into the picture files of a PDF page, without writing a
 * whole document. An adjuster takes the parameters, the image and a picture counter; Prepare
 * creates the page picture and its thumbnail, and Complete then places them in a rectangle given
 * in thousandths of a point. The tests check scaling, naming, resolutions and the rounding of that
 * unit.
 */
#include "export/PdfPagePicture.h"

#include "export/PdfImageOnlyExporter.h"
#include "platform/pixmere/ImagingObjects.h"
#include "support/ImageBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace PDFExport;

namespace {

// Points TMPDIR to a folder of its own and demands that it is empty after each test, when the
// adjuster and writer of the test body are gone.
class PdfPagePictureTest : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        CIsolatedEnvironment::SetUp();
        TestSupport::ImageServices();
        ::setenv("TMPDIR", m_scratch.PathUtf8().c_str(), 1);
    }
    void TearDown() override {
        EXPECT_TRUE(std::filesystem::is_empty(m_scratch.PathUtf8())) << "temporary files left";
        ::unsetenv("TMPDIR");
    }

    TestSupport::CTempFolder m_output;
    TestSupport::CTempFolder m_scratch;
};

struct CScaleCase {
    int32_t PageResolution;
    // The resolution asked for. 0 keeps that of the page.
    int32_t Resolution;
    // What the page picture must have afterwards: 320 pixels at 300 dpi become 160 at 150 dpi, but
    // at 100 dpi they stay as they are, since 150 would mean scaling up.
    int32_t PictureWidth, PictureResolution;
};

class PdfPictureScaleTest : public PdfPagePictureTest,
                            public ::testing::WithParamInterface<CScaleCase> {};

TEST_P(PdfPictureScaleTest, PagePictureIsOnlyScaledDownThumbnailAlwaysBySixteen) {
    const CScaleCase& c = GetParam();
    CPDFImageOnlyParams params;
    params.ColorKind = Image::ctGray;
    params.Resolution = c.Resolution;
    // Needed by Prepare only. It is never finished, so no PDF results.
    CPDFImageOnlyExporter writer(m_output.File(u"out.pdf"), params);
    int32_t counter = 1;
    CPDFImageOnlyAdjuster adjuster(
        params,
        TestSupport::MakePatternImage(Image::ctGray, 320, 160, c.PageResolution, c.PageResolution),
        &counter);
    // Must come before Complete, which works on the pictures made here.
    adjuster.Prepare(writer);
    // At 300 dpi, 320 pixels are 320 * 72000 / 300 = 76800 thousandths of a point.
    const int32_t width = ToThousandthsOfPoint(320, c.PageResolution);
    const int32_t height = ToThousandthsOfPoint(160, c.PageResolution);
    adjuster.Complete({0, 0, width, height});

    // The page picture comes first and the thumbnail second. ASSERT protects the indexed access
    // below.
    ASSERT_EQ(adjuster.GetCount(), 2);
    const CPDFAdjustedPicture& page = adjuster.GetPicture(0);
    EXPECT_FALSE(page.Thumbnail);
    EXPECT_EQ(page.Width, c.PictureWidth);
    EXPECT_EQ(page.HorizontalResolution, c.PictureResolution);
    EXPECT_EQ(page.BitsPerComponent, 8);
    EXPECT_EQ(page.X, 0);
    EXPECT_EQ(page.Y, height); // measured from the bottom once completed
    const CPDFAdjustedPicture& thumbnail = adjuster.GetPicture(1);
    EXPECT_TRUE(thumbnail.Thumbnail);
    // A sixteenth of the source image, 320 by 160, and not of the page picture: the size stays 20
    // by 10 even when that picture is halved.
    EXPECT_EQ(thumbnail.Width, 20);
    EXPECT_EQ(thumbnail.Height, 10);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, PdfPictureScaleTest,
                         ::testing::Values(CScaleCase{300, 0, 320, 300},
                                           CScaleCase{300, 150, 160, 150},
                                           CScaleCase{100, 150, 320, 100}));

// Starts the counter at 5 to show that the name is taken from it and that it moves on by one, not
// by two, for the pair.
TEST_F(PdfPagePictureTest, PagePictureTakesTheNumberTheThumbnailNone) {
    CPDFImageOnlyParams params;
    params.ColorKind = Image::ctBlackWhite;
    params.Resolution = 0;
    CPDFImageOnlyExporter writer(m_output.File(u"out.pdf"), params);
    int32_t counter = 5;
    CPDFImageOnlyAdjuster adjuster(
        params, TestSupport::MakePatternImage(Image::ctBlackWhite, 64, 32, 204, 98), &counter);
    adjuster.Prepare(writer);
    EXPECT_EQ(counter, 6);
    ASSERT_EQ(adjuster.GetCount(), 2);
    EXPECT_EQ(adjuster.GetPicture(0).Name, "im5");
    EXPECT_EQ(adjuster.GetPicture(1).Name, "");

    adjuster.Complete({0, 0, ToThousandthsOfPoint(64, 204), ToThousandthsOfPoint(32, 98)});
    // Saved as Group 4 TIFF, reopened with both resolutions.
    const CPDFAdjustedPicture& page = adjuster.GetPicture(0);
    EXPECT_EQ(TestSupport::ImageServices()->Open(page.GetFileName())->GetFormatCode(),
              Image::fcTiff);
    // The unequal values of a fax page would reveal swapped axes or a single resolution used for
    // both.
    EXPECT_EQ(page.HorizontalResolution, 204);
    EXPECT_EQ(page.VerticalResolution, 98);
    EXPECT_EQ(page.BitsPerComponent, 1);
    EXPECT_EQ(page.Y, ToThousandthsOfPoint(32, 98));
}

TEST(PdfPointsTest, RoundsHalvesUpward) {
    // Pixels * 72000 / dpi, rounded to the nearest whole: 2480 * 72000 / 300 = 595200.
    EXPECT_EQ(ToThousandthsOfPoint(2480, 300), 595200);
    EXPECT_EQ(ToThousandthsOfPoint(1, 7), 10286);  // 10285.71
    EXPECT_EQ(ToThousandthsOfPoint(1, 144000), 1); // exactly one half
    EXPECT_EQ(ToThousandthsOfPoint(1, 144001), 0);
    // An image without a resolution counts as 72 dpi, so one pixel is one point and nothing is
    // divided by zero.
    EXPECT_EQ(EffectivePdfResolution(0), 72);
    EXPECT_EQ(EffectivePdfResolution(204), 204);
}

} // namespace

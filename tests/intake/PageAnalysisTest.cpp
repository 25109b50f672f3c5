/*
 * Page files are written into an isolated data folder under a page id and a file kind, then read
 * back through OpenImagePage, DetectEmptyPage and ReadSeparatorBarcode. The functions take their
 * ids in different orders: OpenImagePage wants the page id, the raw file id and the index in the
 * raw file, while the other two want the raw file id, the index and then the page id. A raw id of
 * -1 stands for a page without a raw file. SetUp has to register the imaging objects and make the
 * folders before a page is written.
 */
#include "intake/PageAnalysis.h"

#include "foundation/SharedDefs.h"
#include "platform/kerfforms/KerfFormsInterfaces.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/FileSystem.h"
#include "workspace/EmptyPageDetectionOptions.h"

#include "TestPages.h"
#include "support/ImageBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using KerfTest::CTestPage;

class PageAnalysisTest : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        TestSupport::CIsolatedEnvironment::SetUp();
        Image::RegisterImagingObjects();
        SetStationRoots();
        MakeStationFolder(GetDataFolder());
        // Walks the kinds from pfkRaw up to PageFileKindCount, so a test can write a page of a
        // kind in that range without making its folder first.
        for (int kind = pfkRaw; kind < PageFileKindCount; ++kind)
            MakeStationFolder(VObj::FileSystem::Merge(GetDataFolder(), GetPageFileFolder(kind)));
    }

    static void Put(const CTestPage& page, int32_t id, int kind) {
        page.Write(GetPageFilePath(id, kind).ToUtf8());
    }
    // A file of pages through the imaging layer's TIFF writer.
    static void PutImages(const std::vector<VObj::CPtr<Image::IImage>>& images, int32_t id,
                          int kind) {
        // The list must hold at least one image, because the save mode is taken from images[0] and
        // used for the whole file. Mixing black and white with grey pages in one call would save
        // some of them with the other kind's mode.
        auto format = TestSupport::ImageServices()->GetFormats()->FindFormat(Image::fcTiff);
        auto writer = format->CreateWriter(GetPageFilePath(id, kind));
        auto params = format->CreateSaveParams();
        params->SetSaveMode(images[0]->GetColorType() == Image::ctBlackWhite ? 4 : 12);
        for (const auto& image : images)
            writer->Write(*image, *params);
        writer->Close();
    }
    // A uniform picture of 40 by 30, hence the 1200 pixel values. One resolution serves both axes,
    // and 0 gives a file that tells no resolution.
    static VObj::CPtr<Image::IImage> Grey(int32_t value, int32_t xres = 200) {
        return TestSupport::MakeImage(Image::ctGray, 40, 30, std::vector<uint32_t>(1200, value),
                                      xres, xres);
    }
};

TEST_F(PageAnalysisTest, OpenImagePage_PicksTheFileOfThePage) {
    EXPECT_TRUE(OpenImagePage(5, -1, 0).IsNull()); // no file at all
    // The file as it came in is taken as it is.
    PutImages({Grey(100)}, 5, pfkOriginal);
    VObj::CPtr<Image::IImage> original = OpenImagePage(5, -1, 0);
    ASSERT_FALSE(original.IsNull());
    EXPECT_EQ(original->GetColorType(), Image::ctGray);
    // A processed image wins, made black and white.
    PutImages({Grey(200)}, 5, pfkImage);
    VObj::CPtr<Image::IImage> processed = OpenImagePage(5, -1, 0);
    ASSERT_FALSE(processed.IsNull());
    EXPECT_EQ(processed->GetColorType(), Image::ctBlackWhite);
    EXPECT_EQ(processed->GetInfo().XResolution, 200);
}

// Raw file 3 and page 8's own file differ on purpose. The original of page 8 is light and at 200
// dpi, so a dark pixel at 300 dpi can come only from the raw file. Index 1 is the middle page
// because the index counts from 0.
TEST_F(PageAnalysisTest, OpenImagePage_RawFile_PageOfIndexAtAssumedResolution) {
    PutImages({Grey(250, 0), Grey(10, 0), Grey(250, 0)}, 3, pfkRaw);
    PutImages({Grey(250)}, 8, pfkOriginal);
    VObj::CPtr<Image::IImage> page = OpenImagePage(8, 3, 1);
    ASSERT_FALSE(page.IsNull());
    const Image::CPixelData pixels = page->ReadPixels();
    EXPECT_EQ(pixels.Info.ColorType, Image::ctBlackWhite);
    EXPECT_EQ(pixels.At(0, 0), 1u); // the dark middle page
    EXPECT_EQ(pixels.Info.XResolution, 300);
    EXPECT_EQ(pixels.Info.YResolution, 300);

    // A raw file that is no image answers null, whatever else is there.
    VObj::FileSystem::WriteFileAtomic(GetPageFilePath(4, pfkRaw), "not an image");
    // Page 8 still has its original from above, so null shows that a given raw file is not
    // replaced by the page's own file when it cannot be read.
    EXPECT_TRUE(OpenImagePage(8, 4, 0).IsNull());
}

TEST_F(PageAnalysisTest, DetectEmptyPage_PassesTheOptions) {
    CEmptyPageDetectionOptions options;               // the station's defaults
    EXPECT_FALSE(DetectEmptyPage(-1, 0, 1, options)); // no page file

    CTestPage blank = CTestPage::A4(300);
    blank.AddSpecks(300, 3);
    blank.AddEdgeShadow(0, 0.15);
    Put(blank, 1, pfkOriginal);
    // Specks and a shadow along the edge do not count as content with the default options.
    EXPECT_TRUE(DetectEmptyPage(-1, 0, 1, options));

    CTestPage header = CTestPage::A4(300);
    header.AddTextLine(1, 0.6, 5);
    Put(header, 2, pfkOriginal);
    EXPECT_FALSE(DetectEmptyPage(-1, 0, 2, options));
    // One inch (1440) at the top leaves the header out, but only when the
    // margins are used.
    options.TopMargin = 1440;
    EXPECT_FALSE(DetectEmptyPage(-1, 0, 2, options));
    options.AutodetectKernelRect = false;
    // The margin set above takes effect now that AutodetectKernelRect is off. With it on, the same
    // 1440 changed nothing.
    EXPECT_TRUE(DetectEmptyPage(-1, 0, 2, options));
    options.TopMargin = 360;
    // 360 is a quarter of an inch, too little to cut off the header, so the page has content
    // again.
    EXPECT_FALSE(DetectEmptyPage(-1, 0, 2, options));
    // Limits reach the detector.
    options = CEmptyPageDetectionOptions();
    options.MaxTextObjectsCount = 5;
    // Resetting the options dropped the margin and turned the automatic rectangle back on, which
    // leaves the raised text limit as the reason why the header page now passes for empty.
    EXPECT_TRUE(DetectEmptyPage(-1, 0, 2, options));
}

struct CSeparatorCase {
    const char* Name;
    uint32_t Mask;
    const char* Expected; // on entry
    bool Separator;
    const char* Text; // afterwards
};

class ReadSeparatorBarcodeTest : public PageAnalysisTest,
                                 public ::testing::WithParamInterface<CSeparatorCase> {};

// Four codes of different types share one page, so a row's mask and expected value decide which of
// them is taken. The text argument works both ways: it brings the value to look for and receives
// the text that was read.
TEST_P(ReadSeparatorBarcodeTest, ReadSeparatorBarcode_MatchesAndNames) {
    const CSeparatorCase& c = GetParam();
    CTestPage page = CTestPage::A4(300);
    // If a code could not be drawn, the rows would fail for the wrong reason, so the test stops
    // here.
    ASSERT_TRUE(page.AddBarcode(KerfTest::zsCode39, "OTHER", 1, 1, 0.01));
    ASSERT_TRUE(page.AddBarcode(KerfTest::zsCode128, "Sep-7", 1, 3, 0.01));
    ASSERT_TRUE(page.AddBarcode(KerfTest::zsQrCode, "a:b", 5, 5, 0.02));
    page.AddPatchCode('T', 6, 8, 2.5);
    Put(page, 9, pfkOriginal);
    VObj::CUnicodeString text = VObj::CUnicodeString::FromUtf8(c.Expected);
    EXPECT_EQ(ReadSeparatorBarcode(-1, 0, 9, c.Mask, text), c.Separator);
    EXPECT_EQ(text.ToUtf8(), c.Text);
}

// For example, value_other_case passes over OTHER, though it is higher on the page, and returns
// Sep-7 as printed. When nothing matches, the text keeps what it held on entry, as MISSING shows.
// The row bad_name differs: it answers true, yet a:b is not handed back.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadSeparatorBarcodeTest,
    ::testing::Values(
        // Mask 0 is every type; the first barcode from the top counts.
        CSeparatorCase{"any_first", 0, "", true, "OTHER"},
        // The expected value compares without regard to case; the text read is kept.
        CSeparatorCase{"value_other_case", KerfBarcodes::btAutodetect, "SEP-7", true, "Sep-7"},
        CSeparatorCase{"value_absent", 0, "MISSING", false, "MISSING"},
        CSeparatorCase{"type_not_asked", KerfBarcodes::btEan13, "", false, ""},
        // A text that is no item name still separates, nameless.
        CSeparatorCase{"bad_name", KerfBarcodes::btQrCode, "", true, ""},
        CSeparatorCase{"patch_default_mask", 0x40000, "", true, "PATCHT"},
        CSeparatorCase{"patch_value", 0x40000, "patcht", true, "PATCHT"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PageAnalysisTest, ReadSeparatorBarcode_NoPage_NoSeparator) {
    VObj::CUnicodeString text = u"X";
    EXPECT_FALSE(ReadSeparatorBarcode(-1, 0, 77, 0, text));
    // With no page file the expected value must come back untouched, as it does when no code
    // matches.
    EXPECT_EQ(text, VObj::CUnicodeString(u"X"));
}

} // namespace

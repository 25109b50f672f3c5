/*
 * Checks the image transformations, the document services built on them and the splitting of A3
 * sheets. Most tests build a tiny image with known pixels, run one operation and compare the
 * resulting size, resolution, colour type and pixels with values worked out by hand. Larger
 * patterns serve where rounding or averaging matters. Operations return their result as an image,
 * and wrong arguments are expected to throw a CCheckException. The document tests go through
 * CreateDocument and Modify, which combine several steps taken from a mode or modification object.
 */
#include "platform/pixmere/A3Split.h"
#include "platform/pixmere/ImageInterfaces.h"
#include "platform/pixmere/ImagingObjects.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/image.h"
#include "support/ImageBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Image;
using TestSupport::MakeBlackWhiteImage;
using TestSupport::TransformationServices;

namespace {

// The values run row by row from the top left, so pixel (x, y) is at y * width + x. Black and
// white images hold 1 for black and 0 for white, grey ones 0 to 255, colour ones 0xRRGGBB.
std::vector<uint32_t> Pixels(const VObj::CPtr<IImage>& image) {
    return image->ReadPixels().Values;
}

TEST(Transformation, Rotate_TurnsPixelsAndSwapsResolutions) {
    VObj::CPtr<IImage> image = MakeBlackWhiteImage({"#..", "..."}, 204, 98);
    VObj::CPtr<IImage> right = TransformationServices()->Rotate(*image, 90);
    // Positive angles turn clockwise: the black pixel goes from the top left to the top right,
    // index 1 of the 2 x 3 result. Horizontal and vertical resolution swap along with the sides.
    EXPECT_EQ(right->GetInfo(), (CImageInfo{2, 3, 98, 204, ctBlackWhite}));
    EXPECT_EQ(Pixels(right), (std::vector<uint32_t>{0, 1, 0, 0, 0, 0}));
    VObj::CPtr<IImage> left = TransformationServices()->Rotate(*image, -90);
    // Index 4 is row 2, column 0: the bottom left corner, so a negative angle turns the other way.
    EXPECT_EQ(Pixels(left), (std::vector<uint32_t>{0, 0, 0, 0, 1, 0}));
    VObj::CPtr<IImage> half = TransformationServices()->Rotate(*image, 180);
    // A half turn keeps the sides, and with them the resolutions, in place.
    EXPECT_EQ(half->GetInfo(), (CImageInfo{3, 2, 204, 98, ctBlackWhite}));
    EXPECT_EQ(Pixels(half), (std::vector<uint32_t>{0, 0, 0, 0, 0, 1}));
    try {
        TransformationServices()->Rotate(*image, 45);
        FAIL();
    } catch (const VObj::CCheckException& e) {
        EXPECT_EQ(e.GetErrorId(), ERR_IMAGE_BAD_PARAM_CALL);
    }
}

TEST(Transformation, MirrorAndInvert) {
    // This picture looks the same after a half turn, so mirroring it left to right or top to
    // bottom gives the same pixels.
    VObj::CPtr<IImage> image = MakeBlackWhiteImage({"#..", "..#"});
    EXPECT_EQ(Pixels(TransformationServices()->Mirror(*image, false)),
              (std::vector<uint32_t>{0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(Pixels(TransformationServices()->Mirror(*image, true)),
              (std::vector<uint32_t>{0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(Pixels(TransformationServices()->Invert(*image)),
              (std::vector<uint32_t>{0, 1, 1, 1, 1, 0}));
}

TEST(Transformation, Scale_SizesRoundAndResolutionsFollow) {
    VObj::CPtr<IImage> image = TestSupport::MakePatternImage(ctGray, 2480, 3508, 300, 300);
    // The factor is a fraction, numerator first. The height becomes 3508 * 777 / 2480 = 1099.1, so
    // 1099, and the resolution 300 * 777 / 2480 = 93.99, so 94. The paper size thus stays about
    // the same.
    VObj::CPtr<IImage> small = TransformationServices()->Scale(*image, {777, 2480});
    EXPECT_EQ(small->GetInfo(), (CImageInfo{777, 1099, 94, 94, ctGray}));
    VObj::CPtr<IImage> tiny = TransformationServices()->Scale(*image, {1, 16});
    // Shows rounding in both directions: 3508 / 16 = 219.25 gives 219, while 300 / 16 = 18.75
    // gives 19.
    EXPECT_EQ(tiny->GetInfo(), (CImageInfo{155, 219, 19, 19, ctGray}));
    EXPECT_THROW(TransformationServices()->Scale(*image, {0, 1}), VObj::CCheckException);
}

// Gives 0 for an empty list instead of dividing by zero.
double Mean(const std::vector<uint32_t>& values) {
    double sum = 0;
    for (uint32_t v : values)
        sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// Block reductions by 3 (A4 to its small thumbnail), 2 (fax), 16, and none
// (a factor above a half); widths that are no multiple of the block.
TEST(Transformation, ScaleToGray_OfBlackAndWhite_MatchesToGrayThenScale) {
    struct {
        int32_t Width, Height, XRes, YRes;
        CRational Factor;
    } cases[] = {
        {2480, 3508, 300, 300, {777, 2480}},
        {1728, 1143, 204, 98, {777, 1728}},
        {1001, 997, 300, 300, {1, 20}},
        {50, 41, 300, 300, {4, 5}},
    };
    for (const auto& c : cases) {
        // Names the failing case by its width, which differs in each row.
        SCOPED_TRACE(c.Width);
        VObj::CPtr<IImage> image =
            TestSupport::MakePatternImage(ctBlackWhite, c.Width, c.Height, c.XRes, c.YRes);
        // The two-step way, grey first and then scaled, is the reference for the direct one.
        VObj::CPtr<IImage> expected =
            TransformationServices()->Scale(*TransformationServices()->ToGray(*image), c.Factor);
        VObj::CPtr<IImage> grey = TransformationServices()->ScaleToGray(*image, c.Factor);
        EXPECT_EQ(grey->GetInfo(), expected->GetInfo());
        const std::vector<uint32_t> values = Pixels(grey);
        // The two ways may differ in single pixels, so only the average brightness is compared,
        // within 3 of 255 levels. The info above must match exactly.
        EXPECT_NEAR(Mean(values), Mean(Pixels(expected)), 3);
        // Equal averages would not reveal a result of pure black and white dots, so at least one
        // pixel must be a real middle grey.
        EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](uint32_t v) {
            return v > 20 && v < 235;
        })) << "anti-aliased";
    }
    VObj::CPtr<IImage> white = MakeBlackWhiteImage({"......", "......", "......"});
    // White must stay fully white: 6 x 3 pixels shrink to 2 x 1 without any darkening at the
    // edges.
    EXPECT_EQ(Pixels(TransformationServices()->ScaleToGray(*white, {1, 3})),
              (std::vector<uint32_t>{255, 255}));
    VObj::CPtr<IImage> colour = TestSupport::MakePatternImage(ctColor, 40, 30);
    // Colour input is accepted as well and comes out grey.
    EXPECT_EQ(TransformationServices()->ScaleToGray(*colour, {1, 2})->GetInfo(),
              (CImageInfo{20, 15, 150, 150, ctGray}));
    EXPECT_THROW(TransformationServices()->ScaleToGray(*white, {0, 1}), VObj::CCheckException);
}

TEST(Transformation, CropAndFill_WorkInsideTheImage) {
    VObj::CPtr<IImage> image = TestSupport::MakeImage(ctGray, 3, 2, {1, 2, 3, 4, 5, 6}, 200, 100);
    // Rectangles are left, top, right, bottom, with right and bottom excluded: columns 1 and 2 of
    // both rows remain.
    VObj::CPtr<IImage> part = TransformationServices()->Crop(*image, {1, 0, 3, 2});
    EXPECT_EQ(part->GetInfo(), (CImageInfo{2, 2, 200, 100, ctGray}));
    EXPECT_EQ(Pixels(part), (std::vector<uint32_t>{2, 3, 5, 6}));
    // A rectangle wholly outside the image is an error for Crop, whereas FillRegion below just
    // fills nothing.
    EXPECT_THROW(TransformationServices()->Crop(*image, {5, 5, 9, 9}), VObj::CCheckException);

    auto region = VObj::CreateObject<IRegion>(RegionName);
    // Only pixel (2, 1) lies inside the 3 x 2 image, which is index 1 * 3 + 2 = 5.
    region->SetRect({2, 1, 10, 10}); // clipped to the image
    const CColor white = CColor::FromRgb(255, 255, 255);
    EXPECT_EQ(Pixels(TransformationServices()->FillRegion(*image, *region, white)),
              (std::vector<uint32_t>{1, 2, 3, 4, 5, 255}));
    VObj::CPtr<IImage> bw = MakeBlackWhiteImage({"##", "##"});
    // The region starts at column 2, just past this 2 x 2 image, so nothing changes.
    EXPECT_EQ(Pixels(TransformationServices()->FillRegion(*bw, *region, white)),
              (std::vector<uint32_t>{1, 1, 1, 1}));
    region->SetRect({0, 0, 1, 2});
    // The fill colour is translated to the type of the image: white was 255 in grey and is 0 here.
    // The region now covers the left column.
    EXPECT_EQ(Pixels(TransformationServices()->FillRegion(*bw, *region, white)),
              (std::vector<uint32_t>{0, 1, 0, 1}));
}

TEST(Transformation, ColourConversions) {
    VObj::CPtr<IImage> colour =
        TestSupport::MakeImage(ctColor, 3, 1, {0x000000, 0xff0000, 0xffffff}, 204, 98);
    VObj::CPtr<IImage> grey = TransformationServices()->ToGray(*colour);
    EXPECT_EQ(grey->GetInfo(), (CImageInfo{3, 1, 204, 98, ctGray}));
    const std::vector<uint32_t> g = Pixels(grey);
    EXPECT_EQ(g[0], 0u);
    EXPECT_NEAR(g[1], 76, 2); // red's luminance
    EXPECT_EQ(g[2], 255u);
    // Red has a grey value of about 76. That is below the threshold 127 and turns black, but above
    // 50 and turns white in the next check.
    EXPECT_EQ(Pixels(TransformationServices()->ToBlackWhite(*colour, 127)),
              (std::vector<uint32_t>{1, 1, 0}));
    EXPECT_EQ(Pixels(TransformationServices()->ToBlackWhite(*colour, 50)),
              (std::vector<uint32_t>{1, 0, 0}));
    VObj::CPtr<IImage> bw = MakeBlackWhiteImage({"#."}, 204, 98);
    // The meaning flips on the way to grey: 1, black, becomes 0, and 0, white, becomes 255.
    EXPECT_EQ(Pixels(TransformationServices()->ToGray(*bw)), (std::vector<uint32_t>{0, 255}));
    VObj::CPtr<IImage> back = TransformationServices()->ToColor(*bw);
    EXPECT_EQ(back->GetInfo(), (CImageInfo{2, 1, 204, 98, ctColor}));
    EXPECT_EQ(Pixels(back), (std::vector<uint32_t>{0, 0xffffff}));
}

TEST(Transformation, Despeckle_RemovesSpecksKeepsStrokes) {
    // Rows are 11 wide, which is the factor in the index checks below. The lone dot is at (1, 1),
    // one stroke covers columns 7 to 10 of row 1 and the other rows 3 to 6 of column 6.
    VObj::CPtr<IImage> bw =
        MakeBlackWhiteImage({"...........", ".#.....####", "...........", "......#....",
                             "......#....", "......#....", "......#...."},
                            200, 200);
    // A null region means the whole image is cleaned.
    const std::vector<uint32_t> clean =
        Pixels(TransformationServices()->Despeckle(*bw, nullptr, -1));
    EXPECT_EQ(clean[1 * 11 + 1], 0u); // the speck
    EXPECT_EQ(clean[1 * 11 + 8], 1u); // a stroke four wide
    EXPECT_EQ(clean[5 * 11 + 6], 1u); // a stroke four high
    std::vector<uint32_t> values(25, 100);
    // Index 12 is (2, 2), the centre of the 5 x 5 image. It should take the value of its
    // neighbours.
    values[12] = 255; // salt in the middle
    VObj::CPtr<IImage> grey = TestSupport::MakeImage(ctGray, 5, 5, values);
    EXPECT_EQ(Pixels(TransformationServices()->Despeckle(*grey, nullptr, -1))[12], 100u);
    auto region = VObj::CreateObject<IRegion>(RegionName);
    // Covers columns and rows 0 and 1, so the centre lies just outside.
    region->SetRect({0, 0, 2, 2}); // elsewhere: the salt stays
    EXPECT_EQ(Pixels(TransformationServices()->Despeckle(*grey, region.Get(), -1))[12], 255u);
}

TEST(Transformation, Deskew_StraightensASkewedBlock) {
    // A page with slanted lines; deskew keeps size and resolution.
    std::vector<uint32_t> values(400 * 300, 0);
    for (int32_t line = 0; line < 12; ++line)
        for (int32_t x = 20; x < 380; ++x) {
            // The integer division moves each line down one pixel every 25 columns, a slope of
            // about 2.3 degrees. The lowest pixel is at 30 + 11 * 20 + 15 + 2 = 267, so the
            // drawing stays inside the 300 rows of the buffer.
            const int32_t y = 30 + line * 20 + x / 25;
            for (int32_t t = 0; t < 3; ++t)
                values[static_cast<size_t>((y + t) * 400 + x)] = 1;
        }
    VObj::CPtr<IImage> page = TestSupport::MakeImage(ctBlackWhite, 400, 300, values, 300, 300);
    VObj::CPtr<IImage> straight = TransformationServices()->Deskew(*page);
    EXPECT_EQ(straight->GetInfo(), page->GetInfo());
    // Asserts only that the pixels changed, not how straight the lines became.
    EXPECT_NE(Pixels(straight), values);
}

TEST(Documents, CreateDocument_AppliesTheModeSteps) {
    auto services = TestSupport::ImageServices();
    VObj::CPtr<IImage> fax = TestSupport::MakePatternImage(ctGray, 100, 50, 200, 100);
    auto mode = VObj::CreateObject<ICreateDocumentMode>(CreateDocumentModeName);
    mode->SetFlags(0x8083F, dfProcess);
    VObj::CPtr<IImage> equal = services->CreateDocument(fax, *mode)->GetImage();
    // The coarser direction is brought up to the finer one: 50 rows at 100 dpi become 100 rows at
    // 200 dpi.
    EXPECT_EQ(equal->GetInfo(), (CImageInfo{100, 100, 200, 200, ctGray}));

    mode->SetFlags(0x8083F, dfProcess | dfConvertToBlackWhite);
    mode->SetRotation(90);
    // The evened page is square with equal resolutions, so the quarter turn does not show in the
    // info; only the colour type differs from before.
    EXPECT_EQ(services->CreateDocument(fax, *mode)->GetImage()->GetInfo(),
              (CImageInfo{100, 100, 200, 200, ctBlackWhite}));

    // A resolution of 0 stands for unknown. The mode then just assigns 300 x 300 and leaves the
    // pixel count alone.
    VObj::CPtr<IImage> unknown = TestSupport::MakePatternImage(ctGray, 30, 20, 0, 0);
    auto resolution = VObj::CreateObject<ICreateDocumentMode>(CreateDocumentModeName);
    resolution->SetFlags(0, dfChangeResolution);
    resolution->SetResolution(300, 300);
    EXPECT_EQ(services->CreateDocument(unknown, *resolution)->GetImage()->GetInfo(),
              (CImageInfo{30, 20, 300, 300, ctGray}));
    // With a known resolution the pixels are resampled to keep the paper size: 100 * 300 / 200 =
    // 150 across and 50 * 300 / 100 = 150 down.
    EXPECT_EQ(services->CreateDocument(fax, *resolution)->GetImage()->GetInfo(),
              (CImageInfo{150, 150, 300, 300, ctGray}));
}

TEST(Documents, Modify_CutsTheRegionsThenScales) {
    auto services = TestSupport::ImageServices();
    VObj::CPtr<IImage> image = TestSupport::MakePatternImage(ctColor, 64, 32, 300, 300);
    auto modification = VObj::CreateObject<IImageModification>(ImageModificationName);
    modification->SetRectangle({0, 0, 32, 32});
    modification->SetScale({1, 16});
    // The cut leaves 32 x 32, and a sixteenth of that is 2 x 2. Scaling the full width first would
    // give 4 columns.
    EXPECT_EQ(services->Modify(image, *modification)->GetInfo(),
              (CImageInfo{2, 2, 19, 19, ctColor}));
    auto none = VObj::CreateObject<IImageModification>(ImageModificationName);
    // With nothing to do, the same image comes back, not a copy.
    EXPECT_EQ(services->Modify(image, *none), image);
    // A cut of the whole image (or more) is the image itself.
    auto whole = VObj::CreateObject<IImageModification>(ImageModificationName);
    // The first region alone covers the image, and the second reaches past its right edge, which
    // does no harm.
    whole->SetRegions({{0, 0, 64, 32}, {0, 0, 80, 8}});
    EXPECT_EQ(services->Modify(image, *whole), image);
    whole->SetScale({1, 2});
    EXPECT_EQ(services->Modify(image, *whole)->GetInfo(), (CImageInfo{32, 16, 150, 150, ctColor}));
}

TEST(Documents, Bitmap_GivesOpaqueRgbPixels) {
    auto services = TestSupport::ImageServices();
    // Pixels are 0xAARRGGBB with alpha always 0xff here. A grey value is repeated in all three
    // channels.
    EXPECT_EQ(services->GetBitmap(*MakeBlackWhiteImage({"#."})).Pixels,
              (std::vector<uint32_t>{0xff000000, 0xffffffff}));
    EXPECT_EQ(services->GetBitmap(*TestSupport::MakeImage(ctGray, 1, 1, {0x40})).Pixels,
              (std::vector<uint32_t>{0xff404040}));
    EXPECT_EQ(services->GetBitmap(*TestSupport::MakeImage(ctColor, 1, 1, {0x123456})).Pixels,
              (std::vector<uint32_t>{0xff123456}));
}

TEST(A3Split, TestA3Sheet_FollowsTheTenthOfAnInchBounds) {
    struct CCase {
        int32_t W, H, XRes, YRes;
        // True for a wide A3 sheet, false for a tall one, empty when the size is not A3.
        std::optional<bool> Expected;
    };
    // At 300 dpi, 4950 x 3510 is 16.5 x 11.7 inches. The long side may shrink to 4500, 15.0
    // inches, but 4470, 14.9 inches, is refused. The same pixel size is still recognised with an
    // unknown resolution of 0.
    const CCase cases[] = {
        {4950, 3510, 300, 300, true},  {4961, 3508, 300, 300, true},
        {4500, 3510, 300, 300, true},  {4470, 3510, 300, 300, std::nullopt},
        {3510, 4950, 300, 300, false}, {2480, 3508, 300, 300, std::nullopt},
        {4950, 3510, 0, 0, true},      {3300, 2340, 200, 200, true},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(TestA3Sheet({c.W, c.H, c.XRes, c.YRes, ctColor}), c.Expected)
            << c.W << "x" << c.H;
    // The third argument cuts the width when true and the height when false; the last picks the
    // first or second half. An odd 4951 is cut at 2475, so the halves meet without a gap and the
    // second is one pixel larger.
    EXPECT_EQ(GetA3Half(4951, 3508, true, true), VObj::CRect(0, 0, 2475, 3508));
    EXPECT_EQ(GetA3Half(4951, 3508, true, false), VObj::CRect(2475, 0, 4951, 3508));
    EXPECT_EQ(GetA3Half(3508, 4951, false, false), VObj::CRect(0, 2475, 3508, 4951));
}

} // namespace

/*
 * Checks what a page derives from its image files: its measured rectangle, the warning about size
 * and resolution, and its two thumbnails. The image comes from the processed file, or from the
 * page's place in the raw file when there is none. A page whose file cannot be read is marked as
 * missing and falls back to a placeholder rectangle. The limits for the warning belong to the
 * workspace's first batch type, which the tests change in place before they make a page.
 */
#include "PageImageFixture.h"

#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/workspace.h"
#include "support/ImageBuilder.h"
#include "workspace/BatchType.h"

#include <algorithm>
#include <string>

namespace {

using VObj::CPtr;

class Page : public CPageImageFixture {
protected:
    // Returns a reference into the batch type, so assigning to it changes the limits that pages
    // are checked against.
    CPageSizeCheckingOptions& Limits() {
        return Ws().GetBatchTypes().GetAt(0)->PageSizeCheckingOptions;
    }
};

TEST_F(Page, LoadImage_MeasuresTheProcessedImage) {
    CPage& page = PageWith(Grey(40, 60));
    // Until a load succeeds the rectangle is a fixed placeholder. IsImageRectKnown tells it from a
    // measured one.
    EXPECT_EQ(page.GetImageRect(), VObj::CRect(0, 0, 210, 297)) << "not loaded yet";
    CPtr<Image::IImage> image = page.LoadImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(page.GetImageRect(), VObj::CRect(0, 0, 40, 60));
    EXPECT_TRUE(page.IsImageRectKnown());
    EXPECT_FALSE(page.IsImageMissing());
}

TEST_F(Page, LoadImage_WithoutProcessedFile_TakesItsPageOfTheRawFile) {
    int32_t raw = Ws().AllocateRawImageId(2);
    WriteImages(GetPageFilePath(raw, pfkRaw), {Grey(20, 20), Grey(30, 50)});
    // Raw index 1 picks the second image of the file, 30 x 50. Taking the first by mistake would
    // give 20 x 20.
    CPage& page = B->InsertPage(*B, true, raw, 1, Ws().AllocateImageId(), {});
    ASSERT_TRUE(page.LoadImage());
    EXPECT_EQ(page.GetImageRect(), VObj::CRect(0, 0, 30, 50));
}

TEST_F(Page, LoadImage_WithoutReadableFile_IsMissingAndWarnsOnce) {
    CPage& page = AddPage(*B); // its file holds no image
    EXPECT_FALSE(page.LoadImage());
    EXPECT_TRUE(page.IsImageMissing());
    EXPECT_EQ(page.GetImageRect(), VObj::CRect(0, 0, 210, 297));
    // The second attempt fails again but adds no warning, so code that loads repeatedly does not
    // flood the user.
    EXPECT_FALSE(page.LoadImage());
    EXPECT_EQ(Warnings.Warnings.size(), 1u);
    EXPECT_FALSE(page.GetThumbnail(true));
}

TEST_F(Page, CheckPageSize_BuildsOneLinePerFailedLimit) {
    struct {
        const char* Name;
        int32_t XRes, YRes, Width, Height;
        // Filled in the order switch, minimum, maximum for resolution, then width, then height.
        // Members left out keep their defaults, with the switch off.
        CPageSizeCheckingOptions Limits;
        // The expected lines in their order of appearance: minimum before maximum for the
        // resolution, and height before width.
        std::vector<std::pair<Resources::CMessageId, int>> Lines;
    } cases[] = {
        {"300x200 dpi within 200..600", 300, 200, 50, 50, {true, 200, 600}, {}},
        {"300x200 dpi against 250..600",
         300,
         200,
         50,
         50,
         {true, 250, 600},
         {{MSG_PL_PAGE_LESS_RESOLUTION, 250}}},
        {"no resolution counts as 300",
         0,
         0,
         50,
         50,
         {true, 301, 299},
         {{MSG_PL_PAGE_LESS_RESOLUTION, 301}, {MSG_PL_PAGE_MORE_RESOLUTION, 299}}},
        {"height and width",
         300,
         300,
         50,
         80,
         {false, 200, 600, true, 60, 70, true, 90, 100},
         {{MSG_PL_PAGE_LESS_VSIZE, 90}, {MSG_PL_PAGE_LESS_HSIZE, 60}}},
        {"too large",
         300,
         300,
         50,
         80,
         {false, 200, 600, true, 10, 40, true, 10, 70},
         {{MSG_PL_PAGE_MORE_VSIZE, 70}, {MSG_PL_PAGE_MORE_HSIZE, 40}}},
    };
    // The limits themselves are still allowed, and the lower axis counts against the minimum: 300
    // x 200 passes a minimum of 200 and fails 250. A resolution of 0 is taken as 300, which is
    // below 301 and above 299, so that case gives two lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Has to come before the page is made, because the warning is read right afterwards
        // without a call to CheckPageSize.
        Limits() = c.Limits;
        CPage& page = PageWith(Grey(c.Width, c.Height, c.XRes, c.YRes));
        VObj::CUnicodeString expected;
        // Every line ends with a line break, the last one too. A case without failed limits
        // expects an empty string.
        for (const auto& [id, limit] : c.Lines)
            expected += VObj::GetMessageText(id, VObj::UnicodeStr(limit)) + u"\r\n";
        EXPECT_EQ(page.GetSizeWarning(), expected);
    }
}

TEST_F(Page, CheckPageSize_WithChecksOff_RemovesTheOldWarningAndAnnouncesIt) {
    Limits().CheckWidth = true;
    Limits().MinWidth = 100;
    CPage& page = PageWith(Grey(20, 20));
    ASSERT_FALSE(page.GetSizeWarning().IsEmpty());
    Owner.TakeEvents();
    Limits().CheckWidth = false;
    page.CheckPageSize();
    EXPECT_TRUE(page.GetSizeWarning().IsEmpty());
    EXPECT_EQ(Owner.TakeEvents("Changed Page"),
              std::vector<std::string>{"Changed Page:" + Id(page)});
    // Nothing changes the second time, so no event may follow. Announcing each check would make
    // the owner refresh for nothing.
    page.CheckPageSize();
    EXPECT_TRUE(Owner.TakeEvents("Changed Page").empty());

    // A page without a readable image gets no warning.
    Limits().CheckWidth = true;
    CPage& unreadable = AddPage(*B);
    EXPECT_TRUE(unreadable.GetSizeWarning().IsEmpty());
}

TEST_F(Page, Thumbnails_AreMadeFromTheBestFileAndKept) {
    CPage& page = PageWith(Grey(777, 1100));
    CPtr<Image::IImage> small = page.GetThumbnail(false);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->GetInfo().Width, 777);
    EXPECT_EQ(small->GetInfo().Height, 1100);
    EXPECT_TRUE(PageFileExists(page.GetId(), pfkSmall));
    EXPECT_TRUE(PageFileExists(page.GetId(), pfkTiny)) << "the tiny one comes with it";

    // Only the small one left: the tiny one is made from it.
    VObj::FileSystem::Remove(GetPageFilePath(page.GetId(), pfkTiny));
    // With the processed image gone as well, the small thumbnail is the only file the tiny one can
    // be made from.
    VObj::FileSystem::Remove(GetPageFilePath(page.GetId(), pfkImage));
    CPtr<Image::IImage> tiny = page.GetThumbnail(true);
    ASSERT_TRUE(tiny);
    // Scaling 777 x 1100 to a height of 150 gives a width of 777 * 150 / 1100, about 105.95, hence
    // at most 106.
    EXPECT_LE(tiny->GetInfo().Width, 106);
    EXPECT_EQ(tiny->GetInfo().Height, 150);
    EXPECT_TRUE(PageFileExists(page.GetId(), pfkTiny));
}

TEST_F(Page, Thumbnail_OfABlackAndWhitePage_IsGrey) {
    CPage& page = PageWith(TestSupport::MakeBlackWhiteImage({"#..#", ".##.", "#..#"}));
    CPtr<Image::IImage> tiny = page.GetThumbnail(true);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->GetColorType(), Image::ctGray);
}

TEST_F(Page, Thumbnails_OfBlackAndWhitePages_AreGreyInTheBoxAtTheScaledResolution) {
    // Size and resolution shrink by the same factor. For the first row it is 777 / 2480, about
    // 0.313: 3508 becomes 1099 and 300 becomes 94. For the second it is 777 / 1728, about 0.45:
    // 1143 becomes 514, and the unequal resolutions 204 and 98 become 92 and 44.
    struct {
        int32_t Width, Height, XRes, YRes;
        Image::CImageInfo Small;
    } cases[] = {
        {2480, 3508, 300, 300, {777, 1099, 94, 94, Image::ctGray}}, // A4
        {1728, 1143, 204, 98, {777, 514, 92, 44, Image::ctGray}},   // fax
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Width);
        CPage& page = PageWith(
            TestSupport::MakePatternImage(Image::ctBlackWhite, c.Width, c.Height, c.XRes, c.YRes));
        CPtr<Image::IImage> small = page.GetThumbnail(false);
        ASSERT_TRUE(small);
        EXPECT_EQ(small->GetInfo(), c.Small);
        auto services = TestSupport::ImageServices();
        CPtr<Image::IImage> file = services->LoadImage(GetPageFilePath(page.GetId(), pfkSmall));
        EXPECT_EQ(file->GetInfo(), c.Small);
        const std::vector<uint32_t> values = small->ReadPixels().Values;
        EXPECT_EQ(file->ReadPixels().Values, values) << "the file holds what was answered";
        // The source has only black and white pixels, so values in between come from averaging.
        // Merely picking pixels would leave the two extremes.
        EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](uint32_t v) {
            return v > 20 && v < 235;
        })) << "anti-aliased";
        CPtr<Image::IImage> tiny = services->LoadImage(GetPageFilePath(page.GetId(), pfkTiny));
        EXPECT_EQ(tiny->GetColorType(), Image::ctGray);
        EXPECT_EQ(tiny->GetInfo().Width, 106);
        EXPECT_LE(tiny->GetInfo().Height, 150);
    }
}

TEST_F(Page, Basics_NameOwnerAndParent) {
    CDocument& document = AddDocument(*B, "doc");
    CPage& inDocument = AddPage(document);
    CPage& loose = AddPage(*B);
    EXPECT_EQ(loose.GetDisplayName(), VObj::GetMessageText(MSG_PL_PAGE_NAME, u"2"));
    EXPECT_EQ(inDocument.GetBatch(), B);
    EXPECT_EQ(inDocument.GetDocument(), &document);
    EXPECT_EQ(loose.GetDocument(), nullptr);
    // Built without a parent, so there is no batch to find. GetBatch raises an error then, whereas
    // GetDocument answers null for a page that lies directly in a batch.
    CPage orphan(-1, 0, 5, 0, {});
    EXPECT_THROW(orphan.GetBatch(), VObj::CInternalError);
}

} // namespace

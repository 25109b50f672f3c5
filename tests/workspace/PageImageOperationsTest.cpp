/*
 * Checks the operations that change a page's image: rotating, cropping, erasing, despeckling,
 * resampling and replacing the raw image. An operation does not overwrite the file but writes its
 * result under a new image id, and the page switches to that id and raises its image version. The
 * undo step keeps the other id and its files alive, so undo and redo only swap ids. The files go
 * once neither a page nor a step needs them, which the tests bring about by clearing the undo list
 * or by making a new edit that drops the redo step.
 */
#include "PageImageFixture.h"

#include "resources/messages/pdf.h"
#include "resources/messages/workspace.h"
#include "workspace/PageImageOperations.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using VObj::CPtr;
using VObj::CRect;

class PageImageOperations : public CPageImageFixture {
protected:
    // 4 x 2 grey pixels with distinct values.
    static CPtr<Image::IImage> Sample() {
        // The values run row by row: 0, 50, 100, 150 above 200, 250, 10, 20. As no value repeats,
        // a single pixel of the result tells which source pixel landed there.
        return TestSupport::MakeImage(Image::ctGray, 4, 2, {0, 50, 100, 150, 200, 250, 10, 20});
    }
    static CPtr<Image::IImage> BlackWhite(int32_t xres, int32_t yres) {
        return TestSupport::MakeBlackWhiteImage({"#...", "....", "..#.", "...."}, xres, yres);
    }
};

// One operation with its arguments, and what is expected of the result: size, colour type and one
// probed pixel.
struct COperationCase {
    const char* Name;
    TPageOperation Kind;
    // Matters to crop and erase only and stays empty for the other kinds. The right and bottom
    // edges are exclusive.
    CRect Rect;
    uint32_t EraserColor;
    int32_t Width;
    int32_t Height;
    Image::TColorType Color;
    // One pixel of the result and its value.
    int32_t X;
    int32_t Y;
    uint32_t Value;

    // GoogleTest finds this by argument-dependent lookup and prints the case by its name. Without
    // it a failure would show the raw bytes of the structure.
    friend void PrintTo(const COperationCase& c, std::ostream* out) { *out << c.Name; }
};

class PageOperationKinds : public PageImageOperations,
                           public ::testing::WithParamInterface<COperationCase> {};

TEST_P(PageOperationKinds, ApplyImageOperation_WritesTheResultUnderANewId) {
    const COperationCase& c = GetParam();
    // The operation takes no colour argument. The eraser colour comes from the owner, so it has to
    // be set before the call.
    Owner.EraserColor = c.EraserColor;
    CPage& page = PageWith(Sample());
    int32_t old = page.GetId();
    page.ApplyImageOperation(c.Kind, c.Rect);
    // The page reference stays valid across the operation while its id changes, so the old id has
    // to be remembered beforehand to check the old file.
    EXPECT_NE(page.GetId(), old);
    EXPECT_EQ(page.GetImageVersion(), 1);
    Image::CPixelData pixels = ProcessedImage(page)->ReadPixels();
    EXPECT_EQ(pixels.Info.Width, c.Width);
    EXPECT_EQ(pixels.Info.Height, c.Height);
    EXPECT_EQ(pixels.Info.ColorType, c.Color);
    EXPECT_EQ(pixels.At(c.X, c.Y), c.Value);
    EXPECT_TRUE(PageFileExists(page.GetId(), pfkSmall)) << "thumbnails of the new image";
    EXPECT_TRUE(PageFileExists(old, pfkImage)) << "the old image stays for undo";
}

// The expected pixels follow from the 4 x 2 sample. Rotate90 turns clockwise, so the lower left
// pixel, 200, comes to the upper left and the size becomes 2 x 4; RotateMinus90 brings the upper
// right one, 150. Crop with {1, 0, 3, 2} keeps columns 1 and 2 of both rows, giving 2 x 2 with 50
// first. Erasing {0, 0, 2, 1} covers columns 0 and 1 of the first row, so the pixel at 2, 0 stays
// 100.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PageOperationKinds,
    ::testing::Values(
        COperationCase{"Rotate90", poRotate90, {}, 0, 2, 4, Image::ctGray, 0, 0, 200},
        COperationCase{"RotateMinus90", poRotateMinus90, {}, 0, 2, 4, Image::ctGray, 0, 0, 150},
        COperationCase{"Rotate180", poRotate180, {}, 0, 4, 2, Image::ctGray, 0, 0, 20},
        COperationCase{"Mirror", poMirror, {}, 0, 4, 2, Image::ctGray, 0, 0, 150},
        COperationCase{"Flip", poFlip, {}, 0, 4, 2, Image::ctGray, 0, 0, 200},
        COperationCase{"Invert", poInvert, {}, 0, 4, 2, Image::ctGray, 0, 0, 255},
        COperationCase{"BlackWhite", poBlackWhite, {}, 0, 4, 2, Image::ctBlackWhite, 1, 0, 1},
        COperationCase{"Crop", poCrop, {1, 0, 3, 2}, 0, 2, 2, Image::ctGray, 0, 0, 50},
        COperationCase{
            "EraseWhite", poErase, {0, 0, 2, 1}, 0xFFFFFF, 4, 2, Image::ctGray, 1, 0, 255},
        COperationCase{
            "EraseBlackLeavesTheRest", poErase, {0, 0, 2, 1}, 0, 4, 2, Image::ctGray, 2, 0, 100}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PageImageOperations, RotatingThreePages_OneUndoRestoresAllAndRedoSwapsTheIdsBack) {
    std::vector<CPage*> pages = {&PageWith(Sample()), &PageWith(Sample()), &PageWith(Sample())};
    std::vector<int32_t> old, rotated;
    for (CPage* page : pages)
        old.push_back(page->GetId());
    // Making the pages leaves undo steps and events behind. Both are dropped so that the counts
    // below belong to the rotation alone.
    Undo().Clear();
    Owner.TakeEvents();
    {
        // The group closes when the scope ends, which is why the block must be left before the
        // undo list is examined or undone.
        CUndoGroupScope group(Undo());
        for (CPage* page : pages)
            page->ApplyImageOperation(poRotate90, {});
    }
    for (CPage* page : pages)
        rotated.push_back(page->GetId());
    EXPECT_EQ(Undo().GetUndoCount(), 1);
    EXPECT_EQ(Undo().GetLastUndoGroup()->GetChildCount(), 1) << "the records merge";
    std::vector<std::string> changed = Owner.TakeEvents("Changed");
    // An assertion and not an expectation, since the next lines index the first two entries.
    ASSERT_GE(changed.size(), 2u);
    // The event already names the page by its new id, so it is sent after the switch.
    EXPECT_EQ(changed[0], "Changed Page:#" + std::to_string(rotated[0]));
    EXPECT_EQ(changed[1], "Changed Batch:batch");

    Undo().Undo();
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i]->GetId(), old[i]);
        EXPECT_EQ(pages[i]->GetImageVersion(), 0);
        EXPECT_TRUE(pages[i]->IsSelected()) << "the restored pages' selection is toggled";
        EXPECT_EQ(ProcessedImage(*pages[i])->GetInfo().Width, 4);
        // The batch's lookup by id has to follow the swap as well, or the page would be found only
        // under the rotated id.
        EXPECT_EQ(B->FindPage(old[i]), pages[i]);
    }
    EXPECT_TRUE(PageFileExists(rotated[0], pfkImage)) << "kept for redo";

    Undo().Redo();
    for (size_t i = 0; i < pages.size(); ++i) {
        // Running the rotation again would allocate fresh ids. Getting the same ones back shows
        // that redo reuses the stored images.
        EXPECT_EQ(pages[i]->GetId(), rotated[i]) << "no new image processing";
        EXPECT_EQ(pages[i]->GetImageVersion(), 1);
        EXPECT_EQ(ProcessedImage(*pages[i])->GetInfo().Width, 2);
    }

    // Once no step can bring the old images back, their files go.
    Undo().Clear();
    // After the redo the pages hold the rotated ids, and only the undo step still held the old
    // ones. Clearing it releases those ids together with their files and leaves the rotated files
    // alone.
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_FALSE(PageFileExists(old[i], pfkImage));
        EXPECT_FALSE(Ws().IsImageIdInUse(old[i]));
        EXPECT_TRUE(PageFileExists(rotated[i], pfkImage));
    }
}

TEST_F(PageImageOperations, UndoneOperation_LosesTheNewImageWithTheRedoStep) {
    CPage& page = PageWith(Sample());
    page.ApplyImageOperation(poInvert, {});
    int32_t inverted = page.GetId();
    Undo().Undo();
    // Any new edit will do here: it discards the redo step, the last holder of the inverted
    // image's id.
    AddDocument(*B, "new edit");
    EXPECT_FALSE(PageFileExists(inverted, pfkImage));
    EXPECT_FALSE(PageFileExists(inverted, pfkSmall));
    EXPECT_FALSE(Ws().IsImageIdInUse(inverted));
}

TEST_F(PageImageOperations, Despeckle_BlackWhiteLimitsAndEqualResolutions) {
    struct CCase {
        int32_t X, Y;
        bool Refused;
    };
    // The accepted range is 50 to 3200 with both ends included, and one axis outside it is enough
    // for a refusal: 49 x 300 fails on the first, 300 x 3201 on the second.
    for (CCase c : {CCase{49, 300, true}, CCase{300, 3201, true}, CCase{50, 50, false},
                    CCase{3200, 3200, false}}) {
        SCOPED_TRACE(std::to_string(c.X) + "x" + std::to_string(c.Y));
        CPage& page = PageWith(BlackWhite(c.X, c.Y));
        int32_t old = page.GetId();
        if (c.Refused) {
            EXPECT_CHECK_ERROR(page.ApplyImageOperation(poDespeckle, {}),
                               ERR_PL_CANT_DESPECKLE_SUCH_IMAGE_RESOLUTION);
            EXPECT_EQ(page.GetId(), old);
        } else {
            page.ApplyImageOperation(poDespeckle, {});
            EXPECT_NE(page.GetId(), old);
        }
    }
    // Both values lie within the limits, so 200 x 100 is accepted, but the result must have the
    // same resolution on both axes.
    CPage& unequal = PageWith(BlackWhite(200, 100));
    unequal.ApplyImageOperation(poDespeckle, {});
    Image::CImageInfo info = ProcessedImage(unequal)->GetInfo();
    EXPECT_EQ(info.XResolution, info.YResolution);

    // Grey pages keep their pixels but still get a new image.
    CPage& grey = PageWith(Sample());
    int32_t old = grey.GetId();
    grey.ApplyImageOperation(poDespeckle, {});
    EXPECT_NE(grey.GetId(), old);
    EXPECT_EQ(grey.GetImageVersion(), 1);
    EXPECT_EQ(ProcessedImage(grey)->ReadPixels().Values, Sample()->ReadPixels().Values);
}

TEST_F(PageImageOperations, Refusals_LeaveThePageItsIdsAndNoStep) {
    CPage& page = PageWith(Sample());
    CPage& broken = AddPage(*B); // its file holds no image
    Undo().Clear();
    int32_t id = page.GetId();
    // An empty rectangle is an internal error for the two operations that work on one. The other
    // refusals below are check errors with a message id.
    EXPECT_THROW(page.ApplyImageOperation(poErase, {}), VObj::CInternalError);
    EXPECT_THROW(page.ApplyImageOperation(poCrop, {}), VObj::CInternalError);
    EXPECT_CHECK_ERROR(broken.ApplyImageOperation(poRotate90, {}), ERR_PL_PAGE_FILE_DELETED);
    // From here on the batch counts as being exported, so the tests of the other refusals have to
    // come before this line.
    B->SetExportStage(esProcess);
    EXPECT_CHECK_ERROR(page.ApplyImageOperation(poRotate90, {}), ERR_PL_MODIFY_EXPORTING_BATCH);
    EXPECT_CHECK_ERROR(page.ChangeResolution(150), ERR_PL_MODIFY_EXPORTING_BATCH);
    EXPECT_CHECK_ERROR(page.SetImageId(Ws().AllocateImageId(), -1), ERR_PL_MODIFY_EXPORTING_BATCH);
    // Checked after all the refusals together: none of them may have switched the id, raised the
    // version or left an undo step.
    EXPECT_EQ(page.GetId(), id);
    EXPECT_EQ(page.GetImageVersion(), 0);
    EXPECT_EQ(Undo().GetUndoCount(), 0);
}

TEST_F(PageImageOperations, ChangeResolution_ResamplesBothDirections) {
    CPage& page = PageWith(Grey(40, 60, 300, 300));
    // Halving the resolution from 300 to 150 halves the pixels from 40 x 60 to 20 x 30, so the
    // physical size of the page stays the same.
    page.ChangeResolution(150);
    Image::CImageInfo info = ProcessedImage(page)->GetInfo();
    EXPECT_EQ(info.Width, 20);
    EXPECT_EQ(info.Height, 30);
    EXPECT_EQ(info.XResolution, 150);
    EXPECT_EQ(info.YResolution, 150);
    EXPECT_EQ(page.GetImageVersion(), 1);
}

TEST_F(PageImageOperations, ReplaceRawImage_UndoRestoresAllFiveAndTheDroppedRedoReleasesTheNew) {
    int32_t oldRaw = Ws().AllocateRawImageId(1);
    // The raw file holds two images. The page is inserted with raw index 1 and so stands for the
    // second, 20 x 20.
    WriteImages(GetPageFilePath(oldRaw, pfkRaw), {Grey(10, 10), Grey(20, 20)});
    CPageSourceInfo oldSource;
    oldSource.SetFromPath(u"/in/old.tif", 1);
    CPage& page = B->InsertPage(*B, true, oldRaw, 1, Ws().AllocateImageId(), oldSource);
    int32_t oldId = page.GetId();
    Undo().Clear();

    int32_t newRaw = Ws().AllocateRawImageId(1);
    WriteImages(GetPageFilePath(newRaw, pfkRaw), {Grey(30, 30)});
    int32_t newId = Ws().AllocateImageId();
    CPageSourceInfo newSource;
    newSource.SetFromPath(u"/in/new.tif", 0);
    // Replaces raw id, raw index, image id, source and image version in one step. The values
    // differ from the old ones so that each can be seen to come back.
    page.ReplaceRawImage(newRaw, 0, newId, newSource, 7);
    EXPECT_EQ(page.GetRawId(), newRaw);
    EXPECT_EQ(page.GetImageVersion(), 7);
    ASSERT_TRUE(page.LoadImage());
    // No processed file was written under the new id, so the image is read from the new raw file,
    // whose only image is 30 pixels wide.
    EXPECT_EQ(page.GetImageRect().right, 30);

    Undo().Undo();
    EXPECT_EQ(page.GetRawId(), oldRaw);
    EXPECT_EQ(page.GetRawIndex(), 1);
    EXPECT_EQ(page.GetId(), oldId);
    EXPECT_EQ(page.GetSource(), oldSource);
    EXPECT_EQ(page.GetImageVersion(), 0);
    EXPECT_TRUE(PageFileExists(newRaw, pfkRaw)) << "the redo step holds it";

    // Dropping the redo step gives up the only reference to the new raw image. Its count falls
    // from 1 to 0 and the file goes, while the old raw file is still used by the page.
    AddDocument(*B, "new edit");
    EXPECT_FALSE(PageFileExists(newRaw, pfkRaw));
    EXPECT_EQ(Ws().GetRawImageReferenceCount(newRaw), 0);
    EXPECT_FALSE(Ws().IsImageIdInUse(newId));
    EXPECT_TRUE(PageFileExists(oldRaw, pfkRaw));
}

} // namespace

/*
 * Pins down which image formats and save modes the export offers, as seen through the shared
 * CImageFormatSupport instance. Numeric keys lead to formats, and a format is then asked whether
 * it takes a given mode.
 */
#include "export/ImageFormatSupport.h"

#include "platform/veltobj/Exception.h"
#include "support/ImageBuilder.h"

#include <gtest/gtest.h>

using namespace Image;

namespace {

class ImageFormatSupportTest : public testing::Test {
protected:
    void SetUp() override { TestSupport::ImageServices(); }
};

TEST_F(ImageFormatSupportTest, FindFormat_ByKey) {
    CImageFormatSupport& support = CImageFormatSupport::Instance();
    VObj::CPtr<IImageFileFormat> jpeg = support.FindFormat(8);
    ASSERT_FALSE(jpeg.IsNull());
    EXPECT_EQ(jpeg->GetCode(), fcJpeg);
    // Several keys can share one format: 7 and 8 both give JPEG. A key without a format gives
    // null, so callers must test the result before using it.
    EXPECT_EQ(support.FindFormat(7)->GetCode(), fcJpeg);
    EXPECT_EQ(support.FindFormat(18)->GetCode(), fcTiff);
    EXPECT_TRUE(support.FindFormat(44).IsNull());
    EXPECT_TRUE(support.FindFormat(31).IsNull()); // PDF is the station's own writer
    EXPECT_TRUE(support.FindFormat(40).IsNull()); // DjVu: not offered
}

TEST_F(ImageFormatSupportTest, Lists_HoldWhatTheLibraryOffers) {
    CImageFormatSupport& support = CImageFormatSupport::Instance();
    EXPECT_EQ(support.GetOpenCodes(),
              (std::vector<int32_t>{fcBmp, fcDcx, fcGif, fcJpeg2k, fcJpeg, fcPcx, fcPng, fcTiff}));
    // The order is part of the check. Keys are not sorted by number; 32 and 33, for example,
    // follow 6.
    EXPECT_EQ(
        support.GetSaveKeys(),
        (std::vector<int32_t>{1,  2,  3,  4,  5,  6,  32, 33, 7,  8,  9,  10, 11, 12, 13, 14,
                              15, 19, 28, 34, 16, 18, 20, 21, 22, 29, 35, 24, 25, 26, 30, 36}));
}

TEST_F(ImageFormatSupportTest, IsSaveModeSupported_AsksTheFormat) {
    CImageFormatSupport& support = CImageFormatSupport::Instance();
    VObj::CPtr<IImageFileFormat> tiff = support.FindFormat(18);
    EXPECT_TRUE(support.IsSaveModeSupported(tiff, 4));
    EXPECT_FALSE(support.IsSaveModeSupported(tiff, 11));
    // Mode 4 is accepted for TIFF and refused for JPEG, so the answer depends on the pair of
    // format and mode.
    EXPECT_FALSE(support.IsSaveModeSupported(support.FindFormat(7), 4));
}

} // namespace

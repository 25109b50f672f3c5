/*
 * Writes generated images to files through the image services, reads them back and compares
 * pixels, colour type, resolution and page order. Save covers the write path: a format found by
 * its code creates the parameters and the writer, the pages go in one by one, and Close completes
 * the file. Reading starts from the path, through Open or LoadImage, and ends at ReadPixels. Other
 * tests cover refused calls, the list of formats, GIF input and telling the kind of a file. Each
 * fixture object has its own temporary folder, so tests can reuse simple file names.
 */
#include "platform/pixmere/ImageInterfaces.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/image.h"
#include "support/ImageBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Image;
using TestSupport::ImageServices;
using TestSupport::MakePatternImage;

namespace {

// FindFormat gives a null pointer for a code it does not know, and this passes it on. The callers
// use the result at once, so they must pass the code of a listed format.
VObj::CPtr<IImageFileFormat> Format(int32_t code) {
    return ImageServices()->GetFormats()->FindFormat(code);
}

// Writes all pages with one set of parameters, so they share mode and quality. The mode must
// belong to the format of the code, as Write throws on an unsupported one. A quality of 0 means
// "not given" and leaves the value from CreateSaveParams in place.
void Save(const VObj::CUnicodeString& path, int32_t code, int32_t mode,
          const std::vector<VObj::CPtr<IImage>>& pages, int32_t quality = 0) {
    VObj::CPtr<IImageFileFormat> format = Format(code);
    VObj::CPtr<IImageSaveParams> params = format->CreateSaveParams();
    params->SetSaveMode(mode);
    if (quality)
        params->SetQuality(quality);
    VObj::CPtr<IImageWriter> writer = format->CreateWriter(path);
    for (const auto& page : pages)
        writer->Write(*page, *params);
    // Without Close the file would not be there: a writer released before it leaves nothing
    // behind.
    writer->Close();
}

struct CRoundTrip {
    const char* Name;
    int32_t Code;
    // Numbered separately for each format: mode 1 is black and white in BMP but grey in JPEG.
    int32_t Mode;
    TColorType Color;
    int32_t Tolerance; // mean difference per pixel allowed (lossy codecs), 0 exact
    bool KeepsResolution;
};

// The mean difference per channel (0 for equal pixels).
double MeanDifference(const CPixelData& a, const CPixelData& b) {
    // The three channel differences of a pixel are added and only the pixel count divides them.
    // Being off by 2 in each channel therefore counts as 6, and a tolerance of 12 allows 4 per
    // channel on average. Grey values fill only the low byte, so for them the result is the plain
    // grey difference.
    double sum = 0;
    // Indexes b by the length of a, so both must hold the same number of pixels.
    for (size_t i = 0; i < a.Values.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            sum += std::abs(static_cast<int32_t>((a.Values[i] >> shift) & 0xff) -
                            static_cast<int32_t>((b.Values[i] >> shift) & 0xff));
    return sum / static_cast<double>(a.Values.size());
}

// Gradients, which lossy codecs keep close.
VObj::CPtr<IImage> MakeSmoothImage(TColorType type, int32_t w, int32_t h, int32_t xres,
                                   int32_t yres) {
    std::vector<uint32_t> values;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Has to stay within 0 to 255, or it would spill into the next channel and 255 - g
            // would wrap around. The 37 x 23 image used here peaks at 36 * 5 + 22 * 3 = 246, and a
            // much larger one would need smaller steps.
            const uint32_t g = static_cast<uint32_t>(x * 5 + y * 3);
            values.push_back(type == ctGray ? g : g << 16 | (255 - g) << 8 | (g / 2 + 60));
        }
    return TestSupport::MakeImage(type, w, h, values, xres, yres);
}

// Runs once for each row of RoundTrips, with a new folder each time.
class RoundTripTest : public testing::TestWithParam<CRoundTrip> {
protected:
    TestSupport::CTempFolder m_folder;
};

TEST_P(RoundTripTest, PixelsColourTypeAndResolutionSurvive) {
    // The tolerance also picks the source: 0 takes the pattern, which must come back exactly, and
    // any other value the gradient. A width of 37 is no multiple of 8, so rows packed at one bit
    // per pixel end in a partly used byte.
    const CRoundTrip& c = GetParam();
    // Fax resolution: different horizontally and vertically.
    VObj::CPtr<IImage> original = c.Tolerance ? MakeSmoothImage(c.Color, 37, 23, 204, 98)
                                              : MakePatternImage(c.Color, 37, 23, 204, 98);
    const VObj::CUnicodeString path = m_folder.File(VObj::CUnicodeString(c.Name));
    Save(path, c.Code, c.Mode, {original});

    VObj::CPtr<IImageFile> file = ImageServices()->Open(path);
    EXPECT_EQ(file->GetFormatCode(), c.Code);
    // Fatal, unlike the checks around it, because page 0 is fetched next.
    ASSERT_EQ(file->GetPageCount(), 1);
    VObj::CPtr<IImage> back = file->GetPage(0);
    const CImageInfo info = back->GetInfo();
    EXPECT_EQ(info.Width, 37);
    EXPECT_EQ(info.Height, 23);
    EXPECT_EQ(back->GetColorType(), c.Color);
    // The page info asked from the file must agree with that of the decoded page in every field,
    // colour type included.
    EXPECT_EQ(file->GetPageInfo(0), info);
    if (c.KeepsResolution) {
        EXPECT_EQ(info.XResolution, 204);
        EXPECT_EQ(info.YResolution, 98);
    }
    if (c.Tolerance == 0)
        EXPECT_EQ(original->ReadPixels().Values, back->ReadPixels().Values);
    else
        EXPECT_LE(MeanDifference(original->ReadPixels(), back->ReadPixels()), c.Tolerance);
}

// A new row needs a name that stays unique once its punctuation becomes underscores, a mode that
// the format can write, and the colour type which that mode stores, since the test expects the
// type to come back unchanged.
const CRoundTrip RoundTrips[] = {
    {"bw.bmp", fcBmp, 1, ctBlackWhite, 0, true},
    {"grey.bmp", fcBmp, 3, ctGray, 0, true},
    {"colour.bmp", fcBmp, 6, ctColor, 0, true},
    {"bw.dcx", fcDcx, 1, ctBlackWhite, 0, true},
    {"grey.dcx", fcDcx, 4, ctGray, 0, true},
    {"colour.dcx", fcDcx, 5, ctColor, 0, true},
    {"grey.jpg", fcJpeg, 1, ctGray, 4, true},
    {"colour.jpg", fcJpeg, 2, ctColor, 12, true},
    {"colour444.jpg", fcJpeg, 3, ctColor, 12, true},
    {"grey.jp2", fcJpeg2k, 1, ctGray, 0, true},
    {"colour.jp2", fcJpeg2k, 2, ctColor, 0, true},
    {"bw.pcx", fcPcx, 1, ctBlackWhite, 0, true},
    {"grey.pcx", fcPcx, 4, ctGray, 0, true},
    {"colour.pcx", fcPcx, 5, ctColor, 0, true},
    {"bw.png", fcPng, 5, ctBlackWhite, 0, true},
    {"grey.png", fcPng, 8, ctGray, 0, true},
    {"colour.png", fcPng, 12, ctColor, 0, true},
    {"bw-none.tif", fcTiff, 1, ctBlackWhite, 0, true},
    {"bw-g3.tif", fcTiff, 3, ctBlackWhite, 0, true},
    {"bw-g4.tif", fcTiff, 4, ctBlackWhite, 0, true},
    {"bw-lzw.tif", fcTiff, 5, ctBlackWhite, 0, true},
    {"bw-zip.tif", fcTiff, 6, ctBlackWhite, 0, true},
    {"bw-packbits.tif", fcTiff, 7, ctBlackWhite, 0, true},
    {"grey-none.tif", fcTiff, 8, ctGray, 0, true},
    {"grey-lzw.tif", fcTiff, 9, ctGray, 0, true},
    {"grey-jpeg.tif", fcTiff, 10, ctGray, 4, true},
    {"grey-zip.tif", fcTiff, 12, ctGray, 0, true},
    {"grey-packbits.tif", fcTiff, 13, ctGray, 0, true},
    {"colour-none.tif", fcTiff, 14, ctColor, 0, true},
    {"colour-lzw.tif", fcTiff, 15, ctColor, 0, true},
    {"colour-jpeg.tif", fcTiff, 16, ctColor, 12, true},
    {"colour-zip.tif", fcTiff, 17, ctColor, 0, true},
    {"colour-packbits.tif", fcTiff, 18, ctColor, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Formats, RoundTripTest, testing::ValuesIn(RoundTrips),
                         [](const testing::TestParamInfo<CRoundTrip>& info) {
                             std::string name = info.param.Name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "bw-g3.tif" becomes "bw_g3_tif". The cast is needed
                             // because isalnum is undefined for negative char values.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

class ImageFileTest : public testing::Test {
protected:
    TestSupport::CTempFolder m_folder;
};

TEST_F(ImageFileTest, MultipageTiffAndDcx_GiveEveryPageInOrder) {
    // The pages differ in size and resolution as well as content, so a swapped or repeated page
    // shows up in its info already.
    const std::vector<VObj::CPtr<IImage>> pages = {
        MakePatternImage(ctBlackWhite, 40, 30, 300, 300, 1),
        MakePatternImage(ctBlackWhite, 20, 50, 200, 100, 2),
        MakePatternImage(ctBlackWhite, 33, 33, 204, 98, 3)};
    for (int32_t code : {fcTiff, fcDcx}) {
        const VObj::CUnicodeString path = m_folder.File(code == fcTiff ? u"m.tif" : u"m.dcx");
        // Both modes store black and white, so the pixels of these pages must come back exactly.
        Save(path, code, code == fcTiff ? 4 : 1, pages);
        EXPECT_EQ(ImageServices()->GetFileKind(path), fkMultiPage);
        VObj::CPtr<IImageFile> file = ImageServices()->Open(path);
        ASSERT_EQ(file->GetPageCount(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(file->GetPageInfo(i), pages[static_cast<size_t>(i)]->GetInfo());
            EXPECT_EQ(file->GetPage(i)->ReadPixels().Values,
                      pages[static_cast<size_t>(i)]->ReadPixels().Values);
        }
    }
}

TEST_F(ImageFileTest, Jpeg_SizeFallsWithQuality) {
    VObj::CPtr<IImage> image = MakePatternImage(ctColor, 160, 120);
    // 0 marks the first pass, which has nothing to compare with.
    int64_t previous = 0;
    // Must run from high to low, as each file has to be strictly smaller than the one before.
    // Every pass writes to the same path, so saving must also replace an existing file.
    for (int32_t quality : {100, 90, 60, 30}) {
        const VObj::CUnicodeString path = m_folder.File(u"q.jpg");
        Save(path, fcJpeg, 2, {image}, quality);
        const int64_t size = VObj::FileSystem::GetFileSize(path);
        if (previous) {
            EXPECT_LT(size, previous) << "quality " << quality;
        }
        previous = size;
    }
}

TEST_F(ImageFileTest, Writer_ConvertsToTheColourOfTheSaveMode) {
    const VObj::CUnicodeString path = m_folder.File(u"c.png");
    VObj::CPtr<IImage> grey = TestSupport::MakeImage(ctGray, 3, 1, {0, 126, 200});
    // Mode 5 of PNG is black and white, so the writer has to convert the grey pixels itself. Black
    // is 1 and white 0 there: 0 and 126 turn black, 200 turns white.
    Save(path, fcPng, 5, {grey});
    const CPixelData back = ImageServices()->LoadImage(path)->ReadPixels();
    EXPECT_EQ(back.Info.ColorType, ctBlackWhite);
    EXPECT_EQ(back.Values, (std::vector<uint32_t>{1, 1, 0}));
}

TEST_F(ImageFileTest, Writer_ReleasedWithoutCloseLeavesNoFile) {
    const VObj::CUnicodeString path = m_folder.File(u"gone.tif");
    {
        // The inner scope releases the writer before the folder is examined.
        VObj::CPtr<IImageFileFormat> format = Format(fcTiff);
        VObj::CPtr<IImageWriter> writer = format->CreateWriter(path);
        writer->Write(*MakePatternImage(ctBlackWhite, 8, 8), *format->CreateSaveParams());
    }
    EXPECT_FALSE(VObj::FileSystem::Exists(path));
    // Looks at the whole folder, so a leftover under a temporary name would be noticed too.
    EXPECT_TRUE(VObj::FileSystem::GetFilesInDir(m_folder.Path(), u"*").empty());
}

TEST_F(ImageFileTest, Writer_RefusesASecondPageOfAOnePageFormatAndUnknownModes) {
    VObj::CPtr<IImageFileFormat> png = Format(fcPng);
    VObj::CPtr<IImageWriter> writer = png->CreateWriter(m_folder.File(u"one.png"));
    VObj::CPtr<IImageSaveParams> params = png->CreateSaveParams();
    VObj::CPtr<IImage> image = MakePatternImage(ctBlackWhite, 4, 4);
    writer->Write(*image, *params);
    try {
        // The first page was accepted; the refusal comes from Write, not from Close.
        writer->Write(*image, *params);
        FAIL();
    } catch (const VObj::CCheckException& e) {
        EXPECT_EQ(e.GetErrorId(), ERR_IMAGE_ONE_PAGE_FORMAT);
    }
    // Setting an unknown mode does not throw. It is only refused once a page is written with it,
    // and so the call can stand outside the try block.
    params->SetSaveMode(11); // the lossless TIFF codec we do not have
    VObj::CPtr<IImageWriter> tiff = Format(fcTiff)->CreateWriter(m_folder.File(u"x.tif"));
    try {
        tiff->Write(*image, *params);
        FAIL();
    } catch (const VObj::CCheckException& e) {
        EXPECT_EQ(e.GetErrorId(), ERR_IMAGE_UNSUPPORTED_SAVE_MODE);
    }
    EXPECT_FALSE(Format(fcTiff)->IsSaveModeSupported(22));
    EXPECT_TRUE(Format(fcTiff)->IsSaveModeSupported(17));
}

TEST_F(ImageFileTest, Formats_ListTheReadableFormatsWithExtensions) {
    VObj::CPtr<IImageFileFormats> formats = ImageServices()->GetFormats();
    std::vector<int32_t> codes;
    for (int32_t i = 0; i < formats->GetCount(); ++i) {
        VObj::CPtr<IImageFileFormat> f = formats->GetFormat(i);
        codes.push_back(f->GetCode());
        EXPECT_TRUE(f->CanRead());
        EXPECT_FALSE(f->GetExtensions().empty());
        // GIF is the one listed format that can be read but not written.
        EXPECT_EQ(f->CanWrite(), f->GetCode() != fcGif);
    }
    // Compares the order too, so a new format must be added at its place in the list.
    EXPECT_EQ(codes,
              (std::vector<int32_t>{fcBmp, fcDcx, fcGif, fcJpeg, fcJpeg2k, fcPcx, fcPng, fcTiff}));
    // The casts give the list a single element type, which the braces need because 44 is a plain
    // int.
    for (int32_t code : {int32_t(fcDjVu), int32_t(fcPdf), int32_t(fcJbig2), int32_t(fcXps), 44})
        EXPECT_TRUE(formats->FindFormat(code).IsNull());
    // The cast gives null both for a missing format and for one without the wider interface, so
    // one check covers both.
    EXPECT_NE(dynamic_cast<ITiffImageFileFormat*>(formats->FindFormat(fcTiff).Get()), nullptr);
    EXPECT_NE(dynamic_cast<IJpegImageFileFormat*>(formats->FindFormat(fcJpeg).Get()), nullptr);
}

TEST_F(ImageFileTest, Jpeg2k_TinyImagesRoundTrip) {
    for (int32_t side : {1, 3, 13}) {
        // Gives sizes of 7 x 1, 9 x 3 and 19 x 13, down to a single row.
        VObj::CPtr<IImage> image = MakePatternImage(ctGray, side + 6, side, 300, 300);
        const VObj::CUnicodeString path = m_folder.File(u"tiny.jp2");
        Save(path, fcJpeg2k, 1, {image});
        EXPECT_EQ(ImageServices()->LoadImage(path)->ReadPixels().Values,
                  image->ReadPixels().Values);
    }
}

TEST_F(ImageFileTest, Gif_IsRead) {
    VObj::CPtr<IImage> grey = MakePatternImage(ctGray, 31, 17);
    // No writer exists for GIF, so the helper builds the bytes and the folder stores them.
    const VObj::CUnicodeString path =
        m_folder.Write(u"g.gif", TestSupport::MakeGreyGif(grey->ReadPixels()));
    VObj::CPtr<IImage> back = ImageServices()->LoadImage(path);
    // GIF stores palette indexes, yet a picture with only greys must come back as grey, not
    // colour.
    EXPECT_EQ(back->GetColorType(), ctGray);
    EXPECT_EQ(back->ReadPixels().Values, grey->ReadPixels().Values);
}

TEST_F(ImageFileTest, FileKind_TellsSingleMultipageAndNotImage) {
    const VObj::CUnicodeString single = m_folder.File(u"s.tif");
    Save(single, fcTiff, 4, {MakePatternImage(ctBlackWhite, 8, 8)});
    EXPECT_EQ(ImageServices()->GetFileKind(single), fkSingleImage);
    // The content decides, not the extension: text named .tif is no image, and neither is a PDF
    // header.
    EXPECT_EQ(ImageServices()->GetFileKind(m_folder.Write(u"t.tif", "just text")), fkNotImage);
    EXPECT_EQ(ImageServices()->GetFileKind(m_folder.Write(u"d.pdf", "%PDF-1.4\n")), fkNotImage);
    // A missing file is an answer here, not an exception.
    EXPECT_EQ(ImageServices()->GetFileKind(m_folder.File(u"missing.png")), fkNotImage);
}

} // namespace

/*
 * Covers the choice of format, color, quality and document layout for saved images, from the XML
 * record down to the configured image writer. A table function turns format, color and quality
 * into a save mode and tells whether the quality must be passed on. The check for usable settings,
 * the mending of unusable ones and the creation of the writer have to agree with that table. PDF
 * stands apart: it has no save mode and gets no writer, yet it counts as usable.
 */
#include "workspace/ImageSavingOptions.h"

#include "platform/pixmere/ImageInterfaces.h"
#include "platform/pixmere/ImagingObjects.h"
#include "workspace/RecordXmlTestSupport.h"

#include <gtest/gtest.h>

using RecordXml::Both;
using RecordXml::ReadsAs;
using RecordXml::Refused;

TEST(ImageSavingOptionsTest, Serialize_RoundTrip) {
    using Options = CImageSavingOptions;
    auto serialize = [](Options& o, Xml::CElement e, bool loading) { o.Serialize(e, loading); };
    RecordXml::RunCases<Options>(
        {
            {"defaults", Both, nullptr,
             R"(<R><ImageSavingOptions Format="Tif" Color="BlackWhite" Quality="Best" )"
             R"(DocumentSavingType="AsMultipageFile"/></R>)"},
            {"quality stored by name", Both,
             [](Options& o) {
                 // Quality goes into the file by name, and the number 60 is refused further down
                 // although Normal stands for 60 in the writer.
                 o.Format = ifJ2k;
                 o.Color = icColor;
                 o.Quality = iqNormal;
                 o.DocumentSavingType = dsAsFolder;
             },
             R"(<R><ImageSavingOptions Format="J2k" Color="Color" Quality="Normal" )"
             R"(DocumentSavingType="AsFolder"/></R>)"},
            {"no element: nothing read", ReadsAs, nullptr, "<R/>"},
            {"names in other letter case", ReadsAs,
             [](Options& o) {
                 // The layout is absent from this XML and so keeps its default.
                 o.Format = ifPdf;
                 o.Color = icGray;
                 o.Quality = iqLow;
             },
             R"(<R><ImageSavingOptions Format="PDF" Color="gray" Quality="LOW"/></R>)"},
            {"a quality given as a number", Refused, nullptr,
             R"(<R><ImageSavingOptions Quality="60"/></R>)"},
            {"an unknown format", Refused, nullptr, R"(<R><ImageSavingOptions Format="Gif"/></R>)"},
        },
        serialize);
}

// Black-and-white is refused for Jpg and J2k, and for TIFF at a quality other than Best. TIFF in
// gray or color has two modes each: Best picks one without a quality value (12 or 17), while a
// lower quality picks one that needs it (10 or 16).
TEST(ImageSavingOptionsTest, GetImageSaveMode_Table) {
    struct {
        TImageFormat Format;
        TImageColor Color;
        TImageQuality Quality;
        bool Accepted;
        int32_t Mode;
        // Checked for refused rows too, unlike the mode.
        bool PassQuality;
    } cases[] = {
        {ifBmp, icBlackWhite, iqBest, true, 1, false},
        {ifBmp, icGray, iqLow, true, 3, false},
        {ifBmp, icColor, iqBest, true, 6, false},
        {ifDcx, icBlackWhite, iqBest, true, 1, false},
        {ifDcx, icGray, iqBest, true, 4, false},
        {ifDcx, icColor, iqBest, true, 5, false},
        {ifJpg, icBlackWhite, iqBest, false, 0, true},
        {ifJpg, icGray, iqLow, true, 1, true},
        {ifJpg, icColor, iqBest, true, 2, true},
        {ifJ2k, icBlackWhite, iqLow, false, 0, true},
        {ifJ2k, icGray, iqHigh, true, 1, true},
        {ifJ2k, icColor, iqHigh, true, 2, true},
        {ifPcx, icBlackWhite, iqBest, true, 1, false},
        {ifPcx, icGray, iqBest, true, 4, false},
        {ifPcx, icColor, iqBest, true, 5, false},
        {ifPng, icBlackWhite, iqBest, true, 5, false},
        {ifPng, icGray, iqBest, true, 8, false},
        {ifPng, icColor, iqBest, true, 12, false},
        {ifTif, icBlackWhite, iqBest, true, 4, false},
        {ifTif, icBlackWhite, iqHigh, false, 4, false},
        {ifTif, icGray, iqBest, true, 12, false},
        {ifTif, icGray, iqNormal, true, 10, true},
        {ifTif, icColor, iqBest, true, 17, false},
        {ifTif, icColor, iqLow, true, 16, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Format << "/" << c.Color << "/" << c.Quality);
        // Starts at a value that no row expects, so an accepted call that fails to set the mode is
        // noticed.
        int32_t mode = -1;
        bool passQuality = false;
        EXPECT_EQ(GetImageSaveMode(c.Format, c.Color, c.Quality, mode, passQuality), c.Accepted);
        EXPECT_EQ(passQuality, c.PassQuality);
        // A refused combination promises no usable mode, so its number in the table is not
        // compared.
        if (c.Accepted) {
            EXPECT_EQ(mode, c.Mode);
        }
        CImageSavingOptions options{c.Format, c.Color, c.Quality, dsAsMultipageFile};
        // Ties the two functions together: a change to the table must change this answer as well.
        EXPECT_EQ(options.CanBeSaved(), c.Accepted);
    }
    int32_t mode = 0;
    bool passQuality = false;
    // For PDF the answer is a plain false, whereas a format or color outside its enumeration
    // throws.
    EXPECT_FALSE(GetImageSaveMode(ifPdf, icColor, iqBest, mode, passQuality));
    EXPECT_THROW(GetImageSaveMode(static_cast<TImageFormat>(8), icGray, iqBest, mode, passQuality),
                 VObj::CInternalError);
    EXPECT_THROW(GetImageSaveMode(ifBmp, static_cast<TImageColor>(3), iqBest, mode, passQuality),
                 VObj::CInternalError);
    // PDF passes in the very combination that TIFF refuses, black-and-white at low quality.
    EXPECT_TRUE((CImageSavingOptions{ifPdf, icBlackWhite, iqLow, dsAsFolder}.CanBeSaved()));
}

// Both arrays are indexed by the format value, so they depend on the order of the enumeration from
// ifBmp at 0 to ifPdf at 7. A format added in between shifts every later entry.
TEST(ImageSavingOptionsTest, FormatTables) {
    const char* extensions[] = {"bmp", "dcx", "jpg", "jp2", "pcx", "png", "tif", "pdf"};
    // The codes of the imaging library do not follow the order of the enumeration: TIFF is 10 and
    // PDF is 8.
    const int32_t codes[] = {1, 2, 5, 6, 7, 9, 10, 8};
    for (int f = ifBmp; f <= ifPdf; ++f) {
        EXPECT_EQ(GetImageFormatExtension(static_cast<TImageFormat>(f)).ToUtf8(), extensions[f]);
        EXPECT_EQ(GetImagingFormatCode(static_cast<TImageFormat>(f)), codes[f]);
    }
    // The values -1 and 8 lie just outside the table on either side.
    EXPECT_THROW(GetImageFormatExtension(static_cast<TImageFormat>(-1)), VObj::CInternalError);
    EXPECT_THROW(GetImagingFormatCode(static_cast<TImageFormat>(8)), VObj::CInternalError);
}

TEST(ImageSavingOptionsTest, MendUnusableValues_RefusedCombinations) {
    VObj::CArray<VObj::CUnicodeString> notes;
    // Jpg is mended through its color and keeps quality and layout. The TIFF below is mended
    // through its quality and keeps black-and-white.
    CImageSavingOptions jpeg{ifJpg, icBlackWhite, iqHigh, dsAsFolder};
    jpeg.MendUnusableValues(u"folder", notes);
    EXPECT_EQ(jpeg, (CImageSavingOptions{ifJpg, icGray, iqHigh, dsAsFolder}));
    CImageSavingOptions tiff{ifTif, icBlackWhite, iqLow, dsAsMultipageFile};
    tiff.MendUnusableValues(u"FTP", notes);
    EXPECT_EQ(tiff, (CImageSavingOptions{ifTif, icBlackWhite, iqBest, dsAsMultipageFile}));
    // Asserted before the notes are indexed, because a shorter list would make the next lines read
    // past its end.
    ASSERT_EQ(notes.Size(), 2);
    EXPECT_NE(notes[0].Find(u"Jpg"), -1) << notes[0].ToUtf8();
    EXPECT_NE(notes[1].Find(u"FTP"), -1) << notes[1].ToUtf8();

    // A usable combination stays as it is and adds no note, so the count remains 2.
    CImageSavingOptions sound{ifTif, icGray, iqLow, dsAsMultipageFile};
    sound.MendUnusableValues(u"folder", notes);
    EXPECT_EQ(sound, (CImageSavingOptions{ifTif, icGray, iqLow, dsAsMultipageFile}));
    EXPECT_EQ(notes.Size(), 2);
}

TEST(ImageSavingOptionsTest, CreateImageSaver_ConfiguresTheImagingFormat) {
    // The imaging objects must be registered before a writer can be created from a format code.
    Image::RegisterImagingObjects();
    struct {
        CImageSavingOptions Options;
        Image::TFormatCode Code;
        int32_t Mode;
        // Normal gives 60 and Low gives 30. Formats without a quality setting and TIFF at Best
        // keep 0.
        int32_t Quality; // 0: none set
    } cases[] = {
        {{ifBmp, icGray, iqLow, dsAsFolder}, Image::fcBmp, 3, 0},
        {{ifDcx, icColor, iqBest, dsAsMultipageFile}, Image::fcDcx, 5, 0},
        {{ifJpg, icColor, iqNormal, dsAsFolder}, Image::fcJpeg, 2, 60},
        {{ifJ2k, icGray, iqLow, dsAsFolder}, Image::fcJpeg2k, 1, 30},
        {{ifPcx, icBlackWhite, iqBest, dsAsFolder}, Image::fcPcx, 1, 0},
        {{ifPng, icColor, iqHigh, dsAsFolder}, Image::fcPng, 12, 0},
        {{ifTif, icBlackWhite, iqBest, dsAsMultipageFile}, Image::fcTiff, 4, 0},
        {{ifTif, icGray, iqNormal, dsAsMultipageFile}, Image::fcTiff, 10, 60},
        {{ifTif, icColor, iqBest, dsAsMultipageFile}, Image::fcTiff, 17, 0},
    };
    // Creates each writer anew and asks the library itself whether it supports the chosen mode, so
    // a wrong number in the table fails here too.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Options.Format << "/" << c.Options.Color);
        VObj::CPtr<Image::IImageFileFormat> format;
        VObj::CPtr<Image::IImageSaveParams> settings;
        c.Options.CreateImageSaver(format, settings);
        // Both pointers are used right below, so the test stops here if either is empty.
        ASSERT_TRUE(format);
        ASSERT_TRUE(settings);
        EXPECT_EQ(format->GetCode(), c.Code);
        EXPECT_EQ(settings->GetSaveMode(), c.Mode);
        EXPECT_TRUE(format->IsSaveModeSupported(c.Mode));
        EXPECT_EQ(settings->GetQuality(), c.Quality);
    }

    // Fresh empty pointers, which the PDF call must leave empty.
    VObj::CPtr<Image::IImageFileFormat> format;
    VObj::CPtr<Image::IImageSaveParams> settings;
    CImageSavingOptions{ifPdf, icColor, iqHigh, dsAsFolder}.CreateImageSaver(format, settings);
    EXPECT_FALSE(format) << "the station writes PDF itself";
    EXPECT_FALSE(settings);
    // Creating a writer does not mend anything: a refused combination throws, so settings have to
    // be mended or checked beforehand.
    for (CImageSavingOptions refused : {CImageSavingOptions{ifJpg, icBlackWhite, iqBest},
                                        CImageSavingOptions{ifJ2k, icBlackWhite, iqLow},
                                        CImageSavingOptions{ifTif, icBlackWhite, iqHigh}})
        EXPECT_THROW(refused.CreateImageSaver(format, settings), VObj::CInternalError);
}

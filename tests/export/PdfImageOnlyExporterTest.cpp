/*
 * Writes image-only PDFs from generated pages and checks them in two ways: external tools
 * validate, list and render whole files, and small byte readers compare object layout, hint tables
 * and a golden file with what is expected. The fixture's Write runs a writer from its first page
 * to Finish and returns the path, so the tests built on it look only at finished files. The
 * settings for compression and creation time are shared state: SetUp resets them, and a test
 * changes them before it writes. Later tests drive the writer directly to cover failures, private
 * scratch files and misuse, and the last one covers number formatting.
 */
#include "export/PdfImageOnlyExporter.h"

#include "export/PdfContentStream.h"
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
    // The seed comes from the page index, so a page that ends up in the wrong place fails the
    // exact black-and-white comparison.
    if (kind == Image::ctBlackWhite)
        return TestSupport::MakePatternImage(kind, width, height, xres, yres, uint32_t(page + 1));
    std::vector<uint32_t> values;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Blocks of 16 pixels keep the tones flat enough for JPEG. At the largest size used
            // with it, 50 by 75 on up to 40 pages, the sum stays at or below 40 + 89 + 27 + 24 =
            // 180, so it fits a byte and 255 - tone below cannot wrap.
            const uint32_t tone = uint32_t(40 + (page * 23) % 90 + (x / 16) * 9 + (y / 16) * 6);
            // Colour packs red, green and blue into 0xRRGGBB. Green runs against red and blue
            // follows only x, so swapped channels would show up in the render.
            values.push_back(kind == Image::ctGray
                                 ? tone
                                 : tone << 16 | (255 - tone) << 8 | uint32_t(60 + (x / 16) * 7));
        }
    return TestSupport::MakeImage(kind, width, height, std::move(values), xres, yres);
}

// Gives each test an output folder and a separate scratch folder that TMPDIR points to. Whatever a
// test does, the scratch folder must be empty again at its end.
class PdfWriterTest : public TestSupport::CIsolatedEnvironment {
protected:
    // The base class sets up first, and TMPDIR is set before a test can create a writer.
    void SetUp() override {
        CIsolatedEnvironment::SetUp();
        TestSupport::ImageServices();
        // The writer's scratch and picture files, which must not stay.
        ::setenv("TMPDIR", m_scratch.PathUtf8().c_str(), 1);
        // Start from compressed streams and a written creation time, so that a value set by one
        // test does not carry over into the next.
        PDFDontCompressTextStream.Set(false);
        PDFDontWriteCreationTime.Set(false);
    }
    // Runs after the test body, when its local writers are destroyed, but before the folder
    // members go, so the scratch folder can still be inspected.
    void TearDown() override {
        EXPECT_TRUE(std::filesystem::is_empty(m_scratch.PathUtf8())) << "temporary files left";
        ::unsetenv("TMPDIR");
    }

    // Pages are added in the order of the vector, which becomes the page order of the file. The
    // writer is local and therefore gone before the caller reads the file. Tests that need two
    // files side by side pass different names.
    std::string Write(const std::vector<CPtr<Image::IImage>>& pages, CPDFImageOnlyParams params,
                      const char* name = "out.pdf") {
        const CUnicodeString path = m_output.File(name);
        CPDFImageOnlyExporter writer(path, params);
        for (const auto& page : pages)
            writer.AddPage(page);
        writer.Finish();
        return path.ToUtf8();
    }

    // Resolution 0 keeps the resolution of the page image, so widths, heights and dpi in the file
    // can be compared directly with those of the source.
    static CPDFImageOnlyParams Params(int32_t colorKind, int32_t quality = 100) {
        CPDFImageOnlyParams params;
        params.ColorKind = colorKind;
        params.Quality = quality;
        params.Resolution = 0;
        return params;
    }

    // Kept apart from the scratch folder, because finished PDFs would make the emptiness check in
    // TearDown fail.
    TestSupport::CTempFolder m_output;
    TestSupport::CTempFolder m_scratch;
};

// --- Whole files through qpdf and poppler ---------------------------------

struct CDocumentCase {
    // Becomes the last part of the gtest name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* Name;
    // 31 and 32 pages lie on either side of the step where the hint stream's object number needs a
    // second byte: 8 * 31 + 5 = 253, 8 * 32 + 5 = 261.
    int Pages;
    // Used both for the generated pages and as the ColorKind of the writer, so no colour
    // conversion takes part in the comparison.
    Image::TColorType Kind;
    // Pixels and dots per inch. Choose them so that pixels * 72 / dpi is whole on both axes, as in
    // 68 * 72 / 204 = 24 and 49 * 72 / 98 = 36.
    int32_t Width, Height, XRes, YRes;
    bool Compress, CreationTime;
};

// Adds the case parameter to the writer fixture, so each case gets its own folders and fresh
// settings.
class PdfDocumentTest : public PdfWriterTest,
                        public ::testing::WithParamInterface<CDocumentCase> {};

// Goes from structure to content: first the file as a whole, then the list of embedded pictures,
// then rendered pixels, and finally two markers in the raw bytes that show whether the settings
// took effect.
TEST_P(PdfDocumentTest, ToolsAcceptTheFileAndRenderThePages) {
    if (const std::string tool = PdfTest::MissingTool(); !tool.empty())
        GTEST_SKIP() << tool << " is not installed";
    const CDocumentCase& c = GetParam();
    // The settings are phrased as "don't", hence the negation.
    PDFDontCompressTextStream.Set(!c.Compress);
    PDFDontWriteCreationTime.Set(!c.CreationTime);
    std::vector<CPtr<Image::IImage>> pages;
    for (int i = 0; i < c.Pages; ++i)
        pages.push_back(MakePage(c.Kind, c.Width, c.Height, c.XRes, c.YRes, i));
    const std::string path = Write(pages, Params(c.Kind));

    PdfTest::ExpectValidLinearizedPdf(path, c.Pages);
    const std::vector<PdfTest::CListedImage> images = PdfTest::ListImages(path);
    // ASSERT rather than EXPECT, since the loop below indexes the list by page. The count also
    // shows that thumbnails are not listed as page pictures.
    ASSERT_EQ(int(images.size()), c.Pages);
    for (int i = 0; i < c.Pages; ++i) {
        const PdfTest::CListedImage& image = images[size_t(i)];
        EXPECT_EQ(image.Page, i + 1);
        // The encoding follows from the page kind: one-bit pages are stored as CCITT fax data, the
        // others as JPEG with 8 bits per component.
        EXPECT_EQ(image.Encoding, c.Kind == Image::ctBlackWhite ? "ccitt" : "jpeg");
        EXPECT_EQ(image.Color, c.Kind == Image::ctColor ? "rgb" : "gray");
        EXPECT_EQ(image.BitsPerComponent, c.Kind == Image::ctBlackWhite ? 1 : 8);
        EXPECT_EQ(image.Width, c.Width);
        EXPECT_EQ(image.Height, c.Height);
        // Both axes are checked separately because the fax case has 204 dpi across and 98 dpi
        // down.
        EXPECT_EQ(image.XPpi, c.XRes);
        EXPECT_EQ(image.YPpi, c.YRes);
    }
    // Colour pages alone need three channels. The others are rendered grey, so one byte per pixel
    // is compared.
    const std::vector<PdfTest::CRaster> renders =
        PdfTest::RenderPages(path, c.XRes, c.YRes, c.Kind != Image::ctColor);
    ASSERT_EQ(int(renders.size()), c.Pages);
    for (int i = 0; i < c.Pages; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        // The tolerance of 12 per channel absorbs JPEG loss. It has no effect on black-and-white
        // pages, which must match exactly.
        PdfTest::ExpectRenderMatches(renders[size_t(i)], pages[size_t(i)]->ReadPixels(), 12);
    }
    const std::string bytes = VObj::FileSystem::ReadFileBytes(CUnicodeString::FromUtf8(path));
    // Page pictures are CCITT or JPEG, so the Flate filter has to appear exactly when text stream
    // compression is on.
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

// --- The bytes of the file ------------------------------------------------

std::string ReadBytes(const std::string& path) {
    return VObj::FileSystem::ReadFileBytes(CUnicodeString::FromUtf8(path));
}

// Where "n 0 obj" begins; npos when the object is not in the file.
size_t ObjectOffset(const std::string& bytes, int number) {
    // The trailing carriage return keeps the search to object headers. References read "n 0 R" and
    // do not match.
    const std::string head = std::to_string(number) + " 0 obj\r";
    // The text for object 5 also occurs inside "15 0 obj", so a hit counts only behind a carriage
    // return or a space. A hit behind a digit is passed over and the search goes on one byte
    // further.
    for (size_t at = bytes.find(head); at != std::string::npos; at = bytes.find(head, at + 1))
        if (at > 0 && (bytes[at - 1] == '\r' || bytes[at - 1] == ' '))
            return at;
    return std::string::npos;
}

// The number behind a key ("/Length " -> 12), searched from a position.
int64_t NumberAfter(const std::string& bytes, const std::string& key, size_t from = 0) {
    // Takes the first match, so the caller must choose a key or start position that makes it the
    // right one. The key includes its trailing space.
    const size_t at = bytes.find(key, from);
    EXPECT_NE(at, std::string::npos) << key;
    // A missing key is recorded as a failure and gives -1 instead of ending the test. Twenty
    // characters hold any 64-bit number with its sign, and stoll stops at the first character that
    // is not a digit.
    return at == std::string::npos ? -1 : std::stoll(bytes.substr(at + key.size(), 20));
}

// The hint stream's tables and dictionary, found through /H.
struct CHintStream {
    // From the object header up to, but not including, the closing brackets of the dictionary.
    std::string Dictionary;
    // The raw stream bytes. The offsets under /S and /T in the dictionary count from their start.
    // They are readable as they stand only if the test turned compression off before writing.
    std::string Tables;
};
// /H holds offset and length of the hint stream, and only the offset is read here. The stream's
// own length is an indirect object, so it takes two steps: the object number behind /Length, then
// the number behind that object's header.
CHintStream ReadHintStream(const std::string& bytes) {
    const size_t offset = size_t(NumberAfter(bytes, "/H [ "));
    const size_t stream = bytes.find(">>\rstream\r\n", offset);
    CHintStream hint;
    hint.Dictionary = bytes.substr(offset, stream - offset);
    const int lengthObject = int(NumberAfter(hint.Dictionary, "/Length "));
    const int64_t length = NumberAfter(bytes, " 0 obj\r", ObjectOffset(bytes, lengthObject));
    // 11 is the length of the marker searched for above: two brackets, a carriage return, "stream"
    // and a line end of two bytes.
    hint.Tables = bytes.substr(stream + 11, size_t(length));
    return hint;
}

// Hint tables store numbers with the high byte first: the bytes 1 and 5 read with width 2 give
// 261. The cast to uint8_t prevents sign extension, and at() throws instead of reading past a
// table that is too short.
uint32_t BigEndian(const std::string& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | uint8_t(bytes.at(at + size_t(i)));
    return value;
}

// Pins the layout of the smallest document, with compression off so that dictionaries and streams
// can be searched as text. The page is 40 by 30 pixels, so its thumbnail at a sixteenth, 2.5 by
// 1.875, is expected as 3 by 2.
TEST_F(PdfWriterTest, OnePage_PlacesEveryObjectWhereTheLayoutSays) {
    PDFDontCompressTextStream.Set(true);
    const std::string bytes =
        ReadBytes(Write({TestSupport::MakePatternImage(Image::ctBlackWhite, 40, 30, 300, 300)},
                        Params(Image::ctBlackWhite)));

    EXPECT_EQ(bytes.substr(0, 16), std::string("%PDF-1.3\r%\xE2\xE3\xCF\xD3\r\n"));
    // Fourteen objects: the linearisation dictionary is 4, the catalog 5.
    EXPECT_EQ(bytes.substr(16, 25), "4 0 obj\r<</Linearized 1 \r");
    // The table at the front covers the eleven objects 4 to 14. Objects 1 to 3 are left to the
    // second table.
    EXPECT_EQ(bytes.substr(173, 11), "xref\r4 11 \r");
    // 220 is the size of the eleven cross-reference entries at 20 bytes each. A change in the
    // number of first-page objects moves the catalog by 20 bytes per object.
    EXPECT_EQ(ObjectOffset(bytes, 5), 263u + 220u + 10u);
    // /Size is one more than the highest object number, 14.
    EXPECT_NE(bytes.find("trailer\r<<\r/Size 15\r/Prev "), std::string::npos);
    // The front trailer carries the references to the information dictionary and the catalog. Its
    // startxref is 0, since a reader that starts at the end of the file uses the last one.
    EXPECT_NE(bytes.find("\r/Info 1 0 R \r/Root 5 0 R \r>>\rstartxref\r0\r%%EOF\r"),
              std::string::npos);
    // The second table holds the free entry 0 and the objects 1 to 3: the information dictionary,
    // the thumbnail's length and the thumbnail.
    EXPECT_NE(bytes.find("xref\r0 4 \r0000000000 65535 f\r\n"), std::string::npos);
    // The end of the file leads back to the front table at byte 173, whose /Prev leads on to the
    // second table.
    EXPECT_TRUE(bytes.ends_with("trailer\r<<\r/Size 4\r>>\rstartxref\r173\r%%EOF\r"));
    // /L must equal the real file size. A reader takes a file of another length as no longer
    // linearised.
    EXPECT_EQ(NumberAfter(bytes, "/L "), int64_t(bytes.size()));
    // /O names the first page's page object.
    EXPECT_EQ(NumberAfter(bytes, "/O "), 7);
    // The image's length object (11) before the image (12); the contents
    // (10) before its length object (9).
    EXPECT_LT(ObjectOffset(bytes, 11), ObjectOffset(bytes, 12));
    EXPECT_LT(ObjectOffset(bytes, 10), ObjectOffset(bytes, 9));
    // The hint stream sits right behind the page tree root and /E is the
    // end of the first page's objects after it: where the information
    // dictionary begins.
    EXPECT_EQ(size_t(NumberAfter(bytes, "/H [ ")), ObjectOffset(bytes, 13));
    // The 7 skips "endobj\r", so object 13 must follow object 6 without a gap.
    EXPECT_EQ(ObjectOffset(bytes, 13), bytes.find("endobj\r", ObjectOffset(bytes, 6)) + 7);
    EXPECT_EQ(size_t(NumberAfter(bytes, "/E ")), ObjectOffset(bytes, 1));
    EXPECT_NE(bytes.find("/Contents 10 0 R  \r/Thumb 3 0 R \r>>\r"), std::string::npos);
    // One continuous string, so the order of the keys and the spaces before the line ends are
    // checked along with the values.
    EXPECT_NE(bytes.find("/Type /XObject \r/Subtype /Image \r/Name /im1 \r/Length 11 0 R \r"
                         "/Width 40\r/Height 30\r/BitsPerComponent 1 \r"
                         "/ColorSpace /DeviceGray\r/Filter /CCITTFaxDecode \r/DecodeParms "
                         "<</K -1 \r/EndOfLine false \r/EncodedByteAlign false \r/Columns 40\r"
                         "/EndOfBlock true \r>>\r>>\rstream\r\n"),
              std::string::npos);
    // A thumbnail has no type, subtype or name.
    EXPECT_NE(bytes.find("3 0 obj\r<<\r/Length 2 0 R \r/Width 3\r/Height 2\r"), std::string::npos);
    EXPECT_EQ(bytes.find("/Filter /FlateDecode"), std::string::npos);
}

// 2480 pixels at 300 dpi are 2480 * 72 / 300 = 595.2 points and 3508 are 841.92. Neither is whole,
// so both must appear with three decimals.
TEST_F(PdfWriterTest, A4Page_HasTheMediaBoxAndContentStreamOfItsSize) {
    PDFDontCompressTextStream.Set(true);
    PDFDontWriteCreationTime.Set(true);
    const std::string bytes = ReadBytes(
        Write({TestSupport::MakeImage(Image::ctBlackWhite, 2480, 3508,
                                      std::vector<uint32_t>(size_t(2480) * 3508, 0), 300, 300)},
              Params(Image::ctBlackWhite)));
    EXPECT_NE(bytes.find("/MediaBox [ 0 0 595.200 841.920 ] \r"), std::string::npos);
    // The matrix stretches the unit square in which PDF draws an image to the full page. Its two
    // numbers must agree with the media box, or the picture would be cut off or leave a margin.
    EXPECT_NE(bytes.find("stream\r\nq\r595.200 0 0 841.920 0 0 cm \r/im1 Do\rQ \r\rendstream"),
              std::string::npos);
    // Without a creation time the dictionary closes right behind the keywords.
    EXPECT_NE(bytes.find("/Keywords ()\r>>\rendobj\r"), std::string::npos);
}

// Writes the same two pages with and without thumbnails, because thumbnails change both the object
// numbers and the end of the hint tables.
TEST_F(PdfWriterTest, TwoPages_ListKidsInOrderAndNameTheSecondPicture) {
    PDFDontCompressTextStream.Set(true);
    for (bool thumbnails : {true, false}) {
        CPDFImageOnlyParams params = Params(Image::ctGray);
        params.AddThumbnails = thumbnails;
        const std::string bytes = ReadBytes(Write({MakePage(Image::ctGray, 16, 16, 72, 72, 0),
                                                   MakePage(Image::ctGray, 16, 16, 72, 72, 1)},
                                                  params));
        SCOPED_TRACE(thumbnails ? "with thumbnails" : "without thumbnails");
        // The first page is numbered behind the others.
        const int firstPage = thumbnails ? 15 : 11;
        // The difference between 15 and 11 is the thumbnail and its length object for each of two
        // pages. The kids stay in reading order although the second page has the lower number.
        EXPECT_NE(bytes.find("/Kids [ " + std::to_string(firstPage) + " 0 R  1 0 R ] \r"),
                  std::string::npos);
        // Thumbnails take no picture number. If they did, the second page's picture would be im3
        // in the round with thumbnails.
        EXPECT_NE(bytes.find("/Name /im2 \r"), std::string::npos);
        EXPECT_NE(bytes.find("/XObject <<\r/im2 "), std::string::npos);
        EXPECT_EQ(bytes.find("/Thumb ") != std::string::npos, thumbnails);
        EXPECT_NE(bytes.find("/ProcSet [ /PDF /Text /ImageB ] \r"), std::string::npos);
        const CHintStream hint = ReadHintStream(bytes);
        EXPECT_EQ(hint.Dictionary.find("/T ") != std::string::npos, thumbnails);
        // Shared object table: six entries (the first page's objects), one
        // zero byte of signature flags at the end; nothing behind it
        // without thumbnails.
        const size_t shared = size_t(NumberAfter(hint.Dictionary, "/S "));
        // The table header is 24 bytes long. At 8 it gives the entries of the first page and at 12
        // the entries in total. Both are six, so nothing is listed beyond the first page's
        // objects.
        EXPECT_EQ(BigEndian(hint.Tables, shared + 8, 4), 6u);
        EXPECT_EQ(BigEndian(hint.Tables, shared + 12, 4), 6u);
        // The number of bits used for each entry's length difference.
        const uint32_t groupBits = BigEndian(hint.Tables, shared + 22, 2);
        // Header, six length differences, then one byte for the six signature bits. With 8 bits
        // per difference that makes 24 + 6 + 1 = 31 bytes.
        const size_t sharedEnd = shared + 24 + 6 * groupBits / 8 + 1;
        EXPECT_EQ(hint.Tables[sharedEnd - 1], '\0');
        // Thumbnails add a table of their own that must start exactly where the shared object
        // table ends.
        if (thumbnails)
            EXPECT_EQ(size_t(NumberAfter(hint.Dictionary, "/T ")), sharedEnd);
        else
            EXPECT_EQ(hint.Tables.size(), sharedEnd);
    }
}

// The page offset table of documents whose pages have the same object
// count and lengths that differ by less than 256 bytes.
struct CHintCase {
    // Also the number of bytes in each row of the page offset table, as each length difference
    // takes one byte.
    int Pages;
    // Width of the field for the greatest shared object identifier, in whole bytes: 30 pages give
    // 8 * 30 + 5 = 245, which fits 8 bits, while 32 pages give 261 and need 16.
    uint32_t IdentifierBits;
};

class PdfHintTableTest : public PdfWriterTest, public ::testing::WithParamInterface<CHintCase> {};

// Widths of 16 to 18 pixels and different seeds let the page lengths differ a little, while each
// page keeps the same six objects. The fixed offsets below point into the 36-byte table header.
TEST_P(PdfHintTableTest, PageOffsetTable_TakesOneByteForEachLengthDifference) {
    PDFDontCompressTextStream.Set(true);
    std::vector<CPtr<Image::IImage>> pages;
    for (int i = 0; i < GetParam().Pages; ++i)
        pages.push_back(
            TestSupport::MakePatternImage(Image::ctBlackWhite, 16 + i % 3, 8, 72, 72, uint32_t(i)));
    const std::string bytes = ReadBytes(Write(pages, Params(Image::ctBlackWhite)));
    const std::string tables = ReadHintStream(bytes).Tables;
    EXPECT_EQ(BigEndian(tables, 0, 4), 6u);  // least objects in a page
    EXPECT_EQ(BigEndian(tables, 8, 2), 0u);  // every page has as many
    EXPECT_EQ(BigEndian(tables, 14, 2), 8u); // one byte per length difference
    // The least content stream offset within a page is written as 0.
    EXPECT_EQ(BigEndian(tables, 16, 4), 0u);
    EXPECT_EQ(BigEndian(tables, 26, 2), 8u); // content-stream lengths alike
    // The width must cover the highest object number the table may have to name, not just those of
    // the first page.
    EXPECT_EQ(BigEndian(tables, 30, 2), GetParam().IdentifierBits);
    // The denominator for fractional positions of shared objects, here 1.
    EXPECT_EQ(BigEndian(tables, 34, 2), 1u);
    // Two rows of one byte per page, the same values twice, then the
    // shared object table.
    const size_t rows = 36, n = size_t(GetParam().Pages);
    // The first row holds the page length differences, the second the content stream length
    // differences. The writer fills both with the same values.
    EXPECT_EQ(tables.substr(rows, n), tables.substr(rows + n, n));
    // Fields with a width of 0 bits take no room, so the next table starts at 36 + 2n: at 40 for
    // two pages and at 116 for forty.
    EXPECT_EQ(size_t(NumberAfter(ReadHintStream(bytes).Dictionary, "/S ")), rows + 2 * n);
}

// The hint stream's number (8N + 5) passes 255 at 32 pages.
INSTANTIATE_TEST_SUITE_P(Documents, PdfHintTableTest,
                         ::testing::Values(CHintCase{2, 8}, CHintCase{30, 8}, CHintCase{32, 16},
                                           CHintCase{40, 16}));

// The same page goes through twice and only the quality differs, so the growth in size comes from
// the JPEG data. The margin of 1000 bytes keeps small differences, such as longer numbers, from
// passing the test.
TEST_F(PdfWriterTest, Quality_IsTheOneTheJpegPagesAreEncodedWith) {
    const auto page = TestSupport::MakePatternImage(Image::ctColor, 64, 64, 72, 72);
    const int64_t low =
        int64_t(ReadBytes(Write({page}, Params(Image::ctColor, 30), "a.pdf")).size());
    const int64_t high =
        int64_t(ReadBytes(Write({page}, Params(Image::ctColor, 90), "b.pdf")).size());
    EXPECT_LT(low + 1000, high);
}

TEST_F(PdfWriterTest, GoldenTwoPageFile_WithoutCreationTime) {
    // A creation time would make the bytes differ from run to run. Streams stay compressed here,
    // so the golden file also depends on the output of the compression library.
    PDFDontWriteCreationTime.Set(true);
    // 100 dpi: page sizes in fractions of a point (34.560 by 46.080).
    const std::string bytes =
        ReadBytes(Write({TestSupport::MakePatternImage(Image::ctBlackWhite, 48, 64, 100, 100, 1),
                         TestSupport::MakePatternImage(Image::ctBlackWhite, 48, 64, 100, 100, 2)},
                        Params(Image::ctBlackWhite)));
    const CUnicodeString golden = PAPERLANE_TEST_DATA_DIR "/pdf/two-pages.pdf";
    // With the variable set, the new bytes are stored first and then compared with themselves, so
    // such a run passes whatever was written.
    if (std::getenv("PAPERLANE_UPDATE_GOLDEN"))
        VObj::FileSystem::WriteFileAtomic(golden, bytes);
    // Compared as a bool, so that a mismatch prints the hint below instead of two binary files.
    EXPECT_TRUE(bytes == VObj::FileSystem::ReadFileBytes(golden))
        << "the writer's bytes changed; check the file with qpdf and set "
           "PAPERLANE_UPDATE_GOLDEN=1 to take it as the new golden file";
}

// --- Failures -------------------------------------------------------------

TEST_F(PdfWriterTest, PageWhosePictureCannotBeReopened_FailsAndLeavesNoFile) {
    // Wider than the export takes back: the picture is saved, but reopening
    // it refuses it. The page fails rather than being written blank.
    const CUnicodeString path = m_output.File(u"out.pdf");
    {
        CPDFImageOnlyExporter writer(path, Params(Image::ctBlackWhite));
        // A good page goes first, so the error has to name page 2 and the writer already has
        // output to discard.
        writer.AddPage(TestSupport::MakePatternImage(Image::ctBlackWhite, 8, 8, 72, 72));
        try {
            writer.AddPage(TestSupport::MakeImage(Image::ctBlackWhite, 32513, 1,
                                                  std::vector<uint32_t>(32513, 0)));
            // Reached only if AddPage accepts the picture.
            FAIL() << "no error";
        } catch (const VObj::CCheckException& e) {
            EXPECT_EQ(e.GetErrorId(), ERR_PL_PDF_PAGE_PICTURE_FAILED);
            // Pages are counted from 1 in the message.
            EXPECT_EQ(e.GetParam(1), u"2");
            EXPECT_EQ(e.GetParam(2), path);
        }
        // A failed page spoils the whole document: finishing it with only the good page is refused
        // as well.
        EXPECT_THROW(writer.Finish(), VObj::CInternalError);
    }
    // Checked behind the block, when the writer has been destroyed and has had its chance to clean
    // up.
    EXPECT_FALSE(VObj::FileSystem::Exists(path));
}

// Scratch copies of a page hold the operator's data: never in the shared
// temporary folder, only private to the user, and named so that the
// station's next start removes what a killed export left.
TEST_F(PdfWriterTest, ScratchCopies_StayPrivateToTheUser) {
    const CUnicodeString dataFolder = VObj::FileSystem::GetApplicationDataPath();
    // Collects the full paths of files whose names follow the temporary file pattern. The process
    // id that the check also returns is not needed here.
    auto temporaries = [](const CUnicodeString& folder) {
        std::vector<CUnicodeString> found;
        for (const CUnicodeString& name : VObj::FileSystem::GetFilesInDir(folder)) {
            int64_t pid = 0;
            if (VObj::FileSystem::IsTemporaryFileName(name, pid))
                found.push_back(VObj::FileSystem::Merge(folder, name));
        }
        return found;
    };
    auto modeOf = [](const CUnicodeString& path) {
        // The mask leaves the read, write and execute bits for user, group and others, so special
        // bits such as set-group-id do not disturb the comparison.
        return std::filesystem::status(path.ToUtf8()).permissions() & std::filesystem::perms::all;
    };
    const CUnicodeString path = m_output.File("out.pdf");
    {
        CPDFImageOnlyExporter writer(path, Params(Image::ctGray, 60));
        writer.AddPage(MakePage(Image::ctGray, 64, 48, 100, 100, 0));
        // Looked at while the writer is still open, since a scratch file in TMPDIR could be gone
        // again after Finish.
        EXPECT_TRUE(std::filesystem::is_empty(m_scratch.PathUtf8()));
        const std::vector<CUnicodeString> scratch = temporaries(dataFolder);
        // Without this the loop below would pass on an empty list and check nothing.
        EXPECT_FALSE(scratch.empty());
        for (const CUnicodeString& file : scratch)
            EXPECT_EQ(modeOf(file),
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        // Only the owner may list or enter the folder that holds the scratch files.
        EXPECT_EQ(modeOf(dataFolder), std::filesystem::perms::owner_all);
        // The output on its way: hidden, and of the same pattern.
        EXPECT_EQ(temporaries(m_output.Path()).size(), 1u);
        writer.Finish();
    }
    // The scratch files must be gone after Finish and the end of the writer, not only at the
    // station's next start.
    EXPECT_TRUE(temporaries(dataFolder).empty());
    EXPECT_EQ(VObj::FileSystem::GetFilesInDir(m_output.Path(), u"*").size(), 1u);
}

// The blocks share one path and each destroys its writer before the next begins, so the final
// check of the folder covers them all.
TEST_F(PdfWriterTest, Misuse_IsAnInternalError) {
    const CPDFImageOnlyParams grey = Params(Image::ctGray), bad = Params(3);
    // An empty path is refused by the constructor, before a page is added.
    EXPECT_THROW(CPDFImageOnlyExporter(u"", grey), VObj::CInternalError);
    const CUnicodeString path = m_output.File(u"out.pdf");
    {
        CPDFImageOnlyExporter writer(path, grey);
        // A document without pages cannot be finished.
        EXPECT_THROW(writer.Finish(), VObj::CInternalError);
    }
    {
        // The constructor accepts the unknown colour kind. It is noticed when the first page has
        // to be converted.
        CPDFImageOnlyExporter writer(path, bad);
        EXPECT_THROW(writer.AddPage(MakePage(Image::ctGray, 8, 8, 72, 72, 0)),
                     VObj::CInternalError);
    }
    {
        // A writer that goes before Finish leaves nothing behind.
        CPDFImageOnlyExporter writer(path, grey);
        writer.AddPage(MakePage(Image::ctGray, 8, 8, 72, 72, 0));
    }
    EXPECT_TRUE(std::filesystem::is_empty(m_output.PathUtf8()));
}

// --- Numbers of the content stream ----------------------------------------

TEST(PdfNumberTest, WholeNumbersStayIntegersOthersGetThreeDecimals) {
    // An exact quotient is written without decimals, even if the fraction was not reduced:
    // -3000/1000 gives -3. Others are rounded to thousandths, where 1/2000 = 0.0005 is a half and
    // goes up to 0.001.
    const struct {
        int64_t Numerator, Denominator;
        const char* Text;
    } cases[] = {
        {612, 1, "612"},
        {595200, 1000, "595.200"},
        {1, 4, "0.250"},
        {-1, 4, "-0.250"},
        {2, 3, "0.667"},
        {1, 2000, "0.001"},
        {-3000, 1000, "-3"},
        {0, 7, "0"},
        {2480 * 72, 300, "595.200"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPdfNumber(c.Numerator, c.Denominator), c.Text)
            << c.Numerator << "/" << c.Denominator;
    // The limit applies to the value in thousandths: 2147483000 fits a signed 32-bit integer and
    // 2147484000 does not. The last accepted whole number is checked below.
    EXPECT_THROW(FormatPdfNumber(2147484, 1), VObj::CInternalError);
    EXPECT_THROW(FormatPdfNumber(-2147484, 1), VObj::CInternalError);
    EXPECT_EQ(FormatPdfNumber(2147483, 1), "2147483");
}

} // namespace

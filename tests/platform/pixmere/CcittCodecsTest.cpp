/*
 * Checks the Group 4 encoder and the zlib compressor by letting a reader decode their output: the
 * coded bytes are wrapped as the strip of a TIFF file, loaded through the image services and
 * compared with the original pixels. Rows go in as run lengths through Feed, Finish ends the
 * stream, and Drain collects it piece by piece. That order matters, as output before Finish is an
 * error. The pictures range from small drawn shapes to long runs and random pages; two more tests
 * cover missing rows, surplus rows and a refused scheme.
 */
#include "platform/pixmere/CodecInterfaces.h"
#include "platform/pixmere/ImageInterfaces.h"
#include "platform/pixmere/ImagingObjects.h"

#include "platform/veltobj/Exception.h"
#include "support/ImageBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace Image;

namespace {

// A plain buffer for feeding and draining codecs.
class CTestBuffer : public ICodecBuffer {
public:
    // The capacity is fixed here, while m_size says how much of it is filled and starts at 0.
    explicit CTestBuffer(size_t capacity) : m_bytes(capacity) {}
    int32_t GetBufferSize() const override { return static_cast<int32_t>(m_bytes.size()); }
    int32_t GetDataSize() const override { return m_size; }
    void SetDataSize(int32_t n) override {
        // Keeps a codec from reporting more data than the buffer has room for.
        VOBJ_VERIFY(n >= 0 && n <= GetBufferSize());
        m_size = n;
    }
    uint8_t* GetBuffer() override { return m_bytes.data(); }

private:
    std::vector<uint8_t> m_bytes;
    int32_t m_size = 0;
};

// The piece is the buffer's capacity, so a small one forces the codec to stop and resume in the
// middle of its output.
std::string Drain(ICodec& codec, size_t piece) {
    std::string out;
    VObj::CPtr<CTestBuffer> buffer = VObj::MakeObject<CTestBuffer>(piece);
    bool done = false;
    while (!done) {
        done = codec.Output(*buffer);
        // Appended before the loop tests done, because the call that reports the end may also
        // deliver the last bytes.
        out.append(reinterpret_cast<char*>(buffer->GetBuffer()),
                   static_cast<size_t>(buffer->GetDataSize()));
        // The codec must find an empty buffer on its next call.
        buffer->SetDataSize(0);
    }
    return out;
}

// The size is in bytes, and the buffer is made exactly that large, so each call is one full
// Encode.
void Feed(ICodec& codec, const void* data, size_t size) {
    VObj::CPtr<CTestBuffer> buffer = VObj::MakeObject<CTestBuffer>(size);
    std::memcpy(buffer->GetBuffer(), data, size);
    buffer->SetDataSize(static_cast<int32_t>(size));
    codec.Encode(*buffer);
}

std::string EncodeG4(const CPixelData& pixels, size_t piece = 7) {
    // Has to come before CreateObject looks a class up by its name. Test after test runs it in the
    // same process, so it must bear repeating.
    RegisterImagingObjects();
    auto params = VObj::CreateObject<ICcittParams>(CcittParamsName);
    params->SetScheme(csGroup4);
    params->SetOptions(1, 0);
    params->SetColumns(pixels.Info.Width);
    params->SetRows(pixels.Info.Height);
    auto codec =
        VObj::CreateObject<ICcittServices>(CcittServicesName)->CreateEncoder(*params, nullptr);
    const size_t w = static_cast<size_t>(pixels.Info.Width);
    for (int32_t y = 0; y < pixels.Info.Height; ++y) {
        std::vector<uint32_t> row(pixels.Values.begin() + static_cast<ptrdiff_t>(y * w),
                                  pixels.Values.begin() + static_cast<ptrdiff_t>((y + 1) * w));
        // A row becomes alternating run lengths, each 4 bytes wide, and is fed in one call.
        const std::vector<int32_t> runs = TestSupport::RowRuns(row);
        Feed(*codec, runs.data(), runs.size() * 4);
    }
    codec->Finish();
    return Drain(*codec, piece);
}

// Decodes through libtiff: the stream as the strip of a Group 4 TIFF.
CPixelData DecodeG4(const std::string& data, int32_t width, int32_t height) {
    // A Group 4 stream doesn't carry its own dimensions, so width and height must be those used
    // for encoding. In the TIFF, 4 is the compression number of Group 4 and 1 the bits per pixel.
    TestSupport::CTempFolder folder;
    const VObj::CUnicodeString path =
        folder.Write(u"g4.tif", TestSupport::MakeStripTiff(width, height, 4, 1, data));
    return TestSupport::ImageServices()->LoadImage(path)->ReadPixels();
}

// '#' is black and becomes 1; anything else is white. The width is taken from the first row, so
// all rows of a shape need the same length.
struct CShape {
    const char* Name;
    std::vector<std::string_view> Rows;
};

class G4ShapeTest : public testing::TestWithParam<CShape> {};

TEST_P(G4ShapeTest, DecodesToTheSameBitmap) {
    const CShape& shape = GetParam();
    std::vector<uint32_t> values;
    for (std::string_view row : shape.Rows)
        for (char c : row)
            values.push_back(c == '#');
    CPixelData pixels;
    pixels.Info = {static_cast<int32_t>(shape.Rows[0].size()),
                   static_cast<int32_t>(shape.Rows.size()), 0, 0, ctBlackWhite};
    pixels.Values = values;
    const std::string g4 = EncodeG4(pixels);
    EXPECT_EQ(DecodeG4(g4, pixels.Info.Width, pixels.Info.Height).Values, values);
}

const CShape Shapes[] = {
    {"WidthOne", {"#", ".", "#", "#", "."}},
    {"WidthNotMultipleOfEight", {"#..#.##..#.#", "##########..", "..#.#.#.#.#.", "............"}},
    {"AllWhite", {"..........", "..........", ".........."}},
    {"AllBlack", {"##########", "##########", "##########"}},
    {"AlternatingPixels", {"#.#.#.#.#.#.#", ".#.#.#.#.#.#.", "#.#.#.#.#.#.#", ".#.#.#.#.#.#."}},
    {"RowEqualToThePrevious", {"..####....##", "..####....##", "..####....##"}},
    {"FirstAndLastColumn", {"#........#", "#........#", ".#......#.", "#.........", ".........#"}},
    {"PassAndHorizontalModes",
     {"..##......##..", "..............", "#############.", ".#...........#"}},
};

INSTANTIATE_TEST_SUITE_P(Shapes, G4ShapeTest, testing::ValuesIn(Shapes),
                         [](const testing::TestParamInfo<CShape>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // made of letters, digits or underscores only.
                             return info.param.Name;
                         });

TEST(G4Encoder, EveryRunLengthOfBothColours_Decodes) {
    // Every terminating code, and the make-up codes with remainders 0, 1 and
    // 63, up to past the longest make-up code, as black runs on the left and
    // white runs inside black on the right.
    std::vector<int32_t> lengths;
    for (int32_t n = 0; n < 130; ++n)
        lengths.push_back(n);
    // Goes from 128 to 2688 in steps of 64. The longest make-up code stands for 2560, so the last
    // lengths, up to 2688 + 63 = 2751, need more than one.
    for (int32_t n = 128; n <= 2700; n += 64)
        lengths.insert(lengths.end(), {n, n + 1, n + 63});
    // Each half has room for the longest case: on the left at most 36 + 2751 = 2787 pixels, on the
    // right 5 + 2751 = 2756, so black still follows the white run.
    const int32_t half = 2800;
    const int32_t width = 2 * half;
    std::vector<uint32_t> values;
    for (int32_t length : lengths) {
        std::vector<uint32_t> row(static_cast<size_t>(width), 0);
        // Shifts the black run by 0 to 36 pixels, so that runs start at varying places and differ
        // from the row above.
        const int32_t start = length % 37;
        for (int32_t x = start; x < start + length; ++x)
            row[static_cast<size_t>(x)] = 1;
        // For length 3 the right half is 5 black pixels, 3 white ones, then black up to the edge.
        for (int32_t x = half; x < width; ++x)
            row[static_cast<size_t>(x)] = x < half + 5 || x >= half + 5 + length ? 1 : 0;
        values.insert(values.end(), row.begin(), row.end());
    }
    CPixelData pixels;
    const int32_t rows = static_cast<int32_t>(lengths.size());
    pixels.Info = {width, rows, 0, 0, ctBlackWhite};
    pixels.Values = values;
    EXPECT_EQ(DecodeG4(EncodeG4(pixels, 102400), width, rows).Values, values);
}

TEST(G4Encoder, RandomPages_Decode) {
    // The fixed seed gives the same pages on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int32_t width : {1, 2, 17, 64, 333}) {
        CPixelData pixels;
        pixels.Info = {width, 41, 0, 0, ctBlackWhite};
        uint32_t colour = 0;
        for (int32_t i = 0; i < width * 41; ++i) {
            // The colour flips with a chance of one in five, giving runs of about five pixels. It
            // carries over from the end of one row to the start of the next.
            if (random() % 5 == 0)
                colour ^= 1;
            pixels.Values.push_back(colour);
        }
        EXPECT_EQ(DecodeG4(EncodeG4(pixels), width, 41).Values, pixels.Values) << width;
    }
}

TEST(G4Encoder, MissingRowsAreCodedWhiteWithAWarning) {
    struct CCallback : IProcessingCallback {
        void OnProgress(const VObj::CUnicodeString&) override {}
        void OnWarning(const VObj::CUnicodeString& text) override { ++Warnings; }
        int Warnings = 0;
    };
    RegisterImagingObjects();
    // The scheme is not set here, so the decoding below also relies on Group 4 being the default.
    auto params = VObj::CreateObject<ICcittParams>(CcittParamsName);
    params->SetColumns(5);
    params->SetRows(3);
    VObj::CPtr<CCallback> callback = VObj::MakeObject<CCallback>();
    auto codec = VObj::CreateObject<ICcittServices>(CcittServicesName)
                     ->CreateEncoder(*params, VObj::CPtr<IProcessingCallback>(callback.Get()));
    // One white, three black and one white pixel fill the 5 columns; RleRowEnd closes the row.
    // Runs begin with white.
    const int32_t row[] = {1, 3, 1, RleRowEnd};
    Feed(*codec, row, sizeof row);
    codec->Finish();
    // Two of the three rows are missing, yet a single warning covers both.
    EXPECT_EQ(callback->Warnings, 1);
    EXPECT_EQ(DecodeG4(Drain(*codec, 64), 5, 3).Values,
              (std::vector<uint32_t>{0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(G4Encoder, RefusesOtherSchemesAndExtraRows) {
    RegisterImagingObjects();
    auto services = VObj::CreateObject<ICcittServices>(CcittServicesName);
    auto params = VObj::CreateObject<ICcittParams>(CcittParamsName);
    params->SetColumns(4);
    params->SetRows(1);
    params->SetScheme(csGroup3OneD);
    // The scheme is checked when the encoder is created, before any data is fed. The same
    // parameters work once the scheme is changed.
    EXPECT_THROW(services->CreateEncoder(*params, nullptr), VObj::CCheckException);
    params->SetScheme(csGroup4);
    auto codec = services->CreateEncoder(*params, nullptr);
    const int32_t row[] = {4, RleRowEnd};
    Feed(*codec, row, sizeof row);
    // The page was declared with one row, so the second is refused at once and not silently
    // dropped.
    EXPECT_THROW(Feed(*codec, row, sizeof row), VObj::CCheckException);
    EXPECT_THROW(Drain(*codec, 8), VObj::CInternalError); // Output before Finish
}

TEST(ZipCompressor, ProducesZlibDataThatTiffDeflateReads) {
    RegisterImagingObjects();
    // In zlib, -1 selects the default compression level.
    auto codec = VObj::CreateObject<IZipServices>(ZipServicesName)->CreateCompressor(-1);
    const CPixelData grey = TestSupport::MakePatternImage(ctGray, 64, 40)->ReadPixels();
    std::string raw;
    for (uint32_t v : grey.Values)
        raw += static_cast<char>(v);
    // The 64 * 40 = 2560 bytes go in as 1000, 1000 and 560, so the compressor has to carry its
    // state from call to call.
    for (size_t at = 0; at < raw.size(); at += 1000)
        Feed(*codec, raw.data() + at, std::min<size_t>(1000, raw.size() - at));
    codec->Finish();
    const std::string zlib = Drain(*codec, 333);
    // A zlib stream has a 2-byte header and a 4-byte checksum even before any compressed data.
    ASSERT_GE(zlib.size(), 6u);
    EXPECT_EQ(static_cast<uint8_t>(zlib[0]) & 0x0f, 8); // deflate
    // The two header bytes, read as one big-endian number, must be a multiple of 31. For example,
    // 0x78 0x9C is 30876 = 31 * 996.
    EXPECT_EQ((static_cast<uint8_t>(zlib[0]) * 256 + static_cast<uint8_t>(zlib[1])) % 31, 0);
    TestSupport::CTempFolder folder;
    const VObj::CUnicodeString path =
        folder.Write(u"zip.tif", TestSupport::MakeStripTiff(64, 40, 8, 8, zlib));
    EXPECT_EQ(TestSupport::ImageServices()->LoadImage(path)->ReadPixels().Values, grey.Values);
}

} // namespace

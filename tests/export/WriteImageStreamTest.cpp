/*
 * Sends image rows through write streams and codecs into a recording target, then checks the bytes
 * and calls that arrive there. A codec with a fixed amount of output takes the place of an encoder
 * where only the draining of CWriteStreamWithSimpleCodec matters. The CCITT tests run the encoder
 * that CCcittEncoderCreator makes and read its output back through the imaging services. Those
 * services are registered for the whole process, so the test that removes them must put them back.
 */
#include "export/WriteImageStream.h"

#include "export/CcittEncoderCreator.h"
#include "export/CodecBuffers.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/image.h"
#include "support/ImageBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Image;

namespace {

// Records what reaches the target.
class CRecordingStream : public CWriteImageStream {
public:
    // Calls are counted beside the bytes because the joined Bytes no longer show how the output
    // was split.
    void Write(const void* data, std::ptrdiff_t size) override {
        Bytes.append(static_cast<const char*>(data), static_cast<size_t>(size));
        ++Writes;
    }
    void Begin() override { ++Begins; }
    void End() override { ++Ends; }

    std::string Bytes;
    int Writes = 0, Begins = 0, Ends = 0;
};

// A codec that gives a fixed number of output bytes.
class CFixedCodec : public ICodec {
public:
    // outputBytes is the total over all Output calls; the input is counted but has no effect on
    // it.
    explicit CFixedCodec(size_t outputBytes) : m_left(outputBytes) {}
    void Encode(ICodecBuffer& input) override {
        Encoded += static_cast<size_t>(input.GetDataSize());
    }
    void Finish() override {}
    // Fills the free room behind any data already in the buffer and returns true once nothing is
    // left. With 250000 bytes to give and room for 102400 in each call, the pieces are 102400,
    // 102400 and 45200, and only the third call returns true.
    bool Output(ICodecBuffer& output) override {
        ++OutputCalls;
        const size_t n = std::min<size_t>(
            m_left, static_cast<size_t>(output.GetBufferSize() - output.GetDataSize()));
        std::fill_n(output.GetBuffer() + output.GetDataSize(), n, uint8_t('z'));
        output.SetDataSize(output.GetDataSize() + static_cast<int32_t>(n));
        m_left -= n;
        return m_left == 0;
    }
    size_t Encoded = 0;
    int OutputCalls = 0;

private:
    size_t m_left;
};

// Hands out the same codec on every call. Its remaining output is not refilled, so one creator
// serves one stream, and the public Codec lets a test read the counters afterwards.
class CFixedCreator : public ISimpleCodecCreator {
public:
    explicit CFixedCreator(size_t outputBytes)
        : Codec(VObj::MakeObject<CFixedCodec>(outputBytes)) {}
    VObj::CPtr<ICodec> CreateCodec() override { return Codec; }
    VObj::CPtr<CFixedCodec> Codec;
};

class CSilentCallback : public IProcessingCallback {
public:
    void OnProgress(const VObj::CUnicodeString&) override {}
    void OnWarning(const VObj::CUnicodeString&) override {}
};

TEST(WriteStreamWithSimpleCodec, End_DrainsInPiecesOfAtMost102400Bytes) {
    // The sizes cover no output, one partial piece, one exactly full piece and several pieces.
    for (size_t total : {size_t(0), size_t(5), size_t(102400), size_t(250000)}) {
        auto target = VObj::MakeObject<CRecordingStream>();
        auto creator = VObj::MakeObject<CFixedCreator>(total);
        auto stream = VObj::MakeObject<CWriteStreamWithSimpleCodec>(target, creator);
        stream->Begin();
        const char row[] = "row";
        stream->Write(row, 3);
        stream->End();
        EXPECT_EQ(creator->Codec->Encoded, 3u);
        EXPECT_EQ(target->Bytes.size(), total);
        // This division rounds up: 0 gives 0 writes, 5 and 102400 give 1, and 250000 gives 3. A
        // full last piece must therefore not be followed by an empty write.
        EXPECT_EQ(target->Writes, static_cast<int>((total + 102399) / 102400));
        EXPECT_EQ(target->Begins, 1);
        EXPECT_EQ(target->Ends, 1);
        // Only the result of Output tells that the codec is done, so it has to be asked once even
        // when it has nothing to give.
        if (total == 0) {
            EXPECT_EQ(creator->Codec->OutputCalls, 1);
        }
    }
}

TEST(WriteStreamWithSimpleCodec, CallOrderIsChecked) {
    auto target = VObj::MakeObject<CRecordingStream>();
    auto stream =
        VObj::MakeObject<CWriteStreamWithSimpleCodec>(target, VObj::MakeObject<CFixedCreator>(1));
    EXPECT_THROW(stream->End(), VObj::CInternalError);
    stream->Begin();
    EXPECT_THROW(stream->Begin(), VObj::CInternalError);
    // The stream has begun by now, so it is the zero size that is refused.
    EXPECT_THROW(stream->Write("x", 0), VObj::CInternalError);
    EXPECT_THROW(CWriteStreamWithSimpleCodec(nullptr, nullptr), VObj::CInternalError);
}

// The image type has to be checked before Begin, or the target would be left with an output that
// was started and never ended.
TEST(WriteImageRows, GreyImageStopsBeforeAnythingIsWritten) {
    auto target = VObj::MakeObject<CRecordingStream>();
    VObj::CPtr<IImage> grey = TestSupport::MakeImage(ctGray, 2, 2, {1, 2, 3, 4});
    EXPECT_THROW(WriteImageRows(*grey, *target, false), VObj::CInternalError);
    EXPECT_EQ(target->Begins, 0);
    EXPECT_TRUE(target->Bytes.empty());
}

TEST(WriteImageRows, WritesRunsOfEveryRowInOrder) {
    auto target = VObj::MakeObject<CRecordingStream>();
    VObj::CPtr<IImage> bw = TestSupport::MakeBlackWhiteImage({"#..##", "....."});
    WriteImageRows(*bw, *target, true);
    std::vector<int32_t> ints(target->Bytes.size() / 4);
    std::memcpy(ints.data(), target->Bytes.data(), target->Bytes.size());
    // The row listed last arrives first: "....." is one run of 5. Runs start with the '.' colour,
    // so "#..##" becomes 0, 1, 2, 2, with a zero run in front.
    EXPECT_EQ(ints, (std::vector<int32_t>{5, RleRowEnd, 0, 1, 2, 2, RleRowEnd}));
    EXPECT_EQ(target->Writes, 2);
}

// The size given here must match the rows written later, because the encoder learns the page size
// only from these parameters.
VObj::CPtr<CCcittEncoderCreator> G4Creator(int32_t width, int32_t height) {
    auto params = VObj::CreateObject<ICcittParams>(CcittParamsName);
    params->SetScheme(csGroup4);
    params->SetOptions(1, 0);
    params->SetRows(height);
    params->SetColumns(width);
    return VObj::MakeObject<CCcittEncoderCreator>(params, VObj::MakeObject<CSilentCallback>());
}

// A width of 413 is 51 full bytes and 5 bits, so the partly used last byte of each row is covered
// too.
TEST(CcittEncoderCreator, PageEncodedThroughTheStreamDecodesToTheSameBitmap) {
    TestSupport::ImageServices();
    VObj::CPtr<IImage> page = TestSupport::MakePatternImage(ctBlackWhite, 413, 97);
    auto target = VObj::MakeObject<CRecordingStream>();
    auto stream = VObj::MakeObject<CWriteStreamWithSimpleCodec>(target, G4Creator(413, 97));
    WriteImageRows(*page, *stream, false);
    TestSupport::CTempFolder folder;
    const VObj::CUnicodeString path =
        folder.Write(u"p.tif", TestSupport::MakeStripTiff(413, 97, 4, 1, target->Bytes));
    EXPECT_EQ(TestSupport::ImageServices()->LoadImage(path)->ReadPixels().Values,
              page->ReadPixels().Values);
}

TEST(CcittEncoderCreator, WithoutCcittServicesTheCodecIsNotAvailable) {
    TestSupport::ImageServices();
    // Made while the services are still registered, so that the failure comes from CreateCodec and
    // not from creating the parameters.
    auto creator = G4Creator(8, 8);
    UnregisterImagingObjects();
    try {
        creator->CreateCodec();
        ADD_FAILURE();
    } catch (const VObj::CCheckException& e) {
        EXPECT_EQ(e.GetErrorId(), ERR_IMAGE_CCITT_CODEC_NOT_AVAILABLE);
    }
    RegisterImagingObjects();
    EXPECT_THROW(CCcittEncoderCreator(nullptr, nullptr), VObj::CInternalError);
}

TEST(CodecBuffers, SizesAreChecked) {
    EXPECT_THROW(CCodecBufferOnHeap(0), VObj::CInternalError);
    EXPECT_THROW(CCodecBufferOnHeap(nullptr, 4), VObj::CInternalError);
    EXPECT_THROW(ExportTools::CCodecBufferInMemory(nullptr, 4), VObj::CInternalError);
    char block[8];
    auto memory = VObj::MakeObject<ExportTools::CCodecBufferInMemory>(block, 8);
    // Filling the buffer completely is allowed; one byte more or a negative size is not.
    memory->SetDataSize(8);
    EXPECT_THROW(memory->SetDataSize(9), VObj::CInternalError);
    EXPECT_THROW(memory->SetDataSize(-1), VObj::CInternalError);
    const char bytes[] = "abc";
    auto copy = VObj::MakeObject<CCodecBufferOnHeap>(bytes, 3);
    // The bytes are copied in, but the data size still starts at 0, so a caller has to set it
    // before the content counts as data.
    EXPECT_EQ(copy->GetDataSize(), 0);
    EXPECT_EQ(copy->GetBufferSize(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy->GetBuffer()), 3), "abc");
}

} // namespace

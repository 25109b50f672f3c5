/*
 * Holds two encoders that collect their whole output in memory: one turns rows of run lengths into
 * CCITT Group 4 data, the other deflates bytes with zlib. Both follow the order the base class
 * checks: Encode as often as needed, Finish once, then Output until it answers true. In the Group
 * 4 encoder, Encode gathers runs up to a row end, EncodeRow turns them into colour change
 * positions, and CodeLine codes these against the previous row, which it keeps as the reference.
 * PutBits packs the codes into the shared output buffer.
 */
#include "platform/pixmere/CcittCodecs.h"

#include "platform/pixmere/ImageTypes.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/image.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace Image {

namespace {

// A code word, right-aligned in Bits; Length restores its leading zeros, so {0x7, 4} is 0111.
struct CCode {
    uint32_t Bits;
    int Length;
};

// Code tables of ITU-T T.4 (also used by T.6): terminating codes for runs
// 0..63, make-up codes for 64..1728 and the shared ones for 1792..2560.
constexpr CCode WhiteTerminating[] = {
    {0x35, 8}, {0x7, 6},  {0x7, 4},  {0x8, 4},  {0xb, 4},  {0xc, 4},  {0xe, 4},  {0xf, 4},
    {0x13, 5}, {0x14, 5}, {0x7, 5},  {0x8, 5},  {0x8, 6},  {0x3, 6},  {0x34, 6}, {0x35, 6},
    {0x2a, 6}, {0x2b, 6}, {0x27, 7}, {0xc, 7},  {0x8, 7},  {0x17, 7}, {0x3, 7},  {0x4, 7},
    {0x28, 7}, {0x2b, 7}, {0x13, 7}, {0x24, 7}, {0x18, 7}, {0x2, 8},  {0x3, 8},  {0x1a, 8},
    {0x1b, 8}, {0x12, 8}, {0x13, 8}, {0x14, 8}, {0x15, 8}, {0x16, 8}, {0x17, 8}, {0x28, 8},
    {0x29, 8}, {0x2a, 8}, {0x2b, 8}, {0x2c, 8}, {0x2d, 8}, {0x4, 8},  {0x5, 8},  {0xa, 8},
    {0xb, 8},  {0x52, 8}, {0x53, 8}, {0x54, 8}, {0x55, 8}, {0x24, 8}, {0x25, 8}, {0x58, 8},
    {0x59, 8}, {0x5a, 8}, {0x5b, 8}, {0x4a, 8}, {0x4b, 8}, {0x32, 8}, {0x33, 8}, {0x34, 8}};
constexpr CCode WhiteMakeUp[] = {{0x1b, 5}, {0x12, 5}, {0x17, 6}, {0x37, 7}, {0x36, 8}, {0x37, 8},
                                 {0x64, 8}, {0x65, 8}, {0x68, 8}, {0x67, 8}, {0xcc, 9}, {0xcd, 9},
                                 {0xd2, 9}, {0xd3, 9}, {0xd4, 9}, {0xd5, 9}, {0xd6, 9}, {0xd7, 9},
                                 {0xd8, 9}, {0xd9, 9}, {0xda, 9}, {0xdb, 9}, {0x98, 9}, {0x99, 9},
                                 {0x9a, 9}, {0x18, 6}, {0x9b, 9}};
constexpr CCode BlackTerminating[] = {
    {0x37, 10}, {0x2, 3},   {0x3, 2},   {0x2, 2},   {0x3, 3},   {0x3, 4},   {0x2, 4},   {0x3, 5},
    {0x5, 6},   {0x4, 6},   {0x4, 7},   {0x5, 7},   {0x7, 7},   {0x4, 8},   {0x7, 8},   {0x18, 9},
    {0x17, 10}, {0x18, 10}, {0x8, 10},  {0x67, 11}, {0x68, 11}, {0x6c, 11}, {0x37, 11}, {0x28, 11},
    {0x17, 11}, {0x18, 11}, {0xca, 12}, {0xcb, 12}, {0xcc, 12}, {0xcd, 12}, {0x68, 12}, {0x69, 12},
    {0x6a, 12}, {0x6b, 12}, {0xd2, 12}, {0xd3, 12}, {0xd4, 12}, {0xd5, 12}, {0xd6, 12}, {0xd7, 12},
    {0x6c, 12}, {0x6d, 12}, {0xda, 12}, {0xdb, 12}, {0x54, 12}, {0x55, 12}, {0x56, 12}, {0x57, 12},
    {0x64, 12}, {0x65, 12}, {0x52, 12}, {0x53, 12}, {0x24, 12}, {0x37, 12}, {0x38, 12}, {0x27, 12},
    {0x28, 12}, {0x58, 12}, {0x59, 12}, {0x2b, 12}, {0x2c, 12}, {0x5a, 12}, {0x66, 12}, {0x67, 12}};
constexpr CCode BlackMakeUp[] = {
    {0xf, 10},  {0xc8, 12}, {0xc9, 12}, {0x5b, 12}, {0x33, 12}, {0x34, 12}, {0x35, 12},
    {0x6c, 13}, {0x6d, 13}, {0x4a, 13}, {0x4b, 13}, {0x4c, 13}, {0x4d, 13}, {0x72, 13},
    {0x73, 13}, {0x74, 13}, {0x75, 13}, {0x76, 13}, {0x77, 13}, {0x52, 13}, {0x53, 13},
    {0x54, 13}, {0x55, 13}, {0x5a, 13}, {0x5b, 13}, {0x64, 13}, {0x65, 13}};
// Entry 0 stands for 1792 = 28 * 64 and entry 12 for 2560 = 40 * 64, for both colours.
constexpr CCode ExtendedMakeUp[] = {{0x8, 11},  {0xc, 11},  {0xd, 11},  {0x12, 12}, {0x13, 12},
                                    {0x14, 12}, {0x15, 12}, {0x16, 12}, {0x17, 12}, {0x1c, 12},
                                    {0x1d, 12}, {0x1e, 12}, {0x1f, 12}};

constexpr CCode PassCode = {0x1, 4};
constexpr CCode HorizontalCode = {0x1, 3};
// Vertical codes for a1 - b1 = -3..3.
constexpr CCode VerticalCodes[] = {{0x2, 7}, {0x2, 6}, {0x2, 3}, {0x1, 1},
                                   {0x3, 3}, {0x3, 6}, {0x3, 7}};
constexpr CCode EndOfLine = {0x1, 12};

} // namespace

// Appends as much of the collected data as fits behind what the buffer already holds. False means
// more is left and the caller must come again with room; true means all is handed over and the
// memory released.
bool CBufferedCodec::Output(ICodecBuffer& output) {
    VOBJ_VERIFY(m_finished);
    const int32_t filled = output.GetDataSize();
    const size_t room = static_cast<size_t>(output.GetBufferSize() - filled);
    const size_t n = std::min(room, m_out.size() - m_read);
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (n > 0)
        std::memcpy(output.GetBuffer() + filled, m_out.data() + m_read, n);
    output.SetDataSize(filled + static_cast<int32_t>(n));
    m_read += n;
    if (m_read < m_out.size())
        return false;
    m_out.clear();
    m_out.shrink_to_fit();
    m_read = 0;
    return true;
}

void CBufferedCodec::CheckEncoding() const {
    VOBJ_VERIFY(!m_finished);
}

void CBufferedCodec::MarkFinished() {
    VOBJ_VERIFY(!m_finished);
    m_finished = true;
}

CG4Encoder::CG4Encoder(const ICcittParams& params, VObj::CPtr<IProcessingCallback> callback)
    : m_columns(params.GetColumns()), m_rows(params.GetRows()),
      m_endOfBlock(params.GetEndOfBlock() != 0), m_byteAlign(params.GetByteAlign() != 0),
      m_callback(std::move(callback)) {
    if (params.GetScheme() != csGroup4 || m_columns < 1 || m_rows < 1)
        VObj::GenerateCheck(ERR_IMAGE_BAD_PARAM_CALL);
    // The row before the first counts as all white: no changes, just the end marks CodeLine relies
    // on.
    m_reference.assign(4, m_columns);
    m_coding.reserve(64);
}

// Takes 32-bit run lengths, each row closed by RleRowEnd. A row may span several buffers, as
// m_pending keeps its start until the end mark arrives; a single value may not be split.
void CG4Encoder::Encode(ICodecBuffer& input) {
    CheckEncoding();
    const int32_t size = input.GetDataSize();
    VOBJ_VERIFY(size % 4 == 0);
    const uint8_t* bytes = input.GetBuffer();
    for (int32_t at = 0; at < size; at += 4) {
        int32_t value;
        // Copied rather than cast, because the byte buffer need not be aligned for int32_t.
        std::memcpy(&value, bytes + at, 4);
        m_pending.push_back(value);
        if (value == RleRowEnd) {
            EncodeRow(m_pending.data(), m_pending.size() - 1);
            m_pending.clear();
        }
    }
}

// Runs alternate in colour, starting with white, and must add up to exactly the column count. A
// row starting with black therefore has a first run of 0, which records a change at position 0.
void CG4Encoder::EncodeRow(const int32_t* runs, size_t count) {
    if (m_rowsDone >= m_rows)
        VObj::GenerateCheck(ERR_IMAGE_BAD_PARAM_CALL);
    // Runs to changing elements: the positions where the colour changes.
    m_coding.clear();
    // In 64 bits, so that adding a large run cannot overflow before the check against the columns.
    int64_t position = 0;
    for (size_t i = 0; i < count; ++i) {
        VOBJ_VERIFY(runs[i] >= 0);
        position += runs[i];
        VOBJ_VERIFY(position <= m_columns);
        // The end of the row is no colour change; CodeLine adds its own end marks there.
        if (i + 1 == count || position == m_columns)
            continue;
        // Runs 5, 0, 3 reach position 5 twice: two changes at one place cancel out, leaving a
        // single run of 8. This keeps the positions strictly rising and their even and odd places
        // true to the colours.
        if (!m_coding.empty() && m_coding.back() == position)
            m_coding.pop_back(); // an empty run between two: no change
        else
            m_coding.push_back(static_cast<int32_t>(position));
    }
    VOBJ_VERIFY(position == m_columns);
    CodeLine();
    ++m_rowsDone;
}

// Codes the row in m_coding by the two-dimensional scheme of T.6. a0 is the position reached, a1
// and a2 are the next changes in this row, b1 and b2 those in the reference row. Each pass picks
// one of three modes and moves a0 to the right until it reaches the row's end.
void CG4Encoder::CodeLine() {
    const int32_t columns = m_columns;
    std::vector<int32_t>& c = m_coding;
    const std::vector<int32_t>& r = m_reference;
    const size_t changes = c.size();
    // End marks let the searches stop and a1, a2 be read without bounds checks: ia gets no further
    // than the first mark, and ia + 1 is still inside.
    c.insert(c.end(), 3, columns);
    // Starts left of the first pixel, so that a change at position 0 still lies to the right of
    // a0.
    int32_t a0 = -1;
    int colour = 0; // 0 white, 1 black: the colour of a0
    size_t ia = 0, ib = 0;
    while (a0 < columns) {
        while (c[ia] <= a0)
            ++ia;
        const int32_t a1 = c[ia];
        while (r[ib] <= a0)
            ++ib;
        // b1 changes to the colour opposite a0's: even elements turn black.
        size_t j = ib;
        // With white at a0, b1 must be an even element. If the first one to the right is odd, the
        // next is taken; among the end marks this makes no difference, as all equal the column
        // count.
        if (static_cast<int>(j & 1) != colour)
            ++j;
        const int32_t b1 = r[j];
        const int32_t b2 = r[j + 1];
        // Pass mode: the reference run ends before this row changes, so a0 skips to b2 and the
        // colour stays.
        if (b2 < a1) {
            PutBits(PassCode.Bits, PassCode.Length);
            a0 = b2;
        } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
            // With a1 = 12 and b1 = 10 the index is 5, giving the code 000011.
            const CCode& code = VerticalCodes[a1 - b1 + 3];
            PutBits(code.Bits, code.Length);
            a0 = a1;
            colour ^= 1;
        } else {
            const int32_t a2 = c[ia + 1];
            PutBits(HorizontalCode.Bits, HorizontalCode.Length);
            // On the first step a0 is -1, yet the run counts from pixel 0. Two runs are written,
            // so the colour at a2 is the same as at a0 and is not flipped.
            PutRun(colour != 0, a1 - std::max(a0, 0));
            PutRun(colour == 0, a2 - a1);
            a0 = a2;
        }
    }
    if (m_byteAlign)
        FlushBits();
    // The end marks come off before the row becomes the reference, which then gets four of its
    // own: b2 can lie two places behind the first. The swap reuses the old vector, which EncodeRow
    // clears.
    c.resize(changes);
    m_reference.swap(m_coding);
    m_reference.insert(m_reference.end(), 4, columns);
}

// Appends a code, highest bit first, and moves out full bytes; fewer than 8 bits stay behind. With
// 101 waiting, the code 000011 yields the byte 10100001 and leaves a single 1. The code must have
// no bits set above its length.
void CG4Encoder::PutBits(uint32_t code, int length) {
    m_bits = (m_bits << length) | code;
    m_bitCount += length;
    while (m_bitCount >= 8) {
        m_bitCount -= 8;
        m_out.push_back(static_cast<uint8_t>(m_bits >> m_bitCount));
    }
}

// Writes a run as make-up codes for the multiples of 64 and one terminating code for the rest. A
// run of 2700 becomes 2560, 128 and 12.
void CG4Encoder::PutRun(bool black, int32_t run) {
    const CCode* terminating = black ? BlackTerminating : WhiteTerminating;
    const CCode* makeUp = black ? BlackMakeUp : WhiteMakeUp;
    // Leaves at most 2623, so units stays at or below 40, the last entry of the extended table.
    while (run >= 2560 + 64) {
        PutBits(ExtendedMakeUp[12].Bits, ExtendedMakeUp[12].Length);
        run -= 2560;
    }
    if (run >= 64) {
        const int32_t units = run / 64;
        const CCode& code = units >= 28 ? ExtendedMakeUp[units - 28] : makeUp[units - 1];
        PutBits(code.Bits, code.Length);
        run -= units * 64;
    }
    // Written even for a rest of 0, since it is the terminating code that ends a run: 64 is the
    // make-up code for 64, then the code for 0.
    PutBits(terminating[run].Bits, terminating[run].Length);
}

void CG4Encoder::FlushBits() {
    // Fills up with zero bits; on a byte boundary nothing is added.
    if (m_bitCount > 0)
        PutBits(0, 8 - m_bitCount);
}

void CG4Encoder::Finish() {
    CheckEncoding();
    // Runs still waiting here would mean a row without its end mark.
    VOBJ_VERIFY(m_pending.empty());
    if (m_rowsDone < m_rows) {
        if (m_callback)
            m_callback->OnWarning(VObj::GetMessageText(MSG_IMG_CCITT_MISSING_ROWS,
                                                       VObj::UnicodeStr(m_rowsDone),
                                                       VObj::UnicodeStr(m_rows)));
        // Missing rows are filled with white so that the data has the promised height. The count
        // of 1 passed below leaves out the end mark, as Encode does.
        const int32_t white[] = {m_columns, RleRowEnd};
        while (m_rowsDone < m_rows)
            EncodeRow(white, 1);
    }
    // Two end-of-line codes in a row form the end-of-block mark of T.6. They come before the
    // padding, directly behind the last row's bits.
    if (m_endOfBlock) {
        PutBits(EndOfLine.Bits, EndOfLine.Length);
        PutBits(EndOfLine.Bits, EndOfLine.Length);
    }
    FlushBits();
    MarkFinished();
}

VObj::CPtr<ICodec> CCcittServices::CreateEncoder(const ICcittParams& params,
                                                 const VObj::CPtr<IProcessingCallback>& callback) {
    return VObj::MakeObject<CG4Encoder>(params, callback);
}

namespace {

// Deflates whatever it is given into one zlib stream. The zeroed m_stream makes zlib use its own
// default allocator.
class CZipCompressor : public CBufferedCodec {
public:
    explicit CZipCompressor(int32_t level) {
        // -1 asks zlib for its default level.
        if (level < -1 || level > 9)
            VObj::GenerateCheck(ERR_IMAGE_BAD_PARAM_CALL);
        if (deflateInit(&m_stream, level) != Z_OK)
            VObj::ThrowMemoryException();
    }
    ~CZipCompressor() override { deflateEnd(&m_stream); }

    void Encode(ICodecBuffer& input) override {
        CheckEncoding();
        Deflate(input.GetBuffer(), static_cast<size_t>(input.GetDataSize()), Z_NO_FLUSH);
    }

    void Finish() override {
        CheckEncoding();
        // zlib may hold back input until now; without this call the stream would lack its end.
        Deflate(nullptr, 0, Z_FINISH);
        MarkFinished();
    }

private:
    // Runs zlib over one block and collects the output in pieces of 16384 bytes. zlib does not
    // write through next_in, so the const_cast does no harm.
    void Deflate(const uint8_t* data, size_t size, int flush) {
        m_stream.next_in = const_cast<Bytef*>(data);
        m_stream.avail_in = static_cast<uInt>(size);
        uint8_t chunk[16384];
        int result;
        do {
            m_stream.next_out = chunk;
            m_stream.avail_out = sizeof chunk;
            result = deflate(&m_stream, flush);
            // Other results are no failure here: Z_BUF_ERROR only says that this call could make
            // no progress, for instance with empty input.
            VOBJ_VERIFY(result != Z_STREAM_ERROR);
            m_out.insert(m_out.end(), chunk, chunk + (sizeof chunk - m_stream.avail_out));
        } while (m_stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }

    z_stream m_stream{};
};

} // namespace

VObj::CPtr<ICodec> CZipServices::CreateCompressor(int32_t level) {
    return VObj::MakeObject<CZipCompressor>(level);
}

} // namespace Image

/*
 * Checks the encoding of frames and the reader that takes them out of a byte stream. EncodeFrame
 * writes a length prefix and a payload, and CFrameReader collects appended bytes until Next can
 * give a whole frame. The tests send each kind there and back, feed bytes singly, exceed the size
 * limit and damage the input. Once a reader has met bad input it stays bad, so its connection
 * can't go on.
 */
#include "platform/veltnet/Frame.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/veltnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using VeltNet::CFrame;
using VeltNet::CFrameReader;

namespace {

constexpr uint32_t MaxSize = 4096;

// Fills every field whatever the kind, so the round trip shows which fields a kind really carries.
CFrame MakeFrame(VeltNet::TFrameKind kind) {
    CFrame frame;
    frame.Kind = kind;
    frame.CallId = 7;
    frame.ObjectId = -3;
    frame.ClassName = u"Test::Echo";
    frame.Method = u"Upper(text)";
    frame.Text = u"Fehler \u00e4";
    // The explicit length keeps the zero byte inside; without it the string would end after the a.
    frame.Data = std::string("a\0b", 3);
    return frame;
}

// A frame with a hand-made payload, for input no encoder writes.
std::string WithLength(const std::string& payload) {
    // The length is four bytes, lowest first, and doesn't count itself: a payload of 20 bytes
    // starts with 14 00 00 00 in hex.
    std::string bytes(4, '\0');
    for (size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((payload.size() >> (8 * i)) & 0xff);
    return bytes + payload;
}

CFrameReader::TResult ReadOne(const std::string& bytes, CFrame& frame) {
    CFrameReader reader(MaxSize);
    reader.Append(bytes.data(), bytes.size());
    return reader.Next(frame);
}

} // namespace

TEST(Frame, EveryKind_RoundTripsItsFields) {
    for (auto kind : {VeltNet::fkWelcome, VeltNet::fkCall, VeltNet::fkReply, VeltNet::fkFailure,
                      VeltNet::fkNotice}) {
        SCOPED_TRACE(static_cast<int>(kind));
        CFrame sent = MakeFrame(kind);
        CFrame got;
        ASSERT_EQ(ReadOne(VeltNet::EncodeFrame(sent, MaxSize, u"x"), got), CFrameReader::rFrame);
        EXPECT_EQ(got.Kind, kind);
        bool call = kind == VeltNet::fkCall, reply = kind == VeltNet::fkReply,
             failure = kind == VeltNet::fkFailure, notice = kind == VeltNet::fkNotice;
        // Fields that a kind doesn't carry must come back with their defaults and not with the
        // values set by MakeFrame.
        EXPECT_EQ(got.CallId, call || reply || failure ? 7u : 0u);
        EXPECT_EQ(got.ObjectId, call ? -3 : 0);
        EXPECT_EQ(got.ClassName, call ? sent.ClassName : VObj::CUnicodeString());
        EXPECT_EQ(got.Method, call || notice ? sent.Method : VObj::CUnicodeString());
        EXPECT_EQ(got.Text, failure ? sent.Text : VObj::CUnicodeString());
        EXPECT_EQ(got.Data, call || reply || notice ? sent.Data : std::string());
    }
}

TEST(Frame, BytesArrivingOneByOne_GiveEachFrameOnceComplete) {
    std::string bytes = VeltNet::EncodeFrame(MakeFrame(VeltNet::fkNotice), MaxSize, u"x") +
                        VeltNet::EncodeFrame(MakeFrame(VeltNet::fkReply), MaxSize, u"x");
    CFrameReader reader(MaxSize);
    std::vector<VeltNet::TFrameKind> kinds;
    CFrame frame;
    for (char c : bytes) {
        reader.Append(&c, 1);
        // One appended byte usually completes nothing; the loop drains the reader whenever a frame
        // is complete, and stops on any other result.
        while (reader.Next(frame) == CFrameReader::rFrame)
            kinds.push_back(frame.Kind);
    }
    EXPECT_EQ(kinds, (std::vector<VeltNet::TFrameKind>{VeltNet::fkNotice, VeltNet::fkReply}));
    EXPECT_EQ(reader.GetPendingSize(), 0u);
}

TEST(Frame, PayloadAboveTheLimit_IsRefusedByBothEnds) {
    CFrame big = MakeFrame(VeltNet::fkCall);
    // The data alone fills the limit, so the kind and the other fields push the payload over it.
    big.Data.assign(MaxSize, 'x');
    try {
        VeltNet::EncodeFrame(big, MaxSize, u"Upper(text)");
        FAIL() << "no exception";
    } catch (const VObj::CCheckException& e) {
        EXPECT_EQ(e.GetErrorId(), VeltNet::ERR_VELTNET_MESSAGE_TOO_LARGE);
        EXPECT_EQ(e.GetParam(1), u"Upper(text)");
    }
    CFrame got;
    // Encoded with twice the limit, the frame gets out, so here it is the reader with its 4096
    // bytes that must refuse it.
    EXPECT_EQ(ReadOne(VeltNet::EncodeFrame(big, 2 * MaxSize, u"x"), got), CFrameReader::rBad);
}

TEST(Frame, MalformedInput_MakesTheReaderBadForGood) {
    const std::string welcome = VeltNet::EncodeFrame(MakeFrame(VeltNet::fkWelcome), MaxSize, {});
    const std::string call = VeltNet::EncodeFrame(MakeFrame(VeltNet::fkCall), MaxSize, {});
    std::string wrongMagic = welcome;
    // Byte 4 is the kind, right after the length, so this flips a bit in the first byte behind it.
    wrongMagic[5] ^= 1;
    // Skips the old length and cuts the payload to 20 bytes; WithLength later gives it a length
    // that fits the cut.
    std::string shortString = call.substr(4, 20);
    // In each case the length prefix fits the bytes after it, so the reader must find the fault in
    // the payload and can't just wait for more input.
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"length zero", std::string(4, '\0')},
        {"unknown kind", WithLength(std::string(1, '\x09'))},
        {"another protocol", wrongMagic},
        {"fields cut short", WithLength(shortString)},
        {"bytes after the fields", WithLength(call.substr(4) + "z")},
        {"data size beyond the payload",
         WithLength(std::string("\x03\x01\0\0\0\xff\xff\xff\x7f", 9))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CFrameReader reader(MaxSize);
        // A good frame follows the damage, which a reader that skipped ahead would wrongly return.
        std::string bytes = c.Bytes + call;
        reader.Append(bytes.data(), bytes.size());
        CFrame frame;
        EXPECT_EQ(reader.Next(frame), CFrameReader::rBad);
        // Nothing after the damage is trusted.
        EXPECT_EQ(reader.Next(frame), CFrameReader::rBad);
    }
}

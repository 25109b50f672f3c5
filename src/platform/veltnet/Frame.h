#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <string>

// The messages of the connection protocol. Every message travels as a
// frame: its payload length (4 bytes, little-endian, 1 to the connection's
// maximum) followed by the payload, an archive (platform/veltobj/Archive.h)
// that starts with the frame kind. The server speaks first: a welcome
// frame tells a connecting client that it was accepted.
namespace VeltNet {

enum TFrameKind : uint8_t {
    fkWelcome = 1, // server: accepted; protocol magic and version
    fkCall = 2,    // client: call id, object id, class name, method text, arguments
    fkReply = 3,   // server: call id, the argument file after the call
    fkFailure = 4, // server: call id, the text of the failure
    fkNotice = 5,  // server: notice name and data, unasked
};

inline constexpr uint32_t ProtocolMagic = 0x74654E56; // "VNet"
inline constexpr uint32_t ProtocolVersion = 1;
inline constexpr uint32_t FrameHeaderSize = 4;

// One message; which fields travel depends on the kind (above).
struct CFrame {
    TFrameKind Kind = fkWelcome;
    uint32_t CallId = 0;
    int32_t ObjectId = 0;
    VObj::CUnicodeString ClassName;
    VObj::CUnicodeString Method; // call: the method text; notice: its name
    VObj::CUnicodeString Text;   // failure: the failure's text
    std::string Data;            // call, reply and notice
};

// The frame with its length prefix. A payload larger than maxSize raises
// ERR_VELTNET_MESSAGE_TOO_LARGE with the label.
std::string EncodeFrame(const CFrame& frame, uint32_t maxSize, const VObj::CUnicodeString& label);

// Collects the bytes of one direction of a connection and cuts them into
// frames. Any malformed input (a length of 0 or above the maximum, an
// unknown kind, a payload that does not hold exactly its kind's fields, a
// welcome of another protocol) makes the reader bad for good: the
// connection is to be dropped.
class CFrameReader {
public:
    explicit CFrameReader(uint32_t maxSize) : m_maxSize(maxSize) {}

    enum TResult { rNone, rFrame, rBad };

    void Append(const char* data, size_t size);
    // The next complete frame, rNone while it has not arrived in full.
    TResult Next(CFrame& frame);
    // Bytes received that are not part of a returned frame yet.
    size_t GetPendingSize() const { return m_buffer.size() - m_position; }

private:
    std::string m_buffer;
    size_t m_position = 0;
    uint32_t m_maxSize;
    bool m_bad = false;
};

} // namespace VeltNet

#include "platform/veltnet/Frame.h"

#include "platform/veltobj/Archive.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/File.h"
#include "resources/messages/veltnet.h"

namespace VeltNet {

namespace {

void WriteData(VObj::CArchive& archive, const std::string& data) {
    archive << static_cast<uint32_t>(data.size());
    archive.WriteBytes(data.data(), data.size());
}

void ReadData(VObj::CArchive& archive, const VObj::CMemoryFile& file, std::string& data) {
    uint32_t size = 0;
    archive >> size;
    // The archive refuses to read past the end; check first so that a
    // false size cannot make us allocate it.
    if (size > file.GetLength())
        archive.RaiseBadArchive();
    data.resize(size);
    archive.ReadBytes(data.data(), size);
}

void DecodePayload(VObj::CMemoryFile& file, CFrame& frame) {
    VObj::CArchive archive(file, VObj::CArchive::Load);
    uint8_t kind = 0;
    archive >> kind;
    frame = CFrame{};
    frame.Kind = static_cast<TFrameKind>(kind);
    switch (kind) {
    case fkWelcome: {
        uint32_t magic = 0, version = 0;
        archive >> magic >> version;
        if (magic != ProtocolMagic || version != ProtocolVersion)
            archive.RaiseBadArchive();
        break;
    }
    case fkCall:
        archive >> frame.CallId >> frame.ObjectId >> frame.ClassName >> frame.Method;
        ReadData(archive, file, frame.Data);
        break;
    case fkReply:
        archive >> frame.CallId;
        ReadData(archive, file, frame.Data);
        break;
    case fkFailure:
        archive >> frame.CallId >> frame.Text;
        break;
    case fkNotice:
        archive >> frame.Method;
        ReadData(archive, file, frame.Data);
        break;
    default:
        archive.RaiseBadArchive();
    }
    if (!archive.IsEof())
        archive.RaiseBadArchive();
}

} // namespace

std::string EncodeFrame(const CFrame& frame, uint32_t maxSize, const VObj::CUnicodeString& label) {
    VObj::CMemoryFile file;
    {
        VObj::CArchive archive(file, VObj::CArchive::Store);
        archive << static_cast<uint32_t>(0) << static_cast<uint8_t>(frame.Kind);
        switch (frame.Kind) {
        case fkWelcome:
            archive << ProtocolMagic << ProtocolVersion;
            break;
        case fkCall:
            archive << frame.CallId << frame.ObjectId << frame.ClassName << frame.Method;
            WriteData(archive, frame.Data);
            break;
        case fkReply:
            archive << frame.CallId;
            WriteData(archive, frame.Data);
            break;
        case fkFailure:
            archive << frame.CallId << frame.Text;
            break;
        case fkNotice:
            archive << frame.Method;
            WriteData(archive, frame.Data);
            break;
        default:
            VOBJ_INTERNAL_ERROR();
        }
        archive.Close();
    }
    std::string bytes = file.DetachData();
    size_t payload = bytes.size() - FrameHeaderSize;
    if (payload > maxSize)
        VObj::GenerateCheck(ERR_VELTNET_MESSAGE_TOO_LARGE, label);
    for (size_t i = 0; i < FrameHeaderSize; ++i)
        bytes[i] = static_cast<char>((payload >> (8 * i)) & 0xff);
    return bytes;
}

void CFrameReader::Append(const char* data, size_t size) {
    if (m_bad)
        return;
    // Drop what was handed out before the buffer grows again.
    if (m_position > 0 && m_position == m_buffer.size()) {
        m_buffer.clear();
        m_position = 0;
    } else if (m_position > 64 * 1024) {
        m_buffer.erase(0, m_position);
        m_position = 0;
    }
    m_buffer.append(data, size);
}

CFrameReader::TResult CFrameReader::Next(CFrame& frame) {
    if (m_bad)
        return rBad;
    if (GetPendingSize() < FrameHeaderSize)
        return rNone;
    uint32_t length = 0;
    for (size_t i = 0; i < FrameHeaderSize; ++i)
        length |= static_cast<uint32_t>(static_cast<uint8_t>(m_buffer[m_position + i])) << (8 * i);
    if (length == 0 || length > m_maxSize) {
        m_bad = true;
        return rBad;
    }
    if (GetPendingSize() - FrameHeaderSize < length)
        return rNone;
    VObj::CMemoryFile payload(m_buffer.substr(m_position + FrameHeaderSize, length));
    m_position += FrameHeaderSize + length;
    try {
        DecodePayload(payload, frame);
    } catch (const VObj::CException&) {
        m_bad = true;
        return rBad;
    }
    return rFrame;
}

} // namespace VeltNet

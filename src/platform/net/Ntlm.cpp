/*
 * Builds and reads the three NTLM messages as raw bytes, with numbers in little-endian order. The
 * negotiate message is fixed. A challenge is checked and split into flags, server challenge and AV
 * pairs, which MakeAuthenticateMessage combines with the identity. The password enters only
 * through the hash from NtowfV2, which keys the responses. No state is kept between calls.
 */
#include "platform/net/Ntlm.h"

#include "platform/net/Crypto.h"

namespace Net::Ntlm {

namespace {

constexpr char kSignature[] = "NTLMSSP";
constexpr uint16_t kAvEol = 0;
constexpr uint16_t kAvTimestamp = 7;

void PutUint16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}

void PutUint32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xff);
}

void PutUint64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// Checks no bounds: the caller makes sure that offset + bytes lies within data, with at most 4
// bytes. The cast to unsigned char keeps a negative char from setting the upper bits. The bytes 34
// 12 read as 0x1234.
uint32_t GetUint(std::string_view data, size_t offset, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |=
            static_cast<uint32_t>(static_cast<unsigned char>(data[offset + static_cast<size_t>(i)]))
            << (8 * i);
    return v;
}

void PutHeader(std::string& out, uint32_t type) {
    out.append(kSignature, sizeof(kSignature)); // with its terminating zero
    PutUint32(out, type);
}

// A security buffer: length, maximum length, offset.
void PutBuffer(std::string& out, size_t length, size_t offset) {
    PutUint16(out, static_cast<uint16_t>(length));
    PutUint16(out, static_cast<uint16_t>(length));
    PutUint32(out, static_cast<uint32_t>(offset));
}

// Reads the length at at and the offset at at + 4; the maximum length between them is ignored. An
// empty buffer passes whatever its offset. On failure value is unchanged.
bool GetBuffer(std::string_view message, size_t at, std::string& value) {
    if (at + 8 > message.size())
        return false;
    size_t length = GetUint(message, at, 2);
    size_t offset = GetUint(message, at + 4, 4);
    if (length == 0) {
        value.clear();
        return true;
    }
    // Subtracting instead of adding keeps a large offset from wrapping. In a message of 100 bytes,
    // offset 90 with length 20 fails because 20 > 10.
    if (offset > message.size() || length > message.size() - offset)
        return false;
    value = std::string(message.substr(offset, length));
    return true;
}

} // namespace

// The low byte goes first on any host, so "A" becomes 41 00. A surrogate pair passes through as
// its two units.
std::string ToUtf16Le(const VObj::CUnicodeString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.Length()) * 2);
    for (char16_t c : text.View())
        PutUint16(out, static_cast<uint16_t>(c));
    return out;
}

// The result has 32 bytes: signature 8, type 4, flags 4 and two empty buffers of 8 each.
std::string MakeNegotiateMessage() {
    std::string out;
    PutHeader(out, 1);
    PutUint32(out, kNegotiateFlags);
    PutBuffer(out, 0, 0); // domain: none
    PutBuffer(out, 0, 0); // workstation: none
    return out;
}

bool ParseChallengeMessage(std::string_view message, CChallenge& challenge) {
    // The 32 bytes cover the target name buffer at 12, the flags at 20 and the server challenge at
    // 24, so the fixed reads below stay in range.
    if (message.size() < 32 || message.substr(0, 8) != std::string_view(kSignature, 8) ||
        GetUint(message, 8, 4) != 2)
        return false;
    CChallenge result;
    // Read only to check that its buffer lies within the message; the name itself is not kept.
    std::string targetName;
    if (!GetBuffer(message, 12, targetName))
        return false;
    result.Flags = GetUint(message, 20, 4);
    result.ServerChallenge = std::string(message.substr(24, 8));
    // The target info buffer ends at byte 48; a shorter message counts as having none, even with
    // the flag set.
    if ((result.Flags & kNegotiateTargetInfo) && message.size() >= 48 &&
        !GetBuffer(message, 40, result.TargetInfo))
        return false;
    if (!(result.Flags & kNegotiateUnicode))
        return false;
    // The AV pairs must be well formed and end with MsvAvEOL.
    std::string_view pairs = result.TargetInfo;
    size_t at = 0;
    // A pair is a 2-byte id, a 2-byte length and the value. A list that runs out before the end
    // pair fails, while an empty list passes.
    while (!pairs.empty()) {
        if (at + 4 > pairs.size())
            return false;
        uint16_t id = static_cast<uint16_t>(GetUint(pairs, at, 2));
        size_t length = GetUint(pairs, at + 2, 2);
        if (at + 4 + length > pairs.size())
            return false;
        if (id == kAvEol)
            break;
        at += 4 + length;
    }
    // The caller's challenge is written only here, so a failed parse leaves it as it was.
    challenge = std::move(result);
    return true;
}

// Gives up at the end pair or at a pair that overruns the data. A time stamp whose length is not 8
// is skipped like any other pair.
bool FindTimestamp(std::string_view targetInfo, uint64_t& timestamp) {
    size_t at = 0;
    while (at + 4 <= targetInfo.size()) {
        uint16_t id = static_cast<uint16_t>(GetUint(targetInfo, at, 2));
        size_t length = GetUint(targetInfo, at + 2, 2);
        if (id == kAvEol || at + 4 + length > targetInfo.size())
            return false;
        if (id == kAvTimestamp && length == 8) {
            // GetUint holds at most 4 bytes, so the low and high halves are read apart. The high
            // half is widened first, as a 32-bit value cannot be shifted by 32.
            timestamp = static_cast<uint64_t>(GetUint(targetInfo, at + 4, 4)) |
                        static_cast<uint64_t>(GetUint(targetInfo, at + 8, 4)) << 32;
            return true;
        }
        at += 4 + length;
    }
    return false;
}

// Only the user is upper-cased; the domain goes into the hash as written, so its case matters.
std::string NtowfV2(const CIdentity& identity) {
    std::string ntHash = Crypto::Md4(ToUtf16Le(identity.Password));
    // NTLM upper-cases the user one character at a time ("ß" stays "ß").
    return Crypto::HmacMd5(ntHash, ToUtf16Le(identity.User.UpperByCodeUnit() + identity.Domain));
}

// With a client challenge of 8 bytes, 28 bytes precede the AV pairs: 2 + 6 + 8 + 8 + 4. The proof
// also covers the server challenge, which is left out of the result because the server knows it.
std::string NtV2Response(std::string_view ntowf, std::string_view serverChallenge,
                         std::string_view clientChallenge, uint64_t timestamp,
                         std::string_view targetInfo) {
    std::string temp;
    temp += '\x01'; // response version
    temp += '\x01'; // highest version understood
    temp.append(6, '\0');
    PutUint64(temp, timestamp);
    temp += clientChallenge;
    temp.append(4, '\0');
    temp += targetInfo;
    temp.append(4, '\0');
    std::string proof = Crypto::HmacMd5(ntowf, std::string(serverChallenge) + temp);
    return proof + temp;
}

// The 16 bytes of HMAC-MD5 and the 8 of the client challenge make 24, the size of the zero filler
// used in MakeAuthenticateMessage.
std::string LmV2Response(std::string_view ntowf, std::string_view serverChallenge,
                         std::string_view clientChallenge) {
    return Crypto::HmacMd5(ntowf, std::string(serverChallenge) + std::string(clientChallenge)) +
           std::string(clientChallenge);
}

std::string SessionBaseKey(std::string_view ntowf, std::string_view ntProof) {
    return Crypto::HmacMd5(ntowf, ntProof);
}

std::string MakeAuthenticateMessage(const CIdentity& identity, const CChallenge& challenge,
                                    std::string_view clientChallenge, uint64_t timestamp,
                                    const VObj::CUnicodeString& workstation) {
    std::string ntowf = NtowfV2(identity);
    uint64_t serverTime = 0;
    bool hasServerTime = FindTimestamp(challenge.TargetInfo, serverTime);
    std::string nt = NtV2Response(ntowf, challenge.ServerChallenge, clientChallenge,
                                  hasServerTime ? serverTime : timestamp, challenge.TargetInfo);
    std::string lm = hasServerTime
                         ? std::string(24, '\0')
                         : LmV2Response(ntowf, challenge.ServerChallenge, clientChallenge);
    std::string domain = ToUtf16Le(identity.Domain);
    std::string user = ToUtf16Le(identity.User);
    std::string host = ToUtf16Le(workstation);
    // The OEM flag is dropped since the strings go out as UTF-16LE. The target info flag is sent
    // back only when the server set it.
    uint32_t flags = (kNegotiateFlags & ~kNegotiateOem) | (challenge.Flags & kNegotiateTargetInfo);

    // Signature 8, type 4, six buffers of 8 and flags 4 make 64, where the payload starts.
    constexpr size_t kHeaderSize = 64;
    std::string out;
    PutHeader(out, 3);
    size_t offset = kHeaderSize;
    // This order must match the appends below, since each offset is the sum of the parts before
    // it: lm lies at 64 with 24 bytes, so nt starts at 88.
    for (const std::string* part : {&lm, &nt, &domain, &user, &host}) {
        PutBuffer(out, part->size(), offset);
        offset += part->size();
    }
    PutBuffer(out, 0, offset); // no encrypted session key
    PutUint32(out, flags);
    out += lm;
    out += nt;
    out += domain;
    out += user;
    out += host;
    return out;
}

} // namespace Net::Ntlm

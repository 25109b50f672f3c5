#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <string>
#include <string_view>

// NTLMv2 messages and responses (no NTLMv1, no LM hash), for HTTP
// authentication: negotiate, read the challenge, authenticate. No key
// exchange, signing or sealing: HTTP needs none. All byte strings are raw.
namespace Net::Ntlm {

constexpr uint32_t kNegotiateUnicode = 0x00000001;
constexpr uint32_t kNegotiateOem = 0x00000002;
constexpr uint32_t kRequestTarget = 0x00000004;
constexpr uint32_t kNegotiateNtlm = 0x00000200;
constexpr uint32_t kAlwaysSign = 0x00008000;
constexpr uint32_t kExtendedSessionSecurity = 0x00080000;
constexpr uint32_t kNegotiateTargetInfo = 0x00800000;
constexpr uint32_t kNegotiateFlags = kNegotiateUnicode | kNegotiateOem | kRequestTarget |
                                     kNegotiateNtlm | kAlwaysSign | kExtendedSessionSecurity;

struct CIdentity {
    VObj::CUnicodeString Domain;
    VObj::CUnicodeString User;
    VObj::CUnicodeString Password;
};

struct CChallenge {
    uint32_t Flags = 0;
    std::string ServerChallenge; // 8 bytes
    std::string TargetInfo;      // AV pairs as sent
};

std::string MakeNegotiateMessage();
// False for anything that is not a well-formed challenge message with
// Unicode strings.
bool ParseChallengeMessage(std::string_view message, CChallenge& challenge);
// The server's time stamp from the AV pairs (MsvAvTimestamp), when sent.
bool FindTimestamp(std::string_view targetInfo, uint64_t& timestamp);

// NTOWFv2: HMAC-MD5 keyed with MD4 of the password over the upper-case
// user name and the domain, all UTF-16LE.
std::string NtowfV2(const CIdentity& identity);
// NTProofStr followed by the client blob ("temp").
std::string NtV2Response(std::string_view ntowf, std::string_view serverChallenge,
                         std::string_view clientChallenge, uint64_t timestamp,
                         std::string_view targetInfo);
std::string LmV2Response(std::string_view ntowf, std::string_view serverChallenge,
                         std::string_view clientChallenge);
// HMAC-MD5 keyed with NTOWFv2 over NTProofStr.
std::string SessionBaseKey(std::string_view ntowf, std::string_view ntProof);

// The authenticate message. The client challenge and time stamp are
// parameters so that known answers can be checked; the time stamp is
// replaced by the server's when the challenge carries one, and the LMv2
// response is then left zero.
std::string MakeAuthenticateMessage(const CIdentity& identity, const CChallenge& challenge,
                                    std::string_view clientChallenge, uint64_t timestamp,
                                    const VObj::CUnicodeString& workstation = {});

std::string ToUtf16Le(const VObj::CUnicodeString& text);

} // namespace Net::Ntlm

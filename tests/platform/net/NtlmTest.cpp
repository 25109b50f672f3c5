/*
 * Checks the NTLMv2 client computations against fixed answers for one example, then against the
 * fake server's functions. NtowfV2 comes first in each chain, because the LM response, the NT
 * response and the session base key are all computed from its result. The later tests play the
 * exchange, with a challenge parsed and an authenticate message built and verified, and damage
 * challenges to see them refused. The constants are shared inputs, so changing one invalidates the
 * hex answers below them.
 */
#include "platform/net/Ntlm.h"
#include "platform/net/Crypto.h"
#include "support/fakeserver/FakeNtlm.h"

#include <gtest/gtest.h>

#include <string>

using namespace Net;

namespace {

// The published NTLMv2 example (user "User", domain "Domain", password
// "Password", server challenge 0123456789abcdef, client challenge aa..aa,
// time 0, target info with the domain "Domain" and the server "Server").
const std::string kServerChallenge("\x01\x23\x45\x67\x89\xab\xcd\xef", 8);
const std::string kClientChallenge(8, '\xaa');
constexpr char kNtowfV2[] = "0c868a403bfd7a93a3001ef22ef02e3f";
constexpr char kLmV2Response[] = "86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa";
constexpr char kNtProof[] = "68cd0ab851e51c96aabc927bebef6a1c";
constexpr char kSessionBaseKey[] = "8de40ccadbc14a82f15cb0ad0de95ca3";

std::string SpecTargetInfo() {
    return TestSupport::FakeNtlm::MakeTargetInfo("Domain", "Server", false);
}

Ntlm::CIdentity SpecIdentity() {
    return {u"Domain", u"User", u"Password"};
}

} // namespace

TEST(NtlmTest, ClientResponses_PublishedExample_MatchKnownAnswers) {
    std::string ntowf = Ntlm::NtowfV2(SpecIdentity());
    EXPECT_EQ(Crypto::ToHex(ntowf), kNtowfV2);
    EXPECT_EQ(Crypto::ToHex(Ntlm::LmV2Response(ntowf, kServerChallenge, kClientChallenge)),
              kLmV2Response);
    std::string nt =
        Ntlm::NtV2Response(ntowf, kServerChallenge, kClientChallenge, 0, SpecTargetInfo());
    // The NT response starts with the 16-byte proof; the rest is the data that the proof was
    // computed over. The session key needs only the proof.
    std::string proof = nt.substr(0, 16);
    EXPECT_EQ(Crypto::ToHex(proof), kNtProof);
    EXPECT_EQ(Crypto::ToHex(Ntlm::SessionBaseKey(ntowf, proof)), kSessionBaseKey);
}

TEST(NtlmTest, NtowfV2_UpperCasesTheUserOneCharacterAtATime) {
    // As the NTLM key is made: each UTF-16 character by its own upper case,
    // so a character whose upper case is longer ("ß", "ﬀ") stays as it is.
    struct {
        // In the last row U+10428 does have an upper case, U+10400, but in UTF-16 it is two
        // surrogates, and neither has an upper case by itself, so only the "a" changes.
        const char16_t* User;
        const char16_t* Upper;
    } cases[] = {
        {u"straße", u"STRAßE"},           {u"\u01C6emal", u"\u01C4EMAL"},
        {u"\uFB00x", u"\uFB00X"},         {u"\u00E9t\u00E9", u"\u00C9T\u00C9"},
        {u"\U00010428a", u"\U00010428A"},
    };
    for (const auto& c : cases) {
        // The expected key is rebuilt by hand: HMAC-MD5, keyed with the MD4 of the password, over
        // the upper-cased user and then the domain. "Dom" keeps its case, so upper-casing the
        // domain as well would fail here.
        const std::string expected =
            Crypto::HmacMd5(Crypto::Md4(Ntlm::ToUtf16Le(u"pw")),
                            Ntlm::ToUtf16Le(VObj::CUnicodeString(c.Upper) + u"Dom"));
        EXPECT_EQ(Crypto::ToHex(Ntlm::NtowfV2({u"Dom", c.User, u"pw"})), Crypto::ToHex(expected))
            << VObj::CUnicodeString(c.User).ToUtf8();
    }
}

TEST(NtlmTest, FakeServerResponses_PublishedExample_MatchKnownAnswers) {
    namespace F = TestSupport::FakeNtlm;
    std::string key = F::ResponseKey({"Domain", "User", "Password"});
    EXPECT_EQ(Crypto::ToHex(key), kNtowfV2);
    std::string nt =
        Ntlm::NtV2Response(key, kServerChallenge, kClientChallenge, 0, SpecTargetInfo());
    // The proof is recomputed from everything after the first 16 bytes and must equal the one that
    // the client put in front.
    EXPECT_EQ(Crypto::ToHex(F::NtProof(key, kServerChallenge, nt.substr(16))), kNtProof);
}

TEST(NtlmTest, AuthenticateMessage_VerifiedByServerOnlyWithRightPassword) {
    namespace F = TestSupport::FakeNtlm;
    for (bool timestamp : {false, true}) {
        std::string message = F::MakeChallenge(kServerChallenge, "Domain", "Server", timestamp);
        Ntlm::CChallenge challenge;
        ASSERT_TRUE(Ntlm::ParseChallengeMessage(message, challenge));
        EXPECT_EQ(challenge.ServerChallenge, kServerChallenge);
        uint64_t serverTime = 0;
        // The result must follow the flag in both rounds: a challenge made without a timestamp may
        // not appear to have one.
        EXPECT_EQ(Ntlm::FindTimestamp(challenge.TargetInfo, serverTime), timestamp);

        std::string authenticate =
            Ntlm::MakeAuthenticateMessage(SpecIdentity(), challenge, kClientChallenge, 12345);
        // User and domain differ from the client's only in case and must still match, while one
        // changed letter case in the password below must not.
        EXPECT_TRUE(
            F::VerifyAuthenticate(authenticate, kServerChallenge, {"DOMAIN", "user", "Password"}));
        EXPECT_FALSE(
            F::VerifyAuthenticate(authenticate, kServerChallenge, {"Domain", "User", "password"}));
        // A response is bound to the challenge it answered, so the right password fails against
        // another challenge.
        EXPECT_FALSE(F::VerifyAuthenticate(authenticate, std::string(8, '\x11'),
                                           {"Domain", "User", "Password"}));
    }
}

TEST(NtlmTest, ParseChallenge_DamagedMessages_Refused) {
    std::string good =
        TestSupport::FakeNtlm::MakeChallenge(kServerChallenge, "Domain", "Server", false);
    Ntlm::CChallenge challenge;
    // Byte 8 follows the 8-byte signature and is the low byte of the message type; 2 is a
    // challenge and 3 an authenticate message.
    std::string wrongType = good;
    wrongType[8] = 3;
    std::string pastEnd = good;
    pastEnd[44] = '\x7f'; // target info offset beyond the message
    // The flags start at byte 20, and their lowest bit says that strings are Unicode.
    std::string noUnicode = good;
    noUnicode[20] = static_cast<char>(noUnicode[20] & ~1);
    // The first entry ends just before the flags; the last keeps the whole header but loses 6
    // bytes of the data it points to.
    for (const std::string& bad :
         {good.substr(0, 20), wrongType, pastEnd, noUnicode, good.substr(0, good.size() - 6)})
        EXPECT_FALSE(Ntlm::ParseChallengeMessage(bad, challenge));
}

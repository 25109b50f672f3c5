#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The fake server's side of NTLMv2, written apart from the client's: it
// makes challenge messages and checks authenticate messages against the
// account it knows. Byte strings are raw.
namespace TestSupport::FakeNtlm {

struct CAccount {
    std::string Domain; // UTF-8
    std::string User;
    std::string Password;
};

// UTF-8 to UTF-16LE bytes (the fake's own conversion; ASCII and the BMP).
std::string Utf16Le(std::string_view utf8);
// HMAC-MD5(MD4(UTF-16LE password), UTF-16LE(upper-case user + domain));
// upper-casing covers ASCII letters only, which the tests use.
std::string ResponseKey(const CAccount& account);
// NTProofStr for a client blob ("temp").
std::string NtProof(std::string_view responseKey, std::string_view serverChallenge,
                    std::string_view blob);

// Challenge message with the server challenge and target info built from
// the domain and server names (and a time stamp pair when withTimestamp).
std::string MakeChallenge(std::string_view serverChallenge, const std::string& domain,
                          const std::string& server, bool withTimestamp);
std::string MakeTargetInfo(const std::string& domain, const std::string& server,
                           bool withTimestamp);

// Checks a type 3 message: the user and domain it names (without regard to
// case) and its NTLMv2 proof. No NTLMv1 response is accepted.
bool VerifyAuthenticate(std::string_view message, std::string_view serverChallenge,
                        const CAccount& account);

} // namespace TestSupport::FakeNtlm

#pragma once
// Proof key for the code exchange (PKCE, method S256) and the random "state"
// value of a sign-in: both are random texts in the URL-safe Base64 alphabet.

#include <string>

struct LPkce {
    std::string verifier;   // 43 characters, sent with the code exchange
    std::string challenge;  // Base64url of SHA-256(verifier), sent with the sign-in page
};

// False when the system gives no random bytes or no digest.
bool LMakePkce(LPkce& out);
// count random bytes as unpadded Base64url ("" when none could be had).
std::string LRandomUrlToken(std::size_t count);
// Unpadded Base64url of SHA-256 of the text ("" when no digest could be made).
std::string LPkceChallenge(const std::string& verifier);

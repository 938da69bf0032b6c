/*
 * Makes a sign-in's random texts with RAND_bytes and derives the PKCE challenge from the verifier.
 * An empty string is the sign of failure throughout, and LMakePkce turns it into false.
 */
#include "net/signin/LPkce.h"

#include <openssl/rand.h>

#include "foundation/codecs/LBase64.h"
#include "foundation/codecs/LSha256.h"

namespace {

// Base64 of the URL alphabet without padding, as sign-in pages take it.
std::string Base64Url(const unsigned char* bytes, std::size_t count) {
    LString text;
    Base64EncodeToString(bytes, count, &text, kBase64UrlAlphabet | kBase64NoPadding | kBase64NoLineBreaks);
    return text.c_str();
}

}  // namespace

std::string LRandomUrlToken(std::size_t count) {
    std::string bytes(count, '\0');
    if (count == 0 || RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        return std::string();
    }
    return Base64Url(reinterpret_cast<const unsigned char*>(bytes.data()), count);
}

std::string LPkceChallenge(const std::string& verifier) {
    // Hashes the verifier's characters, not the random bytes behind them, because the server
    // hashes the text it receives.
    const std::optional<LSha256Digest> digest = LSha256DigestOfBytes(verifier.data(), verifier.size());
    return digest ? Base64Url(digest->data(), digest->size()) : std::string();
}

bool LMakePkce(LPkce& out) {
    // 32 bytes are 256 bits; at 6 bits a character that makes 43 characters.
    out.verifier = LRandomUrlToken(32);
    if (out.verifier.empty()) return false;
    out.challenge = LPkceChallenge(out.verifier);
    return !out.challenge.empty();
}

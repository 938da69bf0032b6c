#include "net/signin/LPkce.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

namespace {

std::string Base64Url(const unsigned char* bytes, std::size_t count) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        unsigned value = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(value >> shift) & 63];
    }
    if (count - i == 1) {
        unsigned value = bytes[i] << 16;
        out += alphabet[(value >> 18) & 63];
        out += alphabet[(value >> 12) & 63];
    } else if (count - i == 2) {
        unsigned value = bytes[i] << 16 | bytes[i + 1] << 8;
        out += alphabet[(value >> 18) & 63];
        out += alphabet[(value >> 12) & 63];
        out += alphabet[(value >> 6) & 63];
    }
    return out;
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
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    return Base64Url(digest, sizeof digest);
}

bool LMakePkce(LPkce& out) {
    out.verifier = LRandomUrlToken(32);
    if (out.verifier.empty()) return false;
    out.challenge = LPkceChallenge(out.verifier);
    return true;
}

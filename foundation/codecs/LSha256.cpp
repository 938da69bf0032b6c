/*
 * Computes SHA-256 through OpenSSL's EVP functions. Bytes in memory are hashed in one call, and
 * the text form is made from that binary digest. A file is read in 64 KiB pieces into a running
 * context, so its size does not affect the memory used. Failures come back as false, an empty
 * string or no value.
 */
#include "foundation/codecs/LSha256.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>

namespace {

// Owns the OpenSSL context and frees it on every way out. The pointer may be null after a failed
// allocation, which the free function accepts. Do not copy it: both copies would free the same
// context.
struct DigestContext {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~DigestContext() { EVP_MD_CTX_free(context); }
};

std::string Hex(const unsigned char* digest, unsigned int length) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

}  // namespace

std::optional<LSha256Digest> LSha256DigestOfBytes(const void* bytes, std::size_t length) {
    unsigned char made[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    LSha256Digest digest{};
    // The size is checked before copying, since made has room for longer digests than the 32-byte
    // array.
    if (EVP_Digest(bytes, length, made, &size, EVP_sha256(), nullptr) != 1 || size != digest.size()) return std::nullopt;
    std::copy(made, made + size, digest.begin());
    return digest;
}

std::string LSha256OfBytes(const void* bytes, std::size_t length) {
    const std::optional<LSha256Digest> digest = LSha256DigestOfBytes(bytes, length);
    return digest ? Hex(digest->data(), static_cast<unsigned int>(digest->size())) : std::string();
}

bool LSha256OfFile(const char* path, std::string& hex) {
    // Cleared first, so every failure below leaves an empty text.
    hex.clear();
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    DigestContext digest;
    bool ok = digest.context != nullptr && EVP_DigestInit_ex(digest.context, EVP_sha256(), nullptr) == 1;
    std::unique_ptr<char[]> buffer(new char[65536]);
    while (ok) {
        ssize_t got = read(fd, buffer.get(), 65536);
        // A read interrupted by a signal is repeated; other errors clear ok, and 0 means the end
        // of the file. An empty file thus still gets a digest.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        ok = EVP_DigestUpdate(digest.context, buffer.get(), static_cast<std::size_t>(got)) == 1;
    }
    // Every way out of the loop leads here, so the descriptor is closed after errors too.
    close(fd);
    unsigned char result[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!ok || EVP_DigestFinal_ex(digest.context, result, &size) != 1) return false;
    hex = Hex(result, size);
    return true;
}

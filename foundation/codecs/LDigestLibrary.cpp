// The digest functions of OpenSSL's library that the foundation calls (the
// SHA-256 of a component's file), loaded when first needed
// (foundation/system/LOnDemandLibrary.h).

#include <openssl/evp.h>

#include "foundation/system/LOnDemandLibrary.h"

namespace {
// The 3 belongs to the library's binary interface; the signatures below must fit that version.
constexpr const char* kCrypto = "libcrypto.so.3";
}  // namespace

// Each entry gives the result type, the name, the parameters and then the same parameter names as
// call arguments. The types have to agree with the declarations in openssl/evp.h, and the argument
// order with the parameter list. These are the functions LSha256.cpp calls under their usual
// OpenSSL names.
L_ON_DEMAND_FUNCTION(kCrypto, EVP_MD_CTX*, EVP_MD_CTX_new, (void), ())
L_ON_DEMAND_FUNCTION(kCrypto, void, EVP_MD_CTX_free, (EVP_MD_CTX * context), (context))
L_ON_DEMAND_FUNCTION(kCrypto, const EVP_MD*, EVP_sha256, (void), ())
L_ON_DEMAND_FUNCTION(kCrypto, int, EVP_Digest,
                     (const void* data, size_t count, unsigned char* md, unsigned int* size, const EVP_MD* type,
                      ENGINE* impl),
                     (data, count, md, size, type, impl))
L_ON_DEMAND_FUNCTION(kCrypto, int, EVP_DigestInit_ex, (EVP_MD_CTX * context, const EVP_MD* type, ENGINE* impl),
                     (context, type, impl))
L_ON_DEMAND_FUNCTION(kCrypto, int, EVP_DigestUpdate, (EVP_MD_CTX * context, const void* data, size_t count),
                     (context, data, count))
L_ON_DEMAND_FUNCTION(kCrypto, int, EVP_DigestFinal_ex, (EVP_MD_CTX * context, unsigned char* md, unsigned int* size),
                     (context, md, size))

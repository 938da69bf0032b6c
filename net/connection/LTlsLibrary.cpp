// The functions of OpenSSL's TLS library and of its crypto library that the
// network layer calls, loaded when the first connection or sign-in needs
// them (foundation/system/LOnDemandLibrary.h): a run that opens no secure
// connection loads neither library.

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "foundation/system/LOnDemandLibrary.h"

namespace {
// The number at the end is the library's binary interface, here that of OpenSSL 3, and the headers
// included above must be of the same major version: types and constants come from them, the code
// from the library. SSL_CTX_ctrl and SSL_ctrl are in the list because many settings, such as the
// lowest protocol version or the server name, are macros in those headers that expand to these two
// calls. In each entry the second list passes the parameters on by name, so its order matters:
// swapping read and write in SSL_set_bio would still compile.
constexpr const char* kSsl = "libssl.so.3";
// Has to be the crypto library that libssl itself depends on. With another major version the
// process would hold two copies, and ERR_clear_error would empty a different error queue from the
// one SSL_get_error looks at. An entry goes under the library that exports the function, not the
// one it is used with: X509_VERIFY_PARAM_set1_ip_asc works on the object that SSL_get0_param
// returns from libssl, yet belongs here. BIO_set_flags and BIO_clear_flags are what the header's
// retry macros expand to, through which a custom transport tells the TLS layer to try again later.
constexpr const char* kCrypto = "libcrypto.so.3";
}  // namespace

// The TLS library.
L_ON_DEMAND_FUNCTION(kSsl, const SSL_METHOD*, TLS_client_method, (void), ())
L_ON_DEMAND_FUNCTION(kSsl, SSL_CTX*, SSL_CTX_new, (const SSL_METHOD* method), (method))
L_ON_DEMAND_FUNCTION(kSsl, void, SSL_CTX_free, (SSL_CTX * context), (context))
L_ON_DEMAND_FUNCTION(kSsl, int, SSL_CTX_up_ref, (SSL_CTX * context), (context))
L_ON_DEMAND_FUNCTION(kSsl, long, SSL_CTX_ctrl, (SSL_CTX * context, int command, long number, void* pointer),
                     (context, command, number, pointer))
L_ON_DEMAND_FUNCTION(kSsl, int, SSL_CTX_load_verify_locations,
                     (SSL_CTX * context, const char* file, const char* folder), (context, file, folder))
L_ON_DEMAND_FUNCTION(kSsl, int, SSL_CTX_set_default_verify_paths, (SSL_CTX * context), (context))
L_ON_DEMAND_FUNCTION(kSsl, void, SSL_CTX_set_default_read_buffer_len, (SSL_CTX * context, size_t length),
                     (context, length))
L_ON_DEMAND_FUNCTION(kSsl, void, SSL_CTX_set_verify, (SSL_CTX * context, int mode, SSL_verify_cb callback),
                     (context, mode, callback))
L_ON_DEMAND_FUNCTION(kSsl, SSL*, SSL_new, (SSL_CTX * context), (context))
L_ON_DEMAND_FUNCTION(kSsl, void, SSL_free, (SSL * ssl), (ssl))
L_ON_DEMAND_FUNCTION(kSsl, long, SSL_ctrl, (SSL * ssl, int command, long number, void* pointer),
                     (ssl, command, number, pointer))
L_ON_DEMAND_FUNCTION(kSsl, X509_VERIFY_PARAM*, SSL_get0_param, (SSL * ssl), (ssl))
L_ON_DEMAND_FUNCTION(kSsl, int, SSL_set1_host, (SSL * ssl, const char* host), (ssl, host))
L_ON_DEMAND_FUNCTION(kSsl, void, SSL_set_bio, (SSL * ssl, BIO* read, BIO* write), (ssl, read, write))
L_ON_DEMAND_FUNCTION(kSsl, void, SSL_set_connect_state, (SSL * ssl), (ssl))
L_ON_DEMAND_FUNCTION(kSsl, int, SSL_connect, (SSL * ssl), (ssl))
L_ON_DEMAND_FUNCTION(kSsl, int, SSL_is_init_finished, (const SSL* ssl), (ssl))
L_ON_DEMAND_FUNCTION(kSsl, int, SSL_read, (SSL * ssl, void* buffer, int count), (ssl, buffer, count))
L_ON_DEMAND_FUNCTION(kSsl, int, SSL_peek, (SSL * ssl, void* buffer, int count), (ssl, buffer, count))
L_ON_DEMAND_FUNCTION(kSsl, int, SSL_write, (SSL * ssl, const void* buffer, int count), (ssl, buffer, count))
L_ON_DEMAND_FUNCTION(kSsl, int, SSL_pending, (const SSL* ssl), (ssl))
L_ON_DEMAND_FUNCTION(kSsl, int, SSL_has_pending, (const SSL* ssl), (ssl))
L_ON_DEMAND_FUNCTION(kSsl, int, SSL_get_error, (const SSL* ssl, int result), (ssl, result))
L_ON_DEMAND_FUNCTION(kSsl, int, SSL_shutdown, (SSL * ssl), (ssl))

// The crypto library: the connection's own transport, errors, host checks,
// and the sign-in's random bytes and digest.
L_ON_DEMAND_FUNCTION(kCrypto, int, BIO_get_new_index, (void), ())
L_ON_DEMAND_FUNCTION(kCrypto, BIO_METHOD*, BIO_meth_new, (int type, const char* name), (type, name))
L_ON_DEMAND_FUNCTION(kCrypto, int, BIO_meth_set_create, (BIO_METHOD * method, int (*create)(BIO*)),
                     (method, create))
L_ON_DEMAND_FUNCTION(kCrypto, int, BIO_meth_set_destroy, (BIO_METHOD * method, int (*destroy)(BIO*)),
                     (method, destroy))
L_ON_DEMAND_FUNCTION(kCrypto, int, BIO_meth_set_ctrl,
                     (BIO_METHOD * method, long (*control)(BIO*, int, long, void*)), (method, control))
L_ON_DEMAND_FUNCTION(kCrypto, int, BIO_meth_set_puts, (BIO_METHOD * method, int (*puts)(BIO*, const char*)),
                     (method, puts))
L_ON_DEMAND_FUNCTION(kCrypto, int, BIO_meth_set_read, (BIO_METHOD * method, int (*read)(BIO*, char*, int)),
                     (method, read))
L_ON_DEMAND_FUNCTION(kCrypto, int, BIO_meth_set_write,
                     (BIO_METHOD * method, int (*write)(BIO*, const char*, int)), (method, write))
L_ON_DEMAND_FUNCTION(kCrypto, BIO*, BIO_new, (const BIO_METHOD* method), (method))
L_ON_DEMAND_FUNCTION(kCrypto, void*, BIO_get_data, (BIO * bio), (bio))
L_ON_DEMAND_FUNCTION(kCrypto, void, BIO_set_data, (BIO * bio, void* data), (bio, data))
L_ON_DEMAND_FUNCTION(kCrypto, void, BIO_set_init, (BIO * bio, int init), (bio, init))
L_ON_DEMAND_FUNCTION(kCrypto, void, BIO_set_flags, (BIO * bio, int flags), (bio, flags))
L_ON_DEMAND_FUNCTION(kCrypto, void, BIO_clear_flags, (BIO * bio, int flags), (bio, flags))
L_ON_DEMAND_FUNCTION(kCrypto, void, ERR_clear_error, (void), ())
L_ON_DEMAND_FUNCTION(kCrypto, int, X509_VERIFY_PARAM_set1_ip_asc, (X509_VERIFY_PARAM * parameters, const char* ip),
                     (parameters, ip))
L_ON_DEMAND_FUNCTION(kCrypto, int, RAND_bytes, (unsigned char* buffer, int count), (buffer, count))

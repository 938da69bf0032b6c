/*
 * Opens, secures and drives one non-blocking client socket, so that callers use the same send and
 * receive functions with or without TLS. ConnectTls resolves the host, connects through
 * ConnectWithTimeout and ConnectAddress, and StartTls then creates the session and runs the
 * handshake. From there connection.tls decides the path: null leads to the raw socket functions,
 * anything else to OpenSSL, which reaches the same descriptor through a custom BIO. When OpenSSL
 * needs the socket, the code waits in LNetWaitSocket, where cancellation and the deadline take
 * effect. Sessions share one client context, kept under a mutex and replaced when the extra
 * certificate file changes.
 */
#include "net/connection/LNetConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/threads/LTaskResult.h"
#include "net/connection/LSocketWait.h"
#include "net/endpoints/LNetTestMode.h"

namespace {

// ---- The shared client context ----

std::mutex gContextMutex;
// Holds one reference of its own. It and gContextCaFile, the file it was built with, are read and
// changed only under gContextMutex.
SSL_CTX* gContext = nullptr;
std::string gContextCaFile;

// Answers a context the caller owns, or null. Unlike the system store, an extra certificate file
// that cannot be loaded fails the whole call.
SSL_CTX* MakeClientContext(const std::string& caFile) {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr) return nullptr;
    bool ok = SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) == 1;
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    // A missing system store only means fewer trusted servers.
    SSL_CTX_set_default_verify_paths(context);
    if (ok && !caFile.empty()) ok = SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr) == 1;
    // Partial writes let SSL_write answer after a single record, so SocketSendAll can move on
    // piece by piece. The moving buffer mode allows a repeated write to come from another address,
    // as long as the data is the same.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Whole records and what follows them are taken from the socket at once;
    // the waits look at what TLS holds before they look at the socket.
    SSL_CTX_set_read_ahead(context, 1);
    // Room for several records at once, since a full one carries 16,384 bytes of data plus its
    // overhead.
    SSL_CTX_set_default_read_buffer_len(context, 65536);
    if (!ok) {
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

// A reference to the context for the trusted certificates in force now; the
// caller frees it. The context is made once (loading the system's store is
// not free) and again only when the test's extra certificates change.
SSL_CTX* ClientContext() {
    std::lock_guard<std::mutex> lock(gContextMutex);
    std::string caFile = LNetTestCaFile();
    if (gContext == nullptr || caFile != gContextCaFile) {
        // The new context is made before the old one is given up, so a failure leaves the old pair
        // in place and the next call tries again.
        SSL_CTX* context = MakeClientContext(caFile);
        if (context == nullptr) return nullptr;
        // This drops just the global reference; sessions made from the old context hold their own
        // and keep working.
        if (gContext != nullptr) SSL_CTX_free(gContext);
        gContext = context;
        gContextCaFile = caFile;
    }
    // The reference is taken while the lock is held; otherwise another thread could free the
    // context between the check and its use.
    SSL_CTX_up_ref(gContext);
    return gContext;
}

// ---- A socket BIO whose sends never raise SIGPIPE ----

struct SocketBioState {
    // Borrowed from LNetConnection: destroying the BIO does not close it. It is -1 until
    // CreateTlsSession fills it in.
    int fd = -1;
    // Set when recv answers 0, and reported to OpenSSL through BIO_CTRL_EOF.
    bool endOfStream = false;
};

int SocketBioWrite(BIO* bio, const char* data, int length) {
    auto* state = static_cast<SocketBioState*>(BIO_get_data(bio));
    // A retry flag left from an earlier call would make a real error look like a wish to wait.
    BIO_clear_retry_flags(bio);
    ssize_t sent = send(state->fd, data, static_cast<std::size_t>(length), MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<int>(sent);
    // The retry flag is what makes SSL_get_error answer SSL_ERROR_WANT_WRITE, which the callers
    // turn into a wait for POLLOUT. Without it a full send buffer would end the connection as an
    // error.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) BIO_set_retry_write(bio);
    return -1;
}

int SocketBioRead(BIO* bio, char* data, int length) {
    auto* state = static_cast<SocketBioState*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    ssize_t got = recv(state->fd, data, static_cast<std::size_t>(length), 0);
    if (got > 0) return static_cast<int>(got);
    if (got == 0) {
        // No retry flag is set here, so the end of the stream reaches TLS as an end and not as a
        // reason to wait for more input.
        state->endOfStream = true;
        return 0;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) BIO_set_retry_read(bio);
    return -1;
}

int SocketBioPuts(BIO* bio, const char* text) { return SocketBioWrite(bio, text, static_cast<int>(std::strlen(text))); }

// Flush must answer 1 although nothing is buffered here: OpenSSL flushes during the handshake and
// does not go on if that fails. Commands not listed answer 0, meaning not supported.
long SocketBioControl(BIO* bio, int command, long, void* pointer) {
    auto* state = static_cast<SocketBioState*>(BIO_get_data(bio));
    switch (command) {
        case BIO_CTRL_FLUSH:
            return 1;
        case BIO_CTRL_EOF:
            return state != nullptr && state->endOfStream ? 1 : 0;
        case BIO_C_GET_FD:
            if (state == nullptr) return -1;
            if (pointer != nullptr) *static_cast<int*>(pointer) = state->fd;
            return state->fd;
        default:
            return 0;
    }
}

int SocketBioCreate(BIO* bio) {
    BIO_set_data(bio, new SocketBioState);
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised. The
    // descriptor is still missing at this point and must be set before the first transfer.
    BIO_set_init(bio, 1);
    return 1;
}

int SocketBioDestroy(BIO* bio) {
    delete static_cast<SocketBioState*>(BIO_get_data(bio));
    BIO_set_data(bio, nullptr);
    return 1;
}

BIO_METHOD* SocketBioMethod() {
    // A static local is initialised once even when several threads arrive together, so one method
    // table and one BIO type index serve the whole process.
    static BIO_METHOD* method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "tessary socket");
        BIO_meth_set_write(made, SocketBioWrite);
        BIO_meth_set_read(made, SocketBioRead);
        BIO_meth_set_puts(made, SocketBioPuts);
        BIO_meth_set_ctrl(made, SocketBioControl);
        BIO_meth_set_create(made, SocketBioCreate);
        BIO_meth_set_destroy(made, SocketBioDestroy);
        return made;
    }();
    return method;
}

// Runs one TLS operation (read, peek, write) until it moves bytes, waiting
// for the socket as TLS asks. A close notice from the peer is Closed; an end
// of the stream without one, like any other error, is Other.
template <typename Operation>
LTaskResult TlsCall(LWaitable& observer, LNetConnection& connection, std::int64_t deadline, Operation operation,
                    int& count, LNetFailure* failure) {
    // Set first, so every failing path leaves a count of 0.
    count = 0;
    for (;;) {
        // SSL_get_error also looks at this thread's error queue; an old entry there would turn a
        // plain want-read into a fatal error.
        ERR_clear_error();
        int done = operation();
        if (done > 0) {
            count = done;
            return LTaskResult::Done;
        }
        int error = SSL_get_error(connection.tls, done);
        // The direction comes from TLS and not from the operation: a read may have to send
        // protocol data first, and a write may have to receive some.
        short events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
        if (events == 0) {
            LNetSetFailure(failure, error == SSL_ERROR_ZERO_RETURN ? LNetFailure::Closed : LNetFailure::Other);
            return LTaskResult::Failed;
        }
        // The deadline is a point in time, so going round the loop several times does not extend
        // it.
        LTaskResult waited = LNetWaitSocket(observer, connection.socket, events, deadline);
        if (waited != LTaskResult::Done) {
            LNetSetFailure(failure, LNetFailure::Other);
            return waited;
        }
    }
}

// OpenSSL takes lengths as int. Clamping loses nothing, because the send and exact-receive loops
// go on with the remainder.
int ClampToInt(std::size_t n) { return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n); }

}  // namespace

// The order matters: the close notice needs both the session and an open socket, and SSL_free also
// frees the BIO that borrows the descriptor, so the socket is closed last.
void LNetConnection::Close() {
    if (tls != nullptr) {
        // Only an established session has a close notice to send.
        if (socket >= 0 && SSL_is_init_finished(tls)) {
            ERR_clear_error();
            SSL_shutdown(tls);
        }
        SSL_free(tls);
        tls = nullptr;
        ERR_clear_error();
    }
    RawClose(socket);
    // CreateTlsSession refuses an empty name, so a reused connection must be given its host name
    // again before TLS can start.
    hostName.Set("");
}

LTaskResult ConnectAddress(LWaitable& observer, LNetConnection& connection, const char* hostText, std::uint32_t address,
                           std::uint16_t port, std::int64_t timeoutMs) {
    // Close empties the host name, so the name has to be taken from hostText after it. The port in
    // hostText is ignored here in favour of the port argument.
    connection.Close();
    SplitHostPort(hostText, connection.hostName, 0);
    return LNetOpenAndConnect(observer, connection.socket, address, port, timeoutMs, 262144, 0);
}

LTaskResult ConnectWithTimeout(LWaitable& observer, LNetConnection& connection, const char* hostText,
                               const LHostAddresses& addresses, std::int64_t timeoutMs) {
    // ConnectAddress sets the name again on each try; this line matters when the address list is
    // empty and no try is made.
    if (connection.socket < 0) SplitHostPort(hostText, connection.hostName, 0);
    if (addresses.count <= 0) return LTaskResult::Failed;
    // Each address gets the full timeoutMs, so four addresses with 10,000 ms each may take about
    // 40 seconds. Failed moves on to the next address, while done and cancelled end the loop.
    for (int i = 0; i < addresses.count && i < 4; ++i) {
        if (observer.IsSignalled()) return LTaskResult::Cancelled;
        LTaskResult result =
            ConnectAddress(observer, connection, hostText, addresses.addresses[i], addresses.port, timeoutMs);
        if (result != LTaskResult::Failed) return result;
    }
    return LTaskResult::Failed;
}

LTaskResult ConnectTls(LWaitable& observer, LNetConnection& connection, const char* hostText, std::int64_t timeoutMs) {
    LShortString host;
    int port = SplitHostPort(hostText, host, 443);
    // Refuses both a malformed port (-1) and a missing number, as in "example:", which gives 0.
    if (port <= 0) return LTaskResult::Failed;
    LHostAddresses addresses;
    // A name that does not resolve leaves count 0, which ConnectWithTimeout answers with failed.
    ResolveHost(addresses, host.c_str());
    addresses.port = static_cast<std::uint16_t>(port);
    LTaskResult connected = ConnectWithTimeout(observer, connection, hostText, addresses, timeoutMs);
    if (connected != LTaskResult::Done) return connected;
    // The handshake gets a fresh timeoutMs. If it fails, the socket and any TLS state stay in the
    // connection until Close.
    return StartTls(observer, connection, timeoutMs);
}

bool CreateTlsSession(LNetConnection& connection) {
    if (connection.socket < 0 || connection.tls != nullptr || connection.hostName.IsEmpty()) return false;
    SSL_CTX* context = ClientContext();
    if (context == nullptr) return false;
    SSL* session = SSL_new(context);
    // SSL_new took its own reference to the context, so the one from ClientContext is given back
    // whether or not a session was made.
    SSL_CTX_free(context);
    if (session == nullptr) return false;
    BIO* bio = BIO_new(SocketBioMethod());
    if (bio == nullptr) {
        SSL_free(session);
        return false;
    }
    static_cast<SocketBioState*>(BIO_get_data(bio))->fd = connection.socket;
    // The session owns the BIO from here on, with one reference covering both directions, so the
    // later failure path frees the session alone.
    SSL_set_bio(session, bio, bio);
    SSL_set_connect_state(session);
    const char* name = connection.hostName.c_str();
    in_addr literal {};
    bool ok;
    if (inet_pton(AF_INET, name, &literal) == 1) {
        // An address is checked against the certificate's IP entries; SNI
        // carries names only.
        ok = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(session), name) == 1;
    } else {
        // The first call makes verification compare the certificate with this name; without it a
        // trusted certificate for some other name would pass. The second tells the server which
        // name is wanted, so it can choose its certificate.
        ok = SSL_set1_host(session, name) == 1 && SSL_set_tlsext_host_name(session, name) == 1;
    }
    if (!ok) {
        SSL_free(session);
        return false;
    }
    // The connection receives the session only once its name check is in place; on earlier
    // failures tls stays null.
    connection.tls = session;
    return true;
}

LTaskResult Handshake(LWaitable& observer, LNetConnection& connection, std::int64_t deadline) {
    if (connection.tls == nullptr) return LTaskResult::Failed;
    for (;;) {
        ERR_clear_error();
        // Calling SSL_connect again after a wait resumes the handshake where it stopped.
        int done = SSL_connect(connection.tls);
        if (done == 1) return LTaskResult::Done;
        int error = SSL_get_error(connection.tls, done);
        short events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
        // A certificate that does not verify ends here too, since SSL_VERIFY_PEER makes OpenSSL
        // break off the handshake.
        if (events == 0) return LTaskResult::Failed;
        LTaskResult waited = LNetWaitSocket(observer, connection.socket, events, deadline);
        if (waited != LTaskResult::Done) return waited;
    }
}

LTaskResult StartTls(LWaitable& observer, LNetConnection& connection, std::int64_t timeoutMs) {
    // Taken before the session is created, so the time for loading certificates counts against
    // timeoutMs.
    std::int64_t deadline = LNetDeadline(timeoutMs);
    if (observer.IsSignalled()) return LTaskResult::Cancelled;
    if (!CreateTlsSession(connection)) return LTaskResult::Failed;
    return Handshake(observer, connection, deadline);
}

LTaskResult SocketSendAll(LWaitable& observer, LNetConnection& connection, const void* bytes, std::size_t length,
                          std::int64_t timeoutMs) {
    if (connection.tls == nullptr) return RawSocketSendAll(observer, connection.socket, bytes, length, timeoutMs);
    if (observer.IsSignalled()) return LTaskResult::Cancelled;
    // One deadline covers the whole send, however many records it takes.
    std::int64_t deadline = LNetDeadline(timeoutMs);
    const char* next = static_cast<const char*>(bytes);
    while (length > 0) {
        int sent = 0;
        // After a want-write OpenSSL expects the same data again. That holds because next and
        // length change only after a successful write. 40,000 bytes may go out as 16,384, 16,384
        // and 7,232.
        LTaskResult result = TlsCall(
            observer, connection, deadline, [&] { return SSL_write(connection.tls, next, ClampToInt(length)); }, sent,
            nullptr);
        if (result != LTaskResult::Done) return result;
        next += sent;
        length -= static_cast<std::size_t>(sent);
    }
    return LTaskResult::Done;
}

LTaskResult SocketReceive(LWaitable& observer, LNetConnection& connection, void* buffer, std::size_t max,
                          std::size_t& received, std::int64_t timeoutMs, LNetFailure* failure) {
    if (connection.tls == nullptr) {
        return RawSocketReceive(observer, connection.socket, buffer, max, received, timeoutMs, failure);
    }
    received = 0;
    LNetSetFailure(failure, LNetFailure::None);
    if (max == 0) return LTaskResult::Done;
    if (observer.IsSignalled()) return LTaskResult::Cancelled;
    int got = 0;
    LTaskResult result = TlsCall(
        observer, connection, LNetDeadline(timeoutMs),
        [&] { return SSL_read(connection.tls, buffer, ClampToInt(max)); }, got, failure);
    // TlsCall leaves got at 0 on failure, so received then stays 0.
    received = static_cast<std::size_t>(got);
    return result;
}

LTaskResult SocketReceiveExact(LWaitable& observer, LNetConnection& connection, void* buffer, std::size_t n,
                               std::int64_t timeoutMs, std::size_t* received, LNetFailure* failure) {
    std::size_t total = 0;
    if (received != nullptr) *received = 0;
    LNetSetFailure(failure, LNetFailure::None);
    char* bytes = static_cast<char*>(buffer);
    while (total < n) {
        std::size_t got = 0;
        // Each round asks for just what is missing: with n 10 and 4 bytes received, the next call
        // asks for 6. The time-out starts anew each round, so it bounds the single wait and not
        // the whole transfer.
        LTaskResult result = SocketReceive(observer, connection, bytes + total, n - total, got, timeoutMs, failure);
        // Added before the result is checked, so the caller's count is up to date on failure too.
        total += got;
        if (received != nullptr) *received = total;
        if (result != LTaskResult::Done) return result;
    }
    return LTaskResult::Done;
}

LTaskResult SocketReceiveUntil(LWaitable& observer, LNetConnection& connection, void* buffer, std::size_t max,
                               std::size_t& received, const char* delimiters, std::int64_t timeoutMs,
                               LNetFailure* failure) {
    if (connection.tls == nullptr) {
        return RawSocketReceiveUntil(observer, connection.socket, buffer, max, received, delimiters, timeoutMs,
                                     failure);
    }
    received = 0;
    LNetSetFailure(failure, LNetFailure::None);
    if (max == 0) return LTaskResult::Done;
    if (observer.IsSignalled()) return LTaskResult::Cancelled;
    int peeked = 0;
    // Peeking shows the bytes without consuming them, so the cut can be found before anything is
    // taken. With delimiter "\n", a peek at "250 OK\r\nNEXT" sees 12 bytes, 8 are then read and
    // "NEXT" stays for the next call. A single successful peek ends the wait, even if no delimiter
    // has arrived, and bytes in buffer beyond received do not count.
    LTaskResult result = TlsCall(
        observer, connection, LNetDeadline(timeoutMs),
        [&] { return SSL_peek(connection.tls, buffer, ClampToInt(max)); }, peeked, failure);
    if (result != LTaskResult::Done) return result;
    std::size_t take = LNetCutAfterDelimiter(static_cast<const char*>(buffer), static_cast<std::size_t>(peeked),
                                         delimiters ? delimiters : "");
    // The peeked bytes are already decrypted: reading them cannot block.
    ERR_clear_error();
    if (SSL_read(connection.tls, buffer, static_cast<int>(take)) != static_cast<int>(take)) {
        LNetSetFailure(failure, LNetFailure::Other);
        return LTaskResult::Failed;
    }
    received = take;
    return LTaskResult::Done;
}

LTaskResult WaitReadable(LWaitable& observer, LNetConnection& connection, std::int64_t timeoutMs) {
    if (connection.socket < 0) return LTaskResult::Failed;
    // SSL_pending counts decrypted bytes, while SSL_has_pending also sees records read ahead but
    // not yet processed. Without the second test the wait could sit on an empty socket while
    // OpenSSL already holds the data. Such a record may be incomplete, so a receive after done can
    // still have to wait.
    if (connection.tls != nullptr && (SSL_pending(connection.tls) > 0 || SSL_has_pending(connection.tls))) {
        return LTaskResult::Done;
    }
    return RawWaitReadable(observer, connection.socket, timeoutMs);
}

std::size_t BytesAvailable(const LNetConnection& connection) {
    if (connection.tls != nullptr) {
        int pending = SSL_pending(connection.tls);
        if (pending > 0) return static_cast<std::size_t>(pending);
    }
    if (connection.socket < 0) return 0;
    // Under TLS this counts encrypted bytes, so it shows that input is there, not how much data a
    // receive will give. A failing ioctl counts as nothing available.
    int count = 0;
    if (ioctl(connection.socket, FIONREAD, &count) != 0 || count < 0) return 0;
    return static_cast<std::size_t>(count);
}

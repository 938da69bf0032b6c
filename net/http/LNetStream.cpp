/*
 * Passes each operation on to the connection's functions or to the raw socket's, depending on
 * which pointer the constructor set. The connection is tested first, and socket_ is followed only
 * when there is none. Results, received counts and failure details come straight from the function
 * called; nothing is buffered here, so a stream can be made for a single read and dropped without
 * losing bytes.
 */
#include "net/http/LNetStream.h"

#include "foundation/threads/LTaskResult.h"

LTaskResult LNetStream::Send(LWaitable& observer, const void* bytes, std::size_t length, std::int64_t timeoutMs) {
    if (connection_) return SocketSendAll(observer, *connection_, bytes, length, timeoutMs);
    return RawSocketSendAll(observer, *socket_, bytes, length, timeoutMs);
}

LTaskResult LNetStream::Receive(LWaitable& observer, void* buffer, std::size_t max, std::size_t& received,
                                std::int64_t timeoutMs, LNetFailure* failure) {
    if (connection_) return SocketReceive(observer, *connection_, buffer, max, received, timeoutMs, failure);
    return RawSocketReceive(observer, *socket_, buffer, max, received, timeoutMs, failure);
}

LTaskResult LNetStream::ReceiveExact(LWaitable& observer, void* buffer, std::size_t n, std::size_t& received,
                                     std::int64_t timeoutMs, LNetFailure* failure) {
    // The two functions take received differently: by pointer after the time-out here, by
    // reference before it for the raw socket.
    if (connection_) return SocketReceiveExact(observer, *connection_, buffer, n, timeoutMs, &received, failure);
    return RawSocketReceiveExact(observer, *socket_, buffer, n, received, timeoutMs, failure);
}

LTaskResult LNetStream::ReceiveUntil(LWaitable& observer, void* buffer, std::size_t max, std::size_t& received,
                                     const char* delimiters, std::int64_t timeoutMs, LNetFailure* failure) {
    if (connection_) {
        return SocketReceiveUntil(observer, *connection_, buffer, max, received, delimiters, timeoutMs, failure);
    }
    return RawSocketReceiveUntil(observer, *socket_, buffer, max, received, delimiters, timeoutMs, failure);
}

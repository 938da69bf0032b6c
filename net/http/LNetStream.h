/*
 * Wraps a borrowed socket or connection behind one set of calls. Each constructor sets one of two
 * pointers, which no method changes, and each method picks its path by whether connection_ is set.
 * The stream opens and closes nothing, so what it refers to must outlive it.
 */
#pragma once
// LNetStream: a plain socket or a connection, seen the same way by the HTTP
// and SMTP readers, so each reading rule is written once.

#include <cstddef>
#include <cstdint>

#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"
#include "net/connection/LNetConnection.h"

class LNetStream {
public:
    // Keeps the address of the caller's variable, not its value: once the caller sets the socket
    // to -1, IsOpen answers false.
    explicit LNetStream(int& socket) : socket_(&socket) {}
    explicit LNetStream(LNetConnection& connection) : connection_(&connection) {}

    bool IsOpen() const { return connection_ ? connection_->socket >= 0 : *socket_ >= 0; }
    // A plain socket answers false without looking further.
    bool IsTls() const { return connection_ && connection_->IsTls(); }

    LTaskResult Send(LWaitable& observer, const void* bytes, std::size_t length, std::int64_t timeoutMs);
    LTaskResult Receive(LWaitable& observer, void* buffer, std::size_t max, std::size_t& received,
                        std::int64_t timeoutMs, LNetFailure* failure = nullptr);
    LTaskResult ReceiveExact(LWaitable& observer, void* buffer, std::size_t n, std::size_t& received,
                             std::int64_t timeoutMs, LNetFailure* failure = nullptr);
    LTaskResult ReceiveUntil(LWaitable& observer, void* buffer, std::size_t max, std::size_t& received,
                             const char* delimiters, std::int64_t timeoutMs, LNetFailure* failure = nullptr);

private:
    // Exactly one of the two pointers is set; the methods follow this one without a null check
    // when connection_ is null.
    int* socket_ = nullptr;
    LNetConnection* connection_ = nullptr;
};

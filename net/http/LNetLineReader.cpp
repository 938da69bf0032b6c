/*
 * Assembles one line from small chunks and hands it to a growable string or a bounded buffer. The
 * four public wrappers only put their socket or connection into an LNetStream; ReadIntoString and
 * ReadIntoBuffer choose the limit and what an overlong line does, and LNetReadLine does the
 * reading for both. The line is gathered in a temporary string first, so the caller's target
 * changes only when the read is Done.
 */
#include "net/http/LNetLineReader.h"

#include <algorithm>
#include <cstring>

#include "foundation/threads/LTaskResult.h"

namespace {

constexpr std::size_t kChunkSize = 48;

// The temporary string starts empty, so the limit counts this line alone and not what the caller's
// string already holds.
LTaskResult ReadIntoString(LWaitable& observer, LNetStream& stream, LString& line, std::int64_t timeoutMs) {
    std::string text;
    LTaskResult result = LNetReadLine(observer, stream, text, kNetMaxLineLength, LNetLineOverflow::Fail, timeoutMs);
    if (result == LTaskResult::Done) line.Append(text.data(), text.size());
    return result;
}

LTaskResult ReadIntoBuffer(LWaitable& observer, LNetStream& stream, LBoundedBuffer& target, std::int64_t timeoutMs) {
    // A full buffer gives room 0, and the line is still read off the stream. With capacity 10 and
    // length 7 the room is 3: "abcdef" stores "abc" and length becomes 10. No terminator is
    // written.
    std::size_t room = target.capacity > target.length ? static_cast<std::size_t>(target.capacity - target.length) : 0;
    std::string text;
    LTaskResult result = LNetReadLine(observer, stream, text, room, LNetLineOverflow::Cut, timeoutMs);
    if (result == LTaskResult::Done && !text.empty()) {
        std::memcpy(target.data + target.length, text.data(), text.size());
        target.length += text.size();
    }
    return result;
}

}  // namespace

// Appends to line, and text already in it counts towards maxLength. A Fail or Cancelled answer can
// leave part of the line there.
LTaskResult LNetReadLine(LWaitable& observer, LNetStream& stream, std::string& line, std::size_t maxLength,
                         LNetLineOverflow overflow, std::int64_t timeoutMs) {
    bool tookChunk = false;
    // A carriage return at the end of a chunk may belong to the line end that
    // the next chunk brings: it is held back until that is known.
    bool heldReturn = false;
    // Answers whether all the bytes fitted; those that fit are kept either way. The size test
    // comes first because the subtraction below is unsigned and would wrap.
    auto store = [&](const char* bytes, std::size_t n) {
        if (line.size() >= maxLength) return n == 0;
        std::size_t take = std::min(n, maxLength - line.size());
        line.append(bytes, take);
        return take == n;
    };
    for (;;) {
        char chunk[kChunkSize];
        std::size_t got = 0;
        LTaskResult result = stream.ReceiveUntil(observer, chunk, sizeof chunk, got, "\n", timeoutMs);
        if (result == LTaskResult::Cancelled) return LTaskResult::Cancelled;
        if (result != LTaskResult::Done || got == 0) {
            // Without an earlier chunk there is no line to answer. After one, the end of the
            // stream closes the line, and a held carriage return turns out to be ordinary text.
            if (!tookChunk) return LTaskResult::Failed;
            if (heldReturn && !store("\r", 1) && overflow == LNetLineOverflow::Fail) return LTaskResult::Failed;
            return LTaskResult::Done;
        }
        tookChunk = true;
        bool complete = chunk[got - 1] == '\n';
        std::size_t n = complete ? got - 1 : got;
        // The line end was split: one chunk ended in "\r" and this one is just "\n". With other
        // bytes in between, the held return belongs to the line and is stored before them.
        if (complete && n == 0 && heldReturn) {
            heldReturn = false;  // the held carriage return was the line end's
        } else if (heldReturn) {
            heldReturn = false;
            if (!store("\r", 1) && overflow == LNetLineOverflow::Fail) return LTaskResult::Failed;
        }
        // Only the last carriage return is taken off, so "a\r\r\n" yields "a\r". In an unfinished
        // chunk it is held, not dropped.
        if (n > 0 && chunk[n - 1] == '\r') {
            --n;
            if (!complete) heldReturn = true;
        }
        if (!store(chunk, n) && overflow == LNetLineOverflow::Fail) return LTaskResult::Failed;
        if (complete) return LTaskResult::Done;
    }
}

LTaskResult LSocketReadLine(LWaitable& observer, int& socket, LString& line, std::int64_t timeoutMs) {
    LNetStream stream(socket);
    return ReadIntoString(observer, stream, line, timeoutMs);
}

LTaskResult LConnReadLine(LWaitable& observer, LNetConnection& connection, LString& line, std::int64_t timeoutMs) {
    LNetStream stream(connection);
    return ReadIntoString(observer, stream, line, timeoutMs);
}

LTaskResult LSocketReadLineToBuffer(LWaitable& observer, int& socket, LBoundedBuffer& target, std::int64_t timeoutMs) {
    LNetStream stream(socket);
    return ReadIntoBuffer(observer, stream, target, timeoutMs);
}

LTaskResult LConnReadLineToBuffer(LWaitable& observer, LNetConnection& connection, LBoundedBuffer& target,
                                  std::int64_t timeoutMs) {
    LNetStream stream(connection);
    return ReadIntoBuffer(observer, stream, target, timeoutMs);
}

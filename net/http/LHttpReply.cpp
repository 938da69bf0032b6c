/*
 * Turns the bytes of a stream into a status, the few header values the clients use, and a body.
 * The three readers must run in the order status line, headers, body, because each goes on where
 * the one before stopped, and LHttpReplyHead carries what the first two learned to the third.
 * LHttpReadBody chooses the framing from that head and passes each piece to a sink, which can stop
 * the read by answering false. Lines come through ReadLine, counted bytes through ReadCounted.
 */
#include "net/http/LHttpReply.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <cstring>
#include <strings.h>
#include <vector>

#include "foundation/threads/LTaskResult.h"
#include "net/http/LNetLineReader.h"

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// Cuts blanks and tabs at both ends, starting at from, which for a header is the length of its
// name with the colon: "ETag: x " from 5 gives "x". A value of blanks alone gives an empty string.
std::string TrimmedValue(const std::string& line, std::size_t from) {
    std::size_t begin = line.find_first_not_of(" \t", from);
    if (begin == std::string::npos) return std::string();
    std::size_t end = line.find_last_not_of(" \t");
    return line.substr(begin, end - begin + 1);
}

// A decimal number of at most 18 digits (no sign, no blanks inside).
bool ParseDecimal(const std::string& text, std::uint64_t& value) {
    // Eighteen digits stay below 10^18, which fits 64 bits, so the loop needs no overflow check.
    if (text.empty() || text.size() > 18) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

// The hexadecimal chunk size before any extension (";..."); at most 15 digits.
bool ParseChunkSize(const std::string& line, std::uint64_t& size) {
    std::string digits = TrimmedValue(line.substr(0, line.find(';')), 0);
    // Fifteen hexadecimal digits are 60 bits, so the size cannot overflow. "1a;x=1" is cut to "1a"
    // and gives 1 * 16 + 10 = 26.
    if (digits.empty() || digits.size() > 15) return false;
    size = 0;
    for (char c : digits) {
        int value = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
        if (value < 0) return false;
        size = size * 16 + static_cast<std::uint64_t>(value);
    }
    return true;
}

LTaskResult ReadLine(LWaitable& observer, LNetStream& stream, std::string& line, std::int64_t timeoutMs) {
    line.clear();
    return LNetReadLine(observer, stream, line, kNetMaxLineLength, LNetLineOverflow::Fail, timeoutMs);
}

// Reads exactly n bytes, handing each piece to the sink as it arrives (at
// most a block at a time).
LTaskResult ReadCounted(LWaitable& observer, LNetStream& stream, std::uint64_t n, const LHttpBodySink& sink,
                        std::vector<char>& block, std::int64_t timeoutMs, std::uint64_t& total,
                        const std::function<void(std::uint64_t)>& progress) {
    while (n > 0) {
        if (observer.IsSignalled()) return LTaskResult::Cancelled;
        // Never asks for more than is left, so the bytes after the counted part, such as the line
        // end behind a chunk, stay in the stream. With 100,000 bytes to read and a block of
        // 65,536, a full first piece leaves a request for 34,464.
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(n, block.size()));
        std::size_t got = 0;
        LTaskResult result = stream.Receive(observer, block.data(), want, got, timeoutMs);
        if (result != LTaskResult::Done) return result;
        if (!sink(block.data(), got)) return LTaskResult::Failed;
        // A receive may bring less than was asked for, so the count goes down by what came.
        n -= got;
        total += got;
        if (progress) progress(total);
    }
    return LTaskResult::Done;
}

}  // namespace

bool LHttpStatusHasNoBody(int status) { return (status >= 100 && status < 200) || status == 204 || status == 304; }

LTaskResult LHttpReadStatusLine(LWaitable& observer, LNetStream& stream, LHttpReplyHead& head, std::int64_t timeoutMs) {
    std::string line;
    LTaskResult result = ReadLine(observer, stream, line, timeoutMs);
    if (result != LTaskResult::Done) return result;
    // "HTTP/1.1 200 OK": the version, one blank, three digits.
    if (line.size() < 12 || strncasecmp(line.c_str(), "HTTP/", 5) != 0) return LTaskResult::Failed;
    // The three digits must lie inside the line: in "HTTP/1.1 200" the blank is at 8, and 8 + 4
    // equals the size of 12, which just passes.
    std::size_t blank = line.find(' ');
    if (blank == std::string::npos || blank + 4 > line.size()) return LTaskResult::Failed;
    int status = 0;
    for (std::size_t i = blank + 1; i < blank + 4; ++i) {
        if (line[i] < '0' || line[i] > '9') return LTaskResult::Failed;
        status = status * 10 + (line[i] - '0');
    }
    // The digits must end the line or be followed by a blank, so "2000" is not taken for 200.
    if (blank + 4 < line.size() && line[blank + 4] != ' ') return LTaskResult::Failed;
    head.status = status;
    return LTaskResult::Done;
}

LTaskResult LHttpReadHeaders(LWaitable& observer, LNetStream& stream, LHttpReplyHead& head, std::int64_t timeoutMs) {
    for (int count = 0;; ++count) {
        // The test lets 257 lines through: 256 header lines and the empty line that ends them.
        if (count > kHttpMaxHeaderLines) return LTaskResult::Failed;
        std::string line;
        LTaskResult result = ReadLine(observer, stream, line, timeoutMs);
        if (result != LTaskResult::Done) return result;
        if (line.empty()) return LTaskResult::Done;
        if (StartsWithNoCase(line, "Content-Length:")) {
            std::uint64_t length = 0;
            if (!ParseDecimal(TrimmedValue(line, 15), length)) return LTaskResult::Failed;
            // A repeated Content-Length is accepted when it names the same number. Two different
            // ones would leave the end of the body in doubt.
            if (head.hasLength && head.length != length) return LTaskResult::Failed;
            head.hasLength = true;
            head.length = length;
        } else if (StartsWithNoCase(line, "Transfer-Encoding:")) {
            // Every coding named must be one we undo: "gzip, chunked" is
            // a gzip body in chunks, which would be taken as it is.
            const std::string value = TrimmedValue(line, 18);
            // Takes the codings one by one. In "identity, chunked" (17 characters) the first ends
            // at the comma at 8, the second runs to 17, and start becomes 18, which ends the loop.
            // Because head.chunked outlives the line, a further coding in a second
            // Transfer-Encoding line fails too.
            for (std::size_t start = 0; start <= value.size();) {
                std::size_t comma = value.find(',', start);
                if (comma == std::string::npos) comma = value.size();
                const std::string coding = TrimmedValue(value.substr(start, comma - start), 0);
                start = comma + 1;
                if (coding.empty()) continue;
                if (head.chunked) return LTaskResult::Failed;  // chunked is always the last coding
                if (strcasecmp(coding.c_str(), "chunked") == 0) {
                    head.chunked = true;
                } else if (strcasecmp(coding.c_str(), "identity") != 0) {
                    return LTaskResult::Failed;  // a coding we cannot undo
                }
            }
        } else if (StartsWithNoCase(line, "Location:")) {
            // When the header is repeated, the last value stays.
            head.location = TrimmedValue(line, 9);
        } else if (StartsWithNoCase(line, "ETag:")) {
            head.etag = TrimmedValue(line, 5);
        }
    }
}

LTaskResult LHttpReadBody(LWaitable& observer, LNetStream& stream, const LHttpReplyHead& head,
                          const LHttpBodySink& sink, std::size_t blockSize, std::int64_t timeoutMs,
                          const std::function<void(std::uint64_t)>& progress) {
    // At least one byte, since with an empty block ReadCounted could ask for nothing and would not
    // get on.
    std::vector<char> block(std::max<std::size_t>(blockSize, 1));
    std::uint64_t total = 0;
    // Tested before the framing, so a 204 or 304 that still names a length does not make the
    // reader wait for bytes.
    if (LHttpStatusHasNoBody(head.status)) return LTaskResult::Done;
    // Chunked goes before Content-Length: when a reply has both, the length is not used.
    if (head.chunked) {
        for (;;) {
            std::string line;
            LTaskResult result = ReadLine(observer, stream, line, timeoutMs);
            if (result != LTaskResult::Done) return result;
            std::uint64_t size = 0;
            if (!ParseChunkSize(line, size)) return LTaskResult::Failed;
            if (size == 0) break;
            result = ReadCounted(observer, stream, size, sink, block, timeoutMs, total, progress);
            if (result != LTaskResult::Done) return result;
            // The line end behind the chunk's data is not part of its size. Anything else there
            // means that size and data disagree, and the next size line could not be found.
            char end[2];
            std::size_t got = 0;
            result = stream.ReceiveExact(observer, end, 2, got, timeoutMs);
            if (result != LTaskResult::Done) return result;
            if (end[0] != '\r' || end[1] != '\n') return LTaskResult::Failed;
        }
        // Trailer lines up to the empty line.
        for (int count = 0;; ++count) {
            // Trailers are held to the same limit as headers; their content is dropped.
            if (count > kHttpMaxHeaderLines) return LTaskResult::Failed;
            std::string line;
            LTaskResult result = ReadLine(observer, stream, line, timeoutMs);
            if (result != LTaskResult::Done) return result;
            if (line.empty()) return LTaskResult::Done;
        }
    }
    if (head.hasLength) return ReadCounted(observer, stream, head.length, sink, block, timeoutMs, total, progress);
    for (;;) {
        if (observer.IsSignalled()) return LTaskResult::Cancelled;
        std::size_t got = 0;
        LNetFailure failure = LNetFailure::None;
        LTaskResult result = stream.Receive(observer, block.data(), block.size(), got, timeoutMs, &failure);
        // The peer's orderly close is the one successful way out of this loop; a time-out or reset
        // goes on to the next line as a failure.
        if (result == LTaskResult::Failed && failure == LNetFailure::Closed) return LTaskResult::Done;
        if (result != LTaskResult::Done) return result;
        if (!sink(block.data(), got)) return LTaskResult::Failed;
        total += got;
        if (progress) progress(total);
    }
}

// The sink keeps a reference, so the string must outlive it.
LHttpBodySink LHttpMemorySink(std::string& body) {
    return [&body](const char* bytes, std::size_t n) {
        // Tested before appending: a refused piece is left out whole, and the string stays within
        // the limit.
        if (body.size() + n > kHttpMaxMemoryBody) return false;
        body.append(bytes, n);
        return true;
    };
}

// The descriptor is only borrowed: the caller keeps it open while the sink is in use and closes it
// afterwards.
LHttpBodySink LHttpFileSink(int fd) {
    return [fd](const char* bytes, std::size_t n) {
        while (n > 0) {
            ssize_t written = write(fd, bytes, n);
            if (written < 0 && errno == EINTR) continue;
            // A result of 0 counts as a failure, as repeating it could loop without end. A partial
            // write is continued with the bytes left over.
            if (written <= 0) return false;
            bytes += written;
            n -= static_cast<std::size_t>(written);
        }
        return true;
    };
}

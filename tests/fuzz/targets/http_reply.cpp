// An HTTP reply as a server sends it (the input after its first byte), read
// with the shared reader: status line, header lines, and the body by
// Content-Length, chunks or the end of the connection. The first byte picks
// the size of the pieces the body is read in.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/threads/LWaitHandler.h"
#include "net/http/LHttpReply.h"
#include "net/http/LNetStream.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const std::size_t kBlockSizes[] = {1, 7, 512, 8192};
    const std::size_t blockSize = kBlockSizes[data[0] % 4];
    tessary::fuzz::SocketPeer peer(data + 1, size - 1);
    int socket = peer.Ours();
    LNetStream stream(socket);
    LWaitHandler wait;
    constexpr std::int64_t kWaitMs = 10000;  // the peer has sent everything: only a fault waits
    LHttpReplyHead head;
    std::string body;
    LTaskResult result = LHttpReadStatusLine(wait, stream, head, kWaitMs);
    if (result == LTaskResult::Done) result = LHttpReadHeaders(wait, stream, head, kWaitMs);
    if (result == LTaskResult::Done && !LHttpStatusHasNoBody(head.status)) {
        std::uint64_t last = 0;
        result = LHttpReadBody(wait, stream, head, LHttpMemorySink(body), blockSize, kWaitMs,
                               [&](std::uint64_t received) {
                                   if (received < last) std::abort();  // progress never goes back
                                   last = received;
                               });
        if (result == LTaskResult::Done && head.hasLength && !head.chunked && body.size() != head.length)
            std::abort();  // a body read whole is as long as it was declared
    }
    if (body.size() > kHttpMaxMemoryBody) std::abort();
    return 0;
}

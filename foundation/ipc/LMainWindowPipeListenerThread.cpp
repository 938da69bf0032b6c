/*
 * Collects one record from a connection, decodes and checks it, and queues the resulting request
 * for the main thread. Each early return drops the connection's request.
 */
#include "foundation/ipc/LMainWindowPipeListenerThread.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/socket.h>
#include <vector>

#include "foundation/ipc/LArgumentRecord.h"
#include "foundation/threads/LMainQueue.h"

void LMainWindowPipeListenerThread::Run() {
    std::vector<unsigned char> record(kLArgumentRecordSize);
    std::size_t received = 0;
    while (received < record.size()) {
        LPollSet set;
        set.Add(descriptor, POLLIN);
        // Only a result of 1 ends the thread here; after any other, recv decides what happened.
        if (WaitForStopOrFdsForever(&set) == 1) return;
        // Only the bytes still missing: whatever follows the record is never read.
        ssize_t n = recv(descriptor, record.data() + received, record.size() - received, 0);
        if (n > 0) {
            received += static_cast<std::size_t>(n);
        } else if (n == 0) {
            return;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return;
        }
        // Also reached after the last byte, so a stop signalled by then keeps a complete record
        // from being queued.
        if (IsSignalled()) return;
    }
    std::vector<std::string> arguments;
    LInstanceRequest request;
    std::string problem;
    if (!LDecodeArgumentRecord(record.data(), &arguments, &problem) ||
        !LParseInstanceRequest(arguments, &request, &problem)) {
        std::fprintf(stderr, "Tessary: ignored a request from another start of the program: %s\n", problem.c_str());
        return;
    }
    // The queued function holds its own reference and its own request, so it needs nothing from
    // this thread object when it runs.
    std::shared_ptr<const LInstanceRequestHandler> handler = context_.handler;
    if (!handler || !*handler) return;
    LPostToMainQueue([handler, request = std::move(request)] { (*handler)(request); });
}

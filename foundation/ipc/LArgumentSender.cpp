/*
 * Hands this start's arguments to the running instance over a socket. The arguments are made
 * absolute, checked as a request and encoded before the first byte goes out, so a refusal sends
 * nothing. The record is then written in as many pieces as the socket takes, under one deadline.
 * LSendArgumentRecord owns the descriptor it is given and closes it on success, refusal and
 * failure alike.
 */
#include "foundation/ipc/LArgumentSender.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/ipc/LArgumentRecord.h"
#include "foundation/ipc/LInstanceRequest.h"
#include "foundation/ipc/LIpcSocket.h"
#include "foundation/files/LPath.h"
#include "foundation/threads/LPollWait.h"

namespace {

constexpr int kSliceMs = 200;
constexpr std::int64_t kBudgetMs = 50000;

// The arguments with relative document paths made absolute; the first (the
// program) and options stay as they are.
bool WithAbsolutePaths(const std::vector<std::string>& arguments, std::vector<std::string>* result,
                       std::string* problem) {
    result->clear();
    LShortString folder;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty argument must pass unchanged: joined to the folder it would become a valid
        // absolute path, while LParseInstanceRequest refuses it as it is.
        if (i == 0 || argument.empty() || argument[0] == '/' || argument[0] == '-') {
            result->push_back(argument);
            continue;
        }
        // The folder is read at the first relative path and reused, so a start without relative
        // paths does not depend on it.
        if (folder.IsEmpty() && !LGetCurrentDirectory(folder)) {
            *problem = "The working folder cannot be read, so \"" + argument + "\" cannot be passed on.";
            return false;
        }
        std::string absolute = folder.c_str();
        // The root folder already ends in a slash: "/" and "a.txt" give "/a.txt", "/home" and
        // "a.txt" give "/home/a.txt".
        if (absolute.back() != '/') absolute += '/';
        result->push_back(absolute + argument);
    }
    return true;
}

}  // namespace

LHandOffResult LSendArgumentRecord(int descriptor, const std::vector<std::string>& arguments, std::string* problem) {
    problem->clear();
    std::vector<std::string> absolute;
    std::vector<unsigned char> record;
    LInstanceRequest request;
    // The order matters: LParseInstanceRequest refuses relative paths, so it must see the
    // converted list.
    if (!WithAbsolutePaths(arguments, &absolute, problem) || !LParseInstanceRequest(absolute, &request, problem) ||
        !LEncodeArgumentRecord(absolute, &record, problem)) {
        close(descriptor);
        return LHandOffResult::Refused;
    }
    // One deadline covers the whole record; progress does not extend it.
    const std::int64_t deadline = LMonotonicMs() + kBudgetMs;
    std::size_t sent = 0;
    LHandOffResult result = LHandOffResult::Sent;
    while (sent < record.size()) {
        ssize_t n = send(descriptor, record.data() + sent, record.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const std::int64_t left = deadline - LMonotonicMs();
            if (left <= 0) {
                result = LHandOffResult::Failed;
                *problem = "The running Tessary did not take the arguments in time.";
                break;
            }
            pollfd entry{descriptor, POLLOUT, 0};
            // With 120 ms left the wait is 120 ms, otherwise at most 200. Its result is not
            // needed, since the next send shows whether there is room.
            LPollRetrying(&entry, 1, static_cast<int>(left < kSliceMs ? left : kSliceMs));
            continue;
        }
        // Part of the record may be out already; the receiving thread drops a record that ends
        // early.
        result = LHandOffResult::Failed;
        *problem = "The connection to the running Tessary broke.";
        break;
    }
    close(descriptor);
    return result;
}

LHandOffResult LSendArgumentsToRunningInstance(const char* channel, const std::vector<std::string>& arguments,
                                               std::string* problem) {
    problem->clear();
    int descriptor = -1;
    if (!IpcConnect(&descriptor, channel)) return LHandOffResult::NoInstance;
    // From here the descriptor belongs to LSendArgumentRecord and must not be closed again.
    return LSendArgumentRecord(descriptor, arguments, problem);
}

#include "foundation/ipc/LPipeServer.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ipc/LIpcSocket.h"
#include "foundation/threads/LOwnedLockFile.h"
#include "foundation/threads/LPollWait.h"

namespace {

constexpr int kBacklog = 5;

// accept errors after which the listener goes on: the connection went away
// before it was taken, or nothing was there after all.
bool IsPassingAcceptError(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED || error == EPROTO;
}

}  // namespace

bool LPipeServer::SetChannel(const char* channel) { return IpcSocketPath(socketPath, channel); }

bool LPipeServer::StartListening(int priority) {
    listening.Reset();
    Start(priority);
    // Until the socket listens, or the thread has ended or never started.
    while (!listening.IsSet() && IsRunning()) {
        pollfd entries[2] = {{listening.ReadFd(), POLLIN, 0}, {finished.ReadFd(), POLLIN, 0}};
        LPollRetrying(entries, 2, 100);
    }
    return listening.IsSet();
}

void LPipeServer::Run() {
    const std::string path = socketPath.c_str();
    sockaddr_un address{};
    socklen_t length = 0;
    if (!LSocketAddress(path.c_str(), &address, &length)) return;

    LOwnedLockFile lock;
    if (lock.Acquire((path + ".lock").c_str()) != LLockFileState::Held) return;

    // A socket left here belongs to a listener that has ended (it would
    // still hold the lock otherwise). Anything else at the path is not ours.
    struct stat old {};
    if (lstat(path.c_str(), &old) == 0) {
        if (!S_ISSOCK(old.st_mode)) return;
        unlink(path.c_str());
    }
    int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server < 0) return;
    if (bind(server, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        close(server);
        return;
    }
    // Bound with the file-creation mask; the private runtime folder keeps
    // everyone else out until the mode is narrowed.
    struct stat bound {};
    if (chmod(path.c_str(), 0600) != 0 || lstat(path.c_str(), &bound) != 0 || listen(server, kBacklog) != 0) {
        close(server);
        unlink(path.c_str());
        return;
    }
    listening.Signal();

    const uid_t self = geteuid();
    for (;;) {
        pollfd entries[2] = {{server, POLLIN, 0}, {stop.ReadFd(), POLLIN, 0}};
        if (LPollRetrying(entries, 2, -1) < 0) break;
        if (entries[1].revents & POLLIN) break;
        if (entries[0].revents & (POLLERR | POLLHUP | POLLNVAL)) break;
        if (!(entries[0].revents & POLLIN)) continue;
        int connection = accept4(server, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0) {
            if (IsPassingAcceptError(errno)) continue;
            break;
        }
        uid_t peer = 0;
        if (!LSocketPeerUser(connection, &peer) || peer != self) {
            std::fprintf(stderr, "Tessary: refused a connection on %s from user %u\n", path.c_str(),
                         static_cast<unsigned>(peer));
            close(connection);
            continue;
        }
        OnAccept(connection);
        if (connection >= 0) close(connection);
    }
    close(server);
    struct stat now {};
    if (lstat(path.c_str(), &now) == 0 && now.st_dev == bound.st_dev && now.st_ino == bound.st_ino) {
        unlink(path.c_str());
    }
    listening.Reset();
    lock.Release(false);
}

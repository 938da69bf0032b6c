/*
 * Turns a channel name into a socket path, the path into a kernel address, and the address into a
 * checked connection. IpcConnect runs the whole chain, and a failure at any step leaves its
 * descriptor at -1.
 */
#include "foundation/ipc/LIpcSocket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LRuntimeFolder.h"

bool IpcSocketPath(LShortString& path, const char* channel) {
    path.Set("");
    // A '/' in the channel would make the name point into another folder.
    if (!channel || !*channel || std::strchr(channel, '/')) return false;
    LShortString folder;
    if (!LGetRuntimeFolder(folder)) return false;
    LShortString candidate;
    if (!candidate.Format("%s/.spipe.%s", folder.c_str(), channel)) return false;
    // The address is built only to learn whether the path fits; the path is handed out after that.
    sockaddr_un address{};
    socklen_t length = 0;
    if (!LSocketAddress(candidate.c_str(), &address, &length)) return false;
    path.Set(candidate.c_str());
    return true;
}

bool LSocketAddress(const char* path, sockaddr_un* address, socklen_t* length) {
    *address = sockaddr_un{};
    *length = 0;
    if (!path || !*path) return false;
    const std::size_t size = std::strlen(path);
    // Room for the terminator is required: with 108 bytes in sun_path, a path of 107 fits and one
    // of 108 does not.
    if (size >= sizeof address->sun_path) return false;
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, path, size + 1);
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + size + 1);
    return true;
}

bool LSocketPeerUser(int descriptor, uid_t* user) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) {
        return false;
    }
    *user = credentials.uid;
    return true;
}

int IpcConnectPath(const char* path) {
    sockaddr_un address{};
    socklen_t length = 0;
    if (!LSocketAddress(path, &address, &length)) return -1;
    struct stat status {};
    if (lstat(path, &status) != 0) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int connected;
    while ((connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), length)) != 0 && errno == EINTR) {
    }
    uid_t peer = 0;
    // The peer's credentials exist only once connected, so the check follows connect and comes
    // before the descriptor is handed out.
    if (connected != 0 || !LSocketPeerUser(fd, &peer) || peer != geteuid()) {
        close(fd);
        return -1;
    }
    // Non-blocking mode is set after connect because a non-blocking connect on a Unix socket fails
    // with EAGAIN when the listener's backlog is full, where a blocking one waits. Reading the
    // flags first preserves the others.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool IpcConnect(int* descriptor, const char* channel) {
    *descriptor = -1;
    LShortString path;
    if (!IpcSocketPath(path, channel)) return false;
    *descriptor = IpcConnectPath(path.c_str());
    return *descriptor >= 0;
}

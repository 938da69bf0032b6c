/*
 * Descriptors move one way here: the constructor fills both, TakeOurs or the destructor disposes
 * of ours, and ClosePeer of the peer's.
 */
#include "tests/support/net/SocketPair.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tessary::test {

SocketPair::SocketPair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) throw std::runtime_error("socketpair");
    ours_ = fds[0];
    peer_ = fds[1];
    // O_NONBLOCK is added to the flags already set, and on this end only, so peer calls still
    // block.
    fcntl(ours_, F_SETFL, fcntl(ours_, F_GETFL) | O_NONBLOCK);
}

SocketPair::~SocketPair() {
    if (ours_ >= 0) close(ours_);
    ClosePeer();
}

int SocketPair::TakeOurs() {
    int fd = ours_;
    // With -1 here the destructor skips the descriptor its new owner will close.
    ours_ = -1;
    return fd;
}

bool SocketPair::Say(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        // send may accept only part, so the loop resumes at done.
        ssize_t n = send(peer_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SocketPair::EndPeerWrites() { shutdown(peer_, SHUT_WR); }

void SocketPair::ClosePeer() {
    if (peer_ >= 0) close(peer_);
    peer_ = -1;
}

std::string SocketPair::ReadAllAtPeer() {
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(peer_, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

}  // namespace tessary::test

#pragma once
// Two connected stream sockets: the code under test reads and writes ours
// (non-blocking, as the network layer's sockets are); the test plays the
// peer with blocking calls.

#include <string>

namespace tessary::test {

class SocketPair {
public:
    SocketPair();
    ~SocketPair();
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;

    int Ours() const { return ours_; }
    // Hands our end to its new owner (an LNetConnection), which closes it.
    int TakeOurs();
    // Writes all the bytes from the peer (blocks while the socket is full).
    bool Say(const std::string& bytes);
    // The peer sends no more: our reads meet the end of the stream.
    void EndPeerWrites();
    void ClosePeer();
    // Everything the peer receives until our end is closed.
    std::string ReadAllAtPeer();

private:
    int ours_ = -1;
    int peer_ = -1;
};

}  // namespace tessary::test

#pragma once
// What the fuzz targets share: a private scratch folder for the input as a
// file, the input cut into several files, a peer that sends the input on a
// socket, and the check that a run wrote nothing where it must not.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tessary::fuzz {

// The private folder of this process, made at first use (in TMPDIR) and
// removed with everything in it at exit. HOME, the XDG folders and TMPDIR
// point into it from then on, so no engine touches the user's files.
const std::string& ScratchFolder();

// Writes the bytes to ScratchFolder()/name (replacing it); answers the path.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);
std::string WriteScratchFile(const std::string& name, std::string_view bytes);

// ScratchFolder()/name as a fresh empty folder (what it held is removed).
std::string FreshScratchFolder(const std::string& name);

// The paths below the folder (relative, '/' separated, links not followed).
std::vector<std::string> TreeEntries(const std::string& folder);

// Stops the run with a message when the scratch folder holds anything but
// the names allowed (its direct entries); the check that an extraction wrote
// nothing beside its destination.
void RequireOnlyScratchEntries(const std::vector<std::string>& allowed);

// Several files in one input: each part but the last is a 4-byte
// little-endian length and that many bytes; the last part is the rest. A
// length past the end makes the rest the last part. At most maxParts parts.
std::vector<std::string_view> SplitParts(const std::uint8_t* data, std::size_t size, std::size_t maxParts);
// The input SplitParts cuts into these parts.
std::string JoinParts(const std::vector<std::string>& parts);

// Sends the bytes on a connected stream socket and then ends its writes, from
// a thread of its own, so replies larger than a socket's buffer arrive too.
// Ours() is the other end (non-blocking, as the network layer's sockets are);
// its owner closes it. The thread is joined when the object goes.
class SocketPeer {
public:
    SocketPeer(const std::uint8_t* data, std::size_t size);
    ~SocketPeer();
    SocketPeer(const SocketPeer&) = delete;
    SocketPeer& operator=(const SocketPeer&) = delete;
    int Ours() const { return ours_; }
    // Hands our end to a new owner, which closes it.
    int TakeOurs();

private:
    int ours_ = -1;
    int peer_ = -1;
    std::vector<std::uint8_t> bytes_;
    std::thread thread_;
};

}  // namespace tessary::fuzz

/*
 * Provides what fuzz targets share: a scratch folder for files, a way to pack several inputs into
 * one byte string, and a socket whose far end plays back given bytes. The scratch folder is made
 * on first use, and the environment then points home, settings, cache and temporary folders into
 * its hidden .home. Writing and listing helpers work below that folder. Failures of the set-up
 * abort the process, since a fuzz run on a half-made input would tell nothing.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LDirectoryIterator.h"

namespace tessary::fuzz {

namespace {

// Returns 0 even if the removal failed, because another value would end the walk and leave the
// rest behind.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    std::remove(path);
    return 0;
}

// FTW_DEPTH visits the contents before their folder, which must be empty to be removed. FTW_PHYS
// does not follow symbolic links, so a link is removed and its target is left alone.
void RemoveTree(const std::string& path) { nftw(path.c_str(), RemoveEntry, 32, FTW_DEPTH | FTW_PHYS); }

struct Scratch {
    std::string path;
    Scratch() {
        // Read before the loop below sets TMPDIR to a folder inside the new one.
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessary-fuzz-XXXXXX";
        // Replaces the X characters in the buffer itself, so pattern holds the real path
        // afterwards.
        if (!mkdtemp(pattern.data())) {
            std::perror("tessary-fuzz: cannot make the scratch folder");
            std::abort();
        }
        path = pattern;
        // The engines' own folders (settings, caches, temporary files) go to
        // a home of their own beside the inputs.
        const std::string home = path + "/.home";
        mkdir(home.c_str(), 0700);
        const char* folders[][2] = {{"HOME", ""},
                                    {"XDG_CONFIG_HOME", "/config"},
                                    {"XDG_CACHE_HOME", "/cache"},
                                    {"XDG_DATA_HOME", "/data"},
                                    {"XDG_RUNTIME_DIR", "/runtime"},
                                    {"TMPDIR", "/tmp"}};
        for (auto& folder : folders) {
            const std::string p = home + folder[1];
            // For HOME the suffix is empty and the folder already exists; that failure is
            // harmless, so the result is not checked.
            mkdir(p.c_str(), 0700);
            setenv(folder[0], p.c_str(), 1);
        }
    }
    ~Scratch() { RemoveTree(path); }
};

// A write may take only part of the bytes, so the loop goes on with the rest. A signal is no
// failure, but a write of zero bytes ends the loop, which could otherwise run forever.
bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Adds paths relative to the first folder, such as "a" and then "a/b". A folder that cannot be
// opened adds no entries of its own.
void CollectTree(const std::string& folder, const std::string& prefix, std::vector<std::string>& out) {
    LDirectoryIteratorAll it;
    if (!it.OpenFolderNoFollow(folder.c_str())) return;
    do {
        if (it.IsDotEntry()) continue;
        const std::string name = it.Name();
        out.push_back(prefix + name);
        struct stat info {};
        const std::string path = folder + "/" + name;
        // lstat looks at the link itself, so a link to a folder is listed but not entered. This
        // keeps the walk inside the tree and out of loops.
        if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) CollectTree(path, prefix + name + "/", out);
    } while (it.Next());
}

}  // namespace

const std::string& ScratchFolder() {
    // Made once, at the first call, and removed at normal exit; an abort skips the destructor and
    // leaves the folder in place. The first call also changes the environment, so it has to come
    // before code that reads those variables.
    static Scratch scratch;
    return scratch.path;
}

std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    return WriteScratchFile(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
    const std::string path = ScratchFolder() + "/" + name;
    // Removes an entry left under this name, so that a symbolic link is replaced and not written
    // through.
    unlink(path.c_str());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The result of close counts too, since a write error may be reported only there.
    if (fd < 0 || !WriteAll(fd, bytes.data(), bytes.size()) || close(fd) != 0) {
        std::perror("tessary-fuzz: cannot write the input file");
        std::abort();
    }
    return path;
}

std::string FreshScratchFolder(const std::string& name) {
    const std::string path = ScratchFolder() + "/" + name;
    // Errors are not seen here, but a folder that is still there makes the mkdir below fail.
    RemoveTree(path);
    if (mkdir(path.c_str(), 0700) != 0) {
        std::perror("tessary-fuzz: cannot make a folder");
        std::abort();
    }
    return path;
}

std::vector<std::string> TreeEntries(const std::string& folder) {
    std::vector<std::string> out;
    CollectTree(folder, "", out);
    // Folder order is not fixed, so the list is sorted to make two listings comparable.
    std::sort(out.begin(), out.end());
    return out;
}

void RequireOnlyScratchEntries(const std::vector<std::string>& allowed) {
    std::vector<std::string> allowedNames = allowed;
    allowedNames.push_back(".home");
    LDirectoryIteratorAll it;
    if (!it.OpenFolderNoFollow(ScratchFolder().c_str())) return;
    do {
        if (it.IsDotEntry()) continue;
        const std::string name = it.Name();
        // Only the names at the top of the scratch folder are checked; what lies inside an allowed
        // folder is not looked at.
        if (std::find(allowedNames.begin(), allowedNames.end(), name) == allowedNames.end()) {
            std::fprintf(stderr, "tessary-fuzz: \"%s\" was written beside the destination\n", name.c_str());
            std::abort();
        }
    } while (it.Next());
}

// Each part but the last follows its length, four bytes with the lowest first. With maxParts 3,
// the bytes 2 0 0 0 a b c give "ab" and "c". At least one part is returned, possibly empty, and
// the parts are views into data, which must outlive them.
std::vector<std::string_view> SplitParts(const std::uint8_t* data, std::size_t size, std::size_t maxParts) {
    std::vector<std::string_view> parts;
    const char* at = reinterpret_cast<const char*>(data);
    std::size_t left = size;
    while (parts.size() + 1 < maxParts && left >= 4) {
        const std::uint32_t length = static_cast<std::uint32_t>(data[size - left]) |
                                     static_cast<std::uint32_t>(data[size - left + 1]) << 8 |
                                     static_cast<std::uint32_t>(data[size - left + 2]) << 16 |
                                     static_cast<std::uint32_t>(data[size - left + 3]) << 24;
        // No underflow, as the loop made sure that left is at least 4. A length beyond the
        // remaining bytes ends the splitting, and those four bytes become part of the last piece.
        if (length > left - 4) break;
        parts.emplace_back(at + 4, length);
        at += 4 + length;
        left -= 4 + length;
    }
    parts.emplace_back(at, left);
    return parts;
}

// The reverse of SplitParts when that is called with the same number of parts. The last part gets
// no length, because it runs to the end.
std::string JoinParts(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i + 1 < parts.size()) {
            const std::uint32_t length = static_cast<std::uint32_t>(parts[i].size());
            for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((length >> shift) & 0xFF);
        }
        out += parts[i];
    }
    return out;
}

SocketPeer::SocketPeer(const std::uint8_t* data, std::size_t size) : bytes_(data, data + size) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        std::perror("tessary-fuzz: socketpair");
        std::abort();
    }
    ours_ = fds[0];
    peer_ = fds[1];
    // Only our end is non-blocking, so the code under test can meet a read with nothing there yet.
    // The far end keeps blocking sends, which is why it needs a thread.
    fcntl(ours_, F_SETFL, fcntl(ours_, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] {
        std::size_t sent = 0;
        while (sent < bytes_.size()) {
            // MSG_NOSIGNAL turns a closed reader into an error return; a SIGPIPE would end the
            // whole process.
            ssize_t n = send(peer_, bytes_.data() + sent, bytes_.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // the reader stopped early and closed its end
            sent += static_cast<std::size_t>(n);
        }
        // Lets the reader see the end of the stream after the last byte, while the descriptor
        // stays open for the destructor.
        shutdown(peer_, SHUT_WR);
    });
}

SocketPeer::~SocketPeer() {
    // Our end closing (or shutting down) wakes a send that waits for room.
    if (ours_ >= 0) shutdown(ours_, SHUT_RDWR);
    shutdown(peer_, SHUT_RD);
    // The thread still uses peer_, so it must have ended before that descriptor is closed.
    if (thread_.joinable()) thread_.join();
    if (ours_ >= 0) close(ours_);
    close(peer_);
}

// Hands our end over: the caller now has to close it, and the destructor no longer touches it. Do
// so before this object goes, because the join may wait for a send that only this end can release.
// A second call returns -1.
int SocketPeer::TakeOurs() {
    int fd = ours_;
    ours_ = -1;
    return fd;
}

}  // namespace tessary::fuzz

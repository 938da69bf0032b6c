/*
 * Opens a gzip file through the run-time zlib table and reads it in chunks, turning zlib's error
 * states into texts. The path form of Open hands its descriptor to the other form; after that Read
 * is called until it gives 0 or -1, and Fraction can be asked between reads.
 */
#include "archive/gzip/LGZipStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "archive/gzip/LZlibLibrary.h"
#include "foundation/text/LString.h"

namespace {

constexpr unsigned kInputBuffer = 256 * 1024;

}  // namespace

bool LGZipStream::Open(const char* path, std::string& errorText) {
    const int fd = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        errorText = "The archive cannot be opened (";
        errorText += std::strerror(errno);
        errorText += ").";
        return false;
    }
    return Open(fd, errorText);
}

// Each failure closes fd here; once gzdopen succeeds, gzclose closes it instead.
bool LGZipStream::Open(int fd, std::string& errorText) {
    Close();
    struct stat info {};
    unsigned char magic[2] = {};
    // pread leaves the file offset alone, so zlib still starts at the gzip header.
    const bool isGzip = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && pread(fd, magic, 2, 0) == 2 &&
                        magic[0] == 0x1F && magic[1] == 0x8B;
    if (!isGzip) {
        close(fd);
        errorText = kGZipNotGzipText;
        return false;
    }
    LShortString loadError;
    if (!LEnsureZlibApi(&loadError)) {
        close(fd);
        errorText = loadError.c_str();
        return false;
    }
    LZlibApi& api = TheZlibApi();
    file_ = api.gzdopen(fd, "rb");
    if (file_ == nullptr) {
        close(fd);
        errorText = "There is not enough memory to decompress the file.";
        return false;
    }
    // zlib accepts a new buffer size only before the first read.
    api.gzbuffer(file_, kInputBuffer);
    fileSize_ = static_cast<std::uint64_t>(info.st_size);
    errorText_.clear();
    return true;
}

void LGZipStream::Close() {
    if (file_ != nullptr) TheZlibApi().gzclose(file_);
    file_ = nullptr;
}

long LGZipStream::Read(void* buffer, std::size_t size) {
    if (file_ == nullptr) return -1;
    LZlibApi& api = TheZlibApi();
    // gzread answers an int, so larger requests are capped at INT_MAX and come back short.
    const int got = api.gzread(file_, buffer, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
    int code = Z_OK;
    const char* message = api.gzerror(file_, &code);
    // Z_BUF_ERROR is let through because bytes read before the cut are still delivered; the next
    // call then gets 0 and reports the truncation.
    if (got < 0 || (code != Z_OK && code != Z_BUF_ERROR)) {
        errorText_ = "The compressed data is damaged (";
        errorText_ += message ? message : "";
        errorText_ += ").";
        return -1;
    }
    // gzread reports a cut stream only through gzerror, and still answers
    // the bytes it had.
    if (got == 0 && code == Z_BUF_ERROR) {
        errorText_ = kGZipTruncatedText;
        return -1;
    }
    return got;
}

double LGZipStream::Fraction() const {
    if (file_ == nullptr || fileSize_ == 0) return 1.0;
    const long consumed = TheZlibApi().gzoffset(file_);
    // With 250,000 of 1,000,000 compressed bytes consumed this gives 0.25; a negative gzoffset
    // counts as 0.
    return std::min(1.0, static_cast<double>(consumed > 0 ? consumed : 0) / static_cast<double>(fileSize_));
}

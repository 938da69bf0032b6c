#pragma once
// Reading the data of a gzip file through the zlib table (LZlibLibrary):
// the one reader that the single-file gzip archive and the tar reader share.
//
// The file must be gzip (it starts with 1F 8B): zlib would hand any other
// file back byte for byte. Members written one after the other read as one
// stream. A stream that is cut short or damaged (a wrong check value) is an
// error with a text, never an early end.

#include <cstddef>
#include <cstdint>
#include <string>

#include <zlib.h>

class LGZipStream {
public:
    LGZipStream() = default;
    ~LGZipStream() { Close(); }
    LGZipStream(const LGZipStream&) = delete;
    LGZipStream& operator=(const LGZipStream&) = delete;

    // Opens the file: false with the error text when it cannot be opened,
    // is not gzip, or zlib cannot be loaded.
    bool Open(const char* path, std::string& errorText);
    // Takes an open descriptor of the file (closed with the stream, also on failure).
    bool Open(int fd, std::string& errorText);
    void Close();

    // Reads up to size bytes: the count, 0 at the end of the data, -1 on an
    // error (ErrorText says why).
    long Read(void* buffer, std::size_t size);
    const std::string& ErrorText() const { return errorText_; }
    // How far the reading went through the file (0 to 1), for progress.
    double Fraction() const;
    // The size of the compressed file.
    std::uint64_t FileSize() const { return fileSize_; }

private:
    gzFile file_ = nullptr;
    std::uint64_t fileSize_ = 0;
    std::string errorText_;
};

inline constexpr const char* kGZipNotGzipText = "The file is not in the gzip format.";
inline constexpr const char* kGZipTruncatedText = "The compressed data ends before its end mark: the file is incomplete.";

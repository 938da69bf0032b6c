#pragma once
// The bytes of a tar archive: read from a plain file, or decompressed on the
// fly from a gzip (zlib), xz (liblzma) or bzip2 (libbz2) file. Nothing is
// written to disk on the way.
//
// A compressed stream that is cut short or damaged is an error with a text,
// never a quiet end: the reader must not take a truncated archive for a
// complete one. A file that is not in the format asked for is refused too
// (zlib would otherwise hand its bytes back unchanged).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

enum class LTarCompression { None, Gzip, Bzip2, Xz };

// The compression the first bytes of a file show (at least 6 bytes for xz):
// 1F 8B gzip, "BZh" bzip2, FD "7zXZ" 00 xz, anything else none.
LTarCompression LDetectTarCompression(const unsigned char* first, std::size_t size);

class LTarSource {
public:
    virtual ~LTarSource() = default;

    // Reads up to size bytes: the count read, 0 at the end of the data, -1 on
    // an error (ErrorText says why).
    virtual long Read(void* buffer, std::size_t size) = 0;
    // Passes over count bytes: the count passed over, fewer at the end of the
    // data; -1 on an error. The base reads them.
    virtual std::int64_t Skip(std::uint64_t count);
    // Copies count bytes to the open file `out` at its position, in the
    // kernel where the file systems allow it: the count copied, fewer at the
    // end of the data; -1 when the source cannot copy that way (nothing was
    // taken) or, with errno set, when the copy failed (the write, as a rule).
    // Only a plain file can.
    virtual std::int64_t CopyTo(int out, std::uint64_t count);
    // How far the reading went through the file (0 to 1), for progress.
    virtual double Fraction() const = 0;
    // Once the archive's end is found: a compressed stream is read on to its
    // own end, so that a cut or damaged file is never taken for a complete
    // one (an error then answers false). A plain file answers true.
    virtual bool Finish() { return true; }

    const std::string& ErrorText() const { return errorText_; }

protected:
    std::string errorText_;
};

// Opens the file and the decompression its first bytes call for (or the one
// given). Null with the error text when the file cannot be opened or read,
// or when zlib cannot be loaded for a gzip file.
std::unique_ptr<LTarSource> LOpenTarSource(const char* path, std::string& errorText);
std::unique_ptr<LTarSource> LOpenTarSource(const char* path, LTarCompression compression, std::string& errorText);

// The compression of the file by its first bytes (None when it cannot be read).
LTarCompression LDetectFileCompression(const char* path);

#pragma once
// Shared helpers for the test programs.
//
// Every test program starts with HOME and the XDG folders (config, cache, data,
// runtime) pointing into one fresh private folder, so no test reads or writes
// the developer's own settings, caches or files. TestHome() answers that folder.
// ScopedTempDir makes a fresh folder below it that is removed with the object.

#include <string>

namespace tessary::test {

// The private home folder of this test program (created at start-up, 0700).
const std::string& TestHome();

// A fresh, uniquely named folder removed (without following links) when the
// object goes away.
class ScopedTempDir {
public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes a file with the given bytes, creating nothing else; answers success.
bool WriteFile(const std::string& path, const std::string& bytes);
// Reads a whole file; answers an empty string when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace tessary::test

#pragma once
// Helpers of the par2 tests: archives made by zip at test time, damage done
// to them, and what a folder holds afterwards.

#include <cstdint>
#include <random>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace tessary::test {

inline constexpr const char* kPar2Tool = "/usr/bin/par2";

// Bytes that do not compress, the same for the same seed.
inline std::string NoiseBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// Makes the zip archive folder/name holding one file of noise; with a split
// size ("64k") zip writes it as parts. True when zip succeeded.
inline bool MakeZipArchive(const std::string& folder, const std::string& name, std::size_t size,
                           const std::string& splitSize = std::string()) {
    const std::string data = folder + "/.data-" + std::to_string(size);
    if (!WriteFile(data, NoiseBytes(size, static_cast<unsigned>(size)))) return false;
    std::vector<std::string> argv = {"zip", "-q", "-0", "-j"};
    if (!splitSize.empty()) argv.insert(argv.end(), {"-s", splitSize});
    argv.insert(argv.end(), {"./" + name, data});
    const bool made = RunTool(argv, folder).exitCode == 0;
    std::remove(data.c_str());
    return made;
}

// Inverts the bytes [offset, offset + count) of the file.
inline bool DamageFile(const std::string& path, std::size_t offset, std::size_t count = 1) {
    std::string bytes = ReadFile(path);
    if (offset + count > bytes.size()) return false;
    for (std::size_t i = offset; i < offset + count; ++i) bytes[i] = static_cast<char>(~bytes[i]);
    return WriteFile(path, bytes);
}

// The names in the folder that end in ".par2".
inline std::set<std::string> Par2Files(const std::string& folder) {
    std::set<std::string> names;
    for (const std::string& name : FolderEntries(folder))
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".par2") == 0) names.insert(name);
    return names;
}

// Staging folders ("." names other than the test's own) left in the folder.
inline std::set<std::string> HiddenEntries(const std::string& folder) {
    std::set<std::string> names;
    for (const std::string& name : FolderEntries(folder))
        if (name[0] == '.' && name.rfind(".data-", 0) != 0) names.insert(name);
    return names;
}

}  // namespace tessary::test

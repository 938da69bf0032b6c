#pragma once
// Helpers shared by the 7-Zip tests.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestData.h"
#include "tests/support/ToolRunner.h"

namespace tessary::test {

// One entry of the tool's own technical listing ("7zz l -slt"), read by key.
struct ToolEntry {
    std::uint64_t size = 0;
    bool folder = false;
    bool encrypted = false;
    std::string link;  // "Symbolic Link" (tar)
    bool operator==(const ToolEntry&) const = default;
};

// The entries by path; empty when the tool cannot list the archive (names
// encrypted with another password). The password reaches the tool on its
// command line: the program never does that, the tests may.
inline std::map<std::string, ToolEntry> ToolListing(const std::string& archive, const std::string& password = "") {
    // Without a password a dummy one: the tool must not wait for one.
    std::vector<std::string> argv = {"7zz", "l", "-slt", "-p" + (password.empty() ? "none" : password), archive};
    const std::string output = RunTool(argv).output;
    std::map<std::string, ToolEntry> entries;
    std::size_t position = output.find("\n----------\n");
    if (position == std::string::npos) return entries;
    position += 12;
    std::string path;
    ToolEntry entry;
    auto finish = [&] {
        if (!path.empty()) entries[path] = entry;
        path.clear();
        entry = ToolEntry();
    };
    while (position <= output.size()) {
        std::size_t end = output.find('\n', position);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(position, end - position);
        position = end + 1;
        const std::size_t equals = line.find(" = ");
        if (line.empty()) finish();
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 3);
        if (key == "Path") path = value;
        if (key == "Size" && !value.empty()) entry.size = std::stoull(value);
        if ((key == "Folder" && value == "+") || (key == "Attributes" && value.rfind('D', 0) == 0)) entry.folder = true;
        if (key == "Encrypted") entry.encrypted = value == "+";
        if (key == "Symbolic Link") entry.link = value;
    }
    finish();
    return entries;
}

}  // namespace tessary::test

#pragma once
// Fixtures of the tar tests: a source tree with the names and kinds of
// entries tar archives carry, archives made from it by GNU tar, and the
// reading of an archive's whole entry list.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/tar/LTarReader.h"
#include "formats/tar/LTarSource.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace tessary::test {

// A name component of `length` bytes.
inline std::string Component(char letter, std::size_t length) { return std::string(length, letter); }

// Fills `root` with: a UTF-8 name, a stored name of exactly 100 bytes, a name over 100 bytes (that ustar keeps
// by splitting it into prefix and name), an empty folder, a 0-byte file, a
// symbolic link, a hard link; with `overUstarLimits` also a path over 255
// bytes and a link target over 100 bytes, which only the GNU and pax layouts
// hold. Times are fixed so that listings compare.
inline void MakeSourceTree(const std::string& root, bool overUstarLimits) {
    MakeFolders(root + "/tree/empty");
    MakeFolders(root + "/tree/" + Component('d', 90));
    ASSERT_TRUE(WriteFile(root + "/tree/plain.txt", "plain text\n"));
    ASSERT_TRUE(WriteFile(root + "/tree/zero", ""));
    ASSERT_TRUE(WriteFile(root + "/tree/" + Component('e', 95), "stored name of exactly 100 bytes\n"));
    ASSERT_TRUE(WriteFile(root + "/tree/Grüße – ☃.txt", "utf-8\n"));
    ASSERT_TRUE(WriteFile(root + "/tree/" + Component('d', 90) + "/" + Component('f', 60), "over a hundred\n"));
    ASSERT_EQ(symlink("plain.txt", (root + "/tree/link").c_str()), 0);
    ASSERT_EQ(link((root + "/tree/plain.txt").c_str(), (root + "/tree/hard").c_str()), 0);
    if (overUstarLimits) {
        const std::string deep = root + "/tree/" + Component('a', 120) + "/" + Component('b', 120);
        MakeFolders(deep);
        ASSERT_TRUE(WriteFile(deep + "/" + Component('c', 40), "over 255\n"));
        ASSERT_EQ(symlink(("../" + Component('t', 150)).c_str(), (root + "/tree/longlink").c_str()), 0);
    }
    ASSERT_EQ(RunTool({"touch", "-h", "-d", "2021-06-01 12:00:00", "--", root + "/tree"}).exitCode, 0);
    ASSERT_EQ(RunTool({"find", root + "/tree", "-exec", "touch", "-h", "-d", "2021-06-01 12:00:00", "{}", "+"})
                  .exitCode,
              0);
}

// Runs GNU tar in `folder` and expects success.
inline void Tar(const std::vector<std::string>& arguments, const std::string& folder) {
    std::vector<std::string> argv{"tar"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ToolRun run = RunTool(argv, folder);
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
}

// The lines of a tool's output.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Rewrites a header field of the tar bytes (the header at `header`) and
// puts the header's checksum right again.
inline void PatchTarHeader(std::string& tar, std::size_t header, std::size_t offset, const std::string& value) {
    tar.replace(header + offset, value.size(), value);
    tar.replace(header + 148, 8, "        ");
    unsigned sum = 0;
    for (std::size_t i = 0; i < 512; ++i) sum += static_cast<unsigned char>(tar[header + i]);
    char field[8];
    std::snprintf(field, sizeof field, "%06o", sum);
    tar.replace(header + 148, 7, std::string(field, 6) + '\0');
}

struct TarReading {
    std::vector<LTarEntry> entries;
    LTarReader::Step last = LTarReader::Step::Failed;
    std::string errorText;
};

// Reads every entry of the archive, passing over all data (or reading it,
// when asked, into `contents`, one string per entry).
inline TarReading ReadTar(const std::string& path, std::vector<std::string>* contents = nullptr) {
    TarReading reading;
    std::unique_ptr<LTarSource> source = LOpenTarSource(path.c_str(), reading.errorText);
    if (!source) return reading;
    LTarReader reader(*source);
    LTarEntry entry;
    while ((reading.last = reader.Next(entry)) == LTarReader::Step::Entry) {
        reading.entries.push_back(entry);
        if (contents != nullptr) {
            std::string data;
            if (!reader.ReadData([&](const std::uint8_t* bytes, std::size_t size) {
                    data.append(reinterpret_cast<const char*>(bytes), size);
                    return true;
                })) {
                reading.last = LTarReader::Step::Failed;
                break;
            }
            contents->push_back(data);
        }
    }
    reading.errorText = reader.ErrorText();
    return reading;
}

}  // namespace tessary::test

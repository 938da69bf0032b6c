#pragma once
// Helpers shared by the disc image tests: the source tree images are made
// from, runs of the real image tools, small edits of image bytes, and the
// tree a reader built, as text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "formats/iso/LImageNode.h"
#include "tests/formats/sevenzip/SevenZipTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace tessary::test {

constexpr const char* kLongName =
    "a long file name of more than sixty-four characters, which Joliet cuts and level 1 cannot hold.txt";
constexpr const char* kDeepFolder = "d1/d2/d3/d4/d5/d6/d7/d8/d9/d10";

// The tree every tool-made image is made from: long names, nesting ten
// folders deep, UTF-8 names (a Cyrillic Ya, letters with accents), a 0-byte
// file, an empty folder, files of exactly two sectors and of several
// sectors and a bit, and two names that differ only in case.
inline void MakeSourceTree(const std::string& root) {
    MakeFolders(root + "/" + kDeepFolder);
    MakeFolders(root + "/empty folder");
    MakeFolders(root + "/docs");
    WriteFile(root + "/" + kDeepFolder + "/deep.txt", "at the bottom\n");
    WriteFile(root + "/" + kLongName, "long\n");
    WriteFile(root + "/caf\xC3\xA9 \xD0\xAF \xC3\xBC.txt", "utf-8\n");
    WriteFile(root + "/empty", "");
    WriteFile(root + "/two-sectors.bin", Noise(4096, 7));
    WriteFile(root + "/docs/several-sectors.bin", Noise(3 * 2048 + 123, 8));
    WriteFile(root + "/docs/Readme.txt", "upper\n");
    WriteFile(root + "/docs/readme.txt", "lower\n");
    WriteFile(root + "/d1/a name with a semicolon;1.txt", "semicolon\n");
}

// Runs a tool that must succeed.
inline void RunOrFail(const std::vector<std::string>& argv, const std::string& folder = std::string()) {
    const ToolRun run = RunTool(argv, folder);
    ASSERT_EQ(run.exitCode, 0) << argv[0] << ": " << run.output << run.errorOutput;
}

// Every path of the tree below the root, folders ending in '/'.
inline std::set<std::string> TreePaths(const LImageNode& root) {
    std::set<std::string> paths;
    std::vector<const LImageNode*> stack{&root};
    while (!stack.empty()) {
        const LImageNode* node = stack.back();
        stack.pop_back();
        for (const auto& [name, child] : node->Children()) {
            paths.insert(child->PathBelowRoot() + (child->isFolder ? "/" : ""));
            stack.push_back(child.get());
        }
    }
    return paths;
}

// The paths bsdtar lists for an archive, folders ending in '/'.
inline std::set<std::string> BsdtarPaths(const std::string& archive) {
    const ToolRun run = RunTool({"bsdtar", "-tvf", archive});
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    std::set<std::string> paths;
    std::size_t start = 0;
    while (start < run.output.size()) {
        std::size_t end = run.output.find('\n', start);
        if (end == std::string::npos) end = run.output.size();
        const std::string line = run.output.substr(start, end - start);
        start = end + 1;
        // "drwxr-xr-x  2 0 0 2048 Dec 12  2026 name": the name follows the ninth column.
        std::size_t at = 0;
        for (int column = 0; column < 8 && at != std::string::npos; ++column) {
            at = line.find_first_not_of(' ', line.find(' ', at));
        }
        if (at == std::string::npos) continue;
        std::string name = line.substr(at);
        const std::size_t arrow = name.find(" -> ");
        if (line[0] == 'l' && arrow != std::string::npos) name.erase(arrow);
        if (name == ".") continue;
        paths.insert(name + (line[0] == 'd' ? "/" : ""));
    }
    return paths;
}

// The paths `7zz l -slt` lists, folders ending in '/'.
inline std::set<std::string> SevenZipPaths(const std::string& archive, const std::string& type = std::string()) {
    std::vector<std::string> argv{"7zz", "l", "-slt", "-ba"};
    if (!type.empty()) argv.push_back("-t" + type);
    argv.push_back(archive);
    const ToolRun run = RunTool(argv);
    std::set<std::string> paths;
    std::string path;
    std::size_t start = 0;
    while (start < run.output.size()) {
        std::size_t end = run.output.find('\n', start);
        if (end == std::string::npos) end = run.output.size();
        const std::string line = run.output.substr(start, end - start);
        start = end + 1;
        if (line.rfind("Path = ", 0) == 0) path = line.substr(7);
        if (line.rfind("Folder = ", 0) == 0) paths.insert(path + (line == "Folder = +" ? "/" : ""));
    }
    return paths;
}

// `diff -r` of two folders: empty when they hold the same files.
inline std::string DiffTrees(const std::string& a, const std::string& b) {
    const ToolRun run = RunTool({"diff", "-r", a, b});
    return run.exitCode == 0 ? std::string() : run.output + run.errorOutput + " ";
}

// ---- Images made by the tools ----

enum class ImageFormat { RockRidge, Joliet, Plain, Udf, HfsPlus };

struct ToolImage {
    const char* label;
    std::vector<std::string> makeArgs;  // before "-o IMAGE SOURCE"
    ImageFormat format;
};

inline const std::vector<ToolImage>& ToolImageKinds() {
    static const std::vector<ToolImage> kinds = {
        {"genisoimage -J -R", {"genisoimage", "-quiet", "-J", "-joliet-long", "-R"}, ImageFormat::RockRidge},
        {"xorriso -J -R", {"xorriso", "-as", "mkisofs", "-quiet", "-J", "-R"}, ImageFormat::RockRidge},
        {"genisoimage -J", {"genisoimage", "-quiet", "-J", "-joliet-long"}, ImageFormat::Joliet},
        {"genisoimage level 1", {"genisoimage", "-quiet", "-D"}, ImageFormat::Plain},
        {"genisoimage -udf", {"genisoimage", "-quiet", "-udf", "-J", "-joliet-long", "-R"}, ImageFormat::Udf},
        {"xorriso -hfsplus", {"xorriso", "-as", "mkisofs", "-quiet", "-hfsplus", "-V", "VOL"}, ImageFormat::HfsPlus},
    };
    return kinds;
}

// The HFS+ volume of an xorriso hybrid image: from its Apple partition
// map entry to the end of the image.
inline std::string CutHfsPlusVolume(const std::string& hybrid) {
    const ToolRun run = RunTool({"7zz", "l", "-slt", "-tAPM", hybrid});
    const std::size_t name = run.output.find("Path = HFSPLUS_Hybrid.hfs");
    const std::size_t offset = run.output.find("Offset = ", name);
    EXPECT_NE(name, std::string::npos) << run.output;
    if (name == std::string::npos || offset == std::string::npos) return std::string();
    return ReadFile(hybrid).substr(std::stoull(run.output.substr(offset + 9)));
}

// The image of the source tree made by the tool, as folder/<label>.img
// (made once).
inline std::string MakeToolImage(const ToolImage& kind, const std::string& source, const std::string& folder) {
    const std::string path = folder + "/" + kind.label + ".img";
    if (PathExists(path)) return path;
    std::vector<std::string> argv = kind.makeArgs;
    const std::string made = kind.format == ImageFormat::HfsPlus ? path + ".hybrid" : path;
    argv.insert(argv.end(), {"-o", made, source});
    RunOrFail(argv);
    if (kind.format == ImageFormat::HfsPlus) WriteFile(path, CutHfsPlusVolume(made));
    return path;
}

inline const ToolImage& ToolImageKind(ImageFormat format, const char* label = nullptr) {
    for (const ToolImage& kind : ToolImageKinds())
        if (kind.format == format && (label == nullptr || std::string(label) == kind.label)) return kind;
    return ToolImageKinds().front();
}

// ---- Bytes of images ----

// The bytes a node's extents give, taken from the image's bytes.
inline std::string NodeBytes(const std::string& image, const LImageNode& node) {
    std::string bytes;
    for (const LImageExtent& extent : node.extents) {
        bytes += extent.zeros ? std::string(extent.length, '\0') : image.substr(extent.position, extent.length);
    }
    return bytes;
}

inline void PutLe16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value);
    bytes[at + 1] = static_cast<char>(value >> 8);
}
inline void PutLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}
inline void PutLe64(std::string& bytes, std::size_t at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}
// ISO 9660 "both-endian" fields: little-endian, then big-endian.
inline void PutBoth32(std::string& bytes, std::size_t at, std::uint32_t value) {
    PutLe32(bytes, at, value);
    for (int i = 0; i < 4; ++i) bytes[at + 4 + i] = static_cast<char>(value >> (24 - 8 * i));
}
inline void PutBe16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value >> 8);
    bytes[at + 1] = static_cast<char>(value);
}
inline void PutBe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}
inline void PutBe64(std::string& bytes, std::size_t at, std::uint64_t value) {
    PutBe32(bytes, at, static_cast<std::uint32_t>(value >> 32));
    PutBe32(bytes, at + 4, static_cast<std::uint32_t>(value));
}
inline std::uint32_t GetLe32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// Where, in the ISO 9660 folder whose records start at the byte position,
// the record with the identifier lies (npos when it is not in the folder's
// first sector).
inline std::size_t FindIsoRecord(const std::string& image, std::size_t folder, const std::string& identifier) {
    for (std::size_t pos = folder; pos < folder + 2048 && image[pos] != 0;) {
        const std::size_t length = static_cast<std::uint8_t>(image[pos]);
        const std::size_t idLength = static_cast<std::uint8_t>(image[pos + 32]);
        if (image.compare(pos + 33, idLength, identifier) == 0 && idLength == identifier.size()) return pos;
        pos += length;
    }
    return std::string::npos;
}

// The byte position of the root folder's records of the primary tree.
inline std::size_t IsoRootFolder(const std::string& image) { return std::size_t(GetLe32(image, 16 * 2048 + 156 + 2)) * 2048; }

}  // namespace tessary::test

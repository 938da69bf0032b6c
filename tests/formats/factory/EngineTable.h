#pragma once
// One archive of the same small tree for every engine, made by the real tools
// (the rar archive by the test generator and the dmg by the UDIF writer:
// nothing here writes those).

#include <functional>
#include <unistd.h>
#include <string>
#include <vector>

#include "tests/formats/dmg/UdifGenerator.h"
#include "tests/formats/rar/RarFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace tessary::test {

// The tree every archive holds.
inline void MakeTree(const std::string& root) {
    MakeFolders(root + "/docs/sub");
    MakeFolders(root + "/other");
    ASSERT_TRUE(WriteFile(root + "/docs/a.txt", "alpha\n"));
    ASSERT_TRUE(WriteFile(root + "/docs/sub/b.txt", "beta\n"));
    ASSERT_TRUE(WriteFile(root + "/other/c.txt", "gamma\n"));
    ASSERT_TRUE(WriteFile(root + "/top.txt", "top\n"));
}

inline bool Made(const std::vector<std::string>& argv, const std::string& folder) { return RunTool(argv, folder).exitCode == 0; }

struct Engine {
    const char* label;
    const char* fileName;
    // Makes the archive at the path from the tree in the folder.
    std::function<bool(const std::string& path, const std::string& tree)> make;
    bool singleFile = false;  // one item at the top: no base folder holds it
    bool buildLibrary = false;  // reads through the library of the build tree
};

inline const std::vector<Engine>& Engines() {
    static const std::vector<Engine> engines = {
        {"zip", "t.zip", [](auto& path, auto& tree) { return Made({"zip", "-qr", path, "docs", "other", "top.txt"}, tree); }},
        {"tar", "t.tar", [](auto& path, auto& tree) { return Made({"tar", "cf", path, "docs", "other", "top.txt"}, tree); }},
        {"tgz", "t.tgz",
         [](auto& path, auto& tree) { return Made({"tar", "czf", path, "docs", "other", "top.txt"}, tree); }},
        {"7z", "t.7z",
         [](auto& path, auto& tree) { return Made({"7zz", "a", "-bd", path, "docs", "other", "top.txt"}, tree); }},
        {"iso", "t.iso", [](auto& path, auto& tree) { return Made({"genisoimage", "-quiet", "-R", "-o", path, tree}, ""); }},
        {"arj", "t.arj", [](auto& path, auto& tree) { return Made({"arj", "a", "-y", "-r", "-a1", "--", path, "*"}, tree); }},
        {"rar", "t.rar",
         [](auto& path, auto&) {
             std::vector<rar::Entry> entries = {{"docs", ""},          {"docs/a.txt", "alpha\n"},
                                                {"docs/sub", ""},      {"docs/sub/b.txt", "beta\n"},
                                                {"other", ""},         {"other/c.txt", "gamma\n"},
                                                {"top.txt", "top\n"}};
             entries[0].folder = entries[2].folder = entries[4].folder = true;
             return WriteFile(path, rar::Rar5Archive(entries));
         },
         false, true},
        {"gz", "top.txt.gz",
         [](auto& path, auto& tree) { return Made({"sh", "-c", "gzip -c top.txt > \"$0\"", path}, tree); },
         true},
        {"dmg", "t.dmg",
         [](auto& path, auto& tree) {
             const std::string iso = path + ".iso";
             const bool made = Made({"genisoimage", "-quiet", "-R", "-o", iso, tree}, "") &&
                               WriteFile(path, MakeUdif(ReadFile(iso)));
             unlink(iso.c_str());
             return made;
         }},
    };
    return engines;
}

}  // namespace tessary::test

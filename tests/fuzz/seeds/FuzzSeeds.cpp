// tessary-fuzz-seeds FOLDER: writes the starting inputs of every fuzz target
// into FOLDER/<target>/ (the folder is emptied first). Fails when a tool that
// makes seeds fails, so a target never starts from nothing unnoticed.

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "foundation/files/LFolders.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/seeds/Seeds.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace tessary::fuzz {

void SeedFolder::Add(const std::string& target, const std::string& name, const std::string& bytes) {
    const std::string folder = root_ + "/" + target;
    mkdir(folder.c_str(), 0700);
    if (!test::WriteFile(folder + "/" + name, bytes)) Fail("cannot write " + folder + "/" + name);
}

std::string SeedFolder::Work(const std::string& name) const {
    const std::string folder = ScratchFolder() + "/" + name;
    test::MakeFolders(folder);
    return folder;
}

std::string SeedFolder::Run(const std::vector<std::string>& argv, const std::string& folder) {
    const test::ToolRun run = test::RunTool(argv, folder);
    if (run.exitCode != 0) {
        std::string line;
        for (const std::string& word : argv) line += word + " ";
        Fail(line + "answered " + std::to_string(run.exitCode) + ": " + run.errorOutput);
    }
    return run.output;
}

std::string SeedFolder::RunAnyway(const std::vector<std::string>& argv, const std::string& folder) {
    return test::RunTool(argv, folder).output;
}

void SeedFolder::Fail(const std::string& what) {
    std::fprintf(stderr, "tessary-fuzz-seeds: %s\n", what.c_str());
    ++failures_;
}

}  // namespace tessary::fuzz

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessary-fuzz-seeds FOLDER\n");
        return 2;
    }
    const std::string root = argv[1];
    tessary::fuzz::ScratchFolder();  // HOME, XDG and TMPDIR move into it first
    LDeleteFolderTree(root.c_str());
    tessary::test::MakeFolders(root);
    tessary::fuzz::SeedFolder seeds(root);
    tessary::fuzz::MakeZipSeeds(seeds);
    tessary::fuzz::MakeTarSeeds(seeds);
    tessary::fuzz::MakeImageSeeds(seeds);
    tessary::fuzz::MakeToolOutputSeeds(seeds);
    tessary::fuzz::MakeTextSeeds(seeds);
    tessary::fuzz::MakeNetSeeds(seeds);
    tessary::fuzz::MakeArchiveToolSeeds(seeds);
    return seeds.Failures() == 0 ? 0 : 1;
}

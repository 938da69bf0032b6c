#pragma once
// The seed maker's parts: each writes the starting inputs of some fuzz
// targets, made by the real tools (zip, tar, the image makers, 7zz, par2, arj,
// python3) or by the program's own writers, into <folder>/<target>/.

#include <string>
#include <vector>

namespace tessary::fuzz {

class SeedFolder {
public:
    explicit SeedFolder(std::string root) : root_(std::move(root)) {}
    // Writes one seed of the target.
    void Add(const std::string& target, const std::string& name, const std::string& bytes);
    // A private work folder for the tools (below the root, removed at exit).
    std::string Work(const std::string& name) const;
    // The tool's standard output; a tool that fails is reported and counted.
    std::string Run(const std::vector<std::string>& argv, const std::string& folder = std::string());
    // Like Run, for a tool whose failure is the point: its output whatever it answers.
    std::string RunAnyway(const std::vector<std::string>& argv, const std::string& folder = std::string());
    int Failures() const { return failures_; }
    void Fail(const std::string& what);
    const std::string& Root() const { return root_; }

private:
    std::string root_;
    int failures_ = 0;
};

void MakeZipSeeds(SeedFolder& seeds);
void MakeTarSeeds(SeedFolder& seeds);
void MakeImageSeeds(SeedFolder& seeds);
void MakeToolOutputSeeds(SeedFolder& seeds);
void MakeTextSeeds(SeedFolder& seeds);
void MakeNetSeeds(SeedFolder& seeds);
void MakeArchiveToolSeeds(SeedFolder& seeds);

}  // namespace tessary::fuzz

/*
 * Copies a program installation between prefixes and reads or writes the small text files that
 * belong to it. LCopyProgramIntoPrefix works in two passes: the first copies each item into a
 * temporary folder made for its target and writes the version text into the staged share folder,
 * the second commits the staged items in the same order. LWriteTextFileReplacing writes that
 * version file, and LReadPrefixVersion reads it back from a prefix.
 */
#include "services/core/LPrefixCopy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/files/LFileCopy.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LSiblingFolder.h"
#include "services/core/LProductVersion.h"
#include "services/core/LRelatedPrograms.h"

namespace {

// The items that make the program's installation in a prefix.
constexpr const char* kProgramItems[] = {"bin/tessary", "lib/tessary", "share/tessary"};
constexpr const char* kVersionFile = "share/tessary/version";

// Uses lstat, so a symbolic link counts as present even when what it points to is gone.
bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

bool LWriteTextFileReplacing(const std::string& path, const std::string& text, mode_t mode) {
    LReplacementFile file;
    if (!file.Create(path.c_str(), mode)) return false;
    file.SetMode(mode);
    std::size_t done = 0;
    // write may take only part of the text, so the loop goes on from done. An interrupted call is
    // repeated; any other failure returns before Commit.
    while (done < text.size()) {
        const ssize_t written = write(file.Descriptor(), text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return file.Commit();
}

bool LReadPrefixVersion(const char* prefix, LShortString& version) {
    version.Set("");
    const std::string path = std::string(prefix) + "/" + kVersionFile;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char text[32] = {};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[got] = 0;
    // Only the first line counts: "12.00\n" is read as "12.00". An empty first line makes the
    // result false.
    text[std::strcspn(text, "\r\n")] = 0;
    return version.Set(text) && text[0] != 0;
}

bool LCopyProgramIntoPrefix(const char* from, const char* to) {
    if (from == nullptr || to == nullptr || !LFolderExists(from)) return false;
    // Every item is copied beside its place first.
    std::vector<std::unique_ptr<LSiblingTemporaryFolder>> staging;
    std::vector<std::string> staged, targets;
    for (const char* item : kProgramItems) {
        const std::string source = std::string(from) + "/" + item;
        const std::string target = std::string(to) + "/" + item;
        if (!Exists(source)) {
            // Only the program file is required; a source without lib/tessary or share/tessary is
            // still copied, and those targets are left alone.
            if (std::strcmp(item, "bin/tessary") == 0) return false;
            continue;
        }
        const std::string folder = target.substr(0, target.rfind('/'));
        if (!LEnsureFolder(folder.c_str(), 0755)) return false;
        auto room = std::make_unique<LSiblingTemporaryFolder>();
        if (!room->Create(target.c_str())) return false;
        const std::string copy = std::string(room->Path()) + "/" + target.substr(target.rfind('/') + 1);
        const bool copied = LFolderExists(source.c_str()) ? LCopyFolderTree(source.c_str(), copy.c_str())
                                                     : LCopyFileReplacing(source.c_str(), copy.c_str());
        if (!copied) return false;
        // The version is written into the staged copy, over whatever the source recorded, so it
        // arrives together with its folder.
        if (std::strcmp(item, "share/tessary") == 0 &&
            !LWriteTextFileReplacing(copy + "/version", std::string(kTessaryVersionText) + "\n", 0644)) {
            return false;
        }
        chmod(copy.c_str(), 0755);
        staged.push_back(copy);
        targets.push_back(target);
        // Keeps the temporary folder alive past this pass, because the commit loop still takes the
        // copy out of it.
        staging.push_back(std::move(room));
    }
    // Then each takes its place in one step.
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (LCommitStagedFile(staged[i].c_str(), targets[i].c_str()) != LStagedCommit::Done) return false;
    }
    return true;
}

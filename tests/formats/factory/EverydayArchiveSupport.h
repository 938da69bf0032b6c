#pragma once
// Helpers of the tests that run archives made by the everyday tools through
// the archive factory, as the window and the command words open them.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "archive/LArchiveBase.h"
#include "archive/LArchiveItem.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LPath.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace tessary::test {

// The archive object the factory makes for the path, its path set; null
// (with a failure recorded) when the factory's object is not ready.
inline std::unique_ptr<LArchiveBase> OpenThroughFactory(const std::string& path) {
    LShortString extension;
    PathGetExtension(extension, path.c_str());
    std::string ext = extension.c_str();
    if (path.size() >= 7 && path.compare(path.size() - 7, 7, ".tar.gz") == 0) ext = ".tar.gz";
    std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(ext.c_str(), path.c_str()));
    if (archive == nullptr || !archive->ready) {
        ADD_FAILURE() << "no archive object for " << path << ": " << (archive ? archive->errorText.c_str() : "");
        return nullptr;
    }
    EXPECT_TRUE(archive->SetArchivePath(path.c_str()));
    return archive;
}

// The full names of the listed items ("folder/name", folders ending in '/').
inline std::set<std::string> ListedNames(const LArchiveBase& archive) {
    std::set<std::string> names;
    for (const LArchiveItem* item = archive.items; item != nullptr; item = item->next) {
        std::string full = item->folder.IsEmpty() ? std::string() : std::string(item->folder.c_str()) + "/";
        full += item->name.c_str();
        if (item->isFolder) full += "/";
        names.insert(full);
    }
    return names;
}

// The listed item of that full name (as ListedNames gives it), or null.
inline const LArchiveItem* FindListed(const LArchiveBase& archive, const std::string& full) {
    for (const LArchiveItem* item = archive.items; item != nullptr; item = item->next) {
        std::string name = item->folder.IsEmpty() ? std::string() : std::string(item->folder.c_str()) + "/";
        name += item->name.c_str();
        if (item->isFolder) name += "/";
        if (name == full) return item;
    }
    return nullptr;
}

// A one-item list holding a copy of the item, freed with the object.
struct OneItem {
    LArchiveItem* head = nullptr;
    explicit OneItem(const LArchiveItem& item) : head(new LArchiveItem(item)) {}
    OneItem(const std::string& folder, const std::string& name, bool isFolder = false) : head(new LArchiveItem()) {
        head->folder.Set(std::string_view(folder));
        head->name.Set(std::string_view(name));
        head->isFolder = isFolder;
    }
    OneItem(const OneItem&) = delete;
    OneItem& operator=(const OneItem&) = delete;
    ~OneItem() { delete head; }
};

// `unzip -t` and `7zz t` both accept the archive.
inline void ExpectPeersAcceptZip(const std::string& path) {
    ToolRun unzip = RunTool({"unzip", "-tqq", path});
    EXPECT_EQ(unzip.exitCode, 0) << "unzip -t: " << unzip.output << unzip.errorOutput;
    ToolRun sevenZip = RunTool({"7zz", "t", "-bd", path});
    EXPECT_EQ(sevenZip.exitCode, 0) << "7zz t: " << sevenZip.output << sevenZip.errorOutput;
    EXPECT_EQ(sevenZip.output.find("Headers Error"), std::string::npos) << sevenZip.output;
}

}  // namespace tessary::test

// The desktop entry names the program as an archive manager and claims a
// MIME type for every extension the archive factory opens, as the system's
// own MIME database (shared-mime-info) names them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <strings.h>

#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

std::map<std::string, std::string> ReadDesktopEntry() {
    std::map<std::string, std::string> keys;
    std::istringstream lines(ReadFile(TESSARY_DESKTOP_ENTRY));
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && line[0] != '[' && line[0] != '#') {
            keys[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return keys;
}

std::set<std::string> SplitList(const std::string& list) {
    std::set<std::string> items;
    std::istringstream parts(list);
    std::string item;
    while (std::getline(parts, item, ';')) {
        if (!item.empty()) items.insert(item);
    }
    return items;
}

// The system's MIME database: which types a file name pattern belongs to,
// and the canonical name of an alias.
class MimeDatabase {
public:
    MimeDatabase() {
        std::istringstream globs(ReadFile("/usr/share/mime/globs2"));
        std::string line;
        while (std::getline(globs, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string weight, type, glob;
            std::getline(fields, weight, ':');
            std::getline(fields, type, ':');
            std::getline(fields, glob, ':');
            if (glob.size() > 2 && glob.compare(0, 2, "*.") == 0) globs_.emplace_back(glob.substr(1), type);
        }
        std::istringstream aliases(ReadFile("/usr/share/mime/aliases"));
        while (std::getline(aliases, line)) {
            const std::size_t blank = line.find(' ');
            if (blank != std::string::npos) canonical_[line.substr(0, blank)] = line.substr(blank + 1);
        }
    }
    bool Loaded() const { return !globs_.empty(); }
    std::set<std::string> TypesOf(const std::string& extension) const {
        std::set<std::string> types;
        for (const auto& [suffix, type] : globs_) {
            if (strcasecmp(suffix.c_str(), extension.c_str()) == 0) types.insert(Canonical(type));
        }
        return types;
    }
    std::string Canonical(const std::string& type) const {
        const auto found = canonical_.find(type);
        return found == canonical_.end() ? type : found->second;
    }

private:
    std::vector<std::pair<std::string, std::string>> globs_;
    std::map<std::string, std::string> canonical_;
};

TEST(DesktopEntry, NamesTheProgramAsAnArchiveManager) {
    const auto keys = ReadDesktopEntry();
    EXPECT_EQ(keys.at("Type"), "Application");
    EXPECT_EQ(keys.at("Name"), "Tessary");
    EXPECT_EQ(keys.at("GenericName"), "Archive Manager");
    EXPECT_EQ(keys.at("Categories"), "Utility;Archiving;Compression;");
    EXPECT_EQ(keys.at("Exec"), "tessary %F");
    EXPECT_EQ(keys.at("Icon"), "tessary");
}

TEST(DesktopEntry, ClaimsATypeForEveryExtensionTheFactoryOpens) {
    const MimeDatabase database;
    ASSERT_TRUE(database.Loaded()) << "the shared-mime-info database is missing";
    std::set<std::string> claimed;
    for (const std::string& type : SplitList(ReadDesktopEntry().at("MimeType"))) claimed.insert(database.Canonical(type));

    // The factory's tables, and the extensions it sends to a class of its own.
    std::set<std::string> extensions;
    for (const LArchiveTypeRow& row : ArchiveTypeTable) extensions.insert(row.extension);
    for (const char* extension : k7ZipExtensions) extensions.insert(extension);
    for (const char* extension : {".rar", ".dmg", ".tgz", ".tar.gz", ".gz", ".xz", ".txz", ".wim", ".cab", ".arj",
                                  ".iso", ".img"}) {
        std::unique_ptr<LArchiveBase> archive(CreateArchiveForExtension(extension, "/a/archive.x"));
        EXPECT_STRNE(archive->GetClassName(), "LZipArchive") << extension << " is no longer routed by the factory";
        extensions.insert(extension);
    }
    // Tarballs in bz2 and xz streams go to the 7-Zip tool by their last extension.
    extensions.insert(".tar.bz2");
    extensions.insert(".tar.xz");

    // Extensions the MIME database gives no type: nothing can claim them.
    const std::set<std::string> untyped = {".bkz", ".nco", ".zab", ".gzip"};
    // Table rows the zip class cannot read (lha and compress streams): the
    // program must not offer itself for them.
    const std::set<std::string> notOpened = {".lzh", ".z"};

    for (const std::string& extension : extensions) {
        SCOPED_TRACE(extension);
        const std::set<std::string> types = database.TypesOf(extension);
        if (untyped.count(extension)) {
            EXPECT_TRUE(types.empty()) << "the MIME database now knows it: claim its type";
            continue;
        }
        ASSERT_FALSE(types.empty());
        bool covered = false;
        for (const std::string& type : types) covered = covered || claimed.count(type);
        EXPECT_EQ(covered, !notOpened.count(extension));
    }
}

}  // namespace

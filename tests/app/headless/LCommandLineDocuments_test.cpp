// Documents on the command line become the documents to open, with absolute
// paths; options and command words stay the command line's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless/LCommandLineDocuments.h"
#include "foundation/files/LPath.h"
#include "foundation/system/LProgramEnvironment.h"

namespace {

// When taken is false, documents stays empty and the whole argument list must survive, program
// name included.
struct Case {
    std::vector<const char*> arguments;
    bool taken;
    std::vector<std::string> documents;  // "./" stands for the working folder
};

TEST(CommandLineDocuments, OnlyDocumentsAreTaken) {
    LShortString folder;
    ASSERT_TRUE(LGetCurrentDirectory(folder));
    const std::string here = std::string(folder.text) + "/";
    // One option or command word keeps the entire line from being taken, even after a path, as in
    // "/data/a.zip" followed by "unzip". The empty expectation for "../up.tar" asks only for a
    // leading '/', leaving open how ".." is resolved.
    const std::vector<Case> cases = {
        {{"tessary", "a.zip", "/data/b c.7z", "../up.tar"}, true, {"./a.zip", "/data/b c.7z", ""}},
        {{"tessary", "/data/one.rar"}, true, {"/data/one.rar"}},
        {{"tessary"}, false, {}},
        {{"tessary", "-zip", "/tmp/list"}, false, {}},
        {{"tessary", "a.zip", "-extract"}, false, {}},
        {{"tessary", "Zip", "-a", "x.zip"}, false, {}},
        {{"tessary", "/data/a.zip", "unzip"}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : "(none)");
        std::vector<char*> argv;
        // The cast only satisfies the char** parameter; these are string literals and must not be
        // written to.
        for (const char* argument : c.arguments) argv.push_back(const_cast<char*>(argument));
        LFilterProgramArguments(static_cast<int>(argv.size()), argv.data());

        std::vector<std::string> documents;
        ASSERT_EQ(LTakeCommandLineDocuments(&documents), c.taken);
        if (!c.taken) {
            EXPECT_TRUE(documents.empty());
            EXPECT_EQ(LProgramArgumentCount(), static_cast<int>(c.arguments.size()));
            continue;
        }
        // Taken documents leave the argument list: the first case goes from four arguments to the
        // program name alone.
        EXPECT_EQ(LProgramArgumentCount(), 1);
        EXPECT_STREQ(LProgramArguments()[0], "tessary");
        // Must stop the test on a mismatch, because the loop indexes both lists by the same i.
        ASSERT_EQ(documents.size(), c.documents.size());
        for (std::size_t i = 0; i < documents.size(); ++i) {
            EXPECT_EQ(documents[i].front(), '/');
            // rfind with position 0 is a prefix test; "./a.zip" then becomes the working folder
            // plus "a.zip".
            if (c.documents[i].rfind("./", 0) == 0) {
                EXPECT_EQ(documents[i], here + c.documents[i].substr(2));
            } else if (!c.documents[i].empty()) {
                EXPECT_EQ(documents[i], c.documents[i]);
            }
        }
    }
    // The arguments are program-wide state, so the last case's are replaced to keep them out of
    // later tests in this process.
    LFilterProgramArguments(0, nullptr);
}

}  // namespace

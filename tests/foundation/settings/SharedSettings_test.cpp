/*
 * Checks the settings that several programs share in one XML file below XDG_DATA_HOME, where a
 * section is an element and a value is a child element with a value attribute. Values are set
 * through the public calls and compared with the exact file text, or the file is put in place as
 * another program might have written it and then read. Changing one value keeps the rest of the
 * file, while writing a whole tree replaces it. The last test starts two writer processes and
 * loads the file again and again while they work.
 */
#include "foundation/settings/SharedSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/process/LToolProcess.h"
#include "foundation/threads/LWaitHandler.h"
#include "foundation/xml/LXmlLoadFile.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace tessary::test;

class SharedSettings : public testing::Test {
protected:
    std::string Folder() const { return dir_ / "data/Tessary/Shared"; }
    std::string File() const { return Folder() + "/SharedSettings.xml"; }

    static std::string Read(const char* section, const char* name, const char* fallback = "<none>") {
        char out[kLShortStringSize];
        SharedSettingsRead(section, name, fallback, out);
        return out;
    }

    ScopedTempDir dir_;
    // Members are built in the order of their declaration, so dir_ has to stand above this one,
    // whose value is made from it.
    ScopedEnv data_{"XDG_DATA_HOME", (dir_ / "data").c_str()};
};

TEST_F(SharedSettings, ValuesAreElementsOfTheirSectionInTheFile) {
    LShortString path;
    ASSERT_TRUE(SharedSettingsPath(path));
    EXPECT_EQ(std::string(path.text), File());
    // Nothing in the test has made the folder, so asking for the path creates it.
    EXPECT_TRUE(IsFolder(Folder()));

    ASSERT_TRUE(SharedSettingsSetValue("Software", "Ref", "abc"));
    ASSERT_TRUE(SharedSettingsSetValue("Distributor", "Name", "X & Y <Z> \"q\" 'a'"));
    ASSERT_TRUE(SharedSettingsSetValue("Software", "IID", "1"));
    // Names are compared with their case here, so this makes a second section beside "Software".
    ASSERT_TRUE(SharedSettingsSetValue("software", "Ref", "other case"));
    // A changed value keeps its place: Ref stays above IID, which was added later.
    ASSERT_TRUE(SharedSettingsSetValue("Software", "Ref", "changed"));
    ASSERT_TRUE(SharedSettingsSetValue("Settings", "Empty", ""));
    // Values stand in double quotes, so the double quote is escaped along with &, < and >, while
    // the apostrophe can stay as it is.
    EXPECT_EQ(ReadFile(File()),
              "<Software>\n"
              "\t<Ref value=\"changed\"/>\n"
              "\t<IID value=\"1\"/>\n"
              "</Software>\n"
              "<Distributor>\n"
              "\t<Name value=\"X &amp; Y &lt;Z&gt; &quot;q&quot; 'a'\"/>\n"
              "</Distributor>\n"
              "<software>\n"
              "\t<Ref value=\"other case\"/>\n"
              "</software>\n"
              "<Settings>\n"
              "\t<Empty value=\"\"/>\n"
              "</Settings>\n");

    struct Case {
        const char *section, *name, *value;
    } cases[] = {
        {"Software", "Ref", "changed"},        {"software", "Ref", "other case"},
        {"Distributor", "Name", "X & Y <Z> \"q\" 'a'"},
        {"Settings", "Empty", ""},             {"Software", "Missing", "<none>"},
        {"Missing", "Ref", "<none>"},          {"SOFTWARE", "Ref", "<none>"},
    };
    // "SOFTWARE" matches neither of the two spellings stored, and an empty value is returned as
    // such instead of the default.
    for (const Case& c : cases) EXPECT_EQ(Read(c.section, c.name), c.value) << c.section << "/" << c.name;
}

TEST_F(SharedSettings, ReadsFilesWrittenByOthersAndKeepsWhatItDoesNotKnow) {
    MakeFolders(Folder());
    // Foreign features are mixed in on purpose: a declaration, a comment, Windows line ends, an
    // unknown attribute and an element without a value.
    ASSERT_TRUE(WriteFile(File(),
                          "<?xml version=\"1.0\"?>\r\n<!-- by another program -->\r\n<Distributor>\r\n"
                          "  <Name value=\"Orvel\" extra=\"1\"/>\r\n  <URL/>\r\n</Distributor>\r\n"));
    EXPECT_EQ(Read("Distributor", "Name"), "Orvel");
    // An element without a value attribute counts as missing, unlike one with value="".
    EXPECT_EQ(Read("Distributor", "URL"), "<none>");
    EXPECT_EQ(SharedSettingsReadInt("Distributor", "URL", 42), 42);

    ASSERT_TRUE(SharedSettingsSetValue("Distributor", "URL", "https://example.invalid/"));
    // The declaration, the comment and the unknown attribute survive the change. Line ends and
    // indentation are not kept but written in the program's own form.
    EXPECT_EQ(ReadFile(File()),
              "<?xml version=\"1.0\"?>\n<!-- by another program -->\n<Distributor>\n"
              "\t<Name extra=\"1\" value=\"Orvel\"/>\n\t<URL value=\"https://example.invalid/\"/>\n</Distributor>\n");

    // Whatever cannot be read gives the default.
    for (const char* broken : {"", "<Distributor><Name", "not xml at all",
                               "</Distributor><Distributor><Name value=\"x\"/></Distributor>"}) {
        // The last text holds a complete Distributor element, but the stray closing tag ahead of
        // it makes the whole file unreadable, so its "x" must not come through.
        ASSERT_TRUE(WriteFile(File(), broken));
        EXPECT_EQ(Read("Distributor", "Name"), "<none>") << broken;
    }
    ASSERT_EQ(unlink(File().c_str()), 0);
    // A null default is allowed and gives an empty string, here for a file that no longer exists.
    EXPECT_EQ(Read("Distributor", "Name", nullptr), "");
}

TEST_F(SharedSettings, IntegersAreDecimalText) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"3", 3}, {"-1", -1}, {" 12", 12}, {"", 7}, {"4x", 4}, {"x", 0}};
    // Reading takes the leading number, so "4x" gives 4 and "x" gives 0. Just the empty text falls
    // back to the default 7.
    for (const Case& c : cases) {
        ASSERT_TRUE(SharedSettingsSetValue("Settings", "RelatedRuns", c.text));
        EXPECT_EQ(SharedSettingsReadInt("Settings", "RelatedRuns", 7), c.value) << c.text;
    }
}

TEST_F(SharedSettings, RefusesWhatItCannotStore) {
    ASSERT_TRUE(SharedSettingsSetValue("Software", "Ref", "kept"));
    const std::string before = ReadFile(File());
    // Section and value names become element names, so a name that is empty or would end, split or
    // change a tag is refused. "!--" would open a comment and "?xml" a declaration.
    const char* badNames[] = {"", "two words", "a/b", "a=b", "a>b", "quote\"d", "amp&", "<x", "!--", "?xml"};
    for (const char* bad : badNames) {
        EXPECT_FALSE(SharedSettingsSetValue(bad, "Ref", "v")) << bad;
        EXPECT_FALSE(SharedSettingsSetValue("Software", bad, "v")) << bad;
    }
    EXPECT_FALSE(SharedSettingsSetValue(nullptr, "Ref", "v"));
    // A refused call must leave the file byte for byte as it was.
    EXPECT_EQ(ReadFile(File()), before);

    // A file that exists but cannot be read is never written over.
    ASSERT_EQ(unlink(File().c_str()), 0);
    // A folder in the file's place cannot be read as a file even by root, whom permission bits
    // would not stop.
    ASSERT_EQ(mkdir(File().c_str(), 0700), 0);
    EXPECT_FALSE(SharedSettingsSetValue("Software", "Ref", "v"));
    EXPECT_TRUE(IsFolder(File()));
}

TEST_F(SharedSettings, WriteReplacesTheWholeFile) {
    ASSERT_TRUE(SharedSettingsSetValue("Old", "Value", "gone"));
    LXmlElement root;
    // The text has two elements side by side and no common root. The parser hangs them below the
    // given root, which itself does not appear in the written file.
    LXmlParser::Reader reader("<New><Value value=\"1\"/></New><Other><V value=\"2\"/></Other>");
    LXmlParser::ParseContent(&root, reader);
    // Nothing is merged with the file on disk, so the section "Old" is gone afterwards.
    ASSERT_TRUE(SharedSettingsWrite(&root));
    EXPECT_EQ(ReadFile(File()), "<New>\n\t<Value value=\"1\"/>\n</New>\n<Other>\n\t<V value=\"2\"/>\n</Other>\n");
    // The lock file stays in the folder, but a temporary file left behind would fail here.
    EXPECT_EQ(FolderEntries(Folder()), (std::set<std::string>{"SharedSettings.xml", "SharedSettings.lock"}));
}

// Two processes set 200 values each at the same time while this one reads the
// file over and over: every value arrives and the file always parses.
TEST_F(SharedSettings, TwoProcessesSettingValuesAtOnceLoseNothing) {
    constexpr int kPerProcess = 200;
    ASSERT_TRUE(SharedSettingsSetValue("Before", "Value", "kept"));
    LToolProcess writers[2];
    for (int w = 0; w < 2; ++w) {
        // The two children use different prefixes in the same section, so no name is set twice and
        // a missing one means that a write was lost.
        LToolCommand command{TESSARY_SETTINGS_CHILD, "shared", "Race", w == 0 ? "a" : "b", std::to_string(kPerProcess)};
        command.captureOutput = false;
        command.timeoutMs = 120000;
        ASSERT_TRUE(writers[w].Start(command));
    }
    LWaitHandler nobody;
    int reads = 0;
    std::size_t seen = 0;
    while (writers[0].IsRunning() || writers[1].IsRunning()) {
        for (LToolProcess& writer : writers) {
            if (writer.IsRunning()) writer.Pump(nobody, 0);
        }
        LXmlElement root;
        char error[LXmlParser::kErrorSize] = {};
        // The file is loaded directly because SharedSettingsRead answers an unreadable file with
        // the default, which would hide a half-written one.
        ASSERT_EQ(LXmlLoadFile(&root, nullptr, File().c_str(), error), LTaskResult::Done);
        ASSERT_STREQ(error, "");
        ASSERT_NE(LXmlFindChild(&root, "Before"), nullptr);
        // Values are only ever added.
        std::size_t count = 0;
        if (const LXmlElement* race = LXmlFindChild(&root, "Race")) {
            // Children without a name are not elements and are left out of the count.
            for (const LXmlElement* v = race->firstChild; v; v = v->next) count += v->name ? 1 : 0;
        }
        // A smaller count than in the last round would mean that one writer had put back a state
        // without the other's values.
        ASSERT_GE(count, seen);
        seen = count;
        ++reads;
    }
    for (LToolProcess& writer : writers) {
        EXPECT_EQ(writer.Result().end, LToolEnd::Exited);
        EXPECT_EQ(writer.Result().exitCode, 0);
    }
    // Without a single load during the writing, the checks in the loop above would have proved
    // nothing.
    EXPECT_GT(reads, 0);
    for (const char* prefix : {"a", "b"}) {
        // a0 to a199 and b0 to b199, 400 values in all, each holding its own name.
        for (int i = 0; i < kPerProcess; ++i) {
            const std::string name = prefix + std::to_string(i);
            ASSERT_EQ(Read("Race", name.c_str()), name);
        }
    }
    EXPECT_EQ(Read("Before", "Value"), "kept");
}

}  // namespace

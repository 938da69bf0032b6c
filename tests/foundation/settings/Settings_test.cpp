/*
 * Drives the per-user settings store through its public calls and checks both what is read back
 * and the exact text of the domain file. The fixture gives a test its own folder, the settings
 * functions write into it, and the helpers below shorten reading, listing and writing by full key.
 * Stored values are lines of the form section/name=value below one header line, kept in insertion
 * order, and many expectations depend on that order. Changes by other processes are played by
 * renaming a new file over the old one and, at the end, by two forked writers.
 */
#include "foundation/settings/Settings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cstdio>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "foundation/settings/SettingsEncrypted.h"
#include "foundation/settings/SettingsRunRecord.h"
#include "tests/foundation/settings/SettingsTestHome.h"

namespace {

using namespace tessary::test;

constexpr auto kUser = kSettingsCurrentUser;

std::string Read(const char* section, const char* name, const char* fallback = "<none>") {
    char out[kSettingsTextSize];
    SettingsReadString(kUser, section, name, fallback, out);
    return out;
}

// The value names below a section, in the domain's order.
std::vector<std::string> Values(const char* section, const char* subname = "") {
    std::vector<std::string> names;
    char out[kSettingsTextSize];
    // The call moves index forward to the entry it found, so the loop has to step past it. Without
    // the increment the same name would be found again and again.
    for (int index = 0; SettingsEnumValues(kUser, out, &index, section, subname); ++index) names.push_back(out);
    return names;
}

// Replaces the domain file the way another process does: a new file renamed over.
void ReplaceFile(const std::string& path, const std::string& text) {
    // The rename puts another file under the same path, so its identity changes even where its
    // size does not. The ASSERT macros return from the function they stand in, which is why the
    // helpers that use them return void.
    ASSERT_TRUE(WriteFile(path + ".new", text));
    ASSERT_EQ(0, std::rename((path + ".new").c_str(), path.c_str()));
}

// Stores a value under a full key such as "S/sub/" or "S//odd".
void WriteKey(const std::string& key, const char* value = "1") {
    // The cut is after the last slash, so the section keeps its slash and the name may be empty:
    // "S/sub/" becomes "S/sub/" and "", while "S//odd" becomes "S//" and "odd".
    std::size_t slash = key.rfind('/');
    ASSERT_NE(slash, std::string::npos) << key;
    ASSERT_TRUE(SettingsWriteStringCurrentUser(key.substr(0, slash + 1).c_str(), key.c_str() + slash + 1, value));
}

// TEST_F takes the suite name from the fixture class, so this empty subclass makes the tests run
// as Settings.*.
class Settings : public SettingsFolderTest {};

}  // namespace

// A slash is put between section and name just where the section does not end in one. An empty
// name leaves the section as the key, so "a//b/" with "" stays "a//b/", its double slash included.
TEST_F(Settings, SectionWithOrWithoutTrailingSlashAddressesOneKey) {
    struct Case {
        const char* section;
        const char* name;
        const char* key;
    } cases[] = {
        {"Software", "SVar", "Software/SVar"},
        {"Software/", "SVar", "Software/SVar"},
        {"Software/SVar", "Id", "Software/SVar/Id"},
        {"a//b/", "", "a//b/"},
    };
    for (const Case& c : cases) {
        char key[kSettingsKeySize];
        EXPECT_TRUE(SettingsMakeKey(key, c.section, c.name));
        EXPECT_STREQ(key, c.key);
    }
    ASSERT_TRUE(SettingsWriteString(kUser, "Software", "SVar", "one"));
    ASSERT_TRUE(SettingsWriteString(kUser, "Software/", "SVar", "two"));
    EXPECT_EQ(Read("Software", "SVar"), "two");
    // One line proves that the second write replaced the first instead of adding a second key.
    EXPECT_EQ(ReadFile(DomainFile()), "# Tessary settings 1\nSoftware/SVar=two\n");
}

TEST_F(Settings, TooLongKeyIsRefusedNotCut) {
    // 515 bytes, a slash and "name1" make 521, two more than the 519 bytes a key may have.
    std::string section(515, 's');
    char key[kSettingsKeySize];
    EXPECT_FALSE(SettingsMakeKey(key, section.c_str(), "name1"));
    // The buffer still receives the cut text, 515 + 1 + 3 = 519 bytes, so the return value has to
    // be checked before the key is used.
    EXPECT_EQ(std::string(key), section + "/nam");
    // Two names that differ only beyond the cut must not share a value.
    EXPECT_FALSE(SettingsWriteString(kUser, section.c_str(), "name1", "x"));
    EXPECT_EQ(Read(section.c_str(), "name2"), "<none>");
    // With the one-letter name the key takes 517 bytes and fits.
    EXPECT_TRUE(SettingsWriteString(kUser, section.c_str(), "n", "fits"));
    EXPECT_EQ(Read(section.c_str(), "n"), "fits");
}

TEST_F(Settings, MissingEmptyAndTypedValues) {
    char out[kSettingsTextSize];
    EXPECT_FALSE(SettingsReadString(kUser, "Settings", "Missing", "fallback", out));
    EXPECT_STREQ(out, "fallback");
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Settings", "Empty", ""));
    // An empty value counts as present: the call returns true and the fallback is not used.
    EXPECT_TRUE(SettingsReadStringCurrentUser("Settings", "Empty", "fallback", out));
    EXPECT_STREQ(out, "");
    // For numbers an empty text is the same as a missing value and gives the default. Text without
    // digits does not: "abc" below reads as 0.
    EXPECT_EQ(SettingsReadInt("Settings", "Empty", 7), 7);
    EXPECT_EQ(SettingsReadInt64("Settings", "Empty", -7), -7);
    EXPECT_EQ(SettingsReadDouble("Settings", "Empty", 2.5), 2.5);
    EXPECT_EQ(SettingsReadInt("Settings", "Missing", 9), 9);

    // Reading stops at the first character that does not belong to the number. The int result is
    // the low 32 bits of the 64-bit one: 4294967297 is 2^32 + 1 and gives 1, while twenty nines
    // are held at INT64_MAX, whose low 32 bits are all ones, and give -1.
    struct Case {
        const char* text;
        int asInt;
        std::int64_t asInt64;
        double asDouble;
    } cases[] = {
        {"12abc", 12, 12, 12.0},
        {"abc", 0, 0, 0.0},
        {" -5", -5, -5, -5.0},
        {"4294967297", 1, 4294967297LL, 4294967297.0},
        {"99999999999999999999", -1, INT64_MAX, 1e20},
        {"0.5000000000000000", 0, 0, 0.5},
        {"-1234.2500000000000000", -1234, -1234, -1234.25},
    };
    // Numbers are read the same whatever the process locale says.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the text behind the returned pointer, so the name is
    // copied before the loop changes the locale.
    std::string saved = previous ? previous : "C";
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // A locale that is not installed is skipped. The German one writes decimals with a comma,
        // so a parser that followed it would stop at the point and read "0.5000000000000000" as 0.
        if (!std::setlocale(LC_NUMERIC, locale)) continue;
        for (const Case& c : cases) {
            ASSERT_TRUE(SettingsWriteStringCurrentUser("N", "v", c.text));
            // The default 77 is not among the expected results, so a read that wrongly fell back
            // to it would show.
            EXPECT_EQ(SettingsReadInt("N", "v", 77), c.asInt) << c.text;
            EXPECT_EQ(SettingsReadInt64("N", "v", 77), c.asInt64) << c.text;
            EXPECT_DOUBLE_EQ(SettingsReadDouble("N", "v", 77), c.asDouble) << c.text << " in " << locale;
        }
    }
    // The locale belongs to the whole process, and the tests that run later expect the one they
    // started with.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST_F(Settings, FixedReadsCutOnACharacterBoundaryGrowableReadsAreWhole) {
    // 4094 bytes, then a two-byte character across the 4095-byte limit.
    std::string value = std::string(4094, 'x') + "\xC3\xA9" + std::string(40, 'y');
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Long", "v", value.c_str()));
    // Byte 4095 would be the first half of the two-byte character. The fixed read drops it and
    // ends after 4094 bytes rather than return broken UTF-8.
    EXPECT_EQ(Read("Long", "v"), std::string(4094, 'x'));
    LStringLongTemplate<char> whole;
    // The growable string takes all 4094 + 2 + 40 = 4136 bytes.
    EXPECT_TRUE(SettingsReadValue(kUser, "Long", "v", "", &whole));
    EXPECT_EQ(std::string(whole.view()), value);
    // A missing value replaces what the string held before with the default, and the return value
    // is false as in the fixed reads.
    EXPECT_FALSE(SettingsReadValue(kUser, "Long", "none", "dflt", &whole));
    EXPECT_STREQ(whole.c_str(), "dflt");
}

TEST_F(Settings, FileHoldsEscapedKeysAndValuesPrivately) {
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Settings", "LastSplitSize", "100"));
    ASSERT_TRUE(SettingsWriteStringCurrentUser("a//b/", "", "b"));
    // The name holds the separator and the escape character, and the value holds line ends and
    // control bytes. Stored as they are, they would split the line in the wrong place.
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Sec", "k=e\\y", "one\ntwo\r\\three\x01=\x7F"));
    // In a key the equals sign is escaped, in a value it stays plain, because the first unescaped
    // one ends the key. Line ends become \n and \r, other control bytes \x and two hex digits.
    EXPECT_EQ(ReadFile(DomainFile()),
              "# Tessary settings 1\n"
              "Settings/LastSplitSize=100\n"
              "a//b/=b\n"
              "Sec/k\\=e\\\\y=one\\ntwo\\r\\\\three\\x01=\\x7F\n");
    EXPECT_EQ(Read("Sec", "k=e\\y"), "one\ntwo\r\\three\x01=\x7F");
    struct stat st;
    ASSERT_EQ(0, stat(Folder().c_str(), &st));
    // The mask keeps the permission bits and drops the file type that st_mode also carries. The
    // folder needs the execute bit to be entered, the file does not.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(0, stat(DomainFile().c_str(), &st));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Settings, RunRecordsGoIntoTheSameFileWholeAndPrivately) {
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Settings", "LastSplitSize", "100"));
    ASSERT_TRUE(SettingsWriteRunRecord("Settings", "FirstRun", "1"));
    ASSERT_TRUE(SettingsWriteRunRecord("Settings", "FirstRun", "1"));  // unchanged: nothing to write
    ASSERT_TRUE(SettingsWriteRunRecord("Settings", "MinutesRunSinceLastInstall", "7"));
    EXPECT_EQ(ReadFile(DomainFile()),
              "# Tessary settings 1\n"
              "Settings/LastSplitSize=100\n"
              "Settings/FirstRun=1\n"
              "Settings/MinutesRunSinceLastInstall=7\n");
    // The ordinary read sees a run record, so both ways of writing share one set of values.
    EXPECT_EQ(Read("Settings", "MinutesRunSinceLastInstall"), "7");
    struct stat st;
    ASSERT_EQ(0, stat(DomainFile().c_str(), &st));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nothing but the file and its lock is left in the folder.
    EXPECT_EQ(tessary::test::FolderEntries(Folder()),
              (std::set<std::string>{"com.orvelsoftware.tessary.conf", "com.orvelsoftware.tessary.lock"}));
}

TEST_F(Settings, FileReplacedByAnotherProcessIsReadAtOnce) {
    ASSERT_TRUE(SettingsWriteStringCurrentUser("S", "x", "1"));
    // The old value has been read before the file is exchanged, so the "2" expected below has to
    // come from noticing the new file.
    ASSERT_EQ(Read("S", "x"), "1");
    // Same size as our own file: only the identity of the file tells.
    std::string ours = ReadFile(DomainFile());
    ReplaceFile(DomainFile(), "# Tessary settings 1\nS/x=2\n");
    ASSERT_EQ(ours.size(), ReadFile(DomainFile()).size());
    EXPECT_EQ(Read("S", "x"), "2");

    // Lines with a zero byte, raw or escaped, an unknown escape, no separator, no key or a leading
    // # are passed over one by one, and the lines around them still count. The zero bytes are
    // added as characters because a plain literal would end at them.
    ReplaceFile(DomainFile(),
                std::string("# Tessary settings 1\n"
                            "S/x=3\n") +
                    "S/raw=zero" + '\0' + "byte\n" + "S/raw" + '\0' + "zero=byte\n" +
                "a line without the separator\n"
                "S/bad\\q=escape\n"
                "S/zero=\\x00\n"
                "=no key\n"
                "# S/comment=1\n"
                "S/k\\=ey=a=b\\x41\n"
                "S/y=first\n"
                "S/x=4\n");
    EXPECT_EQ(Read("S", "raw"), "<none>");
    EXPECT_EQ(Read("S", "x"), "4");
    // The escaped equals sign belongs to the name and the next one separates, so the value is
    // "a=b\x41", where \x41 is the letter A.
    EXPECT_EQ(Read("S", "k=ey"), "a=bA");
    EXPECT_EQ(Read("S", "zero"), "<none>");
    // The second S/x line changes the value but keeps the place of the first, so x is still listed
    // ahead of the others.
    EXPECT_EQ(Values("S"), (std::vector<std::string>{"x", "k=ey", "y"}));
    // The next write keeps what the other process wrote.
    ASSERT_TRUE(SettingsWriteStringCurrentUser("S", "z", "5"));
    // The whole file is written anew from what was understood: the unusable lines are gone, the
    // doubled key is one line and \x41 has become a plain A.
    EXPECT_EQ(ReadFile(DomainFile()), "# Tessary settings 1\nS/x=4\nS/k\\=ey=a=bA\nS/y=first\nS/z=5\n");

    // Once the file is gone, values read earlier must not live on in memory.
    unlink(DomainFile().c_str());
    EXPECT_EQ(Read("S", "x"), "<none>");
}

TEST_F(Settings, KeysKeepTheirInsertionOrder) {
    for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(SettingsWriteStringCurrentUser("S", name, name));
    // Writing an existing name changes it in place, while deleting and writing again moves it to
    // the end: a, b, c becomes b, c after the delete and b, c, a after the last write.
    ASSERT_TRUE(SettingsWriteStringCurrentUser("S", "b", "B"));
    ASSERT_TRUE(SettingsDeleteValue(kUser, "S", "a"));
    // Deleting a value that does not exist counts as success.
    ASSERT_TRUE(SettingsDeleteValue(kUser, "S", "never"));
    ASSERT_TRUE(SettingsWriteStringCurrentUser("S", "a", "again"));
    EXPECT_EQ(Values("S"), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(ReadFile(DomainFile()), "# Tessary settings 1\nS/b=B\nS/c=c\nS/a=again\n");
}

TEST_F(Settings, SubkeysComeOnceInCaseInsensitiveOrder) {
    // "P/A/y" and "P/a/z" differ in case and merge into one subkey. "P/c" is a value without
    // anything below it and is listed too, "P/" has no name to list, and "Px/q" merely shares the
    // first letter.
    for (const char* key : {"P/b/x", "Px/q", "P/A/y", "P/a/z", "Q/a", "P/c", "P/"}) WriteKey(key);
    std::vector<std::string> names, children;
    LSettingsSubkeyIterator it(kUser, "P");
    while (it.Next()) {
        names.push_back(it.Name());
        children.push_back(it.ChildPath());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(children, (std::vector<std::string>{"P/A/", "P/b/", "P/c/"}));
    // After the walk has ended the child path is empty, not the last one found.
    EXPECT_STREQ(it.ChildPath(), "");

    char out[kSettingsTextSize];
    // The call returns the name that follows the given one, and both the section and that name are
    // compared without regard to case: after "B" comes "c".
    EXPECT_TRUE(SettingsEnumSubkeys(kUser, "p/", "B", out));
    EXPECT_STREQ(out, "c");
    // Past the last name the buffer is emptied, so an old name cannot be taken for a result.
    EXPECT_FALSE(SettingsEnumSubkeys(kUser, "P/", "c", out));
    EXPECT_STREQ(out, "");
    LSettingsSubkeyIterator withSlash(kUser, "P/");
    ASSERT_TRUE(withSlash.Next());
    // A section given with its slash does not get a second one in the child path.
    EXPECT_STREQ(withSlash.ChildPath(), "P/A/");
}

TEST_F(Settings, SubkeyNamesAsLongAsAKeyTakesAreWalkedWhole) {
    // "L/", the name and "/v" fill the 519 bytes a key may have.
    std::string longName = std::string(509, 'n') + "\xC3\xA9" + "tail";
    ASSERT_TRUE(SettingsWriteStringCurrentUser(("L/" + longName).c_str(), "v", "1"));
    ASSERT_TRUE(SettingsWriteStringCurrentUser("L/z", "v", "1"));
    std::vector<std::string> names;
    // Two names are expected. The loop below gives up at five, so a walk that kept returning one
    // name would fail the comparison instead of running forever.
    LSettingsSubkeyIterator it(kUser, "L");
    while (names.size() < 5 && it.Next()) names.push_back(it.Name());
    EXPECT_EQ(names, (std::vector<std::string>{longName, "z"}));
}

TEST_F(Settings, ValuesDirectlyBelowASection) {
    for (const char* key : {"S/v1", "S/sub/", "S/sub/deep", "s/V2", "SX/v", "T/x", "S//odd"}) WriteKey(key);
    // "S/sub/" is listed as "sub" without its slash, and "s/V2" matches in spite of its case.
    // "S/sub/deep" lies one level too deep, "S//odd" has an empty element between, and "SX/v" is
    // another section.
    EXPECT_EQ(Values("S"), (std::vector<std::string>{"v1", "sub", "V2"}));
    EXPECT_EQ(Values("S/"), (std::vector<std::string>{"v1", "sub", "V2"}));
    EXPECT_EQ(Values("S", "sub"), (std::vector<std::string>{"deep"}));
    EXPECT_EQ(Values("Nothing"), std::vector<std::string>{});
    char out[kSettingsTextSize];
    int index = 2;  // at "S/sub/deep": skipped, the index moves on to the match
    ASSERT_TRUE(SettingsEnumValues(kUser, out, &index, "S", ""));
    EXPECT_STREQ(out, "V2");
    // The index counts entries of the whole domain, not of the section: "S/v1" is 0, "S/sub/" 1,
    // "S/sub/deep" 2 and "s/V2" 3.
    EXPECT_EQ(index, 3);
    index = 0;
    // An empty section together with an empty subname lists nothing, though the domain has
    // entries.
    EXPECT_FALSE(SettingsEnumValues(kUser, out, &index, "", ""));
}

TEST_F(Settings, EnsureParentsWritesMissingMarkersOnly) {
    ASSERT_TRUE(SettingsWriteStringCurrentUser("a/", "", "keep"));
    // A marker is a key ending in a slash whose value is its own last element. "a/" exists and
    // keeps its value, "a//" has an empty last element and gets no marker, and "a//b/" is written
    // with "b". The final "c" is the value's own name and no parent.
    EXPECT_TRUE(SettingsEnsureParents(kUser, "a//b/c"));
    // Leading slashes are dropped, so the parent of "//x/y" is "x/". A path without a slash, as in
    // the next call, has no parent and writes nothing.
    EXPECT_TRUE(SettingsEnsureParents(kUser, "//x/y"));
    EXPECT_TRUE(SettingsEnsureParents(kUser, "plain"));
    EXPECT_EQ(ReadFile(DomainFile()), "# Tessary settings 1\na/=keep\na//b/=b\nx/=x\n");
    EXPECT_TRUE(SettingsValueExists(kUser, "a//b/"));
    EXPECT_FALSE(SettingsValueExists(kUser, "a//"));

    // One slash at the end is ignored before the last element is taken: "a/" gives "a", while
    // "a//" still ends in an empty element.
    struct Case {
        const char* path;
        const char* last;
    } cases[] = {{"a//b/", "b"}, {"x/y/z", "z"}, {"abc", "abc"}, {"a/", "a"}, {"a//", ""}, {"", ""}};
    for (const Case& c : cases) {
        char out[kSettingsTextSize];
        SettingsKeyLastElement(out, c.path);
        EXPECT_STREQ(out, c.last) << c.path;
    }
}

TEST_F(Settings, DeleteKeyRemovesTheSectionInAnyCaseAndNothingBeside) {
    for (const char* key : {"GoogleDriveAuthCache/", "GoogleDriveAuthCache/token", "googledriveauthcache/Other",
                            "GoogleDriveAuthCache/sub/x", "GoogleDriveAuthCacheOld/x", "Other/y"})
        WriteKey(key);
    EXPECT_TRUE(SettingsDeleteKey(kUser, "GoogleDriveAuthCache"));
    // The match includes the slash after the section name. That spares GoogleDriveAuthCacheOld,
    // which begins with the same letters, while the marker, the values and the deeper key go,
    // whatever their case.
    EXPECT_EQ(ReadFile(DomainFile()), "# Tessary settings 1\nGoogleDriveAuthCacheOld/x=1\nOther/y=1\n");
    EXPECT_TRUE(SettingsDeleteKey(kUser, "Other/"));
    EXPECT_TRUE(SettingsDeleteKey(kUser, "Absent"));
    EXPECT_EQ(ReadFile(DomainFile()), "# Tessary settings 1\nGoogleDriveAuthCacheOld/x=1\n");
    // A prefix that would be cut is refused rather than widened.
    std::string longSection(4200, 'G');
    EXPECT_FALSE(SettingsDeleteKey(kUser, longSection.c_str()));
}

TEST_F(Settings, DeleteValueAndEncryptedRemovesBoth) {
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Email", "Password", "plain"));
    ASSERT_TRUE(SettingsWriteEncrypted("Email", "Password", "secret"));
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Email", "Server", "smtp"));
    EXPECT_TRUE(SettingsDeleteValueAndEncrypted("Email", "Password"));
    // The plain and the encrypted form are separate entries. Listing the section, rather than
    // reading the password, would reveal a leftover of either.
    EXPECT_EQ(Values("Email"), (std::vector<std::string>{"Server"}));
}

TEST_F(Settings, OtherProgramsDomainIsLowerCasedAndStaysInTheFolder) {
    ASSERT_TRUE(SettingsWriteStringOtherApp(kUser, "FlintDisc", "Software", "Caller", "tessary"));
    // The name is lower-cased before it becomes part of the file name, so "FlintDisc" and
    // "flintdisc" mean the same file.
    EXPECT_EQ(ReadFile(DomainFile("com.orvelsoftware.flintdisc")), "# Tessary settings 1\nSoftware/Caller=tessary\n");
    EXPECT_EQ(Read("Software", "Caller"), "<none>");
    EXPECT_FALSE(SettingsWriteStringOtherApp(kUser, "../../evil", "S", "n", "v"));
    EXPECT_FALSE(SettingsWriteStringOtherApp(kUser, "", "S", "n", "v"));
    struct stat st;
    // Two levels above config/tessary is the temporary folder itself, which is where "../../evil"
    // would lead if it were taken as a path.
    EXPECT_NE(0, stat((dir_ / "evil.conf").c_str(), &st));
}

TEST_F(Settings, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kPerChild = 500;
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Before", "fork", "1"));  // the parent's cache is loaded
    ASSERT_EQ(Read("Before", "fork"), "1");
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        // Both children start with a copy of the values the parent has loaded. A child that wrote
        // that copy back without taking in the other's changes would lose them.
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            bool ok = true;
            for (int i = 0; i < kPerChild; ++i) {
                std::string name = std::string("k").append(std::to_string(c)).append("_").append(std::to_string(i));
                // The write stands left of &&, so it still runs after an earlier one has failed.
                ok = SettingsWriteStringCurrentUser("Race", name.c_str(), name.c_str()) && ok;
            }
            // Returning instead would send the child through the fixture's teardown and the
            // remaining tests, and exit would flush output buffers copied from the parent.
            _exit(ok ? 0 : 1);
        }
    }
    // Both children have to be finished before the values are counted.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> names = Values("Race");
    // 2 x 500 = 1000 names. A lost update shows as a smaller count, and the loop below then checks
    // each value, since a name could survive with the wrong text.
    EXPECT_EQ(names.size(), 2u * kPerChild);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kPerChild; ++i) {
            std::string name = std::string("k").append(std::to_string(c)).append("_").append(std::to_string(i));
            ASSERT_EQ(Read("Race", name.c_str()), name);
        }
    }
    EXPECT_EQ(Read("Before", "fork"), "1");
}

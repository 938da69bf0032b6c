/*
 * Checks how a file dialog's filter text becomes groups and types, and how the type pop-up uses
 * them. The parser fills a list of group names, one flat list of types, and for each group the
 * index of its first type, or -1 for every file. The pop-up receives these same lists and derives
 * a group's types from the start of the next group that has any. Selected groups count from 1,
 * whereas menu items count from 0.
 */
#include "ui/framework/LFileDialogFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A filter literal with its zero bytes.
template <std::size_t N>
std::string Filter(const char (&text)[N]) {
    // The length is passed because construction from the pointer alone would stop at the first
    // zero byte. N includes the literal's own terminator.
    return std::string(text, N);
}

}  // namespace

TEST(FileDialogFilter, ParsesGroupsTypesAndTheDefaultGroup) {
    struct Case {
        std::string filter;  // pairs of zero-terminated texts, ended by an empty text
        const char* defaultExtension;
        // A group already set is kept: "zip" fits both groups of the fourth case, and the preset 2
        // stays.
        std::int32_t presetGroup;
        Strings groups;
        Strings types;
        std::vector<int> indices;
        std::int32_t defaultGroup;
    } cases[] = {
        {Filter("Archive Files\0*.zip;*.rar;*.tar\0All Files\0*.*\0\0"), ".ZIP", 0,
         {"Archive Files", "All Files"}, {"zip", "rar", "tar"}, {0, -1}, 1},
        {Filter("All Files\0*.*\0\0"), ".zip", 0, {"All Files"}, {}, {-1}, 0},
        {Filter("Zip\0*.zip\0All\0*.*\0Tar\0*.tar;*.tgz\0\0"), "tgz", 0,
         {"Zip", "All", "Tar"}, {"zip", "tar", "tgz"}, {0, -1, 1}, 3},
        {Filter("Zip\0*.zip\0Again\0*.zip\0\0"), "zip", 2, {"Zip", "Again"}, {"zip", "zip"}, {0, 1}, 2},
        {Filter("Broken\0\0"), "zip", 0, {}, {}, {}, 0},  // a group without patterns ends the filter
    };
    for (const Case& c : cases) {
        Strings groups, types;
        std::vector<int> indices;
        std::int32_t group = c.presetGroup;
        // A filter that is read but has no complete group still sets the width, here from -1 to 0.
        // An empty or null filter leaves it alone, as the 5 below shows.
        double widest = -1;
        // Seven units for each character make widths predictable: "Archive Files" has 13
        // characters and measures 91.
        LParseFileDialogFilter(&types, &indices, &groups, c.defaultExtension, &group, &widest, c.filter.data(),
                               [](const char* name) { return 7.0 * static_cast<double>(std::strlen(name)); });
        EXPECT_EQ(groups, c.groups) << c.filter;
        EXPECT_EQ(types, c.types) << c.filter;
        EXPECT_EQ(indices, c.indices) << c.filter;
        EXPECT_EQ(group, c.defaultGroup) << c.filter;
        double longest = 0;
        for (const std::string& name : c.groups) longest = std::max(longest, 7.0 * static_cast<double>(name.size()));
        EXPECT_EQ(widest, longest) << c.filter;
    }

    Strings groups, types;
    std::int32_t group = 0;
    double widest = 5;
    LParseFileDialogFilter(&types, nullptr, &groups, ".zip", &group, &widest, "");
    LParseFileDialogFilter(&types, nullptr, &groups, ".zip", &group, &widest, nullptr);
    EXPECT_TRUE(groups.empty());
    EXPECT_EQ(widest, 5);
}

TEST(FileDialogFilter, ThePopUpAllowsTheTypesOfTheChosenGroup) {
    LSavePanelFileTypesControl control({"Zip", "All", "Tar"}, {"zip", "tar", "tgz"}, {0, -1, 1}, 0, 10, true);
    ASSERT_TRUE(control.IsValid());
    EXPECT_STREQ(control.Label(), "Format:");
    EXPECT_EQ(control.GetSelectedGroup(), 1);
    // A group for every file between two groups does not end the first one's
    // types at the last type.
    EXPECT_EQ(control.AllowedTypes(), Strings{"zip"});
    control.HandleSelection(1);
    EXPECT_EQ(control.GetSelectedGroup(), 2);
    EXPECT_TRUE(control.AllowedTypes().empty());
    control.HandleSelection(2);
    EXPECT_EQ(control.AllowedTypes(), (Strings{"tar", "tgz"}));

    LSavePanelFileTypesControl open({"Archive Files", "All Files"}, {"zip", "rar", "tar"}, {0, -1}, 2, 0, false);
    EXPECT_STREQ(open.Label(), "Enable:");
    EXPECT_EQ(open.GetSelectedGroup(), 2);
    EXPECT_TRUE(open.AllowedTypes().empty());
    // The second group is selected, so the types of item 0 are independent of the selection.
    EXPECT_EQ(open.TypesOfItem(0), (Strings{"zip", "rar", "tar"}));

    // With no type in any group there is nothing to filter by, so the pop-up is not valid.
    EXPECT_FALSE(LSavePanelFileTypesControl({"All Files"}, {}, {-1}, 1, 0, true).IsValid());
}

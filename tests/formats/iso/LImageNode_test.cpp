/*
 * Checks how an image tree renames siblings that share a name and how folder totals move when
 * nodes are attached or removed. The tests build small trees in memory from file nodes with
 * made-up sizes, attach them through AddChild, which answers null when it refuses a node, and
 * compare the resulting names, sizes and counts.
 */
#include "formats/iso/LImageNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The allocated size rounds up to whole 2048-byte sectors: 3000 gives 4096, 10 gives 2048 and 0
// stays 0.
std::unique_ptr<LImageNode> File(const char* name, std::uint64_t size) {
    auto node = std::make_unique<LImageNode>(name, false);
    node->size = size;
    node->allocatedSize = (size + 2047) / 2048 * 2048;
    return node;
}

std::vector<std::string> ChildNames(const LImageNode& folder) {
    std::vector<std::string> names;
    for (const auto& [name, child] : folder.Children()) names.push_back(name);
    return names;
}

TEST(LImageNode, DuplicateNamesGetNumbersBeforeTheExtension) {
    LImageNode root("Label", true);
    for (const char* name : {"readme.txt", "readme.txt", "readme.txt", "noext", "noext", ".hidden", ".hidden"}) {
        ASSERT_NE(root.AddChild(File(name, 1)), nullptr) << name;
    }
    // In ".hidden" the only dot comes first, so the number lands in front of it.
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{".hidden", "2.hidden", "noext", "noext2", "readme.txt",
                                                          "readme2.txt", "readme3.txt"}));
}

TEST(LImageNode, DuplicatesStopAtTheLastNumber) {
    LImageNode root("Label", true);
    int attached = 0;
    for (int i = 0; i < 2100; ++i) attached += root.AddChild(File("x.bin", 0)) != nullptr;
    EXPECT_EQ(attached, 1999);  // x.bin, then x2.bin to x1999.bin
}

TEST(LImageNode, FolderSizesFollowAttachAndRemove) {
    LImageNode root("Label", true);
    LImageNode* a = root.AddChild(std::make_unique<LImageNode>("a", true));
    LImageNode* b = a->AddChild(std::make_unique<LImageNode>("b", true));
    b->AddChild(File("one", 3000));
    a->AddChild(File("two", 10));
    EXPECT_EQ(root.size, 3010u);
    EXPECT_EQ(root.allocatedSize, 4096u + 2048u);
    EXPECT_EQ(a->folderCount, 1u);
    EXPECT_EQ(b->PathBelowRoot(), "a/b");

    // Removing b also takes its 3000 bytes off a and root, which leaves the 10 bytes of "two".
    a->RemoveChild(b);
    EXPECT_EQ(root.size, 10u);
    EXPECT_EQ(a->size, 10u);
    EXPECT_EQ(a->folderCount, 0u);
    // A file holds no children; a given name keeps only its last component.
    LImageNode file("x/../../etc/passwd", false);
    EXPECT_EQ(file.name, "passwd");
    EXPECT_EQ(file.fullName, "x/../../etc/passwd");
    EXPECT_EQ(file.AddChild(File("y", 1)), nullptr);
}

}  // namespace

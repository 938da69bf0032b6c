/*
 * Tests a string map built as a red-black tree that lets equal keys stand side by side. The
 * helpers read the nodes directly through their left, right and parent links, so the structure is
 * judged without relying on the map's own lookup or stepping. Add always makes a new node, while
 * Set reuses the node of a key that is present. Values are handed over as new objects that the
 * tests do not delete.
 */
#include "foundation/containers/LStringMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks parent links, the order, no red node with a red child and equal
// black heights; answers the black height of the subtree.
int CheckSubtree(const LStringMapNode* node, const LStringMapNode* parent) {
    // An empty subtree counts as one black level, so a red leaf answers 1 and a black leaf 2.
    if (!node) return 1;
    EXPECT_EQ(node->parent, parent);
    if (node->colour == LStringMap::kRed) {
        EXPECT_FALSE(node->left && node->left->colour == LStringMap::kRed);
        EXPECT_FALSE(node->right && node->right->colour == LStringMap::kRed);
    }
    // Equality is allowed on both sides because a rotation can move a later duplicate above an
    // earlier one, which then hangs on its left. Only direct children are compared here; the order
    // across whole subtrees is left to the in-order walk.
    if (node->left) {
        EXPECT_LE(std::strcmp(node->left->key.c_str(), node->key.c_str()), 0);
    }
    if (node->right) {
        EXPECT_GE(std::strcmp(node->right->key.c_str(), node->key.c_str()), 0);
    }
    int left = CheckSubtree(node->left, node);
    int right = CheckSubtree(node->right, node);
    EXPECT_EQ(left, right);
    return left + (node->colour == LStringMap::kBlack ? 1 : 0);
}

// A null value comes out as empty text, so the two cannot be told apart in the result.
void InOrder(const LStringMapNode* node, std::vector<std::pair<std::string, std::string>>& out) {
    if (!node) return;
    InOrder(node->left, out);
    out.emplace_back(node->key.c_str(), node->value ? node->value->c_str() : "");
    InOrder(node->right, out);
}

// The node must belong to this map: the climb ends only at its root, and from another tree it
// would run into a null parent.
int Depth(const LStringMap& map, const LStringMapNode* node) {
    int depth = 0;
    for (; node != map.root; node = node->parent) ++depth;
    return depth;
}

}  // namespace

TEST(StringMap, StaysBalancedAndKeepsDuplicatesInInsertionOrder) {
    LStringMap map;
    // The fixed seed repeats the same keys on each run. Drawing 2000 times from 300 keys gives
    // more than six entries a key on average, so duplicates are plentiful.
    std::mt19937 random(7);
    std::vector<std::pair<std::string, std::string>> inserted;
    for (int i = 0; i < 2000; ++i) {
        std::string key = std::string("k").append(std::to_string(random() % 300));
        std::string value = std::to_string(i);
        map.Add(key.c_str(), new LString(value.c_str()));
        inserted.emplace_back(key, value);
    }
    ASSERT_NE(map.root, nullptr);
    EXPECT_EQ(map.root->colour, LStringMap::kBlack);
    CheckSubtree(map.root, nullptr);

    // Sorting stably by key alone leaves equal keys in the order they were added. As each value is
    // its insertion number, two swapped duplicates would make the comparison fail.
    std::stable_sort(inserted.begin(), inserted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::string, std::string>> walked;
    InOrder(map.root, walked);
    EXPECT_EQ(walked, inserted);
    std::vector<std::pair<std::string, std::string>> stepped;
    for (const LStringMapNode* node = map.First(); node; node = LStringMap::Next(node))
        stepped.emplace_back(node->key.c_str(), node->value->c_str());
    EXPECT_EQ(stepped, inserted);
    EXPECT_EQ(map.Find("absent"), nullptr);
    EXPECT_EQ(LStringMap().First(), nullptr);
}

TEST(StringMap, AddKeepsBothNodesAndFindAnswersTheOneNearerTheRoot) {
    LStringMap map;
    // Enough keys around "dup" that rotations move the duplicates.
    for (const char* key : {"a", "dup", "b", "dup", "c", "d", "e"}) map.Add(key, new LString(key));
    std::vector<std::pair<std::string, std::string>> walked;
    InOrder(map.root, walked);
    EXPECT_EQ(std::count_if(walked.begin(), walked.end(), [](const auto& p) { return p.first == "dup"; }), 2);

    const LStringMapNode* found = map.Find("dup");
    ASSERT_NE(found, nullptr);
    // Any other "dup" node lies deeper.
    std::vector<const LStringMapNode*> pending{map.root};
    // The whole tree is searched, since after rotations an equal key may sit in either subtree.
    // Null children are pushed as well and skipped when popped.
    while (!pending.empty()) {
        const LStringMapNode* node = pending.back();
        pending.pop_back();
        if (!node) continue;
        if (node != found && node->key.view() == "dup") {
            EXPECT_GT(Depth(map, node), Depth(map, found));
        }
        pending.push_back(node->left);
        pending.push_back(node->right);
    }
}

TEST(StringMap, SetReplacesTheValueOfAPresentKey) {
    LStringMap map;
    for (const char* key : {"m", "c", "x", "a", "e"}) map.Set(key, new LString("first"));
    LStringMapNode* node = map.Find("e");
    // Setting a present key answers the same node, so a node pointer taken earlier still refers to
    // the entry.
    LStringMapNode* again = map.Set("e", new LString("second"));
    EXPECT_EQ(again, node);
    EXPECT_STREQ(map.Find("e")->value->c_str(), "second");
    // A null value does not remove the entry: the key is still found, and the walk below still
    // counts five.
    map.Set("e", nullptr);
    EXPECT_EQ(map.Find("e")->value, nullptr);

    std::vector<std::pair<std::string, std::string>> walked;
    InOrder(map.root, walked);
    EXPECT_EQ(walked.size(), 5u);
    CheckSubtree(map.root, nullptr);

    // A null key is the empty key.
    map.Set(nullptr, new LString("empty"));
    ASSERT_NE(map.Find(""), nullptr);
    EXPECT_STREQ(map.Find(nullptr)->value->c_str(), "empty");
    EXPECT_EQ(map.Find("")->key.capacity, 1u);
}

TEST(StringMap, FreeNodesReleasesASubtreeOrTheWholeTree) {
    LStringMap map;
    for (int i = 0; i < 50; ++i) map.Add(std::string("k").append(std::to_string(i)).c_str(), new LString("v"));
    LStringMapNode* branch = map.root->left;
    ASSERT_NE(branch, nullptr);
    // Freeing a branch must also clear the parent's link to it, and freeing the root must clear
    // map.root, or the later Add would walk into released nodes.
    map.FreeNodes(branch);
    EXPECT_EQ(map.root->left, nullptr);
    map.FreeNodes(map.root);
    EXPECT_EQ(map.root, nullptr);
    map.Add("after", nullptr);
    EXPECT_NE(map.Find("after"), nullptr);
}

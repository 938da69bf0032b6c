#pragma once
// A string-keyed red-black tree for name-value sets (XML attributes, settings
// file attributes and the like).
//
// Keys are ordered by strcmp (a null key compares as ""). A key equal to a
// node's key goes to its right, so Insert and Add keep duplicates in insertion
// order; Set replaces the value of a key that is already present. Each node
// owns its key and its value string.

#include <cstdint>

#include "foundation/text/LString.h"

struct LStringMapNode {
    LString key;             // exact-size copy: capacity = length + 1
    LString* value = nullptr;  // owned, may be null
    int colour = 1;          // 1 red, 0 black
    LStringMapNode* left = nullptr;
    LStringMapNode* right = nullptr;
    LStringMapNode* parent = nullptr;
};

class LStringMap {
public:
    static constexpr int kRed = 1;
    static constexpr int kBlack = 0;

    LStringMapNode* root = nullptr;

    LStringMap() = default;
    LStringMap(const LStringMap&) = delete;
    LStringMap& operator=(const LStringMap&) = delete;
    LStringMap(LStringMap&& other) noexcept;
    LStringMap& operator=(LStringMap&& other) noexcept;
    ~LStringMap();

    // Links a new node (red, no children) at its place and repairs the tree;
    // never looks for an existing key.
    void Insert(LStringMapNode* node);
    // A new node with a copy of key and the value (taken over), inserted as by
    // Insert; answers the node.
    LStringMapNode* Add(const char* key, LString* value);
    // The first node with an equal key on the way down from the root, or null.
    LStringMapNode* Find(const char* key) const;
    // A key already present keeps its node and takes the value (the old value
    // is freed); a new key is added. The value is taken over. Answers the node.
    LStringMapNode* Set(const char* key, LString* value);
    // Frees a subtree: children first, then the value, the key and the node.
    // Freeing the root leaves the map empty.
    void FreeNodes(LStringMapNode* node);
    // In-order walk (keys ascending, duplicates in insertion order): the first
    // node, or null for an empty map; the node after `node`, or null at the end.
    LStringMapNode* First() const;
    static LStringMapNode* Next(const LStringMapNode* node);

    // The standard red-black repair after a red node was linked in.
    void RebalanceAfterInsert(LStringMapNode* node);

private:
    void RotateLeft(LStringMapNode* node);
    void RotateRight(LStringMapNode* node);
    static LStringMapNode* NewNode(const char* key, LString* value);
    void Link(LStringMapNode* node, LStringMapNode* parent, bool toLeft);
};

/*
 * Keeps strings under ordered keys in a red-black tree whose nodes own their values. Add and
 * Insert walk down to a free place, while Set takes the same walk but stops at an equal key. A new
 * node is attached by Link as a red leaf, and RebalanceAfterInsert then restores the colour rules
 * with the two rotations. First and Next read the tree in order through the parent pointers, so
 * those links and root must stay exact through each change.
 */
#include "foundation/containers/LStringMap.h"

#include <cstring>
#include <utility>

namespace {

int CompareKeys(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

// A missing child counts as black, so the repair can ask about an absent uncle without a null
// check.
bool IsRed(const LStringMapNode* node) { return node && node->colour == LStringMap::kRed; }

}  // namespace

LStringMap::LStringMap(LStringMap&& other) noexcept : root(std::exchange(other.root, nullptr)) {}

LStringMap& LStringMap::operator=(LStringMap&& other) noexcept {
    // Assigning a map to itself would otherwise free its own nodes before taking them over.
    if (this != &other) {
        FreeNodes(root);
        root = std::exchange(other.root, nullptr);
    }
    return *this;
}

LStringMap::~LStringMap() { FreeNodes(root); }

LStringMapNode* LStringMap::NewNode(const char* key, LString* value) {
    auto* node = new LStringMapNode;
    node->key = key ? key : "";
    node->value = value;
    node->colour = kRed;
    return node;
}

void LStringMap::Link(LStringMapNode* node, LStringMapNode* parent, bool toLeft) {
    node->parent = parent;
    node->left = nullptr;
    node->right = nullptr;
    node->colour = kRed;
    if (!parent)
        root = node;
    else if (toLeft)
        parent->left = node;
    else
        parent->right = node;
    RebalanceAfterInsert(node);
}

void LStringMap::Insert(LStringMapNode* node) {
    LStringMapNode* parent = nullptr;
    bool toLeft = false;
    for (LStringMapNode* at = root; at;) {
        parent = at;
        toLeft = CompareKeys(node->key.c_str(), at->key.c_str()) < 0;
        at = toLeft ? at->left : at->right;
    }
    Link(node, parent, toLeft);
}

LStringMapNode* LStringMap::Add(const char* key, LString* value) {
    LStringMapNode* node = NewNode(key, value);
    Insert(node);
    return node;
}

LStringMapNode* LStringMap::Find(const char* key) const {
    for (LStringMapNode* at = root; at;) {
        int order = CompareKeys(at->key.c_str(), key);
        if (order == 0) return at;
        // Here the node's key is compared with the sought one, the reverse of Set, so a negative
        // result leads right.
        at = order < 0 ? at->right : at->left;
    }
    return nullptr;
}

LStringMapNode* LStringMap::Set(const char* key, LString* value) {
    LStringMapNode* parent = nullptr;
    bool toLeft = false;
    for (LStringMapNode* at = root; at;) {
        int order = CompareKeys(key, at->key.c_str());
        if (order == 0) {
            // Setting the pointer the node already holds must not free it, or the node would keep
            // a dangling value.
            if (at->value != value) delete at->value;
            at->value = value;
            return at;
        }
        parent = at;
        toLeft = order < 0;
        at = toLeft ? at->left : at->right;
    }
    LStringMapNode* node = NewNode(key, value);
    Link(node, parent, toLeft);
    return node;
}

LStringMapNode* LStringMap::First() const {
    LStringMapNode* at = root;
    while (at && at->left) at = at->left;
    return at;
}

// With a right subtree the successor is its leftmost node; without one it is the first ancestor
// reached from its left side. From the last node the climb passes the root and ends at null.
LStringMapNode* LStringMap::Next(const LStringMapNode* node) {
    if (node->right) {
        LStringMapNode* at = node->right;
        while (at->left) at = at->left;
        return at;
    }
    while (node->parent && node == node->parent->right) node = node->parent;
    return node->parent;
}

void LStringMap::FreeNodes(LStringMapNode* node) {
    if (!node) return;
    if (node == root) root = nullptr;
    // Iterative so a degenerate tree cannot exhaust the stack: detach each
    // leaf from its parent and free it.
    LStringMapNode* top = node->parent;
    LStringMapNode* at = node;
    while (at) {
        if (at->left) {
            at = at->left;
        } else if (at->right) {
            at = at->right;
        } else {
            LStringMapNode* up = at == node ? nullptr : at->parent;
            // Clearing the parent's link makes the parent a leaf once both children are gone;
            // otherwise the walk would step down into freed memory.
            if (up) (up->left == at ? up->left : up->right) = nullptr;
            delete at->value;
            delete at;
            at = up;
        }
    }
    if (top) (top->left == node ? top->left : top->right) = nullptr;
}

// Lifts the right child y over x; y's left subtree, which sorts between the two, becomes x's right
// one, so the in-order sequence is unchanged. x must have a right child.
void LStringMap::RotateLeft(LStringMapNode* x) {
    LStringMapNode* y = x->right;
    x->right = y->left;
    if (y->left) y->left->parent = x;
    y->parent = x->parent;
    if (!x->parent)
        root = y;
    else if (x == x->parent->left)
        x->parent->left = y;
    else
        x->parent->right = y;
    y->left = x;
    x->parent = y;
}

void LStringMap::RotateRight(LStringMapNode* x) {
    LStringMapNode* y = x->left;
    x->left = y->right;
    if (y->right) y->right->parent = x;
    y->parent = x->parent;
    if (!x->parent)
        root = y;
    else if (x == x->parent->right)
        x->parent->right = y;
    else
        x->parent->left = y;
    y->right = x;
    x->parent = y;
}

void LStringMap::RebalanceAfterInsert(LStringMapNode* node) {
    while (node != root && IsRed(node->parent)) {
        LStringMapNode* parent = node->parent;
        // The root is kept black, so a red parent is not the root and grand exists.
        LStringMapNode* grand = parent->parent;
        if (parent == grand->left) {
            LStringMapNode* uncle = grand->right;
            if (IsRed(uncle)) {
                parent->colour = kBlack;
                uncle->colour = kBlack;
                grand->colour = kRed;
                // Recolouring can leave grand red under a red parent, so the check goes on two
                // levels higher.
                node = grand;
            } else {
                if (node == parent->right) {
                    node = parent;
                    RotateLeft(node);
                    parent = node->parent;
                }
                parent->colour = kBlack;
                grand->colour = kRed;
                RotateRight(grand);
            }
        } else {
            LStringMapNode* uncle = grand->left;
            if (IsRed(uncle)) {
                parent->colour = kBlack;
                uncle->colour = kBlack;
                grand->colour = kRed;
                node = grand;
            } else {
                // Keys added as a, c, b arrive here with node b left of parent c: rotating c right
                // puts b above it, then b turns black, a turns red, and rotating a left makes b
                // the root.
                if (node == parent->left) {
                    node = parent;
                    RotateRight(node);
                    parent = node->parent;
                }
                parent->colour = kBlack;
                grand->colour = kRed;
                RotateLeft(grand);
            }
        }
    }
    root->colour = kBlack;
}

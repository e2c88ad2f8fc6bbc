/*
 * Keeps entries sorted in a height-balanced binary tree under the comparison function given at
 * creation. Insertion and deletion descend from the root while recording the address of each link
 * they follow, change the tree at the bottom, then let avl_rebalance_path repair heights and
 * balance back up that record. Rotations and deletions relink nodes and never move keys or values
 * between them. Generators walk an array of node pointers gathered in advance, so they depend on
 * the tree staying unchanged.
 */
#include "core/utils/avl.h"

#include <cstdint>

#include "quarl/mm.h"

// Longest recorded path: an AVL tree of 2^31 entries is less than 46 high.
#define AVL_MAX_PATH 64

// Counting an empty subtree as -1 makes a leaf 1 + -1 = 0 high, which is the height avl_add stores
// in a new node.
static int avl_height(const avl_node* node) {
    return node == nullptr ? -1 : node->height;
}

static int avl_compare(const avl_tree* tree, const void* key1, const void* key2) {
    if (tree->compare == avl_numcmp) {
        return avl_numcmp(key1, key2);
    }
    return tree->compare(key1, key2);
}

static void avl_fix_height(avl_node* node) {
    int left = avl_height(node->left);
    int right = avl_height(node->right);
    node->height = 1 + (left > right ? left : right);
}

// Lifts the right child into the node's place by rewriting *link, which is the parent's child
// field or the tree's root, so no parent pointer is needed. The node's height must be fixed before
// that of right, because the node is now a child of right.
static void avl_rotate_left(avl_node** link) {
    avl_node* node = *link;
    avl_node* right = node->right;
    node->right = right->left;
    right->left = node;
    avl_fix_height(node);
    avl_fix_height(right);
    *link = right;
}

static void avl_rotate_right(avl_node** link) {
    avl_node* node = *link;
    avl_node* left = node->left;
    node->left = left->right;
    left->right = node;
    avl_fix_height(node);
    avl_fix_height(left);
    *link = left;
}

// Rebalances the subtree at *link; true when a rotation was needed.
static bool avl_balance(avl_node** link) {
    avl_node* node = *link;
    // Heights come from the children, not from the node's own field, which may be stale after a
    // change below.
    int difference = avl_height(node->right) - avl_height(node->left);
    if (difference > 1) {
        avl_node* right = node->right;
        if (avl_height(right->left) > avl_height(right->right)) {
            avl_rotate_right(&node->right);
        }
        avl_rotate_left(link);
        return true;
    }
    if (difference < -1) {
        avl_node* left = node->left;
        // A left child that leans right needs two rotations, since one would only move the
        // imbalance to the other side. Adding 3, 1, 2 gives node 3 a difference of -1 - 1 = -2;
        // rotating 1 left puts 2 above it, then rotating 3 right leaves 2 on top of 1 and 3. On
        // equal heights, possible after a deletion, the single rotation is enough.
        if (avl_height(left->right) > avl_height(left->left)) {
            avl_rotate_left(&node->left);
        }
        avl_rotate_right(link);
        return true;
    }
    avl_fix_height(node);
    return false;
}

// Rebalances along the recorded links, deepest first, until a node keeps
// its height without needing a rotation.
static void avl_rebalance_path(avl_node** path[], int length) {
    for (int k = length - 1; k >= 0; --k) {
        int old_height = (*path[k])->height;
        bool rotated = avl_balance(path[k]);
        // An unrotated node of unchanged height looks the same to its ancestors, so nothing above
        // can need repair. After a rotation the climb goes on, because a deletion may have made
        // the subtree lower.
        if (!rotated && (*path[k])->height == old_height) {
            break;
        }
    }
}

avl_tree* avl_init_table(avl_compare_fun compare) {
    avl_tree* tree = static_cast<avl_tree*>(MMalloc(sizeof(avl_tree)));
    tree->root = nullptr;
    tree->compare = compare;
    tree->num_entries = 0;
    return tree;
}

// With several equal keys this returns the one nearest the root, which need not be the oldest.
static avl_node* avl_find(avl_tree* tree, const void* key) {
    avl_node* node = tree->root;
    while (node != nullptr) {
        int cmp = avl_compare(tree, key, node->key);
        if (cmp == 0) {
            return node;
        }
        node = cmp < 0 ? node->left : node->right;
    }
    return nullptr;
}

// The result tells a missing key (0) from a stored null value (1 with *value null). On a miss
// *value is left untouched.
int avl_lookup(avl_tree* tree, const void* key, void** value) {
    avl_node* node = avl_find(tree, key);
    if (node == nullptr) {
        return 0;
    }
    if (value != nullptr) {
        *value = node->value;
    }
    return 1;
}

static int avl_extreme(avl_tree* tree, void** key, void** value, bool leftmost) {
    avl_node* node = tree->root;
    if (node == nullptr) {
        return 0;
    }
    while ((leftmost ? node->left : node->right) != nullptr) {
        node = leftmost ? node->left : node->right;
    }
    if (key != nullptr) {
        *key = node->key;
    }
    if (value != nullptr) {
        *value = node->value;
    }
    return 1;
}

int avl_first(avl_tree* tree, void** key, void** value) {
    return avl_extreme(tree, key, value, true);
}

int avl_last(avl_tree* tree, void** key, void** value) {
    return avl_extreme(tree, key, value, false);
}

// Adds a new node (equal keys go right); *found_equal tells whether an equal
// key was passed on the way.
static avl_node* avl_add(avl_tree* tree, void* key, void* value, bool* found_equal) {
    // Holds addresses of link fields rather than nodes, so a rotation can replace the subtree root
    // in place. Links higher up lie in nodes that a lower rotation does not touch and so stay
    // valid.
    avl_node** path[AVL_MAX_PATH];
    int length = 0;
    avl_node** link = &tree->root;
    *found_equal = false;
    while (*link != nullptr) {
        path[length++] = link;
        int cmp = avl_compare(tree, key, (*link)->key);
        // The descent goes on past an equal key and turns right, so the new entry comes after all
        // its equals in order, and rotations keep that order.
        if (cmp == 0) {
            *found_equal = true;
        }
        link = cmp < 0 ? &(*link)->left : &(*link)->right;
    }
    avl_node* node = static_cast<avl_node*>(MMalloc(sizeof(avl_node)));
    node->left = nullptr;
    node->right = nullptr;
    node->key = key;
    node->value = value;
    node->height = 0;
    *link = node;
    tree->num_entries++;
    avl_rebalance_path(path, length);
    return node;
}

int avl_insert(avl_tree* tree, void* key, void* value) {
    bool found_equal;
    avl_add(tree, key, value, &found_equal);
    return found_equal ? 1 : 0;
}

// The slot points into the node itself and stays valid until that entry is deleted or the table
// freed, since rebalancing moves links, not nodes. A result of 0 means the entry is new and its
// value is still null, for the caller to fill in.
int avl_find_or_add(avl_tree* tree, void* key, void*** slot) {
    avl_node* node = avl_find(tree, key);
    if (node != nullptr) {
        *slot = &node->value;
        return 1;
    }
    bool found_equal;
    node = avl_add(tree, key, nullptr, &found_equal);
    *slot = &node->value;
    return 0;
}

int avl_delete(avl_tree* tree, void** key, void** value) {
    avl_node** path[AVL_MAX_PATH];
    int length = 0;
    avl_node** link = &tree->root;
    avl_node* node;
    while ((node = *link) != nullptr) {
        int cmp = avl_compare(tree, *key, node->key);
        if (cmp == 0) {
            break;
        }
        path[length++] = link;
        link = cmp < 0 ? &node->left : &node->right;
    }
    if (node == nullptr) {
        return 0;
    }
    *key = node->key;
    if (value != nullptr) {
        *value = node->value;
    }
    if (node->left == nullptr) {
        *link = node->right;
    } else {
        // The rightmost node of the left subtree takes the node's place.
        int place = length;
        // The replaced position is recorded as well, because its left subtree is about to lose a
        // node and may need rebalancing.
        path[length++] = link;
        avl_node** rightmost_link = &node->left;
        while ((*rightmost_link)->right != nullptr) {
            path[length++] = rightmost_link;
            rightmost_link = &(*rightmost_link)->right;
        }
        avl_node* rightmost = *rightmost_link;
        *rightmost_link = rightmost->left;
        // This must follow the unlinking above: when the rightmost node is the left child itself,
        // node->left has just become that child's own left subtree, and copying it earlier would
        // link the node to itself.
        rightmost->left = node->left;
        rightmost->right = node->right;
        // Taking over the old height lets avl_rebalance_path compare against the height this
        // position had before the deletion.
        rightmost->height = node->height;
        *link = rightmost;
        // The link recorded below the node was the node's own left field.
        if (place + 1 < length) {
            // Without this the record would point into the node freed below.
            path[place + 1] = &rightmost->left;
        }
    }
    MMfree(node);
    tree->num_entries--;
    avl_rebalance_path(path, length);
    return 1;
}

int avl_count(avl_tree* tree) {
    return tree->num_entries;
}

static void avl_walk(avl_node* node, avl_visit_fun fn, int direction) {
    if (node == nullptr) {
        return;
    }
    avl_walk(direction == AVL_FORWARD ? node->left : node->right, fn, direction);
    fn(node->key, node->value);
    avl_walk(direction == AVL_FORWARD ? node->right : node->left, fn, direction);
}

void avl_foreach(avl_tree* tree, avl_visit_fun fn, int direction) {
    avl_walk(tree->root, fn, direction);
}

static void avl_collect(avl_node* node, avl_node** nodes, int* count, int direction) {
    if (node == nullptr) {
        return;
    }
    avl_collect(direction == AVL_FORWARD ? node->left : node->right, nodes, count, direction);
    nodes[(*count)++] = node;
    avl_collect(direction == AVL_FORWARD ? node->right : node->left, nodes, count, direction);
}

avl_generator* avl_init_gen(avl_tree* tree, int direction) {
    avl_generator* gen = static_cast<avl_generator*>(MMalloc(sizeof(avl_generator)));
    gen->tree = tree;
    gen->nodes = static_cast<avl_node**>(
        MMalloc(static_cast<size_t>(tree->num_entries) * sizeof(avl_node*)));
    int count = 0;
    avl_collect(tree->root, gen->nodes, &count, direction);
    gen->count = 0;
    return gen;
}

int avl_gen(avl_generator* gen, void** key, void** value) {
    // The limit is read from the tree at each call while the array keeps its first size, so an
    // entry added in between would lead to a read past the end.
    if (gen->count >= gen->tree->num_entries) {
        return 0;
    }
    avl_node* node = gen->nodes[gen->count++];
    if (key != nullptr) {
        *key = node->key;
    }
    if (value != nullptr) {
        *value = node->value;
    }
    return 1;
}

void avl_free_gen(avl_generator* gen) {
    MMfree(gen->nodes);
    MMfree(gen);
}

static void avl_free_nodes(avl_node* node, avl_free_fun key_free, avl_free_fun value_free) {
    if (node == nullptr) {
        return;
    }
    // Both subtrees go before the node, because its links are needed to reach them. The release
    // functions run once per entry, so a pointer stored in two entries is passed twice.
    avl_free_nodes(node->left, key_free, value_free);
    avl_free_nodes(node->right, key_free, value_free);
    if (key_free != nullptr) {
        key_free(node->key);
    }
    if (value_free != nullptr) {
        value_free(node->value);
    }
    MMfree(node);
}

void avl_free_table(avl_tree* tree, avl_free_fun key_free, avl_free_fun value_free) {
    avl_free_nodes(tree->root, key_free, value_free);
    MMfree(tree);
}

// Only the low 32 bits count, and the sign matches the numeric order while the keys lie less than
// 2^31 apart: 3 and 5 give 0xFFFFFFFE, that is -2.
int avl_numcmp(const void* key1, const void* key2) {
    uint32_t a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key1));
    uint32_t b = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key2));
    return static_cast<int>(a - b);
}

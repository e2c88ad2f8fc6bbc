// AVL tree: an ordered map from keys to values (equal keys allowed) with
// in-order generators. Neither keys nor values are owned.
#ifndef CORE_UTILS_AVL_H
#define CORE_UTILS_AVL_H

#define AVL_FORWARD 0
#define AVL_BACKWARD 1

typedef int (*avl_compare_fun)(const void* key1, const void* key2);
typedef void (*avl_free_fun)(void* item);
typedef void (*avl_visit_fun)(void* key, void* value);

typedef struct avl_node {
    struct avl_node* left;
    struct avl_node* right;
    void* key;
    void* value;
    int height; // an empty subtree counts as -1
} avl_node;

typedef struct avl_tree {
    avl_node* root;
    avl_compare_fun compare;
    int num_entries;
} avl_tree;

typedef struct avl_generator {
    avl_tree* tree;
    avl_node** nodes; // every node in the chosen order
    int count;
} avl_generator;

avl_tree* avl_init_table(avl_compare_fun compare);
int avl_lookup(avl_tree* tree, const void* key, void** value);
int avl_first(avl_tree* tree, void** key, void** value);
int avl_last(avl_tree* tree, void** key, void** value);
// Always adds; 1 when an equal key was already present.
int avl_insert(avl_tree* tree, void* key, void* value);
int avl_find_or_add(avl_tree* tree, void* key, void*** slot);
// *key: the key to remove on entry, the stored key on success.
int avl_delete(avl_tree* tree, void** key, void** value);
int avl_count(avl_tree* tree);
void avl_foreach(avl_tree* tree, avl_visit_fun fn, int direction);
// The tree must not change while a generator is in use.
avl_generator* avl_init_gen(avl_tree* tree, int direction);
int avl_gen(avl_generator* gen, void** key, void** value);
void avl_free_gen(avl_generator* gen);
void avl_free_table(avl_tree* tree, avl_free_fun key_free, avl_free_fun value_free);
// key1 - key2 on keys that hold integers, in 32-bit arithmetic.
int avl_numcmp(const void* key1, const void* key2);

#endif

// Variable group tree: groups of adjacent levels that reordering keeps
// together. A tree is owned by whoever holds its root.
#ifndef QUARL_MTR_H
#define QUARL_MTR_H

#include <cstdint>

// Group flags.
#define GROUP_DEFAULT 0u
#define GROUP_TERMINAL 1u // walks do not descend into the node
#define GROUP_SOFT 2u
#define GROUP_FIXED 4u // the order inside the group is kept
#define GROUP_NEW 8u   // made by group sifting

struct VariableGroupTreeNode {
    uint32_t flags;
    uint32_t first_level;
    uint32_t size;
    uint32_t first_index;
    VariableGroupTreeNode* parent;
    VariableGroupTreeNode* first_child;
    VariableGroupTreeNode* prev_sibling;
    VariableGroupTreeNode* next_sibling;
};

VariableGroupTreeNode* Mtr_AllocNode(void);
void Mtr_DeallocNode(VariableGroupTreeNode* node);
VariableGroupTreeNode* Mtr_InitTree(void);
VariableGroupTreeNode* Mtr_InitGroupTree(int firstLevel, int size);
void Mtr_FreeTree(VariableGroupTreeNode* node);

#endif

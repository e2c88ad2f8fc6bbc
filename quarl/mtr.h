// Variable group tree: groups of adjacent levels that reordering keeps
// together. A tree is owned by whoever holds its root.
#ifndef QUARL_MTR_H
#define QUARL_MTR_H

#include <cstdint>
#include <cstdio>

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
    // The child whose next_sibling is null (null without children): groups made after the last
    // one take no walk along the children.
    VariableGroupTreeNode* last_child;
};

VariableGroupTreeNode* Mtr_AllocNode(void);
void Mtr_DeallocNode(VariableGroupTreeNode* node);
VariableGroupTreeNode* Mtr_InitTree(void);
VariableGroupTreeNode* Mtr_InitGroupTree(int firstLevel, int size);
void Mtr_FreeTree(VariableGroupTreeNode* node);
VariableGroupTreeNode* Mtr_CopyTree(VariableGroupTreeNode* node, int expansion);
void Mtr_MakeFirstChild(VariableGroupTreeNode* parent, VariableGroupTreeNode* child);
void Mtr_MakeLastChild(VariableGroupTreeNode* parent, VariableGroupTreeNode* child);
VariableGroupTreeNode* Mtr_CreateFirstChild(VariableGroupTreeNode* parent);
VariableGroupTreeNode* Mtr_CreateLastChild(VariableGroupTreeNode* parent);
void Mtr_MakeNextSibling(VariableGroupTreeNode* node, VariableGroupTreeNode* newNode);
// The group of exactly that range, made or found; null when it would cut a group.
VariableGroupTreeNode* Mtr_MakeGroup(VariableGroupTreeNode* root, unsigned int low,
                                     unsigned int size, unsigned int flags);
// Gives the group's children to its parent; the parent, or null for the root.
VariableGroupTreeNode* Mtr_DissolveGroup(VariableGroupTreeNode* group);
VariableGroupTreeNode* Mtr_FindGroup(VariableGroupTreeNode* root, unsigned int low,
                                     unsigned int size);
int Mtr_SwapGroups(VariableGroupTreeNode* first, VariableGroupTreeNode* second);
void Mtr_PrintTree(VariableGroupTreeNode* node);
void Mtr_PrintGroups(VariableGroupTreeNode* root, int silent);
// Prints "|" and the letters F, N, S of the fixed, new and soft bits, if any.
void mtrPrintFlags(uint32_t flags);
// A tree read from lines "low size attributes"; null on any malformed line.
VariableGroupTreeNode* Mtr_ReadGroups(FILE* stream, int n);

#endif

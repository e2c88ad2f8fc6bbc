// Allocation and release of variable group tree nodes.
#include "quarl/mtr.h"

#include "quarl/mm.h"

VariableGroupTreeNode* Mtr_AllocNode(void) {
    return (VariableGroupTreeNode*)MMalloc(sizeof(VariableGroupTreeNode));
}

void Mtr_DeallocNode(VariableGroupTreeNode* node) {
    MMfree(node);
}

VariableGroupTreeNode* Mtr_InitTree(void) {
    VariableGroupTreeNode* node = Mtr_AllocNode();
    if (node == nullptr) {
        return nullptr;
    }
    node->flags = GROUP_DEFAULT;
    node->parent = nullptr;
    node->first_child = nullptr;
    node->prev_sibling = nullptr;
    node->next_sibling = nullptr;
    return node;
}

VariableGroupTreeNode* Mtr_InitGroupTree(int firstLevel, int size) {
    VariableGroupTreeNode* root = Mtr_InitTree();
    if (root == nullptr) {
        return nullptr;
    }
    root->flags = GROUP_DEFAULT;
    root->first_level = (uint32_t)firstLevel;
    root->size = (uint32_t)size;
    return root;
}

void Mtr_FreeTree(VariableGroupTreeNode* node) {
    while (node != nullptr) {
        VariableGroupTreeNode* next = node->next_sibling;
        if (!(node->flags & GROUP_TERMINAL) && node->first_child != nullptr) {
            Mtr_FreeTree(node->first_child);
        }
        Mtr_DeallocNode(node);
        node = next;
    }
}

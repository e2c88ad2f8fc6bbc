// Allocation and release of variable group tree nodes.
#include "quarl/mtr.h"

#include "quarl/mm.h"

#include <cstdio>
#include <cstring>

VariableGroupTreeNode* Mtr_AllocNode(void) {
    return (VariableGroupTreeNode*)MMalloc(sizeof(VariableGroupTreeNode));
}

void Mtr_DeallocNode(VariableGroupTreeNode* node) {
    MMfree(node);
}

// Makes a lone node; first_level and size are left for the caller to set.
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
    node->last_child = nullptr;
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

// Frees node, its following siblings and what lies below them, so a subtree must be unlinked first
// if its siblings are to live on.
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

// Copies node with its following siblings and descendants; the copy belongs to the caller. Levels
// and sizes are scaled: with an expansion of 2, a group at level 3 of size 2 becomes level 6, size
// 4. An expansion of 0 or less gives null, as does a failed allocation.
VariableGroupTreeNode* Mtr_CopyTree(VariableGroupTreeNode* node, int expansion) {
    if (node == nullptr || expansion <= 0) {
        return nullptr;
    }
    VariableGroupTreeNode* copy = Mtr_AllocNode();
    if (copy == nullptr) {
        return nullptr;
    }
    copy->parent = nullptr;
    copy->prev_sibling = nullptr;
    copy->first_child = nullptr;
    copy->next_sibling = nullptr;
    copy->last_child = nullptr;
    if (node->first_child != nullptr) {
        copy->first_child = Mtr_CopyTree(node->first_child, expansion);
        if (copy->first_child == nullptr) {
            Mtr_DeallocNode(copy);
            return nullptr;
        }
    }
    if (node->next_sibling != nullptr) {
        copy->next_sibling = Mtr_CopyTree(node->next_sibling, expansion);
        if (copy->next_sibling == nullptr) {
            Mtr_FreeTree(copy);
            return nullptr;
        }
    }
    copy->flags = node->flags;
    copy->first_level = node->first_level * (uint32_t)expansion;
    copy->size = node->size * (uint32_t)expansion;
    copy->first_index = node->first_index * (uint32_t)expansion;
    // The children were copied without knowing their parent. Their parent links are set here, and
    // last_child ends up at the last one visited.
    for (VariableGroupTreeNode* child = copy->first_child; child != nullptr;
         child = child->next_sibling) {
        child->parent = copy;
        copy->last_child = child;
    }
    if (copy->next_sibling != nullptr) {
        copy->next_sibling->prev_sibling = copy;
    }
    return copy;
}

// child must not be linked elsewhere, since its old parent and sibling links are overwritten
// without repair. In an empty parent it becomes the last child as well.
void Mtr_MakeFirstChild(VariableGroupTreeNode* parent, VariableGroupTreeNode* child) {
    child->parent = parent;
    child->next_sibling = parent->first_child;
    child->prev_sibling = nullptr;
    if (parent->first_child != nullptr) {
        parent->first_child->prev_sibling = child;
    } else {
        parent->last_child = child;
    }
    parent->first_child = child;
}

void Mtr_MakeLastChild(VariableGroupTreeNode* parent, VariableGroupTreeNode* child) {
    child->parent = parent;
    child->next_sibling = nullptr;
    // Read before last_child is overwritten, because the old last child still has to be linked to
    // child.
    VariableGroupTreeNode* last = parent->last_child;
    parent->last_child = child;
    if (parent->first_child == nullptr) {
        child->prev_sibling = nullptr;
        parent->first_child = child;
        return;
    }
    last->next_sibling = child;
    child->prev_sibling = last;
}

VariableGroupTreeNode* Mtr_CreateFirstChild(VariableGroupTreeNode* parent) {
    VariableGroupTreeNode* child = Mtr_InitTree();
    if (child != nullptr) {
        Mtr_MakeFirstChild(parent, child);
    }
    return child;
}

VariableGroupTreeNode* Mtr_CreateLastChild(VariableGroupTreeNode* parent) {
    VariableGroupTreeNode* child = Mtr_InitTree();
    if (child != nullptr) {
        Mtr_MakeLastChild(parent, child);
    }
    return child;
}

// When node was the last child, the parent's last_child moves on to newNode. A node without a
// parent is allowed.
void Mtr_MakeNextSibling(VariableGroupTreeNode* node, VariableGroupTreeNode* newNode) {
    newNode->parent = node->parent;
    newNode->prev_sibling = node;
    newNode->next_sibling = node->next_sibling;
    if (node->next_sibling != nullptr) {
        node->next_sibling->prev_sibling = newNode;
    } else if (node->parent != nullptr) {
        node->parent->last_child = newNode;
    }
    node->next_sibling = newNode;
}

namespace {

// The first level after the group: level 2 with size 3 gives 5. Ranges are half-open, so groups
// that touch do not overlap.
inline uint32_t endOf(const VariableGroupTreeNode* node) {
    return node->first_level + node->size;
}

VariableGroupTreeNode* newGroup(uint32_t low, uint32_t size, uint32_t flags) {
    VariableGroupTreeNode* node = Mtr_InitTree();
    if (node != nullptr) {
        node->first_level = low;
        node->size = size;
        node->flags = flags;
    }
    return node;
}

// Links node into parent's children between prev and next (either may be null).
void linkBetween(VariableGroupTreeNode* parent, VariableGroupTreeNode* prev,
                 VariableGroupTreeNode* node, VariableGroupTreeNode* next) {
    node->parent = parent;
    node->prev_sibling = prev;
    node->next_sibling = next;
    // A missing neighbour means node is at that end, so the parent's end pointer is set instead.
    if (prev != nullptr) {
        prev->next_sibling = node;
    } else {
        parent->first_child = node;
    }
    if (next != nullptr) {
        next->prev_sibling = node;
    } else {
        parent->last_child = node;
    }
}

} // namespace

// Groups can only nest or lie apart. The search descends from root to the smallest group holding
// the new range, then puts the new group between its children or around some of them. Null means
// that the range is empty, outside root or in conflict with a group, or that memory ran out; the
// tree is then as before.
VariableGroupTreeNode* Mtr_MakeGroup(VariableGroupTreeNode* root, unsigned int low,
                                     unsigned int size, unsigned int flags) {
    if (size == 0 || low < root->first_level || low + size > endOf(root)) {
        return nullptr;
    }
    // An exact match makes no node: the existing group's flags are replaced.
    if (root->first_level == low && root->size == size) {
        root->flags = flags;
        return root;
    }
    uint32_t end = low + size;
    VariableGroupTreeNode* p = root;
    // In each round p covers the new range without being equal to it.
    for (;;) {
        // Children are ordered and apart: a group after the last one follows them all.
        VariableGroupTreeNode* tail = p->last_child;
        if (tail != nullptr && endOf(tail) <= low) {
            VariableGroupTreeNode* node = newGroup(low, size, flags);
            if (node != nullptr) {
                linkBetween(p, tail, node, nullptr);
            }
            return node;
        }
        if (p->first_child == nullptr) {
            VariableGroupTreeNode* node = newGroup(low, size, flags);
            if (node != nullptr) {
                linkBetween(p, nullptr, node, nullptr);
            }
            return node;
        }
        // c becomes the first child that ends after low, the first one the new range could touch;
        // prev is the child before it, or null.
        VariableGroupTreeNode* prev = nullptr;
        VariableGroupTreeNode* c = p->first_child;
        while (c != nullptr && endOf(c) <= low) {
            prev = c;
            c = c->next_sibling;
        }
        if (c == nullptr) {
            VariableGroupTreeNode* node = newGroup(low, size, flags);
            if (node != nullptr) {
                linkBetween(p, prev, node, nullptr);
            }
            return node;
        }
        if (low < c->first_level) {
            if (end <= c->first_level) {
                VariableGroupTreeNode* node = newGroup(low, size, flags);
                if (node != nullptr) {
                    linkBetween(p, prev, node, c);
                }
                return node;
            }
            // The range starts before c and ends within it, as [2,6) does against [4,8): an
            // overlap, so it is refused.
            if (end < endOf(c)) {
                return nullptr;
            }
        } else {
            // The range lies within c: it is either the same group or one to be placed further
            // down.
            if (end <= endOf(c)) {
                if (c->first_level == low && c->size == size) {
                    c->flags = flags;
                    return c;
                }
                p = c;
                continue;
            }
            // The range starts inside c and ends beyond it, again an overlap. With equal starts, c
            // is simply contained.
            if (low > c->first_level) {
                return nullptr;
            }
        }
        // c lies inside the new group: adopt c and the following siblings
        // that end before the new end; one that starts before the new end and
        // does not end before it refuses the group.
        VariableGroupTreeNode* last = c;
        while (last->next_sibling != nullptr && endOf(last->next_sibling) < end) {
            last = last->next_sibling;
        }
        VariableGroupTreeNode* after = last->next_sibling;
        if (after != nullptr && after->first_level < end) {
            return nullptr;
        }
        // The node is made after the last refusal and before any link changes, so a failed
        // allocation leaves the tree whole.
        VariableGroupTreeNode* node = newGroup(low, size, flags);
        if (node == nullptr) {
            return nullptr;
        }
        // Cuts the run from c to last out of p's children and hangs it under node. With children
        // [0,2), [2,4), [6,8) and a new [0,5), the first two are adopted and after is [6,8).
        last->next_sibling = nullptr;
        c->prev_sibling = nullptr;
        node->first_child = c;
        node->last_child = last;
        for (VariableGroupTreeNode* child = c; child != nullptr; child = child->next_sibling) {
            child->parent = node;
        }
        // prev and after are the neighbours of the cut run; where one is null, p's first_child or
        // last_child moves to node.
        linkBetween(p, prev, node, after);
        return node;
    }
}

// Lets the children of group take its place: A, G(B, C), D under a parent becomes A, B, C, D.
// Returns the parent, or null for a root, which stays. A dissolved group is freed and must not be
// used again.
VariableGroupTreeNode* Mtr_DissolveGroup(VariableGroupTreeNode* group) {
    VariableGroupTreeNode* parent = group->parent;
    if (parent == nullptr) {
        return nullptr;
    }
    if ((group->flags & GROUP_TERMINAL) || group->first_child == nullptr) {
        // A first child should have no previous sibling. When the links disagree, both nodes are
        // reported and first_child moves on.
        if (parent->first_child == group && group->prev_sibling != nullptr) {
            VariableGroupTreeNode* elder = group->prev_sibling;
            fprintf(stderr, "FAILING GROUP: low=%d, idx=%d, size=%d\n", (int)group->first_level,
                    (int)group->first_index, (int)group->size);
            fprintf(stderr, "Elder that should be null: low=%d, idx=%d, size=%d\n",
                    (int)elder->first_level, (int)elder->first_index, (int)elder->size);
            parent->first_child = group->next_sibling;
        }
        if (group->next_sibling != nullptr) {
            group->next_sibling->prev_sibling = group->prev_sibling;
        }
        if (group->prev_sibling != nullptr) {
            group->prev_sibling->next_sibling = group->next_sibling;
        }
        if (parent->first_child == group) {
            parent->first_child = group->next_sibling;
        }
        if (parent->last_child == group) {
            parent->last_child = group->prev_sibling;
        }
        Mtr_DeallocNode(group);
        return parent;
    }
    VariableGroupTreeNode* first = group->first_child;
    VariableGroupTreeNode* last = first;
    // Gives each child its new parent and leaves last at the final one, to which group's next
    // sibling is then joined.
    for (;;) {
        last->parent = parent;
        if (last->next_sibling == nullptr) {
            break;
        }
        last = last->next_sibling;
    }
    last->next_sibling = group->next_sibling;
    if (group->next_sibling != nullptr) {
        group->next_sibling->prev_sibling = last;
    } else {
        parent->last_child = last;
    }
    first->prev_sibling = group->prev_sibling;
    if (group->prev_sibling != nullptr) {
        group->prev_sibling->next_sibling = first;
    } else {
        parent->first_child = first;
    }
    Mtr_DeallocNode(group);
    return parent;
}

// Finds exact matches only. Children are ordered and apart, so the first child that ends after low
// is the one candidate at each depth; if it does not hold the whole range, the loop ends with
// null. Siblings of root are not searched.
VariableGroupTreeNode* Mtr_FindGroup(VariableGroupTreeNode* root, unsigned int low,
                                     unsigned int size) {
    if (size == 0 || low < root->first_level) {
        return nullptr;
    }
    VariableGroupTreeNode* node = root;
    while (node != nullptr && low >= node->first_level && low + size <= endOf(node)) {
        if (node->first_level == low && node->size == size) {
            return node;
        }
        VariableGroupTreeNode* child = node->first_child;
        while (child != nullptr && endOf(child) <= low) {
            child = child->next_sibling;
        }
        node = child;
    }
    return nullptr;
}

namespace {

// Shifts the levels of a subtree; 0 when a level would become negative.
int shiftLevels(VariableGroupTreeNode* node, int delta) {
    // Computed as signed, so that a move above level 0 shows as negative. first_index is left
    // alone, as only levels shift.
    int level = (int)node->first_level + delta;
    if (level < 0) {
        return 0;
    }
    node->first_level = (uint32_t)level;
    if (node->flags & GROUP_TERMINAL) {
        return 1;
    }
    for (VariableGroupTreeNode* child = node->first_child; child != nullptr;
         child = child->next_sibling) {
        if (!shiftLevels(child, delta)) {
            return 0;
        }
    }
    return 1;
}

} // namespace

// Takes two neighbouring siblings in either order. Other pairs, and nodes without a parent, give 0
// with nothing changed.
int Mtr_SwapGroups(VariableGroupTreeNode* first, VariableGroupTreeNode* second) {
    VariableGroupTreeNode *upper, *lower;
    if (first->next_sibling == second) {
        upper = first;
        lower = second;
    } else if (second->next_sibling == first) {
        upper = second;
        lower = first;
    } else {
        return 0;
    }
    VariableGroupTreeNode* parent = upper->parent;
    if (parent == nullptr || lower->parent != parent) {
        return 0;
    }
    VariableGroupTreeNode* before = upper->prev_sibling;
    VariableGroupTreeNode* after = lower->next_sibling;
    lower->prev_sibling = before;
    if (before != nullptr) {
        before->next_sibling = lower;
    } else {
        parent->first_child = lower;
    }
    lower->next_sibling = upper;
    upper->prev_sibling = lower;
    upper->next_sibling = after;
    if (after != nullptr) {
        after->prev_sibling = upper;
    } else {
        parent->last_child = upper;
    }
    // Each group moves by the size of the other: upper at 2 with size 3 and lower at 5 with size 4
    // end at 2 + 4 = 6 and 5 - 3 = 2. Their subgroups move along.
    if (!shiftLevels(upper, (int)lower->size)) {
        return 0;
    }
    return shiftLevels(lower, -(int)upper->size);
}

void Mtr_PrintTree(VariableGroupTreeNode* node) {
    // Siblings are taken by the loop, descendants by recursion. The columns are node, first child,
    // next sibling, previous sibling, parent, flags in hex, first level and size.
    for (; node != nullptr; node = node->next_sibling) {
        printf("N=0x%-8lx C=0x%-8lx Y=0x%-8lx E=0x%-8lx P=0x%-8lx F=%x L=%d S=%d\n",
               (unsigned long)(uintptr_t)node, (unsigned long)(uintptr_t)node->first_child,
               (unsigned long)(uintptr_t)node->next_sibling,
               (unsigned long)(uintptr_t)node->prev_sibling, (unsigned long)(uintptr_t)node->parent,
               node->flags, (int)node->first_level, (int)node->size);
        if (!(node->flags & GROUP_TERMINAL)) {
            Mtr_PrintTree(node->first_child);
        }
    }
}

// Prints nothing for default flags, otherwise a bar and then letters that Mtr_ReadGroups also
// accepts.
void mtrPrintFlags(uint32_t flags) {
    if (flags == GROUP_DEFAULT) {
        return;
    }
    printf("|");
    if (flags & GROUP_FIXED) {
        printf("F");
    }
    if (flags & GROUP_NEW) {
        printf("N");
    }
    if (flags & GROUP_SOFT) {
        printf("S");
    }
}

// Writes nested parentheses with the first and last level of each group. A root over levels 0 to 5
// with children [0,2) and [2,6), all with default flags, prints as (0(0,1)(2,5)5).
void Mtr_PrintGroups(VariableGroupTreeNode* root, int silent) {
    if (silent) {
        return;
    }
    printf("(%d", (int)root->first_level);
    if ((root->flags & GROUP_TERMINAL) || root->first_child == nullptr) {
        printf(",");
    } else {
        for (VariableGroupTreeNode* child = root->first_child; child != nullptr;
             child = child->next_sibling) {
            Mtr_PrintGroups(child, silent);
        }
    }
    printf("%d", (int)(root->first_level + root->size - 1));
    mtrPrintFlags(root->flags);
    printf(")");
    if (root->parent == nullptr) {
        printf("\n");
    }
}

// Reads triples of first level, size and flag letters, such as 0 2 F, and lets Mtr_MakeGroup find
// the place of each. The caller owns the tree; a bad entry frees it all and gives null.
VariableGroupTreeNode* Mtr_ReadGroups(FILE* stream, int n) {
    VariableGroupTreeNode* root = Mtr_InitGroupTree(0, n);
    if (root == nullptr) {
        return nullptr;
    }
    auto fail = [&]() -> VariableGroupTreeNode* {
        Mtr_FreeTree(root);
        return nullptr;
    };
    for (;;) {
        int low, size;
        // Room for 33 characters and the terminator: a word of 33 is read whole so that the length
        // test can refuse it.
        char attributes[34];
        int items = fscanf(stream, "%d %d %33s", &low, &size, attributes);
        // At the end of the input fscanf gives EOF only if no number was read; stopping inside a
        // triple gives a lower count and is refused.
        if (items == EOF) {
            return root;
        }
        if (items != 3 || low < 0 || size <= 0 || (long)low + size > n || strlen(attributes) > 32) {
            return fail();
        }
        uint32_t flags = GROUP_DEFAULT;
        for (const char* c = attributes; *c != '\0'; c++) {
            switch (*c) {
            case 'D':
                break;
            case 'F':
                flags |= GROUP_FIXED;
                break;
            case 'N':
                flags |= GROUP_NEW;
                break;
            case 'S':
                flags |= GROUP_SOFT;
                break;
            case 'T':
                flags |= GROUP_TERMINAL;
                break;
            default:
                return fail();
            }
        }
        // A group that conflicts with an earlier one makes the whole input fail.
        if (Mtr_MakeGroup(root, (unsigned int)low, (unsigned int)size, flags) == nullptr) {
            return fail();
        }
    }
}

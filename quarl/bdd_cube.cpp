// Cube difference, the deepest variable of a BDD, and the operations of this
// family that the package does not provide.
#include "quarl/quarl_int.h"

#include <cstdlib>

namespace {

// Raises *level to the deepest level found below node. Marks make each shared node count once, and
// looping on the then-child keeps recursion to the else side. The marks stay set until ddClearFlag
// removes them.
void lowestLevel(DecisionDiagramManager* manager, DdNode* node, int* level) {
    while (!quarlIsMarked(node)) {
        quarlSetMark(node);
        // The constant is no variable, so its index must not be used in perm.
        if (node->index == CONST_INDEX) {
            return;
        }
        int nodeLevel = manager->perm[node->index];
        if (nodeLevel > *level) {
            *level = nodeLevel;
        }
        lowestLevel(manager, regular(node->else_child), level);
        node = node->then_child;
    }
}

} // namespace

// Takes the same path as the marking walk and stops at unmarked nodes. Clearing a node before its
// children are visited means a shared part is walked once.
void ddClearFlag(DdNode* node) {
    while (quarlIsMarked(node)) {
        quarlClearMark(node);
        if (node->index == CONST_INDEX) {
            return;
        }
        ddClearFlag(regular(node->else_child));
        node = node->then_child;
    }
}

// Removes the variables of cube g from cube f by walking both in level order. With f on levels 1,
// 3, 5 and g on 3, 4, level 1 is kept, 3 is dropped from both, 4 is skipped in g, and 5 is kept,
// which gives 1, 5. This relies on quarlNodeLevel placing a constant below the variables.
DdNode* quarlCubeDiffRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* one,
                           DdNode* zero, const char* message) {
    for (;;) {
        if (f == zero || g == zero) {
            return quarlFatalError(manager, message);
        }
        if (f == one) {
            return f;
        }
        unsigned int topf = quarlNodeLevel(manager, f);
        unsigned int topg = quarlNodeLevel(manager, g);
        // g has no variable at this level, so f's variable stays: the rest is computed first and
        // the node is put on top of it.
        if (topf < topg) {
            DdNode* t = quarlCubeDiffRecur(manager, f->then_child, g, one, zero, message);
            if (t == nullptr || t == zero) {
                return t;
            }
            // Holds t while the new node is made; once that node exists it keeps t as its child,
            // and the local reference is dropped.
            Quarl_Ref(t);
            DdNode* result = quarlUniqueInter(manager, (int)f->index, t, zero);
            if (result == nullptr) {
                Quarl_RecursiveDeref(manager, t);
                return nullptr;
            }
            Quarl_Deref(t);
            return result;
        }
        // Equal levels drop the variable by moving both cubes on; otherwise g's variable is absent
        // from f and only g moves.
        if (topf == topg) {
            f = f->then_child;
        }
        g = g->then_child;
    }
}

DdNode* quarl_bddCubeDiffRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* one = manager->true_leaf;
    return quarlCubeDiffRecur(manager, f, g, one, complement(one),
                              "quarl_bddCubeDiff: f == FALSE || g == FALSE");
}

// Both arguments must be positive cubes, so the zero case that the recursion treats as fatal is
// stopped here with a message and null.
DdNode* Quarl_bddCubeDiff(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    if (!quarlBddIsPositiveCube(manager, f)) {
        fprintf(manager->err, "Error: (arg_1) Can only abstract positive cubes\n");
        return nullptr;
    }
    if (!quarlBddIsPositiveCube(manager, g)) {
        fprintf(manager->err, "Error: (arg_2) Can only abstract positive cubes\n");
        return nullptr;
    }
    DdNode* result;
    QUARL_RETRY(manager, result, quarl_bddCubeDiffRecur(manager, f, g));
    return result;
}

// Returns a variable index, not a level. The search starts from level 0, so a constant f yields
// the variable at the top of the order.
int Quarl_BddGetLowestVar(DecisionDiagramManager* manager, DdNode* f) {
    int level = 0;
    lowestLevel(manager, regular(f), &level);
    // The marks must be gone before returning, or the next marking walk would skip these nodes.
    ddClearFlag(regular(f));
    return Quarl_ReadInvPerm(manager, level);
}

// Does not return: it ends the process with status 4, which is why its callers have no return
// statement. Standard output is flushed first so that earlier output comes before the message.
void quarlNotProvided(const char* file, int line, const char* function) {
    fflush(stdout);
    fprintf(stderr, "%s:%d: %s: reached invalid code\n", file, line, function);
    exit(4);
}

DdNode* Quarl_bddXorExistAbstract(DecisionDiagramManager* manager, DdNode* f, DdNode* g,
                                  DdNode* cube) {
    return quarlBddXorExistAbstractRecur(manager, f, g, cube);
}

DdNode* quarlBddXorExistAbstractRecur(DecisionDiagramManager*, DdNode*, DdNode*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

int Quarl_bddVarIsDependent(DecisionDiagramManager*, DdNode*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_bddIteConstant(DecisionDiagramManager*, DdNode*, DdNode*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_bddIntersect(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    manager->reordered = 0;
    return quarlBddIntersectRecur(manager, f, g);
}

DdNode* quarlBddIntersectRecur(DecisionDiagramManager*, DdNode*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

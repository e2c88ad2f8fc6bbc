// ADD operations over expression leaves: application of a leaf operator,
// abstraction, the Boolean connectives over TRUE/FALSE leaves, partial
// if-then and else, if-then-else, complement, cube difference, the leaf walk
// and the value of an ADD.
#include "quarl/quarl_int.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

const uintptr_t ADD_ITE_TAG = 2;

// Only the address of this object matters. It serves as the leaf value for an undefined result,
// and comparisons with it go by pointer.
char undefinedObject;

// Shared by all managers and set through Quarl_SetFailureTest. While it is null, no leaf counts as
// a failure.
DdLeafIsFailureFn failureTest = nullptr;

inline unsigned int levelOf(DecisionDiagramManager* manager, DdNode* f) {
    return quarlNodeLevel(manager, f);
}

// Cofactors of an ADD at a level at or above its top.
inline void cofactors(DecisionDiagramManager* manager, DdNode* f, unsigned int top, DdNode** t,
                      DdNode** e) {
    // A diagram whose top variable lies lower does not depend on the variable at this level, so it
    // is its own then and else cofactor.
    if (levelOf(manager, f) == top) {
        *t = f->then_child;
        *e = f->else_child;
    } else {
        *t = *e = f;
    }
}

// Index of the top variable of two ADDs, not both leaves.
inline int topIndex(DecisionDiagramManager* manager, DdNode* f, DdNode* g, unsigned int* top) {
    // Levels give the order from the root down and may differ from the variable indices after
    // reordering. The comparison therefore uses levels, while the returned index is what node
    // building takes.
    unsigned int topf = levelOf(manager, f);
    unsigned int topg = levelOf(manager, g);
    *top = topf <= topg ? topf : topg;
    return (int)(topf <= topg ? f->index : g->index);
}

// A two-operand ADD recursion without recursion on the call stack, so that
// its depth (the number of levels of the operands) is bounded only by memory.
// terminal(f, g, &result) decides the cases without a step, setting result
// (null on failure), or orders f and g as the cache key and answers false.
// Each step looks up (id, f, g), cofactors both at their top variable, works
// out the then and else results, builds and stores, exactly as the recursive
// form would, in the same order.
template <class Terminal>
DdNode* binaryRecur(DecisionDiagramManager* manager, uintptr_t id, DdNode* f, DdNode* g,
                    Terminal terminal) {
    // One pending step. Its f and g are kept as terminal left them, perhaps swapped, so that the
    // later cache insert uses the same key as the lookup.
    struct Frame {
        DdNode* f;
        DdNode* g;
        DdNode* fnv;
        DdNode* gnv;
        DdNode* t; // the then result once known, referenced
        int index;
    };
    std::vector<Frame> frames;
    DdNode* result;
    // For f = x ? a : b and a leaf g = c, the first round pushes a frame for x and goes on with
    // (a, c). That result is kept in the frame, (b, c) is solved next, and the two results are
    // then joined in a node for x.
    for (;;) {
        if (!terminal(f, g, &result)) {
            result = quarlCacheLookup2(manager, id, f, g);
            if (result == nullptr) {
                unsigned int top;
                int index = topIndex(manager, f, g, &top);
                DdNode *fv, *fnv, *gv, *gnv;
                cofactors(manager, f, top, &fv, &fnv);
                cofactors(manager, g, top, &gv, &gnv);
                // The else cofactors are stored without a reference of their own. They stay alive
                // as children of the operands, which the caller must keep referenced during the
                // operation.
                frames.push_back(Frame{f, g, fnv, gnv, nullptr, index});
                f = fv;
                g = gv;
                continue;
            }
        }
        // Hand the result up until a step still needs its else result.
        for (;;) {
            if (frames.empty()) {
                return result;
            }
            Frame& frame = frames.back();
            // A failure runs up through the pending steps. A then result already held by a frame
            // has to be released on the way, or its nodes would stay referenced for good.
            if (result == nullptr) {
                if (frame.t != nullptr) {
                    Quarl_RecursiveDeref(manager, frame.t);
                }
                frames.pop_back();
                continue;
            }
            if (frame.t == nullptr) {
                // The then result needs its own reference, since solving the else half makes new
                // nodes while nothing else may be holding it.
                frame.t = result;
                regular(result)->ref_count++;
                f = frame.fnv;
                g = frame.gnv;
                break;
            }
            DdNode* t = frame.t;
            DdNode* e = result;
            regular(e)->ref_count++;
            result = quarlAddMakeNode(manager, frame.index, t, e);
            if (result == nullptr) {
                Quarl_RecursiveDeref(manager, t);
                Quarl_RecursiveDeref(manager, e);
            } else {
                // The new node is held while t and e are released, because it is t itself when
                // both are equal. Its count is then lowered without freeing it, so results go up
                // unreferenced whether they were built, found in the cache or decided by terminal.
                regular(result)->ref_count++;
                Quarl_RecursiveDeref(manager, t);
                Quarl_RecursiveDeref(manager, e);
                regular(result)->ref_count--;
                quarlCacheInsert2(manager, id, frame.f, frame.g, result);
            }
            frames.pop_back();
        }
    }
}

DdNode* applyRecur(DecisionDiagramManager* manager, DdLeafOpFn op, DdNode* f, DdNode* g,
                   void* userData) {
    // Only a pair of leaves ends the recursion, and the operands keep their order because op need
    // not be commutative. The cache key covers op, f and g but not userData, so the outcome for
    // one op must not vary with userData.
    return binaryRecur(manager, QUARL_OP_ID(op), f, g, [&](DdNode*& a, DdNode*& b, DdNode** r) {
        if (quarlIsConstant(a) && quarlIsConstant(b)) {
            // A null from op makes the entire operation fail; another value becomes a leaf through
            // the unique table.
            void* value = op(a->leaf_value, b->leaf_value, userData);
            *r = value != nullptr ? quarlUniqueConst(manager, value) : nullptr;
            return true;
        }
        return false;
    });
}

DdNode* abstractRecur(DecisionDiagramManager* manager, DdLeafOpFn op, DdNode* f, DdNode* cube,
                      void* userData) {
    // FALSE is returned without calling op, which takes for granted that op applied to FALSE and
    // FALSE gives FALSE. A constant cube means that no variable is left to abstract.
    if (f == manager->false_leaf || quarlIsConstant(cube)) {
        return f;
    }
    unsigned int topf = levelOf(manager, f);
    unsigned int topc = levelOf(manager, cube);
    // The cube variable does not occur in f, so both of its cofactors are f and op joins the
    // result with itself. With an op that adds, a leaf 3 and a cube of two variables give 3 + 3 =
    // 6, then 6 + 6 = 12.
    if (topc < topf) {
        DdNode* r1 = abstractRecur(manager, op, f, cube->then_child, userData);
        if (r1 == nullptr) {
            return nullptr;
        }
        Quarl_Ref(r1);
        DdNode* result = applyRecur(manager, op, r1, r1, userData);
        if (result == nullptr) {
            Quarl_RecursiveDeref(manager, r1);
            return nullptr;
        }
        Quarl_Ref(result);
        Quarl_RecursiveDeref(manager, r1);
        Quarl_Deref(result);
        return result;
    }
    // The offset keeps these entries apart from those of applyRecur, which uses the plain tag of
    // the same op and could meet the same pair of operands.
    uintptr_t id = QUARL_OP_ID(op) + 1;
    DdNode* result = quarlCacheLookup2(manager, id, f, cube);
    if (result != nullptr) {
        return result;
    }
    DdNode* T = f->then_child;
    DdNode* E = f->else_child;
    // The top variable of f is to be abstracted: op joins the two branch results and no node is
    // made for the variable. With an op that adds, x ? 3 : 4 over the cube x gives the leaf 7.
    if (topc == topf) {
        DdNode* rest = cube->then_child;
        result = quarlRecurStep<false>(
            manager, Quarl_RecursiveDeref,
            [&] { return abstractRecur(manager, op, T, rest, userData); },
            [&](DdNode*) { return abstractRecur(manager, op, E, rest, userData); },
            [&](DdNode* t, DdNode* e) { return applyRecur(manager, op, t, e, userData); });
    } else {
        // The top variable of f lies above the cube, so it stays in the result and the entire cube
        // is passed down both branches.
        result = quarlAddStep(
            manager, (int)f->index, [&] { return abstractRecur(manager, op, T, cube, userData); },
            [&] { return abstractRecur(manager, op, E, cube, userData); });
    }
    if (result != nullptr) {
        quarlCacheInsert2(manager, id, f, cube, result);
    }
    return result;
}

int isAddCube(DecisionDiagramManager* manager, DdNode* cube) {
    // A cube is a chain in which each else child is FALSE and the last then child is TRUE, such as
    // x ? (y ? TRUE : FALSE) : FALSE. The TRUE leaf alone passes as the empty cube.
    while (cube != manager->true_leaf) {
        if (quarlIsConstant(cube) || cube->else_child != manager->false_leaf) {
            return 0;
        }
        cube = cube->then_child;
    }
    return 1;
}

// The Boolean connective of two ADDs over TRUE/FALSE leaves; only the
// terminal cases differ.
enum class Connective { And, Or };

// Terminal cases of a connective: absorbing and neutral operands, then
// FAILURE leaves; any other leaf is a type error.
bool connectiveTerminal(DecisionDiagramManager* manager, Connective kind, DdNode*& f, DdNode*& g,
                        DdNode** result) {
    DdNode* absorbing = kind == Connective::And ? manager->false_leaf : manager->true_leaf;
    DdNode* neutral = kind == Connective::And ? manager->true_leaf : manager->false_leaf;
    // This comes before the leaf checks, so an absorbing operand wins over whatever the other one
    // is: FALSE and a failure give FALSE, and FALSE and a number leaf give FALSE without a type
    // error.
    if (f == absorbing || g == absorbing) {
        *result = absorbing;
        return true;
    }
    // No other leaf may pass through the shortcuts below.
    if (quarlAddIsOtherLeaf(manager, f)) {
        *result = quarlAddTypeError(manager, f);
        return true;
    }
    if (quarlAddIsOtherLeaf(manager, g)) {
        *result = quarlAddTypeError(manager, g);
        return true;
    }
    if (f == g || g == neutral) {
        *result = f;
        return true;
    }
    if (f == neutral) {
        *result = g;
        return true;
    }
    // A failure meets a leaf here; against a diagram it is decided path by path, since the
    // diagram may be absorbing where the failure lies.
    if (quarlAddIsFailure(manager, f) && quarlIsConstant(g)) {
        *result = f;
        return true;
    }
    if (quarlAddIsFailure(manager, g) && quarlIsConstant(f)) {
        *result = g;
        return true;
    }
    // Both connectives are commutative, so ordering the operands by address lets (f, g) and (g, f)
    // share one cache entry.
    if ((uintptr_t)f < (uintptr_t)g) {
        std::swap(f, g);
    }
    return false;
}

DdNode* connectiveRecur(DecisionDiagramManager* manager, Connective kind, DdNode* f, DdNode* g) {
    uintptr_t id = kind == Connective::And ? QUARL_OP_ID(&Quarl_addAnd) : QUARL_OP_ID(&Quarl_addOr);
    return binaryRecur(manager, id, f, g, [&](DdNode*& a, DdNode*& b, DdNode** r) {
        return connectiveTerminal(manager, kind, a, b, r);
    });
}

// Builds a partial result: the value g where the condition f is TRUE and the undefined leaf where
// it is FALSE. For f = x and g = 5 this is x ? 5 : undefined, which elseRecur can complete later.
DdNode* ifThenRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    return binaryRecur(manager, QUARL_OP_ID(&Quarl_addIfThen), f, g,
                       [&](DdNode*& c, DdNode*& v, DdNode** r) {
                           if (c == manager->false_leaf) {
                               *r = quarlUniqueConst(manager, Quarl_UndefinedValue);
                           } else if (c == manager->true_leaf) {
                               *r = v;
                           } else if (quarlAddIsFailure(manager, c)) {
                               *r = c;
                           } else if (quarlAddIsFailure(manager, v)) {
                               *r = v;
                           } else if (quarlIsConstant(c)) {
                               *r = quarlAddTypeError(manager, c);
                           } else {
                               return false;
                           }
                           return true;
                       });
}

DdNode* elseRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    return binaryRecur(manager, QUARL_OP_ID(&Quarl_addElse), f, g,
                       [&](DdNode*& partial, DdNode*& other, DdNode** r) {
                           // Only the partial operand has to reach a leaf. An undefined leaf is
                           // replaced by the entire remaining part of the other operand, and
                           // another leaf is kept: x ? 5 : undefined completed with 7 gives x ? 5
                           // : 7.
                           if (!quarlIsConstant(partial)) {
                               return false;
                           }
                           *r = partial->leaf_value == Quarl_UndefinedValue ? other : partial;
                           return true;
                       });
}

// Frees a work table however the walk ends.
struct StTableOwner {
    void operator()(st_table* table) const { st_free_table(table); }
};

// Returns 1 when the walk may go on and 0 when the table has run out of memory.
int walkLeavesRecur(DdLeafVisitorFn fn, DdNode* f, void* userData, st_table* visited) {
    for (;;) {
        // Subdiagrams and leaves can have several parents. The table of visited nodes makes each
        // one count once, so fn is called once per distinct leaf and shared parts are not walked
        // again.
        if (st_lookup(visited, f, nullptr)) {
            return 1;
        }
        if (st_insert(visited, f, nullptr) == ST_NO_MEMORY) {
            return 0;
        }
        if (quarlIsConstant(f)) {
            fn(userData, f->leaf_value);
            return 1;
        }
        if (!walkLeavesRecur(fn, f->then_child, userData, visited)) {
            return 0;
        }
        // The else branch continues in this loop, so only then branches deepen the call stack.
        f = f->else_child;
    }
}

} // namespace

void* const Quarl_UndefinedValue = &undefinedObject;

void Quarl_SetFailureTest(DdLeafIsFailureFn isFailure) {
    failureTest = isFailure;
}

int quarlAddIsFailure(DecisionDiagramManager*, DdNode* f) {
    // The undefined value is sorted out before the registered test runs, so that test never
    // receives the marker as if it were an expression.
    return quarlIsConstant(f) && f->leaf_value != Quarl_UndefinedValue && failureTest != nullptr &&
           failureTest(f->leaf_value);
}

int quarlAddIsOtherLeaf(DecisionDiagramManager* manager, DdNode* f) {
    // The undefined leaf is no failure and so counts as an other leaf: the connectives refuse it
    // with a type error.
    return quarlIsConstant(f) && f != manager->true_leaf && f != manager->false_leaf &&
           !quarlAddIsFailure(manager, f);
}

DdNode* quarlAddTypeError(DecisionDiagramManager* manager, DdNode* leaf) {
    // The undefined value is no expression: it is refused without a report.
    if (leaf->leaf_value != Quarl_UndefinedValue && manager->type_error_fn != nullptr) {
        manager->type_error_fn(manager, manager->err, leaf->leaf_value, manager->leaf_user_data);
    }
    // The error code is set with or without a report. Callers return the null at once, which ends
    // the recursion.
    manager->error_code = ERROR_INVALID_ARGUMENT;
    return nullptr;
}

DdNode* quarlFatalError(DecisionDiagramManager* manager, const char* message) {
    // The handler is optional, and control comes back here if it returns; the caller then sees
    // null and the error code, as after a type error.
    if (manager->fatal_error_fn != nullptr) {
        manager->fatal_error_fn(manager, manager->err, message, manager->leaf_user_data);
    }
    manager->error_code = ERROR_INVALID_ARGUMENT;
    return nullptr;
}

DdNode* quarlAddMakeNode(DecisionDiagramManager* manager, int index, DdNode* t, DdNode* e) {
    // A node with equal children would test a variable that does not matter. Returning the child
    // keeps the diagram reduced, so equal functions share one node.
    return t == e ? t : quarlUniqueInter(manager, index, t, e);
}

DdNode* quarl_addOrRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    return connectiveRecur(manager, Connective::Or, f, g);
}

DdNode* quarl_addXorRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    return binaryRecur(manager, QUARL_OP_ID(&Quarl_addXor), f, g,
                       [&](DdNode*& a, DdNode*& b, DdNode** r) {
                           DdNode* trueLeaf = manager->true_leaf;
                           DdNode* falseLeaf = manager->false_leaf;
                           // Other leaves are refused before the shortcuts, so FALSE combined with
                           // a number leaf is a type error and does not return the number.
                           if (quarlAddIsOtherLeaf(manager, a)) {
                               *r = quarlAddTypeError(manager, a);
                           } else if (quarlAddIsOtherLeaf(manager, b)) {
                               *r = quarlAddTypeError(manager, b);
                           } else if (a == trueLeaf && b == trueLeaf) {
                               *r = falseLeaf;
                           } else if (a == falseLeaf) {
                               *r = b;
                           } else if (b == falseLeaf) {
                               *r = a;
                           } else if (a == b) {
                               *r = falseLeaf;
                           } else if (quarlAddIsFailure(manager, a)) {
                               *r = a;
                           } else if (quarlAddIsFailure(manager, b)) {
                               *r = b;
                           } else {
                               // Exclusive or is commutative, so one operand order is enough for
                               // the cache. TRUE against a diagram also gets here and descends to
                               // the leaves, which is how Quarl_addNot negates.
                               if ((uintptr_t)a < (uintptr_t)b) {
                                   std::swap(a, b);
                               }
                               return false;
                           }
                           return true;
                       });
}

DdNode* quarlAddIteRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* h) {
    DdNode* trueLeaf = manager->true_leaf;
    DdNode* falseLeaf = manager->false_leaf;
    if (quarlIsConstant(f)) {
        if (f == trueLeaf) {
            return g;
        }
        if (f == falseLeaf) {
            return h;
        }
        if (quarlAddIsFailure(manager, f)) {
            return f;
        }
        return quarlAddTypeError(manager, f);
    }
    // Where f selects g, f itself is TRUE, so g == f may be replaced by the TRUE leaf; where it
    // selects h, f is FALSE. An ite of (f, f, FALSE) thus becomes (f, TRUE, FALSE) and is answered
    // by f below.
    if (g == f) {
        g = trueLeaf;
    }
    if (h == f) {
        h = falseLeaf;
    }
    if (g == h) {
        return h;
    }
    if (g == trueLeaf && h == falseLeaf) {
        return f;
    }
    unsigned int topf = levelOf(manager, f);
    unsigned int topg = levelOf(manager, g);
    unsigned int toph = levelOf(manager, h);
    unsigned int v = topg < toph ? topg : toph;
    // When f is a single variable, plain or negated, above both g and h, the result is one node
    // with g and h as children, swapped for the negated form. The two are known to differ here,
    // since g == h has returned already.
    if (topf < v) {
        if (f->then_child == trueLeaf && f->else_child == falseLeaf) {
            return quarlUniqueInter(manager, (int)f->index, g, h);
        }
        if (f->then_child == falseLeaf && f->else_child == trueLeaf) {
            return quarlUniqueInter(manager, (int)f->index, h, g);
        }
    }
    DdNode* result = quarlCacheLookup(manager, ADD_ITE_TAG, f, g, h);
    if (result != nullptr) {
        return result;
    }
    unsigned int top = topf < v ? topf : v;
    // The index belongs to whichever operand has its top variable at the topmost level. Operands
    // that start lower go unchanged into both branches through cofactors.
    int index = (int)(topf == top ? f->index : topg == top ? g->index : h->index);
    DdNode *fv, *fnv, *gv, *gnv, *hv, *hnv;
    cofactors(manager, f, top, &fv, &fnv);
    cofactors(manager, g, top, &gv, &gnv);
    cofactors(manager, h, top, &hv, &hnv);
    result = quarlAddStep(
        manager, index, [&] { return quarlAddIteRecur(manager, fv, gv, hv); },
        [&] { return quarlAddIteRecur(manager, fnv, gnv, hnv); });
    if (result != nullptr) {
        quarlCacheInsert(manager, ADD_ITE_TAG, f, g, h, result);
    }
    return result;
}

DdNode* quarlAddCmplRecur(DecisionDiagramManager* manager, DdNode* f) {
    if (quarlIsConstant(f)) {
        // FALSE becomes TRUE and every other leaf becomes FALSE, with no type check. The operand
        // should therefore have only TRUE and FALSE leaves, as the BDD conversion that uses this
        // function provides.
        return f == manager->false_leaf ? manager->true_leaf : manager->false_leaf;
    }
    DdNode* result = quarlCacheLookup1(manager, QUARL_OP_ID(&Quarl_addCmpl), f);
    if (result != nullptr) {
        return result;
    }
    result = quarlAddStep(
        manager, (int)f->index, [&] { return quarlAddCmplRecur(manager, f->then_child); },
        [&] { return quarlAddCmplRecur(manager, f->else_child); });
    if (result != nullptr) {
        quarlCacheInsert1(manager, QUARL_OP_ID(&Quarl_addCmpl), f, result);
    }
    return result;
}

DdNode* Quarl_addApply(DecisionDiagramManager* manager, DdLeafOpFn op, DdNode* f, DdNode* g,
                       void* userData) {
    DdNode* result;
    QUARL_RETRY(manager, result, applyRecur(manager, op, f, g, userData));
    return result;
}

DdNode* Quarl_addAbstract(DecisionDiagramManager* manager, DdLeafOpFn op, DdNode* f, DdNode* cube,
                          void* userData) {
    // The check has to come before the recursion, which follows only the then children of the cube
    // and would not notice a different shape.
    if (!isAddCube(manager, cube)) {
        fprintf(manager->err, "Error: Can only abstract cubes");
        return nullptr;
    }
    if (cube == manager->true_leaf) {
        return f;
    }
    DdNode* result;
    QUARL_RETRY(manager, result, abstractRecur(manager, op, f, cube, userData));
    return result;
}

DdNode* Quarl_addAnd(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* result;
    QUARL_RETRY(manager, result, connectiveRecur(manager, Connective::And, f, g));
    return result;
}

DdNode* Quarl_addOr(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* result;
    QUARL_RETRY(manager, result, connectiveRecur(manager, Connective::Or, f, g));
    return result;
}

DdNode* Quarl_addXor(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* result;
    QUARL_RETRY(manager, result, quarl_addXorRecur(manager, f, g));
    return result;
}

DdNode* Quarl_addNot(DecisionDiagramManager* manager, DdNode* f) {
    DdNode* result;
    // Negation is exclusive or with TRUE, so it also brings the leaf checks of that operation: a
    // number leaf is a type error and a failure leaf stays as it is.
    QUARL_RETRY(manager, result, quarl_addXorRecur(manager, manager->true_leaf, f));
    return result;
}

void Quarl_addAccumulateAnd(DecisionDiagramManager* manager, DdNode** acc, DdNode* g) {
    DdNode* result = Quarl_addAnd(manager, *acc, g);
    // The new result is referenced before the old accumulator is released, because it may be the
    // same node or share parts with it. On failure the old value is released too and the slot
    // becomes null, so the caller has to test it before the next use.
    if (result != nullptr) {
        Quarl_Ref(result);
    }
    Quarl_RecursiveDeref(manager, *acc);
    *acc = result;
}

DdNode* Quarl_addIfThen(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* result;
    QUARL_RETRY(manager, result, ifThenRecur(manager, f, g));
    return result;
}

DdNode* Quarl_addElse(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* result;
    QUARL_RETRY(manager, result, elseRecur(manager, f, g));
    return result;
}

DdNode* Quarl_addIfThenElse(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    for (;;) {
        // The loop covers both recursions. If reordering interrupts the second one, the partial
        // result has already been released, so the work starts again from the condition; a null
        // without reordering is a real failure and is returned.
        manager->reordered = 0;
        DdNode* partial = ifThenRecur(manager, f, g);
        if (partial == nullptr) {
            if (manager->reordered == 1) {
                continue;
            }
            return nullptr;
        }
        Quarl_Ref(partial);
        DdNode* result = elseRecur(manager, partial, g);
        if (result == nullptr) {
            Quarl_RecursiveDeref(manager, partial);
            if (manager->reordered == 1) {
                continue;
            }
            return nullptr;
        }
        Quarl_Deref(partial);
        return result;
    }
}

DdNode* Quarl_addIte(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* h) {
    DdNode* result;
    QUARL_RETRY(manager, result, quarlAddIteRecur(manager, f, g, h));
    return result;
}

DdNode* Quarl_addCubeDiff(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* result;
    QUARL_RETRY(manager, result,
                quarlCubeDiffRecur(manager, f, g, manager->true_leaf, manager->false_leaf,
                                   "quarl_addCubeDiff: f == FALSE || g == FALSE"));
    return result;
}

void Quarl_addWalkLeaves(DecisionDiagramManager* manager, DdLeafVisitorFn fn, DdNode* f,
                         void* userData) {
    std::unique_ptr<st_table, StTableOwner> visited(st_init_table(st_ptrcmp, st_ptrhash));
    if (visited == nullptr) {
        fprintf(manager->err, "Quarl_addWalkLeaves: tmp_table == NULL\n");
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return;
    }
    // Running out of memory stops the walk midway, so fn may already have been called for some
    // leaves. The error code is the only sign of this for the caller.
    if (!walkLeavesRecur(fn, f, userData, visited.get())) {
        fprintf(manager->err, "quarl_addWalkLeavesRecur: ST_OUT_OF_MEM\n");
        manager->error_code = ERROR_OUT_OF_MEMORY;
    }
}

void* Quarl_add_value(DdNode* f) {
    while (!quarlIsConstant(f)) {
        // Else branches are searched first, then the loop moves to the then child, and the first
        // defined value wins: x ? 5 : undefined gives 5, while x ? 5 : 7 gives 7. If every leaf is
        // undefined, the undefined value itself is returned.
        void* value = Quarl_add_value(f->else_child);
        if (value != Quarl_UndefinedValue) {
            return value;
        }
        f = f->then_child;
    }
    return f->leaf_value;
}

DdNode* Quarl_addCmpl(DecisionDiagramManager*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_addIteConstant(DecisionDiagramManager*, DdNode*, DdNode*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_addEvalConst(DecisionDiagramManager*, DdNode*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

int Quarl_addLeq(DecisionDiagramManager*, DdNode*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

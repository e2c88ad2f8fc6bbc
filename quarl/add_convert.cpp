// Conversions between BDDs and ADDs: BDDs to ADDs with TRUE/FALSE or number
// leaves, and ADDs with TRUE/FALSE leaves back to BDDs.
#include "quarl/quarl_int.h"

namespace {

// Swaps the number leaves of an ADD made from a BDD: x ? 1 : 0 becomes x ? 0 : 1. A leaf other
// than zero turns into zero, so the operand should have no leaves but zero and one.
DdNode* addCmpl01Recur(DecisionDiagramManager* manager, DdNode* f) {
    if (quarlIsConstant(f)) {
        return f == manager->add_zero_leaf ? manager->add_one_leaf : manager->add_zero_leaf;
    }
    DdNode* result = quarlCacheLookup1(manager, QUARL_OP_ID(&addCmpl01Recur), f);
    if (result != nullptr) {
        return result;
    }
    result = quarlAddStep(
        manager, (int)f->index, [&] { return addCmpl01Recur(manager, f->then_child); },
        [&] { return addCmpl01Recur(manager, f->else_child); });
    if (result != nullptr) {
        quarlCacheInsert1(manager, QUARL_OP_ID(&addCmpl01Recur), f, result);
    }
    return result;
}

// Takes a node the caller has referenced and returns an unreferenced result, or null on failure.
typedef DdNode* (*ComplementFn)(DecisionDiagramManager* manager, DdNode* f);

// The shared scheme of both BDD-to-ADD conversions: the stored children of
// the regular node are converted, and a complemented handle takes the
// complement of the converted node.
template <DdNode* (*Leaf)(DecisionDiagramManager*, DdNode*), ComplementFn Complement>
DdNode* bddToAddRecur(DecisionDiagramManager* manager, DdNode* B) {
    DdNode* N = regular(B);
    if (N->index == CONST_INDEX) {
        // The leaf converter gets B and not N, because only the complement mark on the handle
        // tells FALSE from TRUE.
        return Leaf(manager, B);
    }
    // The address of this instantiation is the cache tag, so the conversions to TRUE/FALSE leaves
    // and to number leaves never read each other's entries. The key is B with its mark, which
    // keeps a function and its negation apart.
    uintptr_t id = QUARL_OP_ID((&bddToAddRecur<Leaf, Complement>));
    DdNode* result = quarlCacheLookup1(manager, id, B);
    if (result != nullptr) {
        return result;
    }
    DdNode* node = quarlRecurStep(
        manager, Quarl_RecursiveDeref,
        [&] { return bddToAddRecur<Leaf, Complement>(manager, N->then_child); },
        [&](DdNode*) { return bddToAddRecur<Leaf, Complement>(manager, N->else_child); },
        [&](DdNode* t, DdNode* e) { return quarlUniqueInter(manager, (int)N->index, t, e); });
    if (node == nullptr) {
        return nullptr;
    }
    if (is_complement(B)) {
        // The complement creates new nodes, so the converted node is held until it is done. For
        // the negation of x, the regular node converts to x ? TRUE : FALSE and the complement
        // makes it x ? FALSE : TRUE.
        Quarl_Ref(node);
        result = Complement(manager, node);
        if (result == nullptr) {
            Quarl_RecursiveDeref(manager, node);
            return nullptr;
        }
        Quarl_Ref(result);
        Quarl_RecursiveDeref(manager, node);
        // Lowers the count without freeing, so this branch returns an unreferenced result just as
        // the other one does.
        Quarl_Deref(result);
    } else {
        result = node;
    }
    quarlCacheInsert1(manager, id, B, result);
    return result;
}

DdNode* booleanLeaf(DecisionDiagramManager* manager, DdNode* B) {
    // A BDD has one leaf and writes FALSE as its complemented handle, whereas an ADD has a
    // separate FALSE leaf. A constant handle other than TRUE is therefore FALSE.
    return B == manager->true_leaf ? manager->true_leaf : manager->false_leaf;
}

DdNode* numberLeaf(DecisionDiagramManager* manager, DdNode* B) {
    return B == manager->true_leaf ? manager->add_one_leaf : manager->add_zero_leaf;
}

DdNode* ddBddToAddRecur(DecisionDiagramManager* manager, DdNode* B) {
    // The leaf converter and the complement must agree on the leaves: quarlAddCmplRecur would turn
    // number leaves zero and one both into FALSE, hence the separate addCmpl01Recur for the number
    // form.
    return bddToAddRecur<booleanLeaf, quarlAddCmplRecur>(manager, B);
}

DdNode* ddBddTo01AddRecur(DecisionDiagramManager* manager, DdNode* B) {
    return bddToAddRecur<numberLeaf, addCmpl01Recur>(manager, B);
}

DdNode* booleanMapLeaf(DecisionDiagramManager* manager, DdNode* f) {
    if (f == manager->true_leaf) {
        return manager->true_leaf;
    }
    if (f == manager->false_leaf) {
        // The way back from the ADD's own FALSE leaf to the BDD's complemented TRUE handle.
        return complement(manager->true_leaf);
    }
    fprintf(manager->err, "Error: Can only convert Add with FALSE or TRUE leaves to Bdd.");
    return nullptr;
}

DdNode* addBddBooleanMap(DecisionDiagramManager* manager, DdNode* f) {
    if (quarlIsConstant(f)) {
        return booleanMapLeaf(manager, f);
    }
    DdNode* result = quarlCacheLookup1(manager, QUARL_OP_ID(&addBddBooleanMap), f);
    if (result != nullptr) {
        return result;
    }
    // The results are BDD handles, so the step for BDDs joins them, not the one for ADDs. A single
    // leaf other than TRUE or FALSE, however deep, makes the entire conversion fail with null.
    result = quarlBddStep(
        manager, (int)f->index, [&] { return addBddBooleanMap(manager, f->then_child); },
        [&] { return addBddBooleanMap(manager, f->else_child); });
    if (result != nullptr) {
        quarlCacheInsert1(manager, QUARL_OP_ID(&addBddBooleanMap), f, result);
    }
    return result;
}

} // namespace

DdNode* Quarl_BddToAdd(DecisionDiagramManager* manager, DdNode* f) {
    // A constant needs no new inner node and is answered at once, outside the retry loop.
    if (quarlIsConstant(f)) {
        return booleanLeaf(manager, f);
    }
    DdNode* result;
    QUARL_RETRY(manager, result, ddBddToAddRecur(manager, f));
    return result;
}

DdNode* Quarl_BddTo01Add(DecisionDiagramManager* manager, DdNode* f) {
    if (quarlIsConstant(f)) {
        return numberLeaf(manager, f);
    }
    DdNode* result;
    QUARL_RETRY(manager, result, ddBddTo01AddRecur(manager, f));
    return result;
}

DdNode* Quarl_addBddBooleanMap(DecisionDiagramManager* manager, DdNode* f) {
    if (quarlIsConstant(f)) {
        return booleanMapLeaf(manager, f);
    }
    DdNode* result;
    QUARL_RETRY(manager, result, addBddBooleanMap(manager, f));
    return result;
}

DdNode* Quarl_addBddThreshold(DecisionDiagramManager*, DdNode*, void*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_addBddStrictThreshold(DecisionDiagramManager*, DdNode*, void*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_addBddInterval(DecisionDiagramManager*, DdNode*, void*, void*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_addBddIthBit(DecisionDiagramManager*, DdNode*, int) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_addBddPattern(DecisionDiagramManager* manager, DdNode* f) {
    return quarlAddBddDoPattern(manager, f);
}

DdNode* quarlAddBddDoPattern(DecisionDiagramManager*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_bddTransfer(DecisionDiagramManager* source, DecisionDiagramManager* destination,
                          DdNode* f) {
    return quarlBddTransfer(source, destination, f);
}

DdNode* quarlBddTransfer(DecisionDiagramManager*, DecisionDiagramManager*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

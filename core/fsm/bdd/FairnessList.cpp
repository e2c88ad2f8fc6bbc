/*
 * Keeps BDD fairness constraints in a chain of node-manager cells and walks, copies and frees that
 * chain. One record serves both kinds of list: a justice element is a single BDD node, a
 * compassion element a CONS of two, and nothing in the record tells which, so callers must use the
 * getters that match. An iterator is simply the current cell, which is why null means the end.
 * BDDs are duplicated on the way in and on the way out, so a list, its copies and its callers each
 * free their own references.
 */
#include "core/fsm/bdd/FairnessList.h"

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

typedef struct FairnessList_TAG {
    Object __parent__;
    node_ptr first; // CONS cells whose left child is the element
    DDMgr_ptr dd;
} FairnessList;

namespace {

BrannocEnv_ptr environment(const FairnessList_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self->dd));
}

NodeMgr_ptr node_manager(const FairnessList_ptr self) {
    return (NodeMgr_ptr)BrannocEnv_get_value(environment(self), ENV_NODE_MGR);
}

ErrorMgr_ptr error_manager(const FairnessList_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(environment(self), ENV_ERROR_MANAGER);
}

node_ptr bdd_node(NodeMgr_ptr nodes, bdd_ptr f) {
    // The node takes a reference of its own, so the caller still frees f. free_chain later drops
    // node and reference together, which means a node may sit in one chain only.
    return NodeMgr_new_node(nodes, BDD, (node_ptr)bdd_dup(f), nullptr);
}

// Recursing into both children lets one function copy the spine, a justice element and a
// compassion pair. For a list with the single pair (p, q) it makes a spine cell, a pair cell and
// two BDD nodes, and takes two new references.
node_ptr copy_chain(const FairnessList_ptr self, NodeMgr_ptr nodes, node_ptr n) {
    if (n == nullptr) {
        return nullptr;
    }
    switch (node_get_type(n)) {
    case CONS:
        return NodeMgr_cons(nodes, copy_chain(self, nodes, car(n)),
                            copy_chain(self, nodes, cdr(n)));
    case BDD:
        return bdd_node(nodes, (bdd_ptr)car(n));
    default:
        ErrorMgr_internal_error(error_manager(self),
                                "fairness_list_copy_aux: unexpected  %d-type node.",
                                node_get_type(n));
    }
}

// Goes down the same shapes as copy_chain. The node itself is freed last, because its children are
// still read from it before that.
void free_chain(const FairnessList_ptr self, NodeMgr_ptr nodes, node_ptr n) {
    if (n == nullptr) {
        return;
    }
    switch (node_get_type(n)) {
    case CONS:
        free_chain(self, nodes, car(n));
        free_chain(self, nodes, cdr(n));
        break;
    case BDD:
        bdd_free(self->dd, (bdd_ptr)car(n));
        break;
    default:
        ErrorMgr_internal_error(error_manager(self),
                                "fairness_list_deinit_aux: unexpected  %d-type node.",
                                node_get_type(n));
    }
    NodeMgr_free_node(nodes, n);
}

void fairness_list_finalize(Object_ptr object, void* arg) {
    (void)arg;
    FairnessList_ptr self = FAIRNESS_LIST(object);
    // Has to come before the record is released: the node manager is found through self->dd and
    // the chain through self->first.
    free_chain(self, node_manager(self), self->first);
    object_deinit(object);
    MMfree(self);
}

Object_ptr fairness_list_copy(const Object_ptr object) {
    FairnessList_ptr self = FAIRNESS_LIST(object);
    auto copy = (FairnessList_ptr)MMalloc(sizeof(FairnessList));
    object_copy_aux(object, OBJECT(copy));
    copy->dd = self->dd;
    copy->first = copy_chain(self, node_manager(self), self->first);
    return OBJECT(copy);
}

void push_front(FairnessList_ptr self, node_ptr element) {
    // The old head becomes the tail of the new cell, so an iterator taken earlier remains usable
    // but does not meet the new element.
    self->first = NodeMgr_cons(node_manager(self), element, self->first);
}

node_ptr element_at(const FairnessListIterator_ptr iter) {
    return car(iter);
}

} // namespace

FairnessList_ptr FairnessList_create(DDMgr_ptr dd) {
    auto self = (FairnessList_ptr)MMalloc(sizeof(FairnessList));
    object_init(OBJECT(self));
    OBJECT(self)->finalize = fairness_list_finalize;
    OBJECT(self)->copy = fairness_list_copy;
    self->first = nullptr;
    self->dd = dd;
    return self;
}

JusticeList_ptr JusticeList_create(DDMgr_ptr dd) {
    return FairnessList_create(dd);
}

CompassionList_ptr CompassionList_create(DDMgr_ptr dd) {
    return FairnessList_create(dd);
}

void FairnessList_destroy(FairnessList_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

FairnessList_ptr FairnessList_copy(const FairnessList_ptr self) {
    return FAIRNESS_LIST(Object_copy(OBJECT(self)));
}

bool FairnessList_is_empty(const FairnessList_ptr self) {
    return self->first == nullptr;
}

FairnessListIterator_ptr FairnessList_begin(const FairnessList_ptr self) {
    return self->first;
}

bool FairnessListIterator_is_end(const FairnessListIterator_ptr iter) {
    return iter == nullptr;
}

FairnessListIterator_ptr FairnessListIterator_next(const FairnessListIterator_ptr iter) {
    return iter != nullptr ? cdr(iter) : nullptr;
}

void JusticeList_append_p(JusticeList_ptr self, bdd_ptr p) {
    push_front(self, bdd_node(node_manager(self), p));
}

bdd_ptr JusticeList_get_p(const JusticeList_ptr self, const FairnessListIterator_ptr iter) {
    (void)self;
    // The element is a BDD node and its car the BDD. The iterator must stand on a cell, not at the
    // end, and the caller frees the result.
    return bdd_dup((bdd_ptr)car(element_at(iter)));
}

// Pushing to the front reverses the other list: self [a] and other [x, y] give [y, x, a]. A list
// can be combined with itself, since the walk starts at the old head and new cells are put before
// it.
void JusticeList_apply_synchronous_product(JusticeList_ptr self, const JusticeList_ptr other) {
    for (FairnessListIterator_ptr iter = FairnessList_begin(other);
         !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
        bdd_ptr p = JusticeList_get_p(other, iter);
        JusticeList_append_p(self, p);
        bdd_free(self->dd, p);
    }
}

void CompassionList_append_p_q(CompassionList_ptr self, bdd_ptr p, bdd_ptr q) {
    NodeMgr_ptr nodes = node_manager(self);
    // The pair keeps p's node in car and q's node in cdr; the two getters and copy_chain depend on
    // this shape.
    push_front(self, NodeMgr_cons(nodes, bdd_node(nodes, p), bdd_node(nodes, q)));
}

bdd_ptr CompassionList_get_p(const CompassionList_ptr self, const FairnessListIterator_ptr iter) {
    (void)self;
    return bdd_dup((bdd_ptr)car(car(element_at(iter))));
}

bdd_ptr CompassionList_get_q(const CompassionList_ptr self, const FairnessListIterator_ptr iter) {
    (void)self;
    return bdd_dup((bdd_ptr)car(cdr(element_at(iter))));
}

void CompassionList_apply_synchronous_product(CompassionList_ptr self,
                                              const CompassionList_ptr other) {
    for (FairnessListIterator_ptr iter = FairnessList_begin(other);
         !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
        bdd_ptr p = CompassionList_get_p(other, iter);
        bdd_ptr q = CompassionList_get_q(other, iter);
        CompassionList_append_p_q(self, p, q);
        // The append has taken its own references, so the two made by the getters are given back
        // here.
        bdd_free(self->dd, q);
        bdd_free(self->dd, p);
    }
}

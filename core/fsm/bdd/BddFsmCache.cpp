/*
 * Manages the lifetime of the results computed for a BDD machine: each BDD field holds one owned
 * reference, or null. Sharing goes through a counter on the heap: a soft copy raises it and
 * returns the same pointer, and destroy lowers it and frees everything at zero. A hard copy starts
 * a family of its own with duplicated references, so resetting one cache leaves the other intact.
 * The reachable part is handled apart, because its layer array can only be walked with the
 * diameter as its length.
 */
#include "core/fsm/bdd/BddFsmCache.h"

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/object.h"
#include "quarl/mm.h"

namespace {

// Nulling the field makes a second call do nothing and marks the result as not computed.
void release(DDMgr_ptr dd, bdd_ptr* field) {
    if (*field != nullptr) {
        bdd_free(dd, *field);
        *field = nullptr;
    }
}

bdd_ptr dup_or_null(bdd_ptr f) {
    return f != nullptr ? bdd_dup(f) : nullptr;
}

// The diameter serves as the array's length, so it must still have its old value when this runs.
// It is left unchanged; callers set it afterwards.
void release_layers(BddFsmCache_ptr self) {
    if (self->reachable.layers != nullptr) {
        for (int i = 0; i < self->reachable.diameter; ++i) {
            bdd_free(self->dd, self->reachable.layers[i]);
        }
        MMfree(self->reachable.layers);
        self->reachable.layers = nullptr;
    }
}

void release_reachable_part(BddFsmCache_ptr self) {
    release_layers(self);
    release(self->dd, &self->reachable.reachable_states);
    self->reachable.computed = false;
    // -1 differs from 0, which set_reachables stores for a count of zero.
    self->reachable.diameter = -1;
}

// Copies the other's reachable part into fields that hold nothing.
void copy_reachable_part(BddFsmCache_ptr self, const BddFsmCache_ptr other) {
    self->reachable.computed = other->reachable.computed;
    self->reachable.diameter = other->reachable.diameter;
    self->reachable.reachable_states = dup_or_null(other->reachable.reachable_states);
    if (other->reachable.layers != nullptr) {
        int count = other->reachable.diameter;
        // A count of 0 still requests one slot, since a zero-byte request may yield null, and null
        // here means that no layers are set.
        self->reachable.layers =
            (bdd_ptr*)MMalloc(sizeof(bdd_ptr) * (size_t)(count > 0 ? count : 1));
        for (int i = 0; i < count; ++i) {
            self->reachable.layers[i] = bdd_dup(other->reachable.layers[i]);
        }
    }
}

} // namespace

BddFsmCache_ptr BddFsmCache_create(DDMgr_ptr dd) {
    auto self = (BddFsmCache_ptr)MMalloc(sizeof(BddFsmCache));
    self->family_counter = (int*)MMalloc(sizeof(int));
    *self->family_counter = 1;
    self->dd = dd;
    self->fair_states = nullptr;
    self->fair_states_inputs = nullptr;
    self->revfair_states = nullptr;
    self->revfair_states_inputs = nullptr;
    self->reachable.computed = false;
    self->reachable.layers = nullptr;
    self->reachable.diameter = -1;
    self->reachable.reachable_states = nullptr;
    self->not_successor_states = nullptr;
    self->deadlock_states = nullptr;
    self->legal_state_input = nullptr;
    self->monolithic_trans = nullptr;
    return self;
}

void BddFsmCache_destroy(BddFsmCache_ptr self) {
    *self->family_counter -= 1;
    if (*self->family_counter > 0) {
        return;
    }
    // These two calls together cover every BDD field; a new field has to be added to one of them,
    // or it leaks here.
    BddFsmCache_reset_not_reusable_fields_after_product(self);
    release_reachable_part(self);
    MMfree(self->family_counter);
    MMfree(self);
}

BddFsmCache_ptr BddFsmCache_soft_copy(BddFsmCache_ptr self) {
    *self->family_counter += 1;
    return self;
}

BddFsmCache_ptr BddFsmCache_hard_copy(const BddFsmCache_ptr self) {
    BddFsmCache_ptr copy = BddFsmCache_create(self->dd);
    copy->fair_states = dup_or_null(self->fair_states);
    copy->fair_states_inputs = dup_or_null(self->fair_states_inputs);
    copy->revfair_states = dup_or_null(self->revfair_states);
    copy->revfair_states_inputs = dup_or_null(self->revfair_states_inputs);
    copy->not_successor_states = dup_or_null(self->not_successor_states);
    copy->deadlock_states = dup_or_null(self->deadlock_states);
    copy->legal_state_input = dup_or_null(self->legal_state_input);
    copy->monolithic_trans = dup_or_null(self->monolithic_trans);
    copy_reachable_part(copy, self);
    return copy;
}

void BddFsmCache_copy_reachables(BddFsmCache_ptr self, const BddFsmCache_ptr other) {
    // Within a family both pointers lead to the same struct, so the release below would destroy
    // the very layers to be copied.
    if (self->family_counter == other->family_counter) {
        return;
    }
    release_reachable_part(self);
    copy_reachable_part(self, other);
}

// The layers, the diameter and the computed flag stay as they are.
void BddFsmCache_set_reachable_states(BddFsmCache_ptr self, bdd_ptr states) {
    release(self->dd, &self->reachable.reachable_states);
    self->reachable.reachable_states = bdd_dup(states);
}

// With count 3 and the list L2, L1, L0, slots 2, 1 and 0 are filled in that order, so the oldest
// layer ends at index 0. A fourth cell would have its BDD freed; with two cells only, slot 0
// becomes false.
void BddFsmCache_set_reachables(BddFsmCache_ptr self, node_ptr layers, int count, bool completed) {
    release_layers(self);
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(
        EnvObject_get_environment(ENV_OBJECT(self->dd)), ENV_NODE_MGR);
    self->reachable.layers = (bdd_ptr*)MMalloc(sizeof(bdd_ptr) * (size_t)(count > 0 ? count : 1));
    int i = count;
    node_ptr cell = layers;
    while (cell != nullptr) {
        node_ptr next = cdr(cell);
        if (i > 0) {
            self->reachable.layers[--i] = (bdd_ptr)car(cell);
        } else {
            bdd_free(self->dd, (bdd_ptr)car(cell));
        }
        NodeMgr_free_node(nodes, cell);
        cell = next;
    }
    // A list shorter than the count leaves no entry unset.
    for (int j = 0; j < i; ++j) {
        self->reachable.layers[j] = bdd_false(self->dd);
    }
    self->reachable.diameter = count;
    self->reachable.computed = completed;
}

void BddFsmCache_reset_not_reusable_fields_after_product(BddFsmCache_ptr self) {
    release(self->dd, &self->fair_states);
    release(self->dd, &self->fair_states_inputs);
    release(self->dd, &self->revfair_states);
    release(self->dd, &self->revfair_states_inputs);
    release(self->dd, &self->not_successor_states);
    release(self->dd, &self->deadlock_states);
    release(self->dd, &self->legal_state_input);
    release(self->dd, &self->monolithic_trans);
}

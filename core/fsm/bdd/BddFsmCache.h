#ifndef CORE_FSM_BDD_BDDFSMCACHE_H
#define CORE_FSM_BDD_BDDFSMCACHE_H

// What a BDD machine derives from its constraints and relation, computed on first request and
// kept: fair sets, reachable layers, states without successors, deadlock states, legal
// state-input pairs and the monolithic relation. Machines may share one cache (a family, counted
// by a shared counter); the last one to go frees it. Every BDD field is null until computed and
// owned by the cache. Used by the BDD machine only.

#include "core/utils/handles.h"

typedef struct BddFsmCache_TAG {
    int* family_counter;
    DDMgr_ptr dd;

    bdd_ptr fair_states;
    bdd_ptr fair_states_inputs;
    bdd_ptr revfair_states;
    bdd_ptr revfair_states_inputs;

    // Layer i holds the states reachable in at most i steps; -1 layers while nothing was
    // computed. Explicit reachable states, set from outside, stand apart from the layers.
    struct {
        bool computed;
        bdd_ptr* layers;
        int diameter;
        bdd_ptr reachable_states;
    } reachable;

    bdd_ptr not_successor_states;
    bdd_ptr deadlock_states;
    bdd_ptr legal_state_input;
    bdd_ptr monolithic_trans;
} BddFsmCache;

typedef BddFsmCache* BddFsmCache_ptr;

BddFsmCache_ptr BddFsmCache_create(DDMgr_ptr dd);
// Leaves the family; the last member frees the cache.
void BddFsmCache_destroy(BddFsmCache_ptr self);
// The same cache, one member more.
BddFsmCache_ptr BddFsmCache_soft_copy(BddFsmCache_ptr self);
// A cache of its own with new references to everything computed.
BddFsmCache_ptr BddFsmCache_hard_copy(const BddFsmCache_ptr self);
// The other's reachable part replaces this one's; nothing happens within one family.
void BddFsmCache_copy_reachables(BddFsmCache_ptr self, const BddFsmCache_ptr other);
// Keeps a new reference, replacing earlier explicit states.
void BddFsmCache_set_reachable_states(BddFsmCache_ptr self, bdd_ptr states);
// Replaces the layers by those of a CONS list, newest first, taking over its references and
// freeing its cells.
void BddFsmCache_set_reachables(BddFsmCache_ptr self, node_ptr layers, int count, bool completed);
// Clears every field but the reachable part.
void BddFsmCache_reset_not_reusable_fields_after_product(BddFsmCache_ptr self);

#endif

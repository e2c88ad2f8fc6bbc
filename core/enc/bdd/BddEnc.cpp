// The BDD encoding's record, its layers and the allocation of diagram variables.

#include "core/enc/bdd/BddEnc_private.h"

#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/dd/VarsHandler.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/enc/enc_pkg.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Every index below this can be read from the index arrays from the start.
const int INITIAL_INDEX_ENTRIES = 4096;

// Tracks where new variables fall in the wanted order. Old then new stops at NEW_VARIABLE_SEEN,
// because new variables at the tail need no shuffle; old, new, old goes on to REORDER_NEEDED.
enum ReorderStatus {
    NO_NEW_VARIABLE,
    NEW_VARIABLE_SEEN,
    REORDER_NEEDED,
};

array_t* make_name_array() {
    array_t* names = array_alloc(node_ptr, INITIAL_INDEX_ENTRIES);
    // Writing the last slot raises the array's length to 4096 at once, so that a lookup of a low
    // index that has no variable stays within bounds.
    array_insert(node_ptr, names, INITIAL_INDEX_ENTRIES - 1, nullptr);
    return names;
}

// Unowned indices map to themselves, so that a renaming leaves foreign variables alone.
void grow_permutation(array_t* perm, int size) {
    for (int index = array_n(perm); index < size; ++index) {
        array_insert(int, perm, index, index);
    }
}

array_t* make_permutation() {
    array_t* perm = array_alloc(int, INITIAL_INDEX_ENTRIES);
    grow_permutation(perm, INITIAL_INDEX_ENTRIES);
    return perm;
}

// Fills the gap with identity entries first, so that no slot in between lacks a valid entry.
// Setting index 5000 in an array of length 4096 first maps 4096 to 5000 to themselves, then
// overwrites the entry at 5000.
void set_permutation(array_t* perm, int index, int value) {
    grow_permutation(perm, index + 1);
    array_insert(int, perm, index, value);
}

void init_var_array(BddEncVarArray* array) {
    array->vars = array_alloc(bdd_ptr, INITIAL_INDEX_ENTRIES);
    array_insert(bdd_ptr, array->vars, INITIAL_INDEX_ENTRIES - 1, nullptr);
    array->count = 0;
}

// Each array a variable is in holds its own reference, given back by remove_var or free_var_array.
// A new entry goes at count, behind any holes that a removal has left.
void append_var(DDMgr_ptr dd, BddEncVarArray* array, int index) {
    array_insert(bdd_ptr, array->vars, array->count, bdd_new_var_with_index(dd, index));
    ++array->count;
}

// Releases the first variable of that index and leaves a hole.
void remove_var(DDMgr_ptr dd, BddEncVarArray* array, int index) {
    for (int i = 0; i < array->count; ++i) {
        bdd_ptr var = array_fetch(bdd_ptr, array->vars, i);
        if (var != nullptr && bdd_index(dd, var) == index) {
            bdd_free(dd, var);
            array_insert(bdd_ptr, array->vars, i, nullptr);
            return;
        }
    }
}

// Moves the surviving entries down in their order and clears the tail, so that no reference
// appears twice. With entries a, null, b, null, c the result is a, b, c and two nulls, and count
// falls from 5 to 3. kept never passes i, so no unread entry is overwritten.
void close_holes(BddEncVarArray* array) {
    int kept = 0;
    for (int i = 0; i < array->count; ++i) {
        bdd_ptr var = array_fetch(bdd_ptr, array->vars, i);
        if (var != nullptr) {
            array_insert(bdd_ptr, array->vars, kept, var);
            ++kept;
        }
    }
    for (int i = kept; i < array->count; ++i) {
        array_insert(bdd_ptr, array->vars, i, nullptr);
    }
    array->count = kept;
}

void free_var_array(DDMgr_ptr dd, BddEncVarArray* array) {
    for (int i = 0; i < array->count; ++i) {
        bdd_ptr var = array_fetch(bdd_ptr, array->vars, i);
        if (var != nullptr) {
            bdd_free(dd, var);
        }
    }
    array_free(array->vars);
}

void release_bdd(DDMgr_ptr dd, bdd_ptr* f) {
    if (*f != nullptr) {
        bdd_free(dd, *f);
        *f = nullptr;
    }
}

// True is the empty conjunction, so a cube without variables needs no special case when variables
// are added or taken away.
void init_cube(DDMgr_ptr dd, BddEncCube* cube) {
    cube->add = add_true(dd);
    cube->pending = array_alloc(int, 16);
    cube->pending_count = 0;
}

void deinit_cube(DDMgr_ptr dd, BddEncCube* cube) {
    add_free(dd, cube->add);
    array_free(cube->pending);
}

// Only notes the index; bdd_enc_cube_add later multiplies all noted variables in at once. A commit
// of many variables thus avoids one operation on the growing cube for each of them.
void add_to_cube(BddEncCube* cube, int index) {
    array_insert(int, cube->pending, cube->pending_count, index);
    ++cube->pending_count;
}

// Goes through bdd_enc_cube_add so that noted indices are in the diagram before var is divided
// out; otherwise a variable still pending would come back at the next flush. The old diagram is
// freed only after the difference has been computed from it.
void remove_from_cube(BddEnc_ptr self, BddEncCube* cube, add_ptr var) {
    DDMgr_ptr dd = self->dd;
    add_ptr result = add_cube_diff(dd, bdd_enc_cube_add(self, cube), var);
    add_free(dd, cube->add);
    cube->add = result;
}

// Maps a scalar layer to the layer that holds its bits. The callers treat null as having no such
// layer, which bdd_enc_scalar_layers uses to tell scalar layers from the rest.
SymbLayer_ptr bool_layer_of(BddEnc_ptr self, SymbLayer_ptr layer) {
    return SymbTable_get_layer(
        bdd_enc_symb_table(self),
        BoolEnc_scalar_layer_to_bool_layer(bdd_enc_bool_enc(self), SymbLayer_get_name(layer)));
}

void log_node(BddEnc_ptr self, int level, const char* fmt, node_ptr n) {
    if (bdd_enc_verbose_above(self, level)) {
        Logger_nlog(bdd_enc_logger(self), bdd_enc_wff_printer(self), fmt, n);
    }
}

// Constants.

void encode_constants(BddEnc_ptr self, SymbLayer_ptr layer) {
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, STT_CONSTANT); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
        node_ptr constant = SymbLayer_iter_get_symbol(layer, &iter);
        log_node(self, 4, "BddEnc: encoding constant %N\n", constant);
        BddEncHeld leaf(self->dd, add_leaf(self->dd, constant));
        BddEncCache_new_constant(self->cache, constant, leaf.get());
    }
}

void remove_constants(BddEnc_ptr self, SymbLayer_ptr layer) {
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, STT_CONSTANT); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
        node_ptr constant = SymbLayer_iter_get_symbol(layer, &iter);
        log_node(self, 4, "BddEnc: removing constant %N\n", constant);
        BddEncCache_remove_constant(self->cache, constant);
    }
}

// Freed indices.

int run_first(node_ptr run) {
    // A run is a cons of two integers, the first free index and the number of free indices: (5, 3)
    // stands for 5, 6 and 7.
    return NODE_TO_INT(car(run));
}

int run_count(node_ptr run) {
    return NODE_TO_INT(cdr(run));
}

void set_run(node_ptr run, int first, int count) {
    setcar(run, NODE_FROM_INT(first));
    setcdr(run, NODE_FROM_INT(count));
}

node_ptr new_run(BddEnc_ptr self, int first, int count) {
    return NodeMgr_cons(bdd_enc_nodes(self), NODE_FROM_INT(first), NODE_FROM_INT(count));
}

// Keeps the runs ordered by first index; x must not be free already. It joins the run it directly
// follows: with (5, 3), freeing 8 gives (5, 4), while freeing 10 adds (10, 1) after it. Below the
// first run it can extend that run downwards, so freeing 4 turns (5, 3) into (4, 4). Two runs that
// come to touch stay separate: (5, 3) and (9, 2) become (5, 4) and (9, 2) when 8 is freed.
void add_free_index(BddEnc_ptr self, int x) {
    NodeList_ptr runs = self->free_index_runs;
    ListIter_ptr previous = nullptr;
    ListIter_ptr iter = NodeList_get_first_iter(runs);
    while (!ListIter_is_end(iter) && run_first(NodeList_get_elem_at(runs, iter)) <= x) {
        previous = iter;
        iter = ListIter_get_next(iter);
    }
    if (previous != nullptr) {
        node_ptr run = NodeList_get_elem_at(runs, previous);
        if (x == run_first(run) + run_count(run)) {
            set_run(run, run_first(run), run_count(run) + 1);
        } else {
            NodeList_insert_after(runs, previous, new_run(self, x, 1));
        }
    } else if (!ListIter_is_end(iter)) {
        node_ptr run = NodeList_get_elem_at(runs, iter);
        if (x + 1 == run_first(run)) {
            set_run(run, x, run_count(run) + 1);
        } else {
            NodeList_prepend(runs, new_run(self, x, 1));
        }
    } else {
        NodeList_append(runs, new_run(self, x, 1));
    }
}

// Takes the index out of the run that holds it; false when no run does.
bool take_free_index(BddEnc_ptr self, int x) {
    NodeList_ptr runs = self->free_index_runs;
    for (ListIter_ptr iter = NodeList_get_first_iter(runs); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr run = NodeList_get_elem_at(runs, iter);
        int first = run_first(run);
        int count = run_count(run);
        if (x < first || x >= first + count) {
            continue;
        }
        if (count == 1) {
            NodeList_remove_elem_at(runs, iter);
            NodeMgr_free_node(bdd_enc_nodes(self), run);
        } else if (x == first) {
            set_run(run, first + 1, count - 1);
        } else if (x == first + count - 1) {
            set_run(run, first, count - 1);
        } else {
            // An index inside a run splits it in two. Taking 6 out of (5, 4) leaves (5, 1) and
            // inserts (7, 2) behind it, since 5 + 4 - 6 - 1 = 2; the order by first index is kept.
            set_run(run, first, x - first);
            NodeList_insert_after(runs, iter, new_run(self, x + 1, first + count - x - 1));
        }
        return true;
    }
    return false;
}

// Splits the levels into maximal runs of consecutive levels: (first level, length) pairs.
std::vector<std::pair<int, int>> level_runs(const std::vector<int>& levels) {
    // Levels 7, 8, 12 give (7, 2) and (12, 1). A level extends the last run only when it is
    // exactly one higher, so the input has to be ascending and free of duplicates for the runs to
    // be maximal.
    std::vector<std::pair<int, int>> runs;
    for (int level : levels) {
        if (!runs.empty() && runs.back().first + runs.back().second == level) {
            ++runs.back().second;
        } else {
            runs.emplace_back(level, 1);
        }
    }
    return runs;
}

// The first level of a new block of size levels in blocks of block_size, reusing freed indices
// when the variables handler accepts them as groups; the freed indices reused are taken out.
int choose_first_level(BddEnc_ptr self, int size, int block_size) {
    std::vector<int> candidates;
    NodeList_ptr runs = self->free_index_runs;
    bool done = false;
    for (ListIter_ptr iter = NodeList_get_first_iter(runs); !ListIter_is_end(iter) && !done;
         iter = ListIter_get_next(iter)) {
        node_ptr run = NodeList_get_elem_at(runs, iter);
        if (run_count(run) <= 0) {
            continue;
        }
        std::vector<int> levels;
        for (int index = run_first(run); index < run_first(run) + run_count(run); ++index) {
            // Free runs are kept by index, but blocks are placed by level, and after a reordering
            // neighbouring indices need not lie on neighbouring levels.
            levels.push_back(dd_get_level_at_index(self->dd, index));
        }
        for (const std::pair<int, int>& levels_run : level_runs(levels)) {
            if (levels_run.second < block_size ||
                !VarsHandler_can_group(self->vars_handler, levels_run.first, levels_run.second,
                                       block_size)) {
                continue;
            }
            for (int level = levels_run.first; level < levels_run.first + levels_run.second;
                 ++level) {
                candidates.push_back(level);
            }
            // With a single block to place, one accepted range already has room enough, so the
            // search of further runs ends here.
            if (size == block_size) {
                done = true;
                break;
            }
        }
    }
    // Candidates come in the order of the index runs. Sorting lets level_runs join ranges found in
    // different runs, and a duplicate left in would cut a range in two.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    int chosen = -1;
    int chosen_length = 0;
    for (const std::pair<int, int>& levels_run : level_runs(candidates)) {
        // Best fit: the shortest sufficient range wins and, as the comparison is strict, the
        // lowest one on a tie. For size 2 and candidates 4, 5, 6, 9, 10 the ranges are (4, 3) and
        // (9, 2), so 9 is chosen and the longer gap stays whole.
        if (levels_run.second >= size && (chosen < 0 || levels_run.second < chosen_length)) {
            chosen = levels_run.first;
            chosen_length = levels_run.second;
        }
    }
    // No gap fits: the block is asked for just after the highest level used so far, and no freed
    // index is taken.
    if (chosen < 0) {
        return self->max_used_level + 1;
    }
    if (bdd_enc_verbose_above(self, 4)) {
        Logger_log(bdd_enc_logger(self),
                   "BddEnc: removing gaps for reusing of %lu variables from level %d, index %d\n",
                   (unsigned long)size, chosen, dd_get_index_at_level(self->dd, chosen));
    }
    // A chosen range may straddle runs that were never merged: every index at the chosen levels
    // is taken from whichever run holds it.
    for (int level = chosen; level < chosen + size; ++level) {
        int index = dd_get_index_at_level(self->dd, level);
        if (!take_free_index(self, index)) {
            ErrorMgr_internal_error(bdd_enc_errors(self),
                                    "bdd_enc_remove_gap: gap index=%d size=%d not found", index,
                                    block_size);
        }
    }
    return chosen;
}

// Variables.

void invalidate_state_cubes(BddEnc_ptr self) {
    release_bdd(self->dd, &self->state_cube_bdd);
    release_bdd(self->dd, &self->next_cube_bdd);
    release_bdd(self->dd, &self->state_frozen_cube);
}

void invalidate_state_frozen_masks(BddEnc_ptr self) {
    if (self->state_frozen_mask_add != nullptr) {
        add_free(self->dd, self->state_frozen_mask_add);
        self->state_frozen_mask_add = nullptr;
    }
    release_bdd(self->dd, &self->state_frozen_mask_bdd);
}

void invalidate_input_masks(BddEnc_ptr self) {
    if (self->input_mask_add != nullptr) {
        add_free(self->dd, self->input_mask_add);
        self->input_mask_add = nullptr;
    }
    release_bdd(self->dd, &self->input_mask_bdd);
}

void invalidate_all_masks(BddEnc_ptr self) {
    if (self->all_mask_add != nullptr) {
        add_free(self->dd, self->all_mask_add);
        self->all_mask_add = nullptr;
    }
    release_bdd(self->dd, &self->all_mask_bdd);
}

// Registers the variable at the index in the cache and the maps.
void register_var(BddEnc_ptr self, node_ptr name, int index) {
    // Name and index are recorded in both directions, and unregister_var must undo all of it. The
    // permutations are left to the caller, because only it knows whether the variable has a next
    // state partner.
    BddEncHeld var(self->dd, add_new_var_with_index(self->dd, index));
    BddEncCache_new_boolean_var(self->cache, name, var.get());
    array_insert(node_ptr, self->index_to_name, index, name);
    insert_assoc(self->name_to_index, name, NODE_FROM_INT(index));
}

// Resets the permutation entries to the identity, so that an index without a variable is not
// renamed and nothing of the old pair is left when the index is reused.
void unregister_var(BddEnc_ptr self, node_ptr name, int index) {
    BddEncCache_remove_boolean_var(self->cache, name);
    array_insert(node_ptr, self->index_to_name, index, nullptr);
    set_permutation(self->cur_to_next_perm, index, index);
    set_permutation(self->next_to_cur_perm, index, index);
    remove_assoc(self->name_to_index, name);
}

void log_created(BddEnc_ptr self, const char* fmt, int index) {
    if (bdd_enc_verbose_above(self, 4)) {
        Logger_log(bdd_enc_logger(self), fmt, index, dd_get_level_at_index(self->dd, index));
    }
}

// Takes two neighbouring levels: the current variable sits at level and its next state partner at
// level + 1. Indices are looked up from levels because after a reordering the two numbers can
// differ. The next variable enters next_bits and next_cube but not all_bits or state_frozen_bits.
void create_state_var(BddEnc_ptr self, node_ptr var, int level) {
    DDMgr_ptr dd = self->dd;
    int current = dd_get_index_at_level(dd, level);
    int next = dd_get_index_at_level(dd, level + 1);
    node_ptr next_name = NodeMgr_find_node(bdd_enc_nodes(self), NEXT, var, nullptr);
    log_node(self, 4, "BddEnc: creating state variable %N\n", var);
    log_created(self, "  BDD variable index %d, level %d\n", current);
    register_var(self, var, current);
    append_var(dd, &self->state_bits, current);
    append_var(dd, &self->state_frozen_bits, current);
    append_var(dd, &self->all_bits, current);
    log_created(self, "  BDD next state variable index %d, level %d\n", next);
    register_var(self, next_name, next);
    append_var(dd, &self->next_bits, next);
    // Counts diagram variables, so one state variable adds 2; remove_state_var takes 2 off again.
    self->state_var_count += 2;
    add_to_cube(&self->state_cube, current);
    add_to_cube(&self->next_cube, next);
    invalidate_state_cubes(self);
    // Each map leaves its target half of the pair alone, so it is a one-way renaming and not a
    // swap. With current 6 and next 7, cur_to_next_perm sends 6 to 7 and 7 to 7, and
    // next_to_cur_perm sends 7 to 6 and 6 to 6.
    set_permutation(self->cur_to_next_perm, current, next);
    set_permutation(self->cur_to_next_perm, next, next);
    set_permutation(self->next_to_cur_perm, next, current);
    set_permutation(self->next_to_cur_perm, current, current);
    invalidate_state_frozen_masks(self);
    invalidate_all_masks(self);
}

// An input has no next state partner, so it takes one level and both permutations map it to
// itself. Inputs are in all_bits but not in state_frozen_bits, which is why only the input masks
// and the masks over everything are dropped.
void create_input_var(BddEnc_ptr self, node_ptr var, int level) {
    DDMgr_ptr dd = self->dd;
    int index = dd_get_index_at_level(dd, level);
    log_node(self, 4, "BddEnc: creating input variable %N\n", var);
    log_created(self, "  BDD input variable index %d, level %d\n", index);
    register_var(self, var, index);
    add_to_cube(&self->input_cube, index);
    release_bdd(dd, &self->input_cube_bdd);
    ++self->input_var_count;
    append_var(dd, &self->input_bits, index);
    append_var(dd, &self->all_bits, index);
    set_permutation(self->cur_to_next_perm, index, index);
    set_permutation(self->next_to_cur_perm, index, index);
    invalidate_input_masks(self);
    invalidate_all_masks(self);
}

// Takes one level like an input, but counts with the state variables in state_frozen_bits. So
// state_frozen_cube and the state and frozen masks become stale as well as frozen_cube_bdd.
void create_frozen_var(BddEnc_ptr self, node_ptr var, int level) {
    DDMgr_ptr dd = self->dd;
    int index = dd_get_index_at_level(dd, level);
    log_node(self, 4, "BddEnc: creating frozen variable %N\n", var);
    log_created(self, "  BDD variable index %d, level %d\n", index);
    register_var(self, var, index);
    add_to_cube(&self->frozen_cube, index);
    release_bdd(dd, &self->frozen_cube_bdd);
    release_bdd(dd, &self->state_frozen_cube);
    ++self->frozen_var_count;
    append_var(dd, &self->frozen_bits, index);
    append_var(dd, &self->state_frozen_bits, index);
    append_var(dd, &self->all_bits, index);
    set_permutation(self->cur_to_next_perm, index, index);
    set_permutation(self->next_to_cur_perm, index, index);
    invalidate_state_frozen_masks(self);
    invalidate_all_masks(self);
}

// Undoes create_state_var for both halves of the pair. The indices and variables have to be
// fetched first, because unregister_var deletes the cache and map entries they come from. The
// masks are left for remove_layer_vars to drop.
void remove_state_var(BddEnc_ptr self, node_ptr var) {
    DDMgr_ptr dd = self->dd;
    node_ptr next_name = NodeMgr_find_node(bdd_enc_nodes(self), NEXT, var, nullptr);
    int current = bdd_enc_var_index(self, var);
    int next = bdd_enc_var_index(self, next_name);
    BddEncHeld current_var(dd, BddEncCache_lookup_boolean_var(self->cache, var));
    BddEncHeld next_var(dd, BddEncCache_lookup_boolean_var(self->cache, next_name));
    remove_from_cube(self, &self->state_cube, current_var.get());
    remove_from_cube(self, &self->next_cube, next_var.get());
    invalidate_state_cubes(self);
    remove_var(dd, &self->state_bits, current);
    remove_var(dd, &self->state_frozen_bits, current);
    remove_var(dd, &self->all_bits, current);
    remove_var(dd, &self->next_bits, next);
    add_free_index(self, current);
    add_free_index(self, next);
    unregister_var(self, var, current);
    unregister_var(self, next_name, next);
    self->state_var_count -= 2;
}

// Follows the order of remove_state_var: look up, divide out of the cube, clear the arrays, free
// the index, unregister. Unlike there, the masks are dropped here, so remove_layer_vars has no
// more to do for an input.
void remove_input_var(BddEnc_ptr self, node_ptr var) {
    DDMgr_ptr dd = self->dd;
    int index = bdd_enc_var_index(self, var);
    BddEncHeld add_var(dd, BddEncCache_lookup_boolean_var(self->cache, var));
    remove_from_cube(self, &self->input_cube, add_var.get());
    release_bdd(dd, &self->input_cube_bdd);
    remove_var(dd, &self->input_bits, index);
    remove_var(dd, &self->all_bits, index);
    add_free_index(self, index);
    unregister_var(self, var, index);
    --self->input_var_count;
    invalidate_input_masks(self);
    invalidate_all_masks(self);
}

void remove_frozen_var(BddEnc_ptr self, node_ptr var) {
    DDMgr_ptr dd = self->dd;
    int index = bdd_enc_var_index(self, var);
    BddEncHeld add_var(dd, BddEncCache_lookup_boolean_var(self->cache, var));
    remove_from_cube(self, &self->frozen_cube, add_var.get());
    release_bdd(dd, &self->frozen_cube_bdd);
    release_bdd(dd, &self->state_frozen_cube);
    remove_var(dd, &self->frozen_bits, index);
    remove_var(dd, &self->state_frozen_bits, index);
    remove_var(dd, &self->all_bits, index);
    add_free_index(self, index);
    unregister_var(self, var, index);
    --self->frozen_var_count;
}

// Walks the Boolean variables of one layer only, so bdd_enc_remove_layer calls it for the scalar
// layer and again for the layer of its bits. The symbol table decides the kind of each variable,
// so the symbols must still be in it.
void remove_layer_vars(BddEnc_ptr self, SymbLayer_ptr layer) {
    SymbTable_ptr table = bdd_enc_symb_table(self);
    SymbLayerIter iter;
    SymbLayer_gen_iter(layer, &iter, STT_VAR);
    SymbLayer_iter_set_filter(layer, &iter, SymbLayer_iter_filter_bool_vars, nullptr);
    for (; !SymbLayer_iter_is_end(layer, &iter); SymbLayer_iter_next(layer, &iter)) {
        node_ptr var = SymbLayer_iter_get_symbol(layer, &iter);
        if (!BddEncCache_is_boolean_var_encoded(self->cache, var)) {
            // Word bits stay without diagram variables when words are not encoded bitwise.
            continue;
        }
        if (bdd_enc_verbose_above(self, 4)) {
            Logger_nlog(bdd_enc_logger(self), bdd_enc_wff_printer(self),
                        "BddEnc: removing variable %N (index = %d)\n", var,
                        bdd_enc_var_index(self, var));
        }
        if (SymbTable_is_symbol_state_var(table, var)) {
            remove_state_var(self, var);
        } else if (SymbTable_is_symbol_input_var(table, var)) {
            remove_input_var(self, var);
        } else {
            remove_frozen_var(self, var);
        }
        if (!SymbTable_is_symbol_input_var(table, var)) {
            invalidate_state_frozen_masks(self);
            invalidate_all_masks(self);
        }
    }
}

// Lists every symbol of the layer, not just the variables, so that cached results about any of
// them are cleaned.
void forget_evaluations_about(BddEnc_ptr self, SymbLayer_ptr layer) {
    SymbLayerIter iter;
    SymbLayer_gen_iter(layer, &iter, STT_ALL);
    BddEncListHeld symbols(SymbLayer_iter_to_list(layer, iter));
    BddEncCache_clean_evaluation_about(self->cache, symbols.get());
}

// Group handles of layers.

array_t* layer_handles(BddEnc_ptr self, SymbLayer_ptr layer) {
    return (array_t*)find_assoc(self->layer_groups, (node_ptr)layer);
}

// The map goes from a layer's address to an array of handles, made when the layer gets its first
// block. Both are stored as node_ptr by cast and must never be used as nodes.
void add_layer_handle(BddEnc_ptr self, SymbLayer_ptr layer, VarsGroupHandle_ptr handle) {
    array_t* handles = layer_handles(self, layer);
    if (handles == nullptr) {
        handles = array_alloc(VarsGroupHandle_ptr, 4);
        insert_assoc(self->layer_groups, (node_ptr)layer, (node_ptr)handles);
    }
    array_insert_last(VarsGroupHandle_ptr, handles, handle);
}

void release_layer_handles(BddEnc_ptr self, SymbLayer_ptr layer, const char* fmt) {
    array_t* handles = layer_handles(self, layer);
    if (handles == nullptr) {
        return;
    }
    if (bdd_enc_verbose_above(self, 5)) {
        Logger_log(bdd_enc_logger(self), fmt, SymbLayer_get_name(layer));
    }
    remove_assoc(self->layer_groups, (node_ptr)layer);
    for (int i = 0; i < array_n(handles); ++i) {
        VarsHandler_release_group(self->vars_handler, array_fetch(VarsGroupHandle_ptr, handles, i));
    }
    array_free(handles);
}

// Visitor for the last cleanup. ST_DELETE tells the table to drop the entry, as the array it
// pointed to is gone. At high verbosity the key is read as a layer, so the layers have to be alive
// at this point.
enum StVisitResult release_handles_at_destroy(void* key, void* value, void* arg) {
    auto self = (BddEnc_ptr)arg;
    auto handles = (array_t*)value;
    if (handles != nullptr) {
        if (bdd_enc_verbose_above(self, 5)) {
            Logger_log(bdd_enc_logger(self),
                       "BddEnc: releasing dd groups associated with layer '%s'\n",
                       SymbLayer_get_name((SymbLayer_ptr)key));
        }
        for (int i = 0; i < array_n(handles); ++i) {
            VarsHandler_release_group(self->vars_handler,
                                      array_fetch(VarsGroupHandle_ptr, handles, i));
        }
        array_free(handles);
    }
    return ST_DELETE;
}

enum StVisitResult release_tested_add(void* key, void* value, void* arg) {
    (void)value;
    add_free(((BddEnc_ptr)arg)->dd, (add_ptr)key);
    return ST_DELETE;
}

// The order of a commit.

bool is_state_var(BddEnc_ptr self, node_ptr var) {
    return SymbTable_is_symbol_state_var(bdd_enc_symb_table(self), var);
}

// The wanted order of all variables and the groups of the new ones, as a commit builds them.
struct CommitOrder {
    BddEnc_ptr self;
    // Holds the bits of all committed scalar layers; fresh holds those of the layer being
    // committed, and wanted is filled by build. The lists and new_groups belong to the caller.
    NodeList_ptr all;
    NodeList_ptr fresh;
    NodeList_ptr wanted;
    OrdGroups_ptr new_groups;
    ReorderStatus status = NO_NEW_VARIABLE;

    void note(node_ptr var) {
        if (NodeList_belongs_to(fresh, var)) {
            if (status == NO_NEW_VARIABLE) {
                status = NEW_VARIABLE_SEEN;
            }
        } else if (status == NEW_VARIABLE_SEEN) {
            status = REORDER_NEEDED;
        }
    }

    void build() {
        BoolEnc_ptr bool_enc = bdd_enc_bool_enc(self);
        OrdGroups_ptr source = self->ord_groups;
        int next_unvisited = 0;
        node_ptr last_rule_bit = nullptr;
        int last_rule_group = -1;
        for (ListIter_ptr iter = NodeList_get_first_iter(all); !ListIter_is_end(iter);
             iter = ListIter_get_next(iter)) {
            node_ptr var = NodeList_get_elem_at(all, iter);
            int group = OrdGroups_get_var_group(source, var);
            if (group >= 0) {
                // Groups before this one are visited first even when none of their variables has
                // come up yet, so the given group order beats the order of all. With group 0
                // holding a, group 1 holding b and c, and all listing x, c, b, a, the wanted order
                // is x, a, b, c.
                for (; next_unvisited <= group; ++next_unvisited) {
                    visit_source_group(next_unvisited);
                }
                continue;
            }
            if (NodeList_belongs_to(wanted, var)) {
                continue;
            }
            NodeList_append(wanted, var);
            if (NodeList_belongs_to(fresh, var)) {
                bool is_bit = BoolEnc_is_var_bit(bool_enc, var);
                // Bits of one scalar variable that follow one another share a group; any other
                // fresh variable opens its own. Two bits of one variable and then a plain Boolean
                // give two groups, of 2 and 1.
                if (is_bit && last_rule_bit != nullptr &&
                    BoolEnc_get_scalar_var_from_bit(bool_enc, var) ==
                        BoolEnc_get_scalar_var_from_bit(bool_enc, last_rule_bit)) {
                    OrdGroups_add_variable(new_groups, var, last_rule_group);
                } else {
                    last_rule_group = OrdGroups_create_group(new_groups);
                    OrdGroups_add_variable(new_groups, var, last_rule_group);
                }
                last_rule_bit = is_bit ? var : nullptr;
            }
            note(var);
        }
    }

    void visit_source_group(int group) {
        NodeList_ptr members = OrdGroups_get_vars_in_group(self->ord_groups, group);
        int made = -1;
        for (ListIter_ptr iter = NodeList_get_first_iter(members); !ListIter_is_end(iter);
             iter = ListIter_get_next(iter)) {
            node_ptr var = NodeList_get_elem_at(members, iter);
            if (!NodeList_belongs_to(all, var) || NodeList_belongs_to(wanted, var)) {
                continue;
            }
            NodeList_append(wanted, var);
            if (NodeList_belongs_to(fresh, var)) {
                // The group is made at its first fresh member, so a source group made up of old
                // variables leaves no empty group behind.
                if (made < 0) {
                    made = OrdGroups_create_group(new_groups);
                }
                OrdGroups_add_variable(new_groups, var, made);
            }
            note(var);
        }
    }
};

void create_group_vars(BddEnc_ptr self, SymbLayer_ptr layer, NodeList_ptr vars) {
    SymbTable_ptr table = bdd_enc_symb_table(self);
    node_ptr first = NodeList_get_elem_at(vars, NodeList_get_first_iter(vars));
    // The first variable sets the block size for the group: state variables come as current and
    // next pairs. Three state variables need 3 * 2 = 6 levels, three inputs need 3.
    int block_size = is_state_var(self, first) ? 2 : 1;
    int size = NodeList_get_length(vars) * block_size;
    // From here to the end levels stand for places, so an automatic reordering between choosing
    // the level and creating the variables would put them on the wrong indices.
    BddEncReorderingPause pause(self);
    int asked = choose_first_level(self, size, block_size);
    int level = bdd_enc_create_block(self, layer, asked, size, block_size, true);
    // Should the handler place the block elsewhere, its indices are no longer free either.
    for (int i = 0; i < size && level != asked; ++i) {
        take_free_index(self, dd_get_index_at_level(self->dd, level + i));
    }
    for (ListIter_ptr iter = NodeList_get_first_iter(vars); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr var = NodeList_get_elem_at(vars, iter);
        if (SymbTable_is_symbol_state_var(table, var)) {
            create_state_var(self, var, level);
            level += 2;
        } else if (SymbTable_is_symbol_input_var(table, var)) {
            create_input_var(self, var, level);
            ++level;
        } else {
            create_frozen_var(self, var, level);
            ++level;
        }
    }
}

void reshuffle_after_commit(BddEnc_ptr self, SymbLayer_ptr layer, NodeList_ptr wanted,
                            bool interleave) {
    VarsHandler_update_levels(self->vars_handler);
    // Groups hold the bits of a variable together, while an interleaved order spreads them out, so
    // the groups are dissolved before the shuffle.
    if (interleave) {
        bdd_enc_dissolve_committed_groups(self);
    }
    // An automatic reordering since the last reset has given an order of its own, which the
    // shuffle would throw away; the step is then skipped with a warning.
    if (BddEnc_get_reordering_count(self) == 0) {
        if (bdd_enc_verbose_above(self, 4)) {
            Logger_log(bdd_enc_logger(self), "BddEnc: Reshuffling layer '%s'...\n",
                       SymbLayer_get_name(layer));
        }
        bdd_enc_shuffle_variables_order(self, wanted);
    } else if (bdd_enc_verbose_above(self, 0)) {
        Logger_log(bdd_enc_logger(self),
                   "BddEnc: Warning:\nSkipping reshuffle as dynamic reordering occurred.\n");
    }
    VarsHandler_update_levels(self->vars_handler);
    if (!interleave) {
        return;
    }
    SymbTable_ptr table = bdd_enc_symb_table(self);
    for (ListIter_ptr iter = NodeList_get_first_iter(wanted); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr var = NodeList_get_elem_at(wanted, iter);
        // After interleaving, only the pair of current and next variable has to stay together:
        // each state variable gets a block of 2 levels starting at its current one. It is kept
        // under the variable's own layer, where bdd_enc_remove_layer looks for it.
        if (is_state_var(self, var)) {
            int level = dd_get_level_at_index(self->dd, bdd_enc_var_index(self, var));
            bdd_enc_create_block(self, SymbTable_variable_get_layer(table, var), level, 2, 2,
                                 false);
        }
    }
}

// Commits in a fixed order: the base records the layer, constants get leaves, and only then the
// order of all variables is worked out and the new ones are created group by group. The base must
// come first, because bdd_enc_scalar_layers reads the list of committed layers and has to find the
// new one in it.
void bdd_enc_commit_layer(BaseEnc_ptr base, const char* layer_name) {
    BddEnc_ptr self = BDD_ENC(base);
    if (opt_verbose_level_ge(bdd_enc_options(self), 4)) {
        Logger_log(bdd_enc_logger(self), "BddEnc committing layer '%s'\n", layer_name);
    }
    base_enc_commit_layer(base, layer_name);
    SymbLayer_ptr layer = SymbTable_get_layer(bdd_enc_symb_table(self), layer_name);
    SymbLayer_ptr bool_layer = bool_layer_of(self, layer);
    if (bool_layer != nullptr) {
        base_enc_commit_layer(base, SymbLayer_get_name(bool_layer));
    }
    encode_constants(self, layer);
    if (bool_layer != nullptr) {
        encode_constants(self, bool_layer);
    }

    bool ignored;
    BddEncListHeld just_layer(NodeList_create_from_element((node_ptr)layer));
    BddEncListHeld fresh(bdd_enc_append_bool_vars_from_layers(self, just_layer.get(), &ignored));
    bool interleave;
    BddEncListHeld scalar_layers(bdd_enc_scalar_layers(self));
    BddEncListHeld all(
        bdd_enc_append_bool_vars_from_layers(self, scalar_layers.get(), &interleave));
    BddEncListHeld wanted(NodeList_create());
    OrdGroups_ptr new_groups = OrdGroups_create();
    CommitOrder order{self, all.get(), fresh.get(), wanted.get(), new_groups};
    try {
        order.build();
        for (int group = 0; group < OrdGroups_get_size(new_groups); ++group) {
            NodeList_ptr vars = OrdGroups_get_vars_in_group(new_groups, group);
            if (!NodeList_is_empty(vars)) {
                create_group_vars(self, layer, vars);
            }
        }
        if (order.status == REORDER_NEEDED) {
            reshuffle_after_commit(self, layer, wanted.get(), interleave);
        }
    } catch (const BrannocError&) {
        // The lists free themselves, but new_groups has no such holder and must be destroyed by
        // hand on both paths.
        OrdGroups_destroy(new_groups);
        throw;
    }
    OrdGroups_destroy(new_groups);
}

// Takes a commit back step by step: block handles, constants and variables, cached evaluations,
// holes in the arrays, and last the entry in the base. The bit layer is looked up at the start and
// goes through the same steps whenever there is one.
void bdd_enc_remove_layer(BaseEnc_ptr base, const char* layer_name) {
    BddEnc_ptr self = BDD_ENC(base);
    SymbLayer_ptr layer = SymbTable_get_layer(bdd_enc_symb_table(self), layer_name);
    SymbLayer_ptr bool_layer = bool_layer_of(self, layer);
    BddEncLogIndent indent(self, 4);
    {
        BddEncReorderingPause pause(self);
        release_layer_handles(self, layer,
                              "BddEnc: removing dd groups associated with layer '%s'\n");
        // Blocks of interleaved state bits are held under the layer of the bits.
        if (bool_layer != nullptr) {
            release_layer_handles(self, bool_layer,
                                  "BddEnc: removing dd groups associated with layer '%s'\n");
        }
    }
    remove_constants(self, layer);
    remove_layer_vars(self, layer);
    if (bool_layer != nullptr) {
        remove_constants(self, bool_layer);
        remove_layer_vars(self, bool_layer);
    }
    forget_evaluations_about(self, layer);
    if (bool_layer != nullptr) {
        forget_evaluations_about(self, bool_layer);
    }
    // One pass over each array after both layers are done is cheaper than closing a hole per
    // variable, and from here on no entry below count is null.
    close_holes(&self->input_bits);
    close_holes(&self->state_bits);
    close_holes(&self->next_bits);
    close_holes(&self->frozen_bits);
    close_holes(&self->state_frozen_bits);
    close_holes(&self->all_bits);
    base_enc_remove_layer(base, layer_name);
    if (bool_layer != nullptr) {
        base_enc_remove_layer(base, SymbLayer_get_name(bool_layer));
    }
}

// Whatever holds a diagram, handle or node is released while the manager, handler and environment
// are still reachable. The base goes last, because the node manager and the logger are reached
// through it.
void bdd_enc_deinit(BddEnc_ptr self) {
    DDMgr_ptr dd = self->dd;
    BddEncCache_destroy(self->cache);
    OrdGroups_destroy(self->ord_groups);
    free_var_array(dd, &self->input_bits);
    free_var_array(dd, &self->state_bits);
    free_var_array(dd, &self->next_bits);
    free_var_array(dd, &self->frozen_bits);
    free_var_array(dd, &self->state_frozen_bits);
    free_var_array(dd, &self->all_bits);
    NodeMgr_ptr nodes = bdd_enc_nodes(self);
    for (ListIter_ptr iter = NodeList_get_first_iter(self->free_index_runs); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        NodeMgr_free_node(nodes, NodeList_get_elem_at(self->free_index_runs, iter));
    }
    NodeList_destroy(self->free_index_runs);
    deinit_cube(dd, &self->input_cube);
    deinit_cube(dd, &self->state_cube);
    deinit_cube(dd, &self->next_cube);
    deinit_cube(dd, &self->frozen_cube);
    release_bdd(dd, &self->input_cube_bdd);
    release_bdd(dd, &self->state_cube_bdd);
    release_bdd(dd, &self->next_cube_bdd);
    release_bdd(dd, &self->frozen_cube_bdd);
    release_bdd(dd, &self->state_frozen_cube);
    invalidate_input_masks(self);
    invalidate_state_frozen_masks(self);
    invalidate_all_masks(self);
    while (self->print_scopes != nullptr) {
        BddEnc_print_bdd_end(self);
    }
    clear_assoc_and_free_entries_arg(self->layer_groups, release_handles_at_destroy, self);
    free_assoc(self->layer_groups);
    free_assoc(self->name_to_index);
    bdd_enc_clear_leaf_tested_adds(self);
    free_assoc(self->leaf_tested_adds);
    free_assoc(self->real_leaves);
    array_free(self->index_to_name);
    array_free(self->cur_to_next_perm);
    array_free(self->next_to_cur_perm);
    array_free(self->shuffle_order);
    bool_enc_client_deinit(BOOL_ENC_CLIENT(self));
}

void bdd_enc_finalize(Object_ptr object, void* arg) {
    (void)arg;
    bdd_enc_deinit(BDD_ENC(object));
    MMfree(object);
}

void bdd_enc_init(BddEnc_ptr self, SymbTable_ptr symb_table, BoolEnc_ptr bool_enc,
                  VarsHandler_ptr vars_handler, OrdGroups_ptr ord_groups) {
    // Sets the finalizer of the Boolean client, which is replaced further down; without that,
    // destroying the object would skip bdd_enc_deinit.
    bool_enc_client_init(BOOL_ENC_CLIENT(self), symb_table, bool_enc);
    DDMgr_ptr dd = VarsHandler_get_dd_manager(vars_handler);
    self->type_checker = SymbTable_get_type_checker(symb_table);
    self->vars_handler = vars_handler;
    self->dd = dd;
    self->cache = BddEncCache_create(symb_table, dd);
    // A given ord_groups passes into the encoding's ownership, since bdd_enc_deinit destroys it.
    // With null the encoding starts from a new set of its own.
    self->ord_groups = ord_groups != nullptr ? ord_groups : OrdGroups_create();
    self->layer_groups = new_assoc();
    self->shuffle_order = array_alloc(int, INITIAL_INDEX_ENTRIES);
    self->saved_reorder_status = 0;
    self->saved_reorder_method = 0;
    self->reorder_suspensions = 0;
    self->reorderings_at_reset = 0;
    self->input_var_count = 0;
    self->state_var_count = 0;
    self->frozen_var_count = 0;
    self->index_to_name = make_name_array();
    self->name_to_index = new_assoc();
    self->cur_to_next_perm = make_permutation();
    self->next_to_cur_perm = make_permutation();
    init_var_array(&self->input_bits);
    init_var_array(&self->state_bits);
    init_var_array(&self->next_bits);
    init_var_array(&self->frozen_bits);
    init_var_array(&self->state_frozen_bits);
    init_var_array(&self->all_bits);
    self->free_index_runs = NodeList_create();
    self->max_used_level = 0;
    init_cube(dd, &self->input_cube);
    init_cube(dd, &self->state_cube);
    init_cube(dd, &self->next_cube);
    init_cube(dd, &self->frozen_cube);
    self->input_cube_bdd = nullptr;
    self->state_cube_bdd = nullptr;
    self->next_cube_bdd = nullptr;
    self->frozen_cube_bdd = nullptr;
    self->state_frozen_cube = nullptr;
    self->print_scopes = nullptr;
    self->enforce_constant = false;
    self->eval_depth = 0;
    self->input_mask_add = nullptr;
    self->state_frozen_mask_add = nullptr;
    self->all_mask_add = nullptr;
    self->input_mask_bdd = nullptr;
    self->state_frozen_mask_bdd = nullptr;
    self->all_mask_bdd = nullptr;
    self->leaf_tested_adds = new_assoc();
    self->real_leaves = new_assoc();
    BddEnc_reset_reordering_count(self);
    OBJECT(self)->finalize = bdd_enc_finalize;
    BASE_ENC(self)->commit_layer = bdd_enc_commit_layer;
    BASE_ENC(self)->remove_layer = bdd_enc_remove_layer;
}

} // namespace

// Shared helpers.

BrannocEnv_ptr bdd_enc_environment(const BddEnc_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

SymbTable_ptr bdd_enc_symb_table(const BddEnc_ptr self) {
    return BASE_ENC(self)->symb_table;
}

BoolEnc_ptr bdd_enc_bool_enc(const BddEnc_ptr self) {
    return BOOL_ENC_CLIENT(self)->bool_enc;
}

NodeMgr_ptr bdd_enc_nodes(const BddEnc_ptr self) {
    return bdd_enc_env_value<NodeMgr_ptr>(self, ENV_NODE_MGR);
}

ExprMgr_ptr bdd_enc_exprs(const BddEnc_ptr self) {
    return bdd_enc_env_value<ExprMgr_ptr>(self, ENV_EXPR_MANAGER);
}

ErrorMgr_ptr bdd_enc_errors(const BddEnc_ptr self) {
    return bdd_enc_env_value<ErrorMgr_ptr>(self, ENV_ERROR_MANAGER);
}

OptsHandler_ptr bdd_enc_options(const BddEnc_ptr self) {
    return bdd_enc_env_value<OptsHandler_ptr>(self, ENV_OPTS_HANDLER);
}

Logger_ptr bdd_enc_logger(const BddEnc_ptr self) {
    return bdd_enc_env_value<Logger_ptr>(self, ENV_LOGGER);
}

StreamMgr_ptr bdd_enc_streams(const BddEnc_ptr self) {
    return bdd_enc_env_value<StreamMgr_ptr>(self, ENV_STREAM_MANAGER);
}

MasterPrinter_ptr bdd_enc_wff_printer(const BddEnc_ptr self) {
    return bdd_enc_env_value<MasterPrinter_ptr>(self, ENV_WFF_PRINTER);
}

// Strictly above: a message at level 4 shows from verbosity 5 on. bdd_enc_commit_layer asks with
// ge instead, so its first message already shows at 4.
bool bdd_enc_verbose_above(const BddEnc_ptr self, int level) {
    return opt_verbose_level_gt(bdd_enc_options(self), level);
}

BddEncListHeld::~BddEncListHeld() {
    if (list_ != nullptr) {
        NodeList_destroy(list_);
    }
}

// logger_ doubles as a flag: it stays null when nothing was indented, so the destructor undoes the
// indent only if it was made, even when the verbosity changes in between.
BddEncLogIndent::BddEncLogIndent(BddEnc_ptr enc, int level) : logger_(nullptr) {
    if (bdd_enc_verbose_above(enc, level)) {
        logger_ = bdd_enc_logger(enc);
        Logger_inc_indent_size(logger_);
    }
}

BddEncLogIndent::~BddEncLogIndent() {
    if (logger_ != nullptr) {
        Logger_dec_indent_size(logger_);
    }
}

// Suspensions nest: only the outermost saves the reordering status and method and switches
// reordering off. With one pause inside another the count goes 1, 2, 1, 0, and the saved status is
// not overwritten by the disabled one.
void bdd_enc_suspend_reordering(BddEnc_ptr self) {
    if (self->reorder_suspensions == 0) {
        int method = 0;
        self->saved_reorder_status = dd_reordering_status(self->dd, &method);
        self->saved_reorder_method = method;
        if (self->saved_reorder_status == 1) {
            dd_autodyn_disable(self->dd);
        }
    }
    ++self->reorder_suspensions;
}

// Must match one earlier suspend. Reordering comes back at count 0, and only if it was on before,
// with the method it had.
void bdd_enc_resume_reordering(BddEnc_ptr self) {
    --self->reorder_suspensions;
    if (self->reorder_suspensions == 0 && self->saved_reorder_status == 1) {
        dd_autodyn_enable(self->dd, self->saved_reorder_method);
    }
}

// Lists the Boolean variables of the layers, with the bits standing in for each scalar variable
// that can be turned into Booleans; other variables are left out. The order is layer by layer,
// then mask by mask, unless bits are interleaved and each goes to its sorted place. The caller
// owns the list.
NodeList_ptr bdd_enc_append_bool_vars_from_layers(BddEnc_ptr self, NodeList_ptr layers,
                                                  bool* interleave) {
    *interleave = false;
    OptsHandler_ptr opts = bdd_enc_options(self);
    int order = get_vars_order_type(opts);
    unsigned int masks[2];
    int mask_count = Enc_vars_ord_kind_masks(order, masks);
    bool interleaved = Enc_is_bit_interleaving(order);
    bool words_unbooleanizable = !opt_bdd_encoding_word_bits(opts);
    SymbTable_ptr table = bdd_enc_symb_table(self);
    BoolEnc_ptr bool_enc = bdd_enc_bool_enc(self);
    const CompileEntryPoints& compile = EntryPoints_compile();

    NodeList_ptr result = NodeList_create();
    node_ptr sorting_index = nullptr;
    hash_ptr memo = new_assoc();
    auto add = [&](node_ptr var) {
        if (interleaved) {
            Enc_append_bit_to_sorted_list(table, result, var, &sorting_index);
        } else {
            NodeList_append(result, var);
        }
    };
    try {
        for (ListIter_ptr layer_iter = NodeList_get_first_iter(layers);
             !ListIter_is_end(layer_iter); layer_iter = ListIter_get_next(layer_iter)) {
            auto layer = SYMB_LAYER(NodeList_get_elem_at(layers, layer_iter));
            for (int m = 0; m < mask_count; ++m) {
                SymbLayerIter iter;
                for (SymbLayer_gen_iter(layer, &iter, masks[m]);
                     !SymbLayer_iter_is_end(layer, &iter); SymbLayer_iter_next(layer, &iter)) {
                    node_ptr var = SymbLayer_iter_get_symbol(layer, &iter);
                    if (SymbTable_is_symbol_bool_var(table, var)) {
                        add(var);
                    } else if (ENTRY_POINT(compile, Compile_is_expr_booleanizable)(
                                   table, var, words_unbooleanizable, memo)) {
                        BddEncListHeld bits(BoolEnc_get_var_bits(bool_enc, var));
                        for (ListIter_ptr bit = NodeList_get_first_iter(bits.get());
                             !ListIter_is_end(bit); bit = ListIter_get_next(bit)) {
                            add(NodeList_get_elem_at(bits.get(), bit));
                        }
                    }
                }
            }
        }
    } catch (const BrannocError&) {
        free_list(bdd_enc_nodes(self), sorting_index);
        free_assoc(memo);
        NodeList_destroy(result);
        throw;
    }
    free_list(bdd_enc_nodes(self), sorting_index);
    free_assoc(memo);
    // Reported only for two or more layers. A lone layer is sorted as well, but a commit with one
    // layer in all then keeps its groups.
    if (NodeList_get_length(layers) > 1) {
        *interleave = interleaved;
    }
    return result;
}

// Committed layers include the layers of bits, as bdd_enc_commit_layer registers both. Those would
// make the bits appear twice, once on their own and once through their scalar variable, so only
// layers that have a bit layer are kept.
NodeList_ptr bdd_enc_scalar_layers(BddEnc_ptr self) {
    NodeList_ptr committed = BaseEnc_get_committed_layers(BASE_ENC(self));
    NodeList_ptr result = NodeList_create();
    for (ListIter_ptr iter = NodeList_get_first_iter(committed); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        auto layer = SYMB_LAYER(NodeList_get_elem_at(committed, iter));
        if (bool_layer_of(self, layer) != nullptr) {
            NodeList_append(result, (node_ptr)layer);
        }
    }
    return result;
}

// The handler may place the block elsewhere than asked, so callers must use the returned level.
// The handle is stored under layer, from which it is later released or dissolved.
int bdd_enc_create_block(BddEnc_ptr self, SymbLayer_ptr layer, int level, int size, int block_size,
                         bool shared) {
    int obtained = 0;
    VarsGroupHandle_ptr handle =
        VarsHandler_reserve_group(self->vars_handler, level, size, block_size, shared, &obtained);
    add_layer_handle(self, layer, handle);
    int high = obtained + size - 1;
    if (bdd_enc_verbose_above(self, 4)) {
        Logger_log(bdd_enc_logger(self),
                   "BddEnc: created a (%s) block of %lu variables: Asked from level %d, obtained "
                   "from level %d to level %lu\n",
                   shared ? "shared" : "not shared", (unsigned long)size, level, obtained,
                   (unsigned long)high);
    }
    // This is where choose_first_level goes on when no gap fits. A block of 4 obtained at 10 ends
    // at 10 + 4 - 1 = 13, so the next fresh one is asked from 14. Removing a layer does not lower
    // it.
    self->max_used_level = std::max(self->max_used_level, high);
    return obtained;
}

// Drops the handles of all committed layers, bit layers included. The map entries must go too, or
// a later bdd_enc_remove_layer would release groups that were already dissolved.
void bdd_enc_dissolve_committed_groups(BddEnc_ptr self) {
    BddEncReorderingPause pause(self);
    NodeList_ptr committed = BaseEnc_get_committed_layers(BASE_ENC(self));
    for (ListIter_ptr iter = NodeList_get_first_iter(committed); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        auto layer = SYMB_LAYER(NodeList_get_elem_at(committed, iter));
        array_t* handles = layer_handles(self, layer);
        remove_assoc(self->layer_groups, (node_ptr)layer);
        if (handles == nullptr) {
            continue;
        }
        if (bdd_enc_verbose_above(self, 5)) {
            Logger_log(bdd_enc_logger(self),
                       "BddEnc: dissolving dd groups associated with layer '%s'\n",
                       SymbLayer_get_name(layer));
        }
        for (int i = 0; i < array_n(handles); ++i) {
            VarsHandler_dissolve_group(self->vars_handler,
                                       array_fetch(VarsGroupHandle_ptr, handles, i));
        }
        array_free(handles);
    }
}

void bdd_enc_clear_leaf_tested_adds(BddEnc_ptr self) {
    clear_assoc_and_free_entries_arg(self->leaf_tested_adds, release_tested_add, self);
}

// Makes no check, so the name must be registered. BddEnc_get_var_index_from_name is the one that
// reports an unknown name.
int bdd_enc_var_index(const BddEnc_ptr self, node_ptr name) {
    return NODE_TO_INT(find_assoc(self->name_to_index, name));
}

// Points into the array's own storage: an append that makes the array grow can leave the pointer
// dangling.
bdd_ptr* bdd_enc_var_array_data(const BddEncVarArray* array) {
    return reinterpret_cast<bdd_ptr*>(array->vars->data);
}

// Brings the cube up to date and returns it. The result still belongs to the cube, so a caller
// must neither free it nor keep it across a later change.
add_ptr bdd_enc_cube_add(BddEnc_ptr self, BddEncCube* cube) {
    const int count = cube->pending_count;
    if (count == 0) {
        return cube->add;
    }
    DDMgr_ptr dd = self->dd;
    std::vector<std::pair<int, int>> by_level; // (level, index)
    by_level.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int index = array_fetch(int, cube->pending, i);
        by_level.emplace_back(dd_get_level_at_index(dd, index), index);
    }
    // Sorting the pairs puts the level first. For indices 7 and 3 at levels 2 and 5 the result is
    // (2, 7), (5, 3); read backwards, 3 joins the batch first and 7 goes on top of it.
    std::sort(by_level.begin(), by_level.end());
    // From the lowest level up, each conjunction puts one node on top of the batch.
    BddEncHeld batch(dd, add_true(dd));
    for (auto it = by_level.rbegin(); it != by_level.rend(); ++it) {
        BddEncHeld var(dd, add_new_var_with_index(dd, it->second));
        batch.reset(add_and(dd, var.get(), batch.get()));
    }
    add_ptr result = add_and(dd, cube->add, batch.get());
    add_free(dd, cube->add);
    cube->add = result;
    cube->pending_count = 0;
    return cube->add;
}

// The interface.

BddEnc_ptr BddEnc_create(SymbTable_ptr symb_table, BoolEnc_ptr bool_enc,
                         VarsHandler_ptr vars_handler, OrdGroups_ptr ord_groups) {
    auto self = (BddEnc_ptr)MMalloc(sizeof(BddEnc));
    bdd_enc_init(self, symb_table, bool_enc, vars_handler, ord_groups);
    return self;
}

void BddEnc_destroy(BddEnc_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

DDMgr_ptr BddEnc_get_dd_manager(const BddEnc_ptr self) {
    return self->dd;
}

VarsHandler_ptr BddEnc_get_dd_vars_handler(const BddEnc_ptr self) {
    return self->vars_handler;
}

OrdGroups_ptr BddEnc_get_ord_groups(const BddEnc_ptr self) {
    return self->ord_groups;
}

node_ptr BddEnc_get_var_name_from_index(const BddEnc_ptr self, int index) {
    return array_fetch(node_ptr, self->index_to_name, index);
}

bool BddEnc_has_var_at_index(const BddEnc_ptr self, int index) {
    return index >= 0 && index < array_n(self->index_to_name);
}

int BddEnc_get_var_index_from_name(const BddEnc_ptr self, node_ptr name) {
    BddEncHeld var(self->dd, BddEncCache_lookup_boolean_var(self->cache, name));
    if (var.get() == nullptr) {
        ErrorMgr_internal_error(bdd_enc_errors(self),
                                "BddEnc_get_var_index_from_name: variable not encoded\n");
    }
    return add_index(self->dd, var.get());
}

namespace {

// The permute calls read an entry for each variable the manager has, including ones made
// elsewhere, so the array is grown to the manager's size first. The pointer is taken after that,
// because growing can move the storage.
int* permutation_for(const BddEnc_ptr self, array_t* perm) {
    grow_permutation(perm, dd_get_size(self->dd));
    return reinterpret_cast<int*>(perm->data);
}

} // namespace

// Moves only current state variables; inputs, frozen variables and next ones map to themselves.
bdd_ptr BddEnc_state_var_to_next_state_var(const BddEnc_ptr self, bdd_ptr f) {
    return bdd_permute(self->dd, f, permutation_for(self, self->cur_to_next_perm));
}

// Undoes the renaming above for a function over current state, input and frozen variables. One
// that mentions both halves of a pair ends up with a single variable for the two.
bdd_ptr BddEnc_next_state_var_to_state_var(const BddEnc_ptr self, bdd_ptr f) {
    return bdd_permute(self->dd, f, permutation_for(self, self->next_to_cur_perm));
}

add_ptr BddEnc_state_var_to_next_state_var_add(const BddEnc_ptr self, add_ptr f) {
    return add_permute(self->dd, f, permutation_for(self, self->cur_to_next_perm));
}

add_ptr BddEnc_next_state_var_to_state_var_add(const BddEnc_ptr self, add_ptr f) {
    return add_permute(self->dd, f, permutation_for(self, self->next_to_cur_perm));
}

void BddEnc_clean_evaluation_cache(BddEnc_ptr self) {
    BddEncCache_clean_evaluation(self->cache);
}

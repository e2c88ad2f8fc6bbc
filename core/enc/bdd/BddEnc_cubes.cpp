// The BDD encoding's cubes, masks, minterm counts, picks and tests of variables in cubes.

#include "core/enc/bdd/BddEnc_private.h"

#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"

namespace {

// Converts the cube on first use and keeps the BDD in *copy; the caller gets a further reference
// and must free it. A filled slot is never refreshed here, so it has to be null again before a
// changed cube shows.
bdd_ptr cube_bdd(BddEnc_ptr self, add_ptr cube, bdd_ptr* copy) {
    if (*copy == nullptr) {
        *copy = add_to_bdd(self->dd, cube);
    }
    return bdd_dup(*copy);
}

// The Boolean variables and bits of the members, in order: Boolean variables as they are,
// booleanisable variables their bits, other members nothing.
NodeList_ptr decision_vars_of(BddEnc_ptr self, Set_t vars) {
    SymbTable_ptr table = bdd_enc_symb_table(self);
    const CompileEntryPoints& compile = EntryPoints_compile();
    NodeList_ptr result = NodeList_create();
    // One memo serves the type checks of the whole set, so work on shared parts is not repeated;
    // it is freed on both ways out.
    hash_ptr memo = new_assoc();
    try {
        for (Set_Iterator_t iter = Set_GetFirstIter(vars); !Set_IsEndIter(iter);
             iter = Set_GetNextIter(iter)) {
            node_ptr var = Set_GetMember(vars, iter);
            if (SymbTable_is_symbol_bool_var(table, var)) {
                // Tested first, so a Boolean variable enters under its own name and is not split.
                // A Boolean x and a y of two bits give a list of three names.
                NodeList_append(result, var);
            } else if (ENTRY_POINT(compile, Compile_is_expr_booleanizable)(table, var, false,
                                                                           memo)) {
                // The list of bits is a temporary that is let go after its elements have been
                // appended.
                BddEncListHeld bits(BoolEnc_get_var_bits(bdd_enc_bool_enc(self), var));
                NodeList_concat(result, bits.get());
            }
        }
    } catch (const BrannocError&) {
        // The memo and the half-built list are plain pointers, so they are freed by hand before
        // the error goes on.
        free_assoc(memo);
        NodeList_destroy(result);
        throw;
    }
    free_assoc(memo);
    return result;
}

// Multiplies the variables whose kind is asked for, starting from true, so an empty list or kinds
// of 0 gives true. Members must be Boolean variables or bits, as decision_vars_of delivers them.
bdd_ptr cube_of_list(BddEnc_ptr self, NodeList_ptr vars, int kinds) {
    DDMgr_ptr dd = self->dd;
    SymbTable_ptr table = bdd_enc_symb_table(self);
    BddEncHeld result(dd, bdd_true(dd));
    for (ListIter_ptr iter = NodeList_get_first_iter(vars); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr var = NodeList_get_elem_at(vars, iter);
        BddEncHeld projection(dd, BddEnc_expr_to_bdd(self, var, nullptr));
        bool is_state = SymbTable_is_symbol_state_var(table, var);
        // At most one factor is added here even if several kinds are requested; a variable of
        // another kind is skipped.
        if (((kinds & BDD_ENC_INPUT) != 0 && SymbTable_is_symbol_input_var(table, var)) ||
            ((kinds & BDD_ENC_CURRENT_STATE) != 0 && is_state) ||
            ((kinds & BDD_ENC_FROZEN) != 0 && SymbTable_is_symbol_frozen_var(table, var))) {
            result.reset(bdd_and(dd, result.get(), projection.get()));
        }
        // Separate from the test above, because a state variable can add two factors: with current
        // and next state both asked for, x gives x AND next(x).
        if ((kinds & BDD_ENC_NEXT_STATE) != 0 && is_state) {
            BddEncHeld next(dd, BddEnc_state_var_to_next_state_var(self, projection.get()));
            result.reset(bdd_and(dd, result.get(), next.get()));
        }
    }
    return result.take();
}

// The conjunction over the committed layers of their variables' masks, layer by layer.
add_ptr masks_of_kind(BddEnc_ptr self, unsigned int kind_mask) {
    DDMgr_ptr dd = self->dd;
    NodeList_ptr layers = BaseEnc_get_committed_layers(BASE_ENC(self));
    BddEncHeld result(dd, add_true(dd));
    for (ListIter_ptr layer_iter = NodeList_get_first_iter(layers); !ListIter_is_end(layer_iter);
         layer_iter = ListIter_get_next(layer_iter)) {
        auto layer = SYMB_LAYER(NodeList_get_elem_at(layers, layer_iter));
        // Each layer's masks are first joined on their own and then added to the total; as this is
        // a conjunction, the grouping affects the intermediate ADDs but not the result.
        BddEncHeld layer_mask(dd, add_true(dd));
        SymbLayerIter iter;
        for (SymbLayer_gen_iter(layer, &iter, kind_mask); !SymbLayer_iter_is_end(layer, &iter);
             SymbLayer_iter_next(layer, &iter)) {
            BddEncHeld mask(dd, BddEnc_get_var_mask(self, SymbLayer_iter_get_symbol(layer, &iter)));
            layer_mask.reset(add_and(dd, layer_mask.get(), mask.get()));
        }
        result.reset(add_and(dd, result.get(), layer_mask.get()));
    }
    return result.take();
}

// Fills the slot once. The kinds are not recorded with it, so a slot must be used with the same
// kind_mask in each call.
add_ptr mask_add(BddEnc_ptr self, add_ptr* slot, unsigned int kind_mask) {
    if (*slot == nullptr) {
        *slot = masks_of_kind(self, kind_mask);
    }
    return add_dup(*slot);
}

// The getter passed as make supplies the ADD mask, itself cached, and the BDD made from it gets
// its own slot. The reference to the ADD is needed only during the conversion.
bdd_ptr mask_bdd(BddEnc_ptr self, bdd_ptr* slot, add_ptr (*make)(BddEnc_ptr)) {
    if (*slot == nullptr) {
        BddEncHeld add(self->dd, make(self));
        *slot = add_to_bdd(self->dd, add.get());
    }
    return bdd_dup(*slot);
}

// Leaves f to the caller and returns a new reference; the mask fetched through make is released on
// return.
bdd_ptr apply_mask_bdd(BddEnc_ptr self, bdd_ptr f, bdd_ptr (*make)(BddEnc_ptr)) {
    BddEncHeld mask(self->dd, make(self));
    return bdd_and(self->dd, f, mask.get());
}

// The ADD counterpart of apply_mask_bdd; f and the mask must be Boolean ADDs for the conjunction.
add_ptr apply_mask_add(BddEnc_ptr self, add_ptr f, add_ptr (*make)(BddEnc_ptr)) {
    BddEncHeld mask(self->dd, make(self));
    return add_and(self->dd, f, mask.get());
}

// Picks one assignment of the given bits that satisfies f. False has none, so it is answered with
// false before the picking functions are called.
bdd_ptr pick_one(const BddEnc_ptr self, bdd_ptr f, const BddEncVarArray& vars, bool random) {
    DDMgr_ptr dd = self->dd;
    if (bdd_is_false(dd, f)) {
        return bdd_false(dd);
    }
    bdd_ptr* data = bdd_enc_var_array_data(&vars);
    return random ? bdd_pick_one_minterm_rand(dd, f, data, vars.count)
                  : bdd_pick_one_minterm(dd, f, data, vars.count);
}

bool pick_all(const BddEnc_ptr self, bdd_ptr f, const BddEncVarArray& vars, bdd_ptr* result,
              int size) {
    if (vars.count == 0) {
        return true;
    }
    return bdd_pick_all_terms(self->dd, f, bdd_enc_var_array_data(&vars), vars.count, result,
                              size) == 1;
}

// A declared variable has its type in the symbol table; for other symbols the type checker derives
// it from the symbol taken as an expression in the top-level context.
SymbType_ptr symbol_type(BddEnc_ptr self, node_ptr symbol) {
    SymbTable_ptr table = bdd_enc_symb_table(self);
    if (SymbTable_is_symbol_var(table, symbol)) {
        return SymbTable_get_var_type(table, symbol);
    }
    return TypeChecker_get_expression_type(self->type_checker, symbol, nullptr);
}

} // namespace

// The four getters of this form differ in the kind of variable alone; each caches an ADD cube and
// its BDD in two slots and returns a reference the caller frees.
bdd_ptr BddEnc_get_state_vars_cube(BddEnc_ptr self) {
    return cube_bdd(self, bdd_enc_cube_add(self, &self->state_cube), &self->state_cube_bdd);
}

bdd_ptr BddEnc_get_next_state_vars_cube(BddEnc_ptr self) {
    return cube_bdd(self, bdd_enc_cube_add(self, &self->next_cube), &self->next_cube_bdd);
}

bdd_ptr BddEnc_get_frozen_vars_cube(BddEnc_ptr self) {
    return cube_bdd(self, bdd_enc_cube_add(self, &self->frozen_cube), &self->frozen_cube_bdd);
}

bdd_ptr BddEnc_get_input_vars_cube(BddEnc_ptr self) {
    return cube_bdd(self, bdd_enc_cube_add(self, &self->input_cube), &self->input_cube_bdd);
}

bdd_ptr BddEnc_get_state_frozen_vars_cube(BddEnc_ptr self) {
    // Built once from the two cached cubes; the temporary references end with this block, while
    // the product stays in the encoding.
    if (self->state_frozen_cube == nullptr) {
        BddEncHeld state(self->dd, BddEnc_get_state_vars_cube(self));
        BddEncHeld frozen(self->dd, BddEnc_get_frozen_vars_cube(self));
        self->state_frozen_cube = bdd_and(self->dd, state.get(), frozen.get());
    }
    return bdd_dup(self->state_frozen_cube);
}

// Not cached as a whole: each call multiplies the cached parts again, so the result is a fresh
// reference.
bdd_ptr BddEnc_get_state_next_state_frozen_vars_cube(BddEnc_ptr self) {
    BddEncHeld state_frozen(self->dd, BddEnc_get_state_frozen_vars_cube(self));
    BddEncHeld next(self->dd, BddEnc_get_next_state_vars_cube(self));
    return bdd_and(self->dd, state_frozen.get(), next.get());
}

// Wraps the layer in a list of one, because the helper that collects Boolean variables works on
// lists of layers. The interleave result is not used here.
bdd_ptr BddEnc_get_layer_vars_cube(BddEnc_ptr self, SymbLayer_ptr layer, int kinds) {
    bool interleave;
    BddEncListHeld layers(NodeList_create_from_element((node_ptr)layer));
    BddEncListHeld vars(bdd_enc_append_bool_vars_from_layers(self, layers.get(), &interleave));
    return cube_of_list(self, vars.get(), kinds);
}

// The members must be plain names, not NEXT of a name; for a mixed set use
// BddEnc_get_unfiltered_vars_cube.
bdd_ptr BddEnc_get_vars_cube(BddEnc_ptr self, Set_t vars, int kinds) {
    BddEncListHeld decision(decision_vars_of(self, vars));
    return cube_of_list(self, decision.get(), kinds);
}

// Takes current and next names mixed in one set and sorts them first. From x, NEXT(y) and an input
// i it makes the sets {x, i} and {y}, and the cube x AND i AND next(y).
bdd_ptr BddEnc_get_unfiltered_vars_cube(BddEnc_ptr self, Set_t vars) {
    Set_t current = Set_MakeEmpty();
    Set_t next = Set_MakeEmpty();
    for (Set_Iterator_t iter = Set_GetFirstIter(vars); !Set_IsEndIter(iter);
         iter = Set_GetNextIter(iter)) {
        node_ptr member = Set_GetMember(vars, iter);
        if (node_get_type(member) == NEXT) {
            // NEXT is stripped, because the cube functions want the plain name and derive the
            // next-state variable themselves.
            next = Set_AddMember(next, car(member));
        } else {
            current = Set_AddMember(current, member);
        }
    }
    DDMgr_ptr dd = self->dd;
    // Declared outside the try block, since the final product needs both cubes after the sets have
    // been released.
    BddEncHeld current_cube(dd, nullptr);
    BddEncHeld next_cube(dd, nullptr);
    try {
        current_cube.reset(BddEnc_get_vars_cube(
            self, current, BDD_ENC_CURRENT_STATE | BDD_ENC_INPUT | BDD_ENC_FROZEN));
        // With this kind alone, a member that is not a state variable adds nothing, so NEXT of an
        // input or frozen variable leaves the cube unchanged.
        next_cube.reset(BddEnc_get_vars_cube(self, next, BDD_ENC_NEXT_STATE));
    } catch (const BrannocError&) {
        // The sets have no holder that frees them, so this path repeats the releases of the normal
        // one.
        Set_ReleaseSet(current);
        Set_ReleaseSet(next);
        throw;
    }
    Set_ReleaseSet(current);
    Set_ReleaseSet(next);
    return bdd_and(dd, current_cube.get(), next_cube.get());
}

// The Boolean encoding supplies the mask as an expression, which is then evaluated like any other
// in the top-level context. The caller frees the ADD.
add_ptr BddEnc_get_var_mask(BddEnc_ptr self, node_ptr var) {
    return BddEnc_expr_to_add(self, BoolEnc_get_var_mask(bdd_enc_bool_enc(self), var), nullptr);
}

add_ptr BddEnc_get_input_vars_mask_add(BddEnc_ptr self) {
    return mask_add(self, &self->input_mask_add, STT_INPUT_VAR);
}

add_ptr BddEnc_get_state_frozen_vars_mask_add(BddEnc_ptr self) {
    return mask_add(self, &self->state_frozen_mask_add, STT_STATE_VAR | STT_FROZEN_VAR);
}

add_ptr BddEnc_get_state_frozen_input_vars_mask_add(BddEnc_ptr self) {
    if (self->all_mask_add == nullptr) {
        // Conjoins the two narrower masks, which fills their slots too if they were still empty.
        BddEncHeld input(self->dd, BddEnc_get_input_vars_mask_add(self));
        BddEncHeld state_frozen(self->dd, BddEnc_get_state_frozen_vars_mask_add(self));
        self->all_mask_add = add_and(self->dd, input.get(), state_frozen.get());
    }
    return add_dup(self->all_mask_add);
}

bdd_ptr BddEnc_get_input_vars_mask_bdd(BddEnc_ptr self) {
    return mask_bdd(self, &self->input_mask_bdd, BddEnc_get_input_vars_mask_add);
}

bdd_ptr BddEnc_get_state_frozen_vars_mask_bdd(BddEnc_ptr self) {
    return mask_bdd(self, &self->state_frozen_mask_bdd, BddEnc_get_state_frozen_vars_mask_add);
}

// Goes through the ADD getter, so the first call may fill the ADD slots as well as this one.
bdd_ptr BddEnc_get_state_frozen_input_vars_mask_bdd(BddEnc_ptr self) {
    return mask_bdd(self, &self->all_mask_bdd, BddEnc_get_state_frozen_input_vars_mask_add);
}

bdd_ptr BddEnc_apply_input_vars_mask_bdd(BddEnc_ptr self, bdd_ptr f) {
    return apply_mask_bdd(self, f, BddEnc_get_input_vars_mask_bdd);
}

bdd_ptr BddEnc_apply_state_frozen_vars_mask_bdd(BddEnc_ptr self, bdd_ptr f) {
    return apply_mask_bdd(self, f, BddEnc_get_state_frozen_vars_mask_bdd);
}

// Use this where f speaks of inputs as well as states; the two functions above constrain one group
// and leave the bits of the other free.
bdd_ptr BddEnc_apply_state_frozen_input_vars_mask_bdd(BddEnc_ptr self, bdd_ptr f) {
    return apply_mask_bdd(self, f, BddEnc_get_state_frozen_input_vars_mask_bdd);
}

add_ptr BddEnc_apply_input_vars_mask_add(BddEnc_ptr self, add_ptr f) {
    return apply_mask_add(self, f, BddEnc_get_input_vars_mask_add);
}

add_ptr BddEnc_apply_state_frozen_vars_mask_add(BddEnc_ptr self, add_ptr f) {
    return apply_mask_add(self, f, BddEnc_get_state_frozen_vars_mask_add);
}

add_ptr BddEnc_apply_state_frozen_input_vars_mask_add(BddEnc_ptr self, add_ptr f) {
    return apply_mask_add(self, f, BddEnc_get_state_frozen_input_vars_mask_add);
}

// state_var_count covers current and next variables, so half of it is the number of current bits.
// With 6 state and 1 frozen variables the count runs over 3 + 1 = 4, and true gives 16. The
// function f should depend on those variables alone, or the number is not one of states.
double BddEnc_count_states_of_bdd(const BddEnc_ptr self, bdd_ptr f) {
    return bdd_count_minterm(self->dd, f, self->state_var_count / 2 + self->frozen_var_count);
}

double BddEnc_count_states_of_add(const BddEnc_ptr self, add_ptr f) {
    return add_count_minterm(self->dd, f, self->state_var_count / 2 + self->frozen_var_count);
}

double BddEnc_count_inputs_of_bdd(const BddEnc_ptr self, bdd_ptr f) {
    return bdd_count_minterm(self->dd, f, self->input_var_count);
}

// Adds the input bits to the same sum: 2 inputs, 1 frozen and 6 state variables make 2 + 1 + 3 =
// 6, so true counts 64.
double BddEnc_count_states_inputs_of_bdd(const BddEnc_ptr self, bdd_ptr f) {
    return bdd_count_minterm(
        self->dd, f, self->input_var_count + self->frozen_var_count + self->state_var_count / 2);
}

// Counts over the same group of bits from which BddEnc_pick_one_input_state picks.
double BddEnc_get_minterms_of_bdd(const BddEnc_ptr self, bdd_ptr f) {
    return bdd_count_minterm(self->dd, f, self->all_bits.count);
}

double BddEnc_get_minterms_of_add(const BddEnc_ptr self, add_ptr f) {
    return add_count_minterm(self->dd, f, self->all_bits.count);
}

// The result fixes the state and frozen bits; it is false when f is false.
bdd_ptr BddEnc_pick_one_state(const BddEnc_ptr self, bdd_ptr f) {
    return pick_one(self, f, self->state_frozen_bits, false);
}

bdd_ptr BddEnc_pick_one_input(const BddEnc_ptr self, bdd_ptr f) {
    return pick_one(self, f, self->input_bits, false);
}

// Picks state and input in one step, so that the two fit together in f; two separate picks need
// not.
bdd_ptr BddEnc_pick_one_input_state(const BddEnc_ptr self, bdd_ptr f) {
    return pick_one(self, f, self->all_bits, false);
}

bdd_ptr BddEnc_pick_one_state_rand(const BddEnc_ptr self, bdd_ptr f) {
    return pick_one(self, f, self->state_frozen_bits, true);
}

bdd_ptr BddEnc_pick_one_input_rand(const BddEnc_ptr self, bdd_ptr f) {
    return pick_one(self, f, self->input_bits, true);
}

bdd_ptr BddEnc_pick_one_input_state_rand(const BddEnc_ptr self, bdd_ptr f) {
    return pick_one(self, f, self->all_bits, true);
}

bool BddEnc_pick_all_terms_states(const BddEnc_ptr self, bdd_ptr f, bdd_ptr* result, int size) {
    if (self->state_frozen_bits.count == 0) {
        for (int i = 0; i < size; ++i) {
            result[i] = bdd_true(self->dd);
        }
        return false;
    }
    return pick_all(self, f, self->state_frozen_bits, result, size);
}

bool BddEnc_pick_all_terms_inputs(const BddEnc_ptr self, bdd_ptr f, bdd_ptr* result, int size) {
    return pick_all(self, f, self->input_bits, result, size);
}

bool BddEnc_pick_all_terms_states_inputs(const BddEnc_ptr self, bdd_ptr f, bdd_ptr* result,
                                         int size) {
    return pick_all(self, f, self->all_bits, result, size);
}

// True as soon as one bit of the name occurs in the cube; the others need not. The name may be
// NEXT of a variable. The cube must be an ADD, because the evaluation of the name yields ADDs too.
bool BddEnc_is_var_in_cube(BddEnc_ptr self, node_ptr name, add_ptr cube) {
    DDMgr_ptr dd = self->dd;
    BddEncArrayHeld value(dd, bdd_enc_eval(self, name, nullptr));
    for (int i = AddArray_get_size(value.get()) - 1; i >= 0; --i) {
        // A name can have several ADDs, and each depends on one or more bits; the support is the
        // cube of those bits.
        BddEncHeld support(dd, add_support(dd, AddArray_get_n(value.get(), i)));
        BddEncHeld rest(dd, add_cube_diff(dd, cube, support.get()));
        // Dividing out bits that are not there gives back the same ADD, so comparing pointers is
        // enough. For the cube a AND b AND c and support b, the rest is a AND c, which differs,
        // and the name is in the cube.
        if (rest.get() != cube) {
            return true;
        }
    }
    return false;
}

NodeList_ptr BddEnc_get_vars_in_cube(BddEnc_ptr self, bdd_ptr cube, node_ptr names,
                                     bool with_next) {
    NodeMgr_ptr nodes = bdd_enc_nodes(self);
    NodeList_ptr result = NodeList_create();
    // Frees the list if an evaluation below raises an error; take hands it to the caller at the
    // end, so result must not be freed separately.
    BddEncListHeld held(result);
    // Converted once before the loop, as each membership test needs the cube as an ADD.
    BddEncHeld cube_add(self->dd, bdd_to_add(self->dd, cube));
    for (node_ptr rest = names; rest != nullptr; rest = cdr(rest)) {
        node_ptr name = car(rest);
        if (BddEnc_is_var_in_cube(self, name, cube_add.get())) {
            NodeList_append(result, name);
        }
        // The node for NEXT is looked up even without with_next, but it is tested only on request.
        // A variable found both ways appears as x directly followed by NEXT(x).
        node_ptr next = NodeMgr_find_node(nodes, NEXT, name, nullptr);
        if (with_next && BddEnc_is_var_in_cube(self, next, cube_add.get())) {
            NodeList_append(result, next);
        }
    }
    return held.take();
}

void BddEnc_print_vars_in_cube(BddEnc_ptr self, bdd_ptr cube, node_ptr names, OStream_ptr stream) {
    NodeMgr_ptr nodes = bdd_enc_nodes(self);
    MasterPrinter_ptr printer = bdd_enc_wff_printer(self);
    BddEncHeld cube_add(self->dd, bdd_to_add(self->dd, cube));
    OStream_printf(stream, "Current VARS:\n");
    // Two passes over the names, not one, so that the current names come out together ahead of the
    // heading for the next ones.
    for (node_ptr rest = names; rest != nullptr; rest = cdr(rest)) {
        if (BddEnc_is_var_in_cube(self, car(rest), cube_add.get())) {
            OStream_nprintf(stream, printer, "%N ", car(rest));
        }
    }
    OStream_printf(stream, "\nNext VARS:\n");
    for (node_ptr rest = names; rest != nullptr; rest = cdr(rest)) {
        node_ptr next = NodeMgr_find_node(nodes, NEXT, car(rest), nullptr);
        if (BddEnc_is_var_in_cube(self, next, cube_add.get())) {
            OStream_nprintf(stream, printer, "%N ", next);
        }
    }
    OStream_printf(stream, "\n");
}

// Returns an array with one list per prime; each list holds COLON pairs of a symbol and its value
// under that prime. The caller owns the array and the lists. A prime that touches none of the
// symbols gets an empty list.
array_t* BddEnc_ComputePrimeImplicants(BddEnc_ptr self, const array_t* layer_names, bdd_ptr f) {
    DDMgr_ptr dd = self->dd;
    SymbTable_ptr table = bdd_enc_symb_table(self);
    NodeMgr_ptr nodes = bdd_enc_nodes(self);
    // Masked before the primes are computed, so that they come from the constrained function and
    // not from f itself.
    BddEncHeld masked(dd, BddEnc_apply_state_frozen_input_vars_mask_bdd(self, f));
    BddEncListHeld symbols(SymbTable_get_layers_sf_i_symbols(table, layer_names));
    {
        // The two lists are appended to the first and then dropped at the end of this block; the
        // symbols are gone through in the order of the three calls.
        BddEncListHeld sf(SymbTable_get_layers_sf_symbols(table, layer_names));
        BddEncListHeld i(SymbTable_get_layers_i_symbols(table, layer_names));
        NodeList_concat(symbols.get(), sf.get());
        NodeList_concat(symbols.get(), i.get());
    }
    // The array and the BDDs in it belong to this function and are freed on both ways out.
    array_t* primes = bdd_compute_primes(dd, masked.get());
    array_t* result = array_alloc(node_ptr, array_n(primes));
    // Declared outside the try block so that the handler can free a list that was still being
    // built when the error came.
    node_ptr pairs = nullptr;
    try {
        for (int p = 0; p < array_n(primes); ++p) {
            bdd_ptr prime = array_fetch(bdd_ptr, primes, p);
            BddEncHeld prime_add(dd, bdd_to_add(dd, prime));
            // A prime may contain negated variables, whereas BddEnc_is_var_in_cube needs a plain
            // cube of variables; the support provides that.
            BddEncHeld support(dd, bdd_support(dd, prime));
            BddEncHeld support_add(dd, bdd_to_add(dd, support.get()));
            pairs = nullptr;
            for (ListIter_ptr iter = NodeList_get_first_iter(symbols.get()); !ListIter_is_end(iter);
                 iter = ListIter_get_next(iter)) {
                node_ptr symbol = NodeList_get_elem_at(symbols.get(), iter);
                if (!BddEnc_is_var_in_cube(self, symbol, support_add.get())) {
                    continue;
                }
                // Words are turned down before the evaluation, because the code below reads a
                // single ADD from the array.
                SymbType_ptr type = symbol_type(self, symbol);
                if (type != nullptr && SymbType_is_word(type)) {
                    ErrorMgr_internal_error(bdd_enc_errors(self),
                                            "BddEnc_ComputePrimeImplicants: words not yet "
                                            "handled\n");
                }
                BddEncArrayHeld value(dd, bdd_enc_eval(self, symbol, nullptr));
                // Restricts the symbol's ADD to the assignments of the prime. If the prime fixes
                // the symbol to 2, the value 2 is read from the result and the pair is
                // COLON(symbol, 2).
                BddEncHeld restricted(
                    dd, add_if_then(dd, prime_add.get(), AddArray_get_add(value.get())));
                node_ptr pair =
                    NodeMgr_find_node(nodes, COLON, symbol, add_value(dd, restricted.get()));
                // Pairs are put in front, so the list runs in the reverse order of the symbols.
                pairs = NodeMgr_cons(nodes, pair, pairs);
            }
            array_insert_last(node_ptr, result, pairs);
            // The list now belongs to result; were pairs left set, an error in the next round
            // before it is reset would make the handler free the list twice.
            pairs = nullptr;
        }
    } catch (const BrannocError&) {
        free_list(nodes, pairs);
        // Covers just the primes already finished, since result grows by one list per completed
        // round.
        for (int p = 0; p < array_n(result); ++p) {
            free_list(nodes, array_fetch(node_ptr, result, p));
        }
        array_free(result);
        for (int p = 0; p < array_n(primes); ++p) {
            bdd_free(dd, array_fetch(bdd_ptr, primes, p));
        }
        array_free(primes);
        throw;
    }
    // The pairs hold values, not the primes' BDDs, so the primes can go before the result is
    // returned.
    for (int p = 0; p < array_n(primes); ++p) {
        bdd_free(dd, array_fetch(bdd_ptr, primes, p));
    }
    array_free(primes);
    return result;
}

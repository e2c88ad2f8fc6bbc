#ifndef CORE_ENC_BDD_BDDENC_H
#define CORE_ENC_BDD_BDDENC_H

// The BDD encoding of an environment: a client of the Boolean encoding that gives every Boolean
// variable and every bit of the committed layers a decision-diagram variable (two for a state
// bit: its current and its next-state copy), evaluates expressions into ADDs and BDDs and back,
// and offers the cubes, masks, counts, picks, printing and variable order over its variables.
//
// Every BDD or ADD returned carries one reference owned by the caller; arguments are never
// consumed. Errors go through the environment's error manager.

#include "core/compile/symb_table/SymbLayer.h"
#include "core/enc/OrdGroups.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/utils/AddArray.h"
#include "core/set/set.h"
#include "core/utils/array.h"
#include "core/utils/handles.h"
#include "core/utils/node_list.h"
#include "core/utils/output_stream.h"

#include <cstdio>

#define BDD_ENC(x) ((BddEnc_ptr)(x))

// Kinds of variables in cubes: bits of a mask.
enum BddEncVarKind {
    BDD_ENC_CURRENT_STATE = 1,
    BDD_ENC_NEXT_STATE = 2,
    BDD_ENC_INPUT = 4,
    BDD_ENC_FROZEN = 8,
    BDD_ENC_ALL_KINDS = 15,
};

// Formats of BddEnc_dump_expr.
enum BddEncDumpFormat {
    BDD_ENC_DUMP_DOT = 1,
    BDD_ENC_DUMP_DAVINCI = 2,
};

// Prints one assignment for BddEnc_print_bdd and the set printers.
typedef void (*BddEncPrintFun)(BddEnc_ptr enc, OStream_ptr stream, node_ptr symbol, node_ptr value,
                               void* arg);

// Structure, layers and variables.

// Layers are committed with BaseEnc_commit_layer, after the Boolean encoding's. The encoding owns
// the order groups (a new empty one when null) from then on.
BddEnc_ptr BddEnc_create(SymbTable_ptr symb_table, BoolEnc_ptr bool_enc,
                         VarsHandler_ptr vars_handler, OrdGroups_ptr ord_groups);
void BddEnc_destroy(BddEnc_ptr self);
DDMgr_ptr BddEnc_get_dd_manager(const BddEnc_ptr self);
VarsHandler_ptr BddEnc_get_dd_vars_handler(const BddEnc_ptr self);
OrdGroups_ptr BddEnc_get_ord_groups(const BddEnc_ptr self);

// The variable (a Boolean variable, a bit or NEXT of one) owning the index, or null.
node_ptr BddEnc_get_var_name_from_index(const BddEnc_ptr self, int index);
// Whether the index can be read (not whether a variable owns it).
bool BddEnc_has_var_at_index(const BddEnc_ptr self, int index);
// The name must be encoded.
int BddEnc_get_var_index_from_name(const BddEnc_ptr self, node_ptr name);

// Renamings between current and next-state variables; other variables stay.
bdd_ptr BddEnc_state_var_to_next_state_var(const BddEnc_ptr self, bdd_ptr f);
bdd_ptr BddEnc_next_state_var_to_state_var(const BddEnc_ptr self, bdd_ptr f);
add_ptr BddEnc_state_var_to_next_state_var_add(const BddEnc_ptr self, add_ptr f);
add_ptr BddEnc_next_state_var_to_state_var_add(const BddEnc_ptr self, add_ptr f);

void BddEnc_clean_evaluation_cache(BddEnc_ptr self);

// Expressions to diagrams and back. The context is the module-instance prefix in which names
// are resolved (null for flat expressions).

// Element 0 of the evaluation (the least significant bit of a word).
add_ptr BddEnc_expr_to_add(BddEnc_ptr self, node_ptr expr, node_ptr context);
// The expression must be propositional.
bdd_ptr BddEnc_expr_to_bdd(BddEnc_ptr self, node_ptr expr, node_ptr context);
AddArray_ptr BddEnc_expr_to_addarray(BddEnc_ptr self, node_ptr expr, node_ptr context);
int BddEnc_eval_num(BddEnc_ptr self, node_ptr expr, node_ptr context);
add_ptr BddEnc_eval_constant(BddEnc_ptr self, node_ptr expr, node_ptr context);
// Null when the constant is not encoded.
add_ptr BddEnc_constant_to_add(const BddEnc_ptr self, node_ptr constant);
// Null for a bounded array variable and for names that are no constant, DEFINE, variable or
// parameter.
AddArray_ptr BddEnc_get_symbol_add(BddEnc_ptr self, node_ptr name);
// The negation for sign -1, else the argument.
add_ptr BddEnc_eval_sign_add(BddEnc_ptr self, add_ptr f, int sign);
bdd_ptr BddEnc_eval_sign_bdd(BddEnc_ptr self, bdd_ptr f, int sign);
// Sets of values become their Boolean encoding over fresh bits declared in the layer, or unions
// without one.
node_ptr BddEnc_add_to_expr(BddEnc_ptr self, add_ptr f, SymbLayer_ptr layer);
node_ptr BddEnc_add_to_scalar_expr(BddEnc_ptr self, add_ptr f, SymbLayer_ptr layer);
node_ptr BddEnc_bdd_to_expr(BddEnc_ptr self, bdd_ptr f);

// Cubes, masks, counts and picks.

bdd_ptr BddEnc_get_state_vars_cube(BddEnc_ptr self);
bdd_ptr BddEnc_get_next_state_vars_cube(BddEnc_ptr self);
bdd_ptr BddEnc_get_frozen_vars_cube(BddEnc_ptr self);
bdd_ptr BddEnc_get_input_vars_cube(BddEnc_ptr self);
bdd_ptr BddEnc_get_state_frozen_vars_cube(BddEnc_ptr self);
bdd_ptr BddEnc_get_state_next_state_frozen_vars_cube(BddEnc_ptr self);
// kinds: a BddEncVarKind mask.
bdd_ptr BddEnc_get_layer_vars_cube(BddEnc_ptr self, SymbLayer_ptr layer, int kinds);
bdd_ptr BddEnc_get_vars_cube(BddEnc_ptr self, Set_t vars, int kinds);
// NEXT(x) members give x's next-state variables; other members their own variables.
bdd_ptr BddEnc_get_unfiltered_vars_cube(BddEnc_ptr self, Set_t vars);

add_ptr BddEnc_get_var_mask(BddEnc_ptr self, node_ptr var);
add_ptr BddEnc_get_input_vars_mask_add(BddEnc_ptr self);
add_ptr BddEnc_get_state_frozen_vars_mask_add(BddEnc_ptr self);
add_ptr BddEnc_get_state_frozen_input_vars_mask_add(BddEnc_ptr self);
bdd_ptr BddEnc_get_input_vars_mask_bdd(BddEnc_ptr self);
bdd_ptr BddEnc_get_state_frozen_vars_mask_bdd(BddEnc_ptr self);
bdd_ptr BddEnc_get_state_frozen_input_vars_mask_bdd(BddEnc_ptr self);
bdd_ptr BddEnc_apply_input_vars_mask_bdd(BddEnc_ptr self, bdd_ptr f);
bdd_ptr BddEnc_apply_state_frozen_vars_mask_bdd(BddEnc_ptr self, bdd_ptr f);
bdd_ptr BddEnc_apply_state_frozen_input_vars_mask_bdd(BddEnc_ptr self, bdd_ptr f);
add_ptr BddEnc_apply_input_vars_mask_add(BddEnc_ptr self, add_ptr f);
add_ptr BddEnc_apply_state_frozen_vars_mask_add(BddEnc_ptr self, add_ptr f);
add_ptr BddEnc_apply_state_frozen_input_vars_mask_add(BddEnc_ptr self, add_ptr f);

double BddEnc_count_states_of_bdd(const BddEnc_ptr self, bdd_ptr f);
double BddEnc_count_states_of_add(const BddEnc_ptr self, add_ptr f);
double BddEnc_count_inputs_of_bdd(const BddEnc_ptr self, bdd_ptr f);
double BddEnc_count_states_inputs_of_bdd(const BddEnc_ptr self, bdd_ptr f);
double BddEnc_get_minterms_of_bdd(const BddEnc_ptr self, bdd_ptr f);
double BddEnc_get_minterms_of_add(const BddEnc_ptr self, add_ptr f);

bdd_ptr BddEnc_pick_one_state(const BddEnc_ptr self, bdd_ptr f);
bdd_ptr BddEnc_pick_one_input(const BddEnc_ptr self, bdd_ptr f);
bdd_ptr BddEnc_pick_one_input_state(const BddEnc_ptr self, bdd_ptr f);
bdd_ptr BddEnc_pick_one_state_rand(const BddEnc_ptr self, bdd_ptr f);
bdd_ptr BddEnc_pick_one_input_rand(const BddEnc_ptr self, bdd_ptr f);
bdd_ptr BddEnc_pick_one_input_state_rand(const BddEnc_ptr self, bdd_ptr f);
// Fill result (referenced minterms); true on failure.
bool BddEnc_pick_all_terms_states(const BddEnc_ptr self, bdd_ptr f, bdd_ptr* result, int size);
bool BddEnc_pick_all_terms_inputs(const BddEnc_ptr self, bdd_ptr f, bdd_ptr* result, int size);
bool BddEnc_pick_all_terms_states_inputs(const BddEnc_ptr self, bdd_ptr f, bdd_ptr* result,
                                         int size);

// The name may be a variable, a bit, a DEFINE or NEXT of one.
bool BddEnc_is_var_in_cube(BddEnc_ptr self, node_ptr name, add_ptr cube);
// names: a CONS chain; a new list of the names (and NEXT(name) with with_next) meeting the cube.
NodeList_ptr BddEnc_get_vars_in_cube(BddEnc_ptr self, bdd_ptr cube, node_ptr names, bool with_next);
void BddEnc_print_vars_in_cube(BddEnc_ptr self, bdd_ptr cube, node_ptr names, OStream_ptr stream);
// A new array of CONS lists of COLON(symbol, value), one per prime implicant of f within the
// masks, over the symbols of the named layers.
array_t* BddEnc_ComputePrimeImplicants(BddEnc_ptr self, const array_t* layer_names, bdd_ptr f);

// Printing.

// An unshared chain AND(EQUAL(symbol, value), rest) for one cube of f; *out (when given) the
// BDD of the equalities.
node_ptr BddEnc_assign_symbols(BddEnc_ptr self, bdd_ptr f, NodeList_ptr symbols, bool only_required,
                               bdd_ptr* out);
void BddEnc_print_bdd_begin(BddEnc_ptr self, NodeList_ptr symbols, bool changes_only);
void BddEnc_print_bdd_end(BddEnc_ptr self);
// The number of assignments printed.
int BddEnc_print_bdd(BddEnc_ptr self, bdd_ptr f, BddEncPrintFun print_fun, OStream_ptr stream,
                     void* arg);
void BddEnc_print_set_of_states(BddEnc_ptr self, bdd_ptr states, bool changes_only,
                                bool show_defines, BddEncPrintFun print_fun, OStream_ptr stream,
                                void* arg);
void BddEnc_print_set_of_inputs(BddEnc_ptr self, bdd_ptr inputs, bool changes_only,
                                BddEncPrintFun print_fun, OStream_ptr stream, void* arg);
void BddEnc_print_set_of_state_input_pairs(BddEnc_ptr self, bdd_ptr f, bool changes_only,
                                           BddEncPrintFun print_fun, OStream_ptr stream, void* arg);
void BddEnc_print_set_of_trans_models(BddEnc_ptr self, bdd_ptr f, OStream_ptr stream);
// vars: scalar and Boolean variable names.
node_ptr BddEnc_bdd_to_wff(BddEnc_ptr self, bdd_ptr f, NodeList_ptr vars);
void BddEnc_print_bdd_wff(BddEnc_ptr self, bdd_ptr f, NodeList_ptr vars, bool as_dag, bool indented,
                          int start_at_column, OStream_ptr stream);
void BddEnc_print_formula_info(BddEnc_ptr self, node_ptr expr, bool print_models,
                               bool print_formula, OStream_ptr stream);
// On the environment's global encoding; expr_cell's left child is the formula.
void BddEnc_print_formula(BrannocEnv_ptr env, node_ptr expr_cell, bool print_models,
                          bool print_formula);
// 0 on success, 1 on failure.
int BddEnc_dump_addarray_dot(BddEnc_ptr self, AddArray_ptr array, const char** output_names,
                             FILE* file);
int BddEnc_dump_addarray_davinci(BddEnc_ptr self, AddArray_ptr array, const char** output_names,
                                 FILE* file);
int BddEnc_dump_expr(BddEnc_ptr self, node_ptr expr_cell, const char* name, int format, FILE* file);

// Variable order.

// Imposes the order of a list of Boolean variables and bits; a state bit's next-state copy
// follows it unless the list places it elsewhere, and unlisted variables follow the list.
void bdd_enc_shuffle_variables_order(BddEnc_ptr self, NodeList_ptr vars);
// Imposes the groups' order on the variables of all committed layers; the groups stay the
// caller's.
void BddEnc_force_order(BddEnc_ptr self, OrdGroups_ptr groups);
// Reads an order file; the file is not closed.
void BddEnc_force_order_from_file(BddEnc_ptr self, FILE* file);
// A new list of the variables in level order; bits replaced by their scalar variable unless
// dump_bits.
NodeList_ptr BddEnc_get_var_ordering(const BddEnc_ptr self, bool dump_bits);
// On the output stream when the name is null or empty; returns 0.
int BddEnc_write_var_ordering(BddEnc_ptr self, const char* output_order_file_name, bool dump_bits);
int BddEnc_get_reordering_count(const BddEnc_ptr self);
void BddEnc_reset_reordering_count(BddEnc_ptr self);

#endif

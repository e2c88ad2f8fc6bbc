#ifndef CORE_DD_DD_H
#define CORE_DD_DD_H

// The library's decision-diagram manager (DDMgr, under "+2_dd_manager") and the only way the
// library reaches the decision-diagram package. Every operation that builds a BDD or an ADD
// returns it with one reference owned by the caller, who releases it with bdd_free or add_free;
// arguments are never consumed. A failing package call is reported through the error manager, so
// an operation never returns null: it returns a referenced result or does not return. ADD leaves
// are expression nodes.

#include "core/utils/array.h"
#include "core/utils/handles.h"
#include "quarl/mtr.h"
#include "quarl/quarl.h"

#include <cstdio>
#include <vector>

#define DD_MGR(x) ((DDMgr_ptr)(x))

typedef VariableGroupTreeNode* dd_block_ptr;

// A leaf operator of add_apply: (leaf of f, leaf of g, environment) -> the result leaf.
typedef node_ptr (*AddLeafOperator)(node_ptr left, node_ptr right, BrannocEnv_ptr env);
// Called once per distinct leaf by add_walkleaves.
typedef void (*AddLeafVisitor)(DDMgr_ptr dd, node_ptr leaf);
typedef add_ptr (*AddUnaryOperation)(DDMgr_ptr dd, add_ptr f);
typedef add_ptr (*AddBinaryOperation)(DDMgr_ptr dd, add_ptr f, add_ptr g);
typedef DdNode* (*DdMapFun)(DDMgr_ptr dd, DdNode* element);
typedef void (*DdWalkFun)(DDMgr_ptr dd, DdNode* element);

// Reordering methods of the package.
enum DdReorderingMethod {
    REORDER_SAME = 0,
    REORDER_NONE = 1,
    REORDER_RANDOM = 2,
    REORDER_RANDOM_PIVOT = 3,
    REORDER_SIFT = 4,
    REORDER_SIFT_CONVERGE = 5,
    REORDER_SYMM_SIFT = 6,
    REORDER_SYMM_SIFT_CONV = 7,
    REORDER_WINDOW2 = 8,
    REORDER_WINDOW3 = 9,
    REORDER_WINDOW4 = 10,
    REORDER_WINDOW2_CONV = 11,
    REORDER_WINDOW3_CONV = 12,
    REORDER_WINDOW4_CONV = 13,
    REORDER_GROUP_SIFT = 14,
    REORDER_GROUP_SIFT_CONV = 15,
    REORDER_ANNEALING = 16,
    REORDER_GENETIC = 17,
    REORDER_LINEAR = 18,
    REORDER_LINEAR_CONVERGE = 19,
    REORDER_LAZY_SIFT = 20,
    REORDER_EXACT = 21,
};

// Manager life cycle.

// Creates the package manager with the expression leaves 0, 1, FALSE and TRUE and the leaf
// callbacks of the environment.
DDMgr_ptr DDMgr_create(BrannocEnv_ptr env);
void DDMgr_destroy(DDMgr_ptr self);
DecisionDiagramManager* DDMgr_get_dd_manager(const DDMgr_ptr self);

// BDDs.

bdd_ptr bdd_true(DDMgr_ptr dd);
bdd_ptr bdd_false(DDMgr_ptr dd);
int bdd_is_true(DDMgr_ptr dd, bdd_ptr f);
int bdd_isnot_true(DDMgr_ptr dd, bdd_ptr f);
int bdd_is_false(DDMgr_ptr dd, bdd_ptr f);
int bdd_isnot_false(DDMgr_ptr dd, bdd_ptr f);
void bdd_ref(bdd_ptr f);
// Drops a reference without freeing anything.
void bdd_deref(bdd_ptr f);
bdd_ptr bdd_dup(bdd_ptr f);
void bdd_free(DDMgr_ptr dd, bdd_ptr f);
bdd_ptr bdd_not(DDMgr_ptr dd, bdd_ptr f);
bdd_ptr bdd_and(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g);
bdd_ptr bdd_or(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g);
bdd_ptr bdd_xor(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g);
bdd_ptr bdd_iff(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g);
bdd_ptr bdd_imply(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g);
bdd_ptr bdd_ite(DDMgr_ptr dd, bdd_ptr i, bdd_ptr t, bdd_ptr e);
// The node of the variable over t and e, which lie below its level (t when equal).
bdd_ptr bdd_build(DDMgr_ptr dd, int index, bdd_ptr t, bdd_ptr e);
// *a becomes *a and f (or); the old *a is released.
void bdd_and_accumulate(DDMgr_ptr dd, bdd_ptr* a, bdd_ptr f);
void bdd_or_accumulate(DDMgr_ptr dd, bdd_ptr* a, bdd_ptr f);
bdd_ptr bdd_forsome(DDMgr_ptr dd, bdd_ptr f, bdd_ptr cube);
bdd_ptr bdd_forall(DDMgr_ptr dd, bdd_ptr f, bdd_ptr cube);
bdd_ptr bdd_and_abstract(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g, bdd_ptr cube);
// permutation[index] is the index that replaces index.
bdd_ptr bdd_permute(DDMgr_ptr dd, bdd_ptr f, int* permutation);
bdd_ptr bdd_swap_variables(DDMgr_ptr dd, bdd_ptr f, bdd_ptr* x, bdd_ptr* y, int n);
bdd_ptr bdd_compose(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g, int v);
bdd_ptr bdd_simplify_assuming(DDMgr_ptr dd, bdd_ptr f, bdd_ptr care);
bdd_ptr bdd_minimize(DDMgr_ptr dd, bdd_ptr f, bdd_ptr care);
bdd_ptr bdd_cofactor(DDMgr_ptr dd, bdd_ptr f, bdd_ptr c);
int bdd_entailed(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g);
int bdd_leq(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g);
int bdd_intersected(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g);
// Children of f's regular node, the complement mark of f not applied; not referenced.
bdd_ptr bdd_then(DDMgr_ptr dd, bdd_ptr f);
bdd_ptr bdd_else(DDMgr_ptr dd, bdd_ptr f);
int bdd_iscomplement(DDMgr_ptr dd, bdd_ptr f);
int bdd_isleaf(bdd_ptr f);
int bdd_index(DDMgr_ptr dd, bdd_ptr f);
int bdd_readperm(DDMgr_ptr dd, bdd_ptr f);
int bdd_size(DDMgr_ptr dd, bdd_ptr f);
// The floor of the minterm count over n variables.
double bdd_count_minterm(DDMgr_ptr dd, bdd_ptr f, int n);
bdd_ptr bdd_support(DDMgr_ptr dd, bdd_ptr f);
bdd_ptr bdd_new_var_with_index(DDMgr_ptr dd, int index);
bdd_ptr bdd_pick_one_minterm(DDMgr_ptr dd, bdd_ptr f, bdd_ptr* vars, int n);
bdd_ptr bdd_pick_one_minterm_rand(DDMgr_ptr dd, bdd_ptr f, bdd_ptr* vars, int n);
// Every minterm of f over the variables into result (referenced); when f is true, those of
// vars[0] first and those of its negation from result[size / 2] on. 1, after a message on the
// error stream, when f depends on other variables, the terms do not fit the size or the package
// fails; 0 otherwise.
int bdd_pick_all_terms(DDMgr_ptr dd, bdd_ptr f, bdd_ptr* vars, int n, bdd_ptr* result, int size);
bdd_ptr bdd_cube_diff(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b);
bdd_ptr bdd_cube_union(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b);
bdd_ptr bdd_cube_intersection(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b);
// The index of f's variable that stands lowest in the order.
int bdd_get_lowest_index(DDMgr_ptr dd, bdd_ptr f);
bdd_ptr bdd_get_one_sparse_sat(DDMgr_ptr dd, bdd_ptr f);
// Each variable of the cube below size gets its value in values (0 or 1); the others keep theirs.
void bdd_cube_values(DDMgr_ptr dd, bdd_ptr cube, signed char* values, int size);
bdd_ptr bdd_make_prime(DDMgr_ptr dd, bdd_ptr cube, bdd_ptr f);
bdd_ptr bdd_largest_cube(DDMgr_ptr dd, bdd_ptr f, int* length);
// A new array of referenced prime implicants whose disjunction is f; the caller owns both.
array_t* bdd_compute_primes(DDMgr_ptr dd, bdd_ptr f);
bdd_ptr bdd_compute_essentials(DDMgr_ptr dd, bdd_ptr f);
// A small BDD between f_min and f_max.
bdd_ptr bdd_between(DDMgr_ptr dd, bdd_ptr f_min, bdd_ptr f_max);
int bdd_ref_count(DDMgr_ptr dd, bdd_ptr f);
// 1 when the assignment values[index] (nonzero: true) satisfies f.
int calculate_bdd_value(DDMgr_ptr dd, bdd_ptr f, int* values);

// ADDs.

add_ptr add_true(DDMgr_ptr dd);
add_ptr add_false(DDMgr_ptr dd);
add_ptr add_one(DDMgr_ptr dd);
add_ptr add_zero(DDMgr_ptr dd);
int add_is_true(DDMgr_ptr dd, add_ptr f);
int add_is_false(DDMgr_ptr dd, add_ptr f);
int add_is_one(DDMgr_ptr dd, add_ptr f);
int add_is_zero(DDMgr_ptr dd, add_ptr f);
void add_ref(add_ptr f);
void add_deref(add_ptr f);
add_ptr add_dup(add_ptr f);
void add_free(DDMgr_ptr dd, add_ptr f);
add_ptr add_leaf(DDMgr_ptr dd, node_ptr leaf);
int add_isleaf(add_ptr f);
node_ptr add_get_leaf(DDMgr_ptr dd, add_ptr f);
// Children of f, neither checked nor referenced.
add_ptr add_then(DDMgr_ptr dd, add_ptr f);
add_ptr add_else(DDMgr_ptr dd, add_ptr f);
int add_index(DDMgr_ptr dd, add_ptr f);
// The node (index, t, e) of the unique table; t when t and e are the same.
add_ptr add_build(DDMgr_ptr dd, int index, add_ptr t, add_ptr e);
add_ptr add_new_var_with_index(DDMgr_ptr dd, int index);
add_ptr add_new_var_at_level(DDMgr_ptr dd, int level);
add_ptr add_to_bdd(DDMgr_ptr dd, add_ptr f);
add_ptr bdd_to_add(DDMgr_ptr dd, bdd_ptr f);
add_ptr bdd_to_01_add(DDMgr_ptr dd, bdd_ptr f);
add_ptr add_and(DDMgr_ptr dd, add_ptr f, add_ptr g);
add_ptr add_or(DDMgr_ptr dd, add_ptr f, add_ptr g);
add_ptr add_xor(DDMgr_ptr dd, add_ptr f, add_ptr g);
add_ptr add_not(DDMgr_ptr dd, add_ptr f);
add_ptr add_xnor(DDMgr_ptr dd, add_ptr f, add_ptr g);
add_ptr add_implies(DDMgr_ptr dd, add_ptr f, add_ptr g);
add_ptr add_iff(DDMgr_ptr dd, add_ptr f, add_ptr g);
void add_and_accumulate(DDMgr_ptr dd, add_ptr* a, add_ptr f);
void add_or_accumulate(DDMgr_ptr dd, add_ptr* a, add_ptr f);
add_ptr add_apply(DDMgr_ptr dd, AddLeafOperator op, add_ptr f, add_ptr g);
// The same for an operator that gives one value to every pair of leaves that are not failures
// and share no element, a leaf being a value or a CONS list of values (equality, disequality,
// set inclusion), in time that follows the pairs of paths that can meet at one element.
add_ptr add_apply_apart(DDMgr_ptr dd, AddLeafOperator op, add_ptr f, add_ptr g);
// op(leaf, TRUE, environment) on every leaf of f.
add_ptr add_monadic_apply(DDMgr_ptr dd, AddLeafOperator op, add_ptr f);
// The BDD of the paths of f whose leaf is a number greater than k.
bdd_ptr add_to_bdd_strict_threshold(DDMgr_ptr dd, add_ptr f, int k);
// The sum of f over the variables of the BDD cube.
add_ptr add_exist_abstract(DDMgr_ptr dd, add_ptr f, bdd_ptr cube);
add_ptr add_ifthenelse(DDMgr_ptr dd, add_ptr i, add_ptr t, add_ptr e);
// t where i is TRUE, the undefined leaf elsewhere.
add_ptr add_if_then(DDMgr_ptr dd, add_ptr i, add_ptr t);
add_ptr add_cube_diff(DDMgr_ptr dd, add_ptr a, add_ptr b);
add_ptr add_permute(DDMgr_ptr dd, add_ptr f, int* permutation);
add_ptr add_support(DDMgr_ptr dd, add_ptr f);
add_ptr add_simplify_assuming(DDMgr_ptr dd, add_ptr f, add_ptr care);
int add_size(DDMgr_ptr dd, add_ptr f);
double add_count_minterm(DDMgr_ptr dd, add_ptr f, int n);
// The first leaf that is not the undefined one, else-children first; not referenced.
node_ptr add_value(DDMgr_ptr dd, add_ptr f);
// The value add_value gives f restricted to a partial assignment (add_if_then of its cube and
// f): values[i] is 0 or 1 for a variable i the assignment fixes, -1 for one it does not.
node_ptr add_value_at(DDMgr_ptr dd, add_ptr f, const signed char* values, int size);
void add_walkleaves(DDMgr_ptr dd, AddLeafVisitor visitor, add_ptr f);
// The distinct leaves of f in the order add_walkleaves visits them.
std::vector<node_ptr> add_leaves(DDMgr_ptr dd, add_ptr f);

// Variables, order and reordering.

// A group of size variables from the index that reordering moves as a whole and keeps in its
// order; null at once for the index 2147483647.
dd_block_ptr dd_new_var_block(DDMgr_ptr dd, int index, int size);
// Nonzero when the package fails to dissolve the group.
int dd_free_var_block(DDMgr_ptr dd, dd_block_ptr group);
int dd_get_index_at_level(DDMgr_ptr dd, int level);
int dd_get_level_at_index(DDMgr_ptr dd, int index);
int dd_get_size(DDMgr_ptr dd);
// permutation[level] is the index wanted at that level; the package's result.
int dd_set_order(DDMgr_ptr dd, int* permutation);
void dd_autodyn_enable(DDMgr_ptr dd, int method);
void dd_autodyn_disable(DDMgr_ptr dd);
// 1 when automatic reordering is on; the current method goes to *method.
int dd_reordering_status(DDMgr_ptr dd, int* method);
int dd_get_ordering_method(DDMgr_ptr dd);
int dd_get_reorderings(DDMgr_ptr dd);
int dd_reorder(DDMgr_ptr dd, int method, int minsize);
int dd_checkzeroref(DDMgr_ptr dd);
int get_dd_nodes_allocated(DDMgr_ptr dd);

// Lists and output.

// A new list of f(dd, element) for each element of the CONS list, in order.
node_ptr map_dd(DDMgr_ptr dd, DdMapFun f, node_ptr list);
void walk_dd(DDMgr_ptr dd, DdWalkFun f, node_ptr list);
int dd_printminterm(DDMgr_ptr dd, bdd_ptr f);
// Dumps of count diagrams: input names by variable index, output names by position (either may be
// null). 1 on success, 0 on failure.
int dd_dump_dot(DDMgr_ptr dd, int count, add_ptr* f, const char** input_names,
                const char** output_names, FILE* file);
int dd_dump_davinci(DDMgr_ptr dd, int count, add_ptr* f, const char** input_names,
                    const char** output_names, FILE* file);
// BLIF of count BDDs: a whole model (named "DD" when model_name is null) or its ".names"
// sections only. 1 on success, 0 on failure.
int bdd_DumpBlif(DDMgr_ptr dd, int count, bdd_ptr* f, const char** input_names,
                 const char** output_names, const char* model_name, FILE* file);
int bdd_DumpBlifBody(DDMgr_ptr dd, int count, bdd_ptr* f, const char** input_names,
                     const char** output_names, FILE* file);
int dd_print_stats(BrannocEnv_ptr env, DDMgr_ptr dd, FILE* stream);

#endif

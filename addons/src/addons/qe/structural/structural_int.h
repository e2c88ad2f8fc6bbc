#ifndef ADDONS_SRC_ADDONS_QE_STRUCTURAL_STRUCTURAL_INT_H
#define ADDONS_SRC_ADDONS_QE_STRUCTURAL_STRUCTURAL_INT_H

// The rewritings that prepare a formula for structural elimination (next to the leaves,
// normalisation, negation normal form, substitution, inlining) and the two elimination engines
// with the pieces they share.

#include "addons/src/addons/qe/qe_utils.h"
#include "addons/src/addons/qe/structural/StructuralContext.h"
#include "core/utils/handles.h"

#define STRUCTURAL_NNF_HASH "___structural_NNF_hash___"

// Preprocessing.
node_ptr StructuralContext_next_to_leaves(StructuralContext_ptr ctx, node_ptr node,
                                          bool under_next);
node_ptr reduce(SymbTable_ptr st, node_ptr node);
node_ptr structuralWff2Nnf(BrannocEnv_ptr env, node_ptr formula);
node_ptr structural_mk_nnf(hash_ptr memo, NodeMgr_ptr nodes, node_ptr formula, int polarity);
node_ptr structural_expand_case_aux(BrannocEnv_ptr env, node_ptr expr);
node_ptr Structural_Simplify(StructuralContext_ptr ctx, node_ptr formula);
node_ptr structural_ll_inline_recur(StructuralContext_ptr ctx, node_ptr formula);
// The map is also the memo: every node met is recorded with its image.
node_ptr substitute_recur(SymbTable_ptr st, node_ptr node, hash_ptr map);
node_ptr substitute(SymbTable_ptr st, node_ptr node, node_ptr from, node_ptr to);
node_ptr substitute_marked_recur(SymbTable_ptr st, node_ptr node, hash_ptr map);

bool node_is_const(SymbTable_ptr st, node_ptr node);
bool node_is_boolean(SymbTable_ptr st, node_ptr node);
bool node_is_real(SymbTable_ptr st, node_ptr node);
bool node_is_real_constant(node_ptr node);
zent_term real_constant_node_to_term(BrannocEnv_ptr env, zent_env solver, node_ptr node);
node_ptr real_constant_term_to_node(BrannocEnv_ptr env, zent_term term);
node_ptr boolean_constant_term_to_node(BrannocEnv_ptr env, zent_env solver, zent_term term);

// Expressions with BDD leaves: every leaf occurrence holds one reference to its BDD.
bool node_is_terminal(node_ptr node);
bool ExprIsQuantifierFree(node_ptr node);
bool _no_bdd_nodes(node_ptr expr);
node_ptr Structural_bdd_leaf(StructuralContext_ptr ctx, bdd_ptr bdd);
node_ptr Structural_expr_dup(StructuralContext_ptr ctx, node_ptr expr);
void Structural_expr_free(StructuralContext_ptr ctx, node_ptr expr);
bdd_ptr _expr_to_bdd(StructuralContext_ptr ctx, node_ptr expr);
node_ptr _expr_remove_bdd_leaves(StructuralContext_ptr ctx, node_ptr expr);
node_ptr reduced_ll_and(StructuralContext_ptr ctx, node_ptr a, node_ptr b);
node_ptr reduced_ll_or(StructuralContext_ptr ctx, node_ptr a, node_ptr b);

// The operands of the chain of op nodes, each once, put at the front of the list.
void _ExtractTopLevelOperators(StructuralContext_ptr ctx, node_ptr node, int op, NodeList_ptr list,
                               hash_ptr seen);
// The quantifier-free disjuncts joined first, then the others from left to right.
NodeList_ptr ExtractTopLevelDisjuncts(StructuralContext_ptr ctx, node_ptr node);
// Appends the conjunction of the conjuncts without quantified variables, then one conjunction
// per cluster of conjuncts connected through quantified variables.
void Structural_Add_indep_conjs(StructuralContext_ptr ctx, Set_t quantified, NodeList_ptr list,
                                node_ptr formula);
node_ptr compute_abstraction(StructuralContext_ptr ctx, StructuralElimEnv_ptr env, Set_t important,
                             Set_t quantified);

// Engines: quantifier-free results that may hold BDD leaves, owned by the caller.
node_ptr Structural_EliminateQuantifiers(StructuralContext_ptr ctx, SymbTable_ptr st,
                                         node_ptr formula);
node_ptr eliminate_recur(StructuralContext_ptr ctx, node_ptr node);
node_ptr Structural_LowLevel_QuantElim(StructuralContext_ptr ctx, SymbTable_ptr st,
                                       node_ptr formula);
node_ptr Structural_LL_QuantElimRecur(StructuralContext_ptr ctx, SymbTable_ptr st, node_ptr node);
node_ptr structuralLLSimplifyrecur(StructuralContext_ptr ctx, SymbTable_ptr st, node_ptr node);

#endif

#ifndef CORE_PARSER_PSL_PSL_NODE_H
#define CORE_PARSER_PSL_PSL_NODE_H

// PSL nodes: library nodes whose operator is a PSL code (1000 to 1061) or a core code for the
// core operators that PSL embeds. Viewing a node as a PSL node converts nothing. Every node made
// here is shared (hash-consed) except the list cells of psl_node_make_cons_new, which the caller
// may relink and free.

#include "core/node/node_types.h"
#include "core/utils/handles.h"

typedef struct node_TAG* PslNode_ptr;
typedef int PslOp;

// The directions of psl_conv_op.
enum PslOpConversion : int {
    PSL_CONV_TOKEN_TO_PSL = 0,
    PSL_CONV_TOKEN_TO_CORE = 1,
    PSL_CONV_PSL_TO_CORE = 2,
    PSL_CONV_PSL_TO_PSL = 3,
    PSL_CONV_PSL_TO_TOKEN = 4,
};

PslNode_ptr PslNode_convert_from_node_ptr(node_ptr expr);
node_ptr PslNode_convert_to_node_ptr(PslNode_ptr expr);

// The shared node of the operator over the children.
PslNode_ptr psl_new_node(NodeMgr_ptr nodemgr, PslOp op, PslNode_ptr left, PslNode_ptr right);
// The node's type code.
PslOp psl_node_get_op(PslNode_ptr n);
PslNode_ptr psl_node_get_left(PslNode_ptr n);
PslNode_ptr psl_node_get_right(PslNode_ptr n);
// Only for private list cells.
void psl_node_set_left(PslNode_ptr n, PslNode_ptr left);
void psl_node_set_right(PslNode_ptr n, PslNode_ptr right);

// Constructors.
PslNode_ptr PslNode_new_context(NodeMgr_ptr nodemgr, PslNode_ptr context, PslNode_ptr expr);
PslNode_ptr psl_node_make_true(NodeMgr_ptr nodemgr);
PslNode_ptr psl_node_make_false(NodeMgr_ptr nodemgr);
PslNode_ptr psl_node_make_number(NodeMgr_ptr nodemgr, int value);
// CASE(COLON(condition, value), rest).
PslNode_ptr psl_node_make_case(NodeMgr_ptr nodemgr, PslNode_ptr cond, PslNode_ptr value,
                               PslNode_ptr rest);
// FAILURE(COLON(message, kind), line), as the error manager makes failures; the message is
// interned in the string manager of the node manager's environment.
PslNode_ptr psl_node_make_failure(NodeMgr_ptr nodemgr, const char* message, int kind, int line);
PslNode_ptr psl_node_make_cons(NodeMgr_ptr nodemgr, PslNode_ptr elem, PslNode_ptr next);
// A private list cell.
PslNode_ptr psl_node_make_cons_new(NodeMgr_ptr nodemgr, PslNode_ptr elem, PslNode_ptr next);
PslNode_ptr psl_node_make_sere_propositional(NodeMgr_ptr nodemgr, PslNode_ptr expr);
PslNode_ptr psl_node_make_sere_concat(NodeMgr_ptr nodemgr, PslNode_ptr seq1, PslNode_ptr seq2);
PslNode_ptr psl_node_make_sere_star(NodeMgr_ptr nodemgr, PslNode_ptr seq);
// SERE_COMPOUND(op(seq1, seq2)).
PslNode_ptr psl_node_make_sere_compound(NodeMgr_ptr nodemgr, PslNode_ptr seq1, PslOp op,
                                        PslNode_ptr seq2);
PslNode_ptr psl_node_make_sere_2ampersand(NodeMgr_ptr nodemgr, PslNode_ptr seq1, PslNode_ptr seq2);
// op(expr, COLON(when, condition)).
PslNode_ptr psl_node_make_extended_next(NodeMgr_ptr nodemgr, PslOp op, PslNode_ptr expr,
                                        PslNode_ptr when, PslNode_ptr condition);

// Accessors; the node must have the operator they name.
PslNode_ptr psl_node_get_ite_cond(PslNode_ptr ite);
PslNode_ptr psl_node_get_ite_then(PslNode_ptr ite);
PslNode_ptr psl_node_get_ite_else(PslNode_ptr ite);
PslNode_ptr psl_node_get_case_cond(PslNode_ptr cases);
PslNode_ptr psl_node_get_case_then(PslNode_ptr cases);
PslNode_ptr psl_node_get_case_next(PslNode_ptr cases);
PslNode_ptr psl_node_range_get_low(PslNode_ptr range);
PslNode_ptr psl_node_range_get_high(PslNode_ptr range);
int psl_node_number_get_value(PslNode_ptr number);
PslNode_ptr psl_node_cons_get_element(PslNode_ptr cons);
PslNode_ptr psl_node_cons_get_next(PslNode_ptr cons);
PslNode_ptr psl_node_suffix_implication_get_premise(PslNode_ptr implication);
PslNode_ptr psl_node_suffix_implication_get_consequence(PslNode_ptr implication);
PslNode_ptr psl_node_extended_next_get_expr(PslNode_ptr next);
// Null when the part is absent.
PslNode_ptr psl_node_extended_next_get_when(PslNode_ptr next);
PslNode_ptr psl_node_extended_next_get_condition(PslNode_ptr next);
PslNode_ptr psl_node_repl_prop_get_replicator(PslNode_ptr prop);
PslNode_ptr psl_node_repl_prop_get_property(PslNode_ptr prop);
PslNode_ptr psl_node_get_replicator_id(PslNode_ptr replicator);
PslNode_ptr psl_node_get_replicator_range(PslNode_ptr replicator);
PslNode_ptr psl_node_get_replicator_value_set(PslNode_ptr replicator);
PslNode_ptr psl_node_sere_star_get_count(PslNode_ptr e);
PslNode_ptr psl_node_sere_repeated_get_count(PslNode_ptr e);
// The repetition kind (PSL_OP_REP_STAR ... PSL_OP_REP_PLUS).
PslOp psl_node_sere_repeated_get_op(PslNode_ptr e);
PslNode_ptr psl_node_sere_star_get_starred(PslNode_ptr e);
// The repeated SERE without its braces; null for a standalone repetition.
PslNode_ptr psl_node_sere_repeated_get_expr(PslNode_ptr e);
// The content of (possibly nested) braces.
PslNode_ptr psl_node_sere_propositional_get_expr(PslNode_ptr e);
PslNode_ptr psl_node_sere_compound_get_left(PslNode_ptr e);
PslNode_ptr psl_node_sere_compound_get_right(PslNode_ptr e);
// The operands of a concatenation (fusion), seen through one level of braces.
PslNode_ptr psl_node_sere_concat_get_left(PslNode_ptr e);
PslNode_ptr psl_node_sere_concat_get_right(PslNode_ptr e);
PslNode_ptr psl_node_sere_fusion_get_left(PslNode_ptr e);
PslNode_ptr psl_node_sere_fusion_get_right(PslNode_ptr e);
PslNode_ptr psl_node_sere_concat_get_leftmost(PslNode_ptr e);
PslNode_ptr psl_node_sere_concat_get_rightmost(PslNode_ptr e);
// The concatenation without its leftmost operand.
PslNode_ptr psl_node_sere_concat_cut_leftmost(NodeMgr_ptr nodemgr, PslNode_ptr e);

// Predicates; "present" means not null.
bool psl_node_is_true(PslNode_ptr e);
bool psl_node_is_false(PslNode_ptr e);
bool psl_node_is_sere(PslNode_ptr expr);
bool psl_node_is_serebrackets(PslNode_ptr e);
bool psl_node_sere_is_repeated(PslNode_ptr e);
bool psl_node_sere_is_star(PslNode_ptr e);
bool psl_node_sere_is_stareq(PslNode_ptr e);
bool psl_node_sere_is_starminusgt(PslNode_ptr e);
bool psl_node_sere_is_plus(PslNode_ptr e);
bool psl_node_sere_is_star_count(PslNode_ptr e);
bool psl_node_sere_is_star_count_zero(PslNode_ptr e);
bool psl_node_sere_is_standalone_star(PslNode_ptr e);
bool psl_node_sere_is_standalone_plus(PslNode_ptr e);
bool psl_node_is_sere_compound_binary(PslNode_ptr e);
bool psl_node_sere_is_2ampersand(PslNode_ptr e);
bool psl_node_sere_is_or(PslNode_ptr e);
bool psl_node_sere_is_concat(PslNode_ptr e);
bool psl_node_sere_is_fusion(PslNode_ptr e);
bool psl_node_is_suffix_implication(PslNode_ptr e);
bool psl_node_is_suffix_implication_weak(PslNode_ptr e);
bool psl_node_is_suffix_implication_strong(PslNode_ptr e);
bool psl_node_is_cons(PslNode_ptr e);
bool psl_node_is_ite(PslNode_ptr e);
bool psl_node_is_case(PslNode_ptr e);
bool psl_node_is_range(PslNode_ptr e);
bool psl_node_is_number(PslNode_ptr e);
bool psl_node_is_word_number(PslNode_ptr e);
bool psl_node_is_extended_next(PslNode_ptr e);
bool psl_node_is_boolean_type(PslNode_ptr expr);
bool psl_node_is_infinite(PslNode_ptr expr);
bool psl_node_is_id(PslNode_ptr e);
bool psl_node_is_leaf(PslNode_ptr e);
bool psl_node_is_repl_prop(PslNode_ptr e);
bool psl_node_is_replicator(PslNode_ptr e);
bool psl_node_is_num_equal(PslNode_ptr e1, PslNode_ptr e2);
bool psl_node_is_id_equal(PslNode_ptr id1, PslNode_ptr id2);
// Fragments. No temporal operator and no SERE:
bool PslNode_is_propositional(PslNode_ptr expr);
// The same with a NEXT accepted at the top.
bool PslNode_is_trans_propositional(PslNode_ptr expr);
// A propositional expression that contains NEXT.
bool PslNode_propositional_contains_next(PslNode_ptr expr);
// The LTL-like fragment without SEREs.
bool PslNode_is_ltl(PslNode_ptr expr);
// The optional-branching (CTL-like) fragment.
bool PslNode_is_obe(PslNode_ptr expr);
// The subset the LTL translation with SERE elimination handles; prints on the error stream why
// a property is not in it (nothing for a CTL operator). A repetition count or a next range
// bound that is not a number is an error through the error manager.
bool PslNode_is_handled_psl(BrannocEnv_ptr env, PslNode_ptr expr);
// Handled SEREs and repetitions; top is true for a SERE that is a whole operand.
bool psl_node_is_handled_sere(BrannocEnv_ptr env, PslNode_ptr expr, bool is_top_level);
bool psl_node_is_handled_star(BrannocEnv_ptr env, PslNode_ptr expr, bool is_top_level);
// Braces (possibly nested) around a propositional expression.
bool psl_node_sere_is_propositional(PslNode_ptr expr);
// No repetition anywhere.
bool psl_node_is_star_free(PslNode_ptr expr);
// Every repetition a star with a count; a count that is not a number is an error.
bool psl_node_is_unbound_star_free(BrannocEnv_ptr env, PslNode_ptr expr);
// Cannot match the empty word through an uncounted star.
bool psl_node_is_emptystar_free(PslNode_ptr expr);

// Queries on SERE chains. An element is braces whose content is not a SERE; a chain is a tree of
// concatenations (and fusions) over elements.
bool psl_node_sere_is_concat_fusion(PslNode_ptr e);
// The same without holes (elements holding an until!, a next! or an eventually!).
bool psl_node_sere_is_concat_fusion_holes_free(PslNode_ptr e);
// A hole-free element or a chain of concatenations over such elements (braced fusions allowed).
bool psl_node_sere_is_concat_holes_free(PslNode_ptr e);
PslNode_ptr psl_node_sere_get_leftmost(PslNode_ptr e);
PslNode_ptr psl_node_sere_get_rightmost(PslNode_ptr e);
// Equality that looks through braces around non-propositional contents.
bool psl_node_is_equal(PslNode_ptr a, PslNode_ptr b);
// e without the first occurrence of the element x (the left child examined first).
PslNode_ptr psl_node_prune(NodeMgr_ptr nodemgr, PslNode_ptr e, PslNode_ptr x);
// b[*] with b propositional, seen through braces.
bool psl_node_is_propstar(PslNode_ptr e);

// Reverses a list of private cells in place; the new first cell.
PslNode_ptr psl_node_cons_reverse(PslNode_ptr e);
// AND for forall, OR for forany.
PslOp psl_node_get_replicator_join_op(PslNode_ptr replicator);
// The replicator's values in visiting order, as a list of private cells that the caller frees:
// FALSE, TRUE for the value set boolean, ranges of numbers expanded. A replicator over a range or
// a value it cannot enumerate is an error through the error manager.
PslNode_ptr psl_node_get_replicator_normalized_value_set(BrannocEnv_ptr env,
                                                         PslNode_ptr replicator);
// Frees a list of private cells (not the elements).
void psl_node_free_cons_list(NodeMgr_ptr nodemgr, PslNode_ptr list);
// A PSL context in core syntax: an ATOM becomes DOT(null, atom), DOT and ARRAY are rebuilt over
// their converted left part.
node_ptr psl_node_context_to_main_context(NodeMgr_ptr nodemgr, PslNode_ptr context);

// Converts an operator number between grammar tokens, PSL codes and core node types; -1 where
// the PSL operator has no core image.
PslOp psl_conv_op(BrannocEnv_ptr env, PslOpConversion type, PslOp op);

#endif

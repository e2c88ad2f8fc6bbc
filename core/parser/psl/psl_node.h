#ifndef CORE_PARSER_PSL_PSL_NODE_H
#define CORE_PARSER_PSL_PSL_NODE_H

// PSL nodes: library nodes whose operator is a PSL code (1000 to 1061) or a core code for the
// core operators that PSL embeds. Viewing a node as a PSL node converts nothing.

#include "core/utils/handles.h"

typedef struct node_TAG* PslNode_ptr;
typedef int PslOp;

PslNode_ptr PslNode_convert_from_node_ptr(node_ptr expr);
node_ptr PslNode_convert_to_node_ptr(PslNode_ptr expr);

// The node's type code.
PslOp psl_node_get_op(PslNode_ptr n);
PslNode_ptr psl_node_get_left(PslNode_ptr n);
PslNode_ptr psl_node_get_right(PslNode_ptr n);

// Operators 1001 to 1005; false for no node.
bool psl_node_is_sere(PslNode_ptr expr);
// The BOOLEAN type node; false for no node.
bool psl_node_is_boolean_type(PslNode_ptr expr);

// If-then-else: ITE(COLON(cond, then), else).
PslNode_ptr psl_node_get_ite_cond(PslNode_ptr ite);
PslNode_ptr psl_node_get_ite_then(PslNode_ptr ite);
PslNode_ptr psl_node_get_ite_else(PslNode_ptr ite);

// Replicators: FORALL(id, (range, value set)).
PslNode_ptr psl_node_get_replicator_id(PslNode_ptr replicator);
PslNode_ptr psl_node_get_replicator_range(PslNode_ptr replicator);
PslNode_ptr psl_node_get_replicator_value_set(PslNode_ptr replicator);
// The list of values: FALSE, TRUE for the value set boolean, else the listed values. A replicator
// over a range is an unsupported feature (an error through the error manager).
PslNode_ptr psl_node_get_replicator_normalized_value_set(BrannocEnv_ptr env,
                                                         PslNode_ptr replicator);

// Replicated properties: (replicator, property).
PslNode_ptr psl_node_repl_prop_get_replicator(PslNode_ptr prop);
PslNode_ptr psl_node_repl_prop_get_property(PslNode_ptr prop);

// The next families: (expression, (when, condition)); null for a part that is absent.
PslNode_ptr psl_node_extended_next_get_expr(PslNode_ptr next);
PslNode_ptr psl_node_extended_next_get_when(PslNode_ptr next);
PslNode_ptr psl_node_extended_next_get_condition(PslNode_ptr next);

// Repetitions: (operator(SERE), count); the SERE skips nested braces.
PslNode_ptr psl_node_sere_repeated_get_expr(PslNode_ptr repetition);
PslNode_ptr psl_node_sere_repeated_get_count(PslNode_ptr repetition);

// Suffix implications: ((premise, consequence)).
PslNode_ptr psl_node_suffix_implication_get_premise(PslNode_ptr implication);
PslNode_ptr psl_node_suffix_implication_get_consequence(PslNode_ptr implication);

// Lists, ranges and numbers.
PslNode_ptr psl_node_cons_get_element(PslNode_ptr cons);
PslNode_ptr psl_node_cons_get_next(PslNode_ptr cons);
PslNode_ptr psl_node_range_get_low(PslNode_ptr range);
PslNode_ptr psl_node_range_get_high(PslNode_ptr range);
// The "inf" node; false for no node.
bool psl_node_is_infinite(PslNode_ptr expr);
int psl_node_number_get_value(PslNode_ptr number);

// The shared node of the operator over the children.
PslNode_ptr psl_new_node(NodeMgr_ptr nodemgr, PslOp op, PslNode_ptr left, PslNode_ptr right);
// The shared CONTEXT node of a context and an expression.
PslNode_ptr PslNode_new_context(NodeMgr_ptr nodemgr, PslNode_ptr context, PslNode_ptr expr);
// A PSL context in core syntax: an ATOM becomes DOT(null, atom), DOT and ARRAY are rebuilt over
// their converted left part.
node_ptr psl_node_context_to_main_context(NodeMgr_ptr nodemgr, PslNode_ptr context);

#endif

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

#endif

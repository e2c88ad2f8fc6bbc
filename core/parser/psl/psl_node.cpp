#include "core/parser/psl/psl_node.h"

#include "core/node/node.h"

PslNode_ptr PslNode_convert_from_node_ptr(node_ptr expr) {
    return expr;
}

node_ptr PslNode_convert_to_node_ptr(PslNode_ptr expr) {
    return expr;
}

PslOp psl_node_get_op(PslNode_ptr n) {
    return node_get_type(n);
}

PslNode_ptr psl_node_get_left(PslNode_ptr n) {
    return car(n);
}

PslNode_ptr psl_node_get_right(PslNode_ptr n) {
    return cdr(n);
}

bool psl_node_is_sere(PslNode_ptr expr) {
    if (expr == nullptr) {
        return false;
    }
    PslOp op = psl_node_get_op(expr);
    return op >= PSL_SERE && op <= PSL_SEREREPEATED;
}

bool psl_node_is_boolean_type(PslNode_ptr expr) {
    return expr != nullptr && psl_node_get_op(expr) == BOOLEAN;
}

PslNode_ptr psl_node_get_ite_cond(PslNode_ptr ite) {
    return car(car(ite));
}

PslNode_ptr psl_node_get_ite_then(PslNode_ptr ite) {
    return cdr(car(ite));
}

PslNode_ptr psl_node_get_ite_else(PslNode_ptr ite) {
    return cdr(ite);
}

PslNode_ptr psl_node_get_replicator_id(PslNode_ptr replicator) {
    return car(replicator);
}

PslNode_ptr psl_node_get_replicator_range(PslNode_ptr replicator) {
    return car(cdr(replicator));
}

PslNode_ptr psl_node_get_replicator_value_set(PslNode_ptr replicator) {
    return cdr(cdr(replicator));
}

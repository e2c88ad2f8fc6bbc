#include "core/parser/psl/psl_node.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/stream_mgr.h"

#include <cstdio>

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

PslNode_ptr psl_node_get_replicator_normalized_value_set(BrannocEnv_ptr env,
                                                         PslNode_ptr replicator) {
    if (psl_node_get_replicator_range(replicator) != nullptr) {
        StreamMgr_print_error((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER),
                              "psl_node_get_replicator_normalized_value_set: Replicator range "
                              "not yet handled.\n");
        ErrorMgr_error_psl_not_supported_feature(
            (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER));
    }
    PslNode_ptr values = psl_node_get_replicator_value_set(replicator);
    if (!psl_node_is_boolean_type(values)) {
        return values;
    }
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    node_ptr truth = NodeMgr_find_node(nodes, TRUE, nullptr, nullptr);
    node_ptr falsity = NodeMgr_find_node(nodes, FALSE, nullptr, nullptr);
    return NodeMgr_find_node(nodes, CONS, falsity, NodeMgr_find_node(nodes, CONS, truth, nullptr));
}

PslNode_ptr psl_node_repl_prop_get_replicator(PslNode_ptr prop) {
    return car(prop);
}

PslNode_ptr psl_node_repl_prop_get_property(PslNode_ptr prop) {
    return cdr(prop);
}

PslNode_ptr psl_node_extended_next_get_expr(PslNode_ptr next) {
    return car(next);
}

PslNode_ptr psl_node_extended_next_get_when(PslNode_ptr next) {
    return cdr(next) != nullptr ? car(cdr(next)) : nullptr;
}

PslNode_ptr psl_node_extended_next_get_condition(PslNode_ptr next) {
    return cdr(next) != nullptr ? cdr(cdr(next)) : nullptr;
}

PslNode_ptr psl_node_sere_repeated_get_expr(PslNode_ptr repetition) {
    PslNode_ptr repeated = car(repetition);
    PslNode_ptr sere = repeated != nullptr ? car(repeated) : nullptr;
    while (sere != nullptr && psl_node_get_op(sere) == PSL_SERE && car(sere) != nullptr &&
           psl_node_get_op(car(sere)) == PSL_SERE) {
        sere = car(sere);
    }
    return sere;
}

PslNode_ptr psl_node_sere_repeated_get_count(PslNode_ptr repetition) {
    return cdr(repetition);
}

PslNode_ptr psl_node_suffix_implication_get_premise(PslNode_ptr implication) {
    return car(car(implication));
}

PslNode_ptr psl_node_suffix_implication_get_consequence(PslNode_ptr implication) {
    return cdr(car(implication));
}

PslNode_ptr psl_node_cons_get_element(PslNode_ptr cons) {
    return car(cons);
}

PslNode_ptr psl_node_cons_get_next(PslNode_ptr cons) {
    return cdr(cons);
}

PslNode_ptr psl_node_range_get_low(PslNode_ptr range) {
    return car(range);
}

PslNode_ptr psl_node_range_get_high(PslNode_ptr range) {
    return cdr(range);
}

bool psl_node_is_infinite(PslNode_ptr expr) {
    return expr != nullptr && psl_node_get_op(expr) == PSL_INF;
}

int psl_node_number_get_value(PslNode_ptr number) {
    return node_get_int(number);
}

PslNode_ptr psl_new_node(NodeMgr_ptr nodemgr, PslOp op, PslNode_ptr left, PslNode_ptr right) {
    return NodeMgr_find_node(nodemgr, op, left, right);
}

PslNode_ptr PslNode_new_context(NodeMgr_ptr nodemgr, PslNode_ptr context, PslNode_ptr expr) {
    return psl_new_node(nodemgr, CONTEXT, context, expr);
}

node_ptr psl_node_context_to_main_context(NodeMgr_ptr nodemgr, PslNode_ptr context) {
    if (context == nullptr) {
        return nullptr;
    }
    switch (psl_node_get_op(context)) {
    case ATOM:
        return NodeMgr_find_node(nodemgr, DOT, nullptr, context);
    case DOT:
    case ARRAY:
        return NodeMgr_find_node(nodemgr, psl_node_get_op(context),
                                 psl_node_context_to_main_context(nodemgr, car(context)),
                                 cdr(context));
    default:
        std::printf("psl_node_context_to_mainc_ontext: undefined token \"%d\"\n",
                    psl_node_get_op(context));
        error_unreachable_code();
    }
}

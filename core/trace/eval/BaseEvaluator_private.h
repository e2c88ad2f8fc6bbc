#ifndef CORE_TRACE_EVAL_BASEEVALUATOR_PRIVATE_H
#define CORE_TRACE_EVAL_BASEEVALUATOR_PRIVATE_H

#include "core/trace/eval/BaseEvaluator.h"
#include "core/utils/object_private.h"

// The value of an operator whose operands are values already.
typedef node_ptr (*BaseEvaluator_resolve_expr_fun)(BaseEvaluator_ptr self, node_ptr expr);

typedef struct BaseEvaluator_TAG {
    Object __parent__;

    SymbTable_ptr st;
    hash_ptr env;
    hash_ptr cache;

    BaseEvaluator_resolve_expr_fun resolve_expr;
} BaseEvaluator;

void base_evaluator_init(BaseEvaluator_ptr self);
void base_evaluator_deinit(BaseEvaluator_ptr self);
// Through the simplifying constructor of the operator.
node_ptr base_evaluator_resolve_expr(BaseEvaluator_ptr self, node_ptr expr);

#endif

#ifndef CORE_TRACE_EVAL_BASEEVALUATOR_H
#define CORE_TRACE_EVAL_BASEEVALUATOR_H

// The evaluator of expressions (in practice the flattened bodies of defines) over the values of
// one trace step. A context is a symbol table and a map from symbols, and NEXT of symbols, to
// their values; results are cached until the context changes. Each operator is rebuilt over the
// values of its operands and resolved by the resolve_expr slot, which the base class does with
// the simplifying constructors and which a subclass may override.

#include "core/trace/TraceMgr.h"
#include "core/utils/assoc.h"
#include "core/utils/handles.h"
#include "core/utils/object.h"

#define BASE_EVALUATOR(x) ((BaseEvaluator_ptr)(x))

BaseEvaluator_ptr BaseEvaluator_create(void);
void BaseEvaluator_destroy(BaseEvaluator_ptr self);
// The environment stays the caller's.
void BaseEvaluator_set_context(BaseEvaluator_ptr self, const SymbTable_ptr st, const hash_ptr env);
// The value of the expression, or a FAILURE node that says why there is none.
node_ptr BaseEvaluator_evaluate(BaseEvaluator_ptr self, node_ptr expr);

#endif

/*
 * Turns the symbol and value pairs of a trace step into a single condition, as a simplified
 * expression, a plain node tree, a BDD or a BE. Each form walks the pairs through the same helper
 * and folds one equality per pair into a running result. They differ in the starting value, in the
 * operators and in who manages the result.
 */
#include "core/trace/TraceUtils.h"

#include "core/bmc/bmc_conv.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_booleanize.h"
#include "core/dd/dd.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/object.h"
#include "core/wff/expr_mgr.h"

namespace {

ExprMgr_ptr exprs_of(const Trace_ptr trace) {
    return (ExprMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(trace)),
                                             ENV_EXPR_MANAGER);
}

// Calls visit(symbol, value) on each assigned pair of the step under the filter, in order.
template <typename Visit>
void for_each_pair(const Trace_ptr trace, const TraceIter step, TraceIteratorType filter,
                   Visit visit) {
    // The visitor is not called for a step without pairs under the filter, so the caller's
    // starting value is then its result.
    TraceStepIter iter = Trace_step_iter(trace, step, filter);
    node_ptr symbol;
    node_ptr value;
    while (Trace_step_iter_fetch(&iter, &symbol, &value)) {
        visit(symbol, value);
    }
}

} // namespace

node_ptr TraceUtils_fetch_as_sexp(const Trace_ptr trace, const TraceIter step,
                                  TraceIteratorType filter) {
    ExprMgr_ptr exprs = exprs_of(trace);
    SymbTable_ptr st = Trace_get_symb_table(trace);
    node_ptr result = ExprMgr_true(exprs);
    for_each_pair(trace, step, filter, [&](node_ptr symbol, node_ptr value) {
        result = ExprMgr_and(exprs, ExprMgr_equal(exprs, symbol, value, st), result);
    });
    return result;
}

node_ptr TraceUtils_fetch_as_big_and(const Trace_ptr trace, const TraceIter step,
                                     TraceIteratorType filter) {
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(
        EnvObject_get_environment(ENV_OBJECT(trace)), ENV_NODE_MGR);
    node_ptr result = nullptr;
    for_each_pair(trace, step, filter, [&](node_ptr symbol, node_ptr value) {
        node_ptr equality = NodeMgr_find_node(nodes, EQUAL, symbol, value);
        // Without a TRUE seed the first equality stands alone. The pairs a=1, b=2, c=3 give
        // AND(c=3, AND(b=2, a=1)). Building through the node manager skips simplification, so each
        // equality stays in the tree.
        result = result == nullptr ? equality : NodeMgr_find_node(nodes, AND, equality, result);
    });
    return result;
}

bdd_ptr TraceUtils_fetch_as_bdd(const Trace_ptr trace, const TraceIter step,
                                TraceIteratorType filter, BddEnc_ptr enc) {
    ExprMgr_ptr exprs = exprs_of(trace);
    SymbTable_ptr st = Trace_get_symb_table(trace);
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    bdd_ptr result = bdd_true(dd);
    for_each_pair(trace, step, filter, [&](node_ptr symbol, node_ptr value) {
        bdd_ptr equality =
            BddEnc_expr_to_bdd(enc, ExprMgr_equal(exprs, symbol, value, st), nullptr);
        // The accumulation replaces the result and holds its own reference, so the equality's
        // reference must be given back for each pair. The final reference passes to the caller,
        // who frees it.
        bdd_and_accumulate(dd, &result, equality);
        bdd_free(dd, equality);
    });
    return result;
}

be_ptr TraceUtils_fetch_as_be(const Trace_ptr trace, const TraceIter step, TraceIteratorType filter,
                              BeEnc_ptr be_enc, BddEnc_ptr bdd_enc) {
    ExprMgr_ptr exprs = exprs_of(trace);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    be_ptr result = Be_Truth(mgr);
    for_each_pair(trace, step, filter, [&](node_ptr symbol, node_ptr value) {
        node_ptr equality = ExprMgr_equal(exprs, symbol, value, nullptr);
        // A value may be non-Boolean, such as a number, while the BE conversion accepts Boolean
        // expressions only. The equality is therefore first rewritten over the Boolean encoding
        // variables.
        result =
            Be_And(mgr, result, Bmc_Conv_Bexp2Be(be_enc, Compile_detexpr2bexpr(bdd_enc, equality)));
    });
    return result;
}

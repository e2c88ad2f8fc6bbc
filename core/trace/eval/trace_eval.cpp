/*
 * Computes the defines of a trace step from its variable values and either stores the results or
 * compares them with the stored ones. A walk first builds a map of variable values and installs it
 * in the trace manager's shared evaluator. It then visits the state defines of the step and, if a
 * step follows, the transition defines recorded at that next step. The same map serves both
 * visits, since it describes the step together with the transition leaving it.
 */
#include "core/trace/eval/trace_eval.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/trace/TraceMgr.h"
#include "core/trace/Trace_private.h"
#include "core/trace/eval/BaseEvaluator.h"
#include "core/utils/error_mgr.h"
#include "core/utils/parser_line.h"
#include "quarl/mm.h"

#include <functional>
#include <string>

namespace {

BrannocEnv_ptr environment(const Trace_ptr trace) {
    return EnvObject_get_environment(ENV_OBJECT(trace));
}

// The trace manager's evaluator over the values of one step, for the length of a walk over the
// step's defines; the values are freed whatever happens in between.
class StepEvaluation {
public:
    // The evaluator is shared, and setting a context replaces the previous one, so two of these
    // objects must not be in use at the same time.
    StepEvaluation(Trace_ptr trace, TraceIter step)
        : trace_(trace), env_(trace_eval_make_environment(trace, step)) {
        auto mgr = (TraceMgr_ptr)BrannocEnv_get_value(environment(trace), ENV_TRACE_MGR);
        evaluator_ = TraceMgr_get_evaluator(mgr);
        BaseEvaluator_set_context(evaluator_, Trace_get_symb_table(trace), env_);
    }
    // The evaluator still points to the map after this, so it needs a new context before it
    // evaluates again.
    ~StepEvaluation() { free_assoc(env_); }
    StepEvaluation(const StepEvaluation&) = delete;
    StepEvaluation& operator=(const StepEvaluation&) = delete;

    // The define's value, or a FAILURE node. An error of the evaluation names the define's line.
    node_ptr value_of(node_ptr define) {
        SymbTable_ptr st = Trace_get_symb_table(trace_);
        ParserLineScope line(node_get_lineno(SymbTable_get_define_body(st, define)));
        return BaseEvaluator_evaluate(evaluator_, SymbTable_get_define_flatten_body(st, define));
    }

private:
    Trace_ptr trace_;
    hash_ptr env_;
    BaseEvaluator_ptr evaluator_;
};

// The value must not be null, as its type is read without a test.
bool is_failure(node_ptr value) {
    return node_get_type(value) == FAILURE;
}

// Calls visit(define, stored) for each define of the filter; stored is the define's value at the
// step, null when it has none.
void for_each_define(Trace_ptr trace, TraceIter step, TraceIteratorType filter,
                     const std::function<void(node_ptr, node_ptr)>& visit) {
    SymbTable_ptr st = Trace_get_symb_table(trace);
    TraceSymbolsIter iter = Trace_symbols_iter(trace, filter);
    node_ptr symbol;
    while (Trace_symbols_iter_fetch(&iter, &symbol)) {
        // The filter may yield symbols of other kinds, and these are skipped.
        if (SymbTable_is_symbol_define(st, symbol)) {
            visit(symbol, Trace_step_get_value(trace, step, symbol));
        }
    }
}

std::string printed(MasterPrinter_ptr printer, node_ptr expr) {
    char* text = sprint_node(printer, expr);
    std::string result = text != nullptr ? text : "";
    MMfree(text);
    return result;
}

} // namespace

hash_ptr trace_eval_make_environment(const Trace_ptr trace, const TraceIter step) {
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(environment(trace), ENV_NODE_MGR);
    TraceIter next = TraceIter_get_next(step);
    hash_ptr env = new_assoc();
    node_ptr symbol;
    TraceSymbolsIter frozen = Trace_symbols_iter(trace, TRACE_FILTER_FROZEN_VARS);
    while (Trace_symbols_iter_fetch(&frozen, &symbol)) {
        node_ptr value = Trace_step_get_value(trace, step, symbol);
        insert_assoc(env, symbol, value);
        // A frozen variable keeps its value throughout the trace, so its NEXT entry is added even
        // at the last step.
        insert_assoc(env, NodeMgr_find_node(nodes, NEXT, symbol, nullptr), value);
    }
    TraceSymbolsIter state = Trace_symbols_iter(trace, TRACE_FILTER_STATE_VARS);
    while (Trace_symbols_iter_fetch(&state, &symbol)) {
        insert_assoc(env, symbol, Trace_step_get_value(trace, step, symbol));
        // At the last step NEXT of a state variable stays out of the map, so a define that reads
        // it evaluates to a failure.
        if (!TraceIter_is_end(next)) {
            insert_assoc(env, NodeMgr_find_node(nodes, NEXT, symbol, nullptr),
                         Trace_step_get_value(trace, next, symbol));
        }
    }
    // Inputs are stored at the step that a transition enters. For the transition from step 1 to
    // step 2, x is read at step 1, next(x) at step 2 and an input also at step 2.
    if (!TraceIter_is_end(next)) {
        TraceSymbolsIter inputs = Trace_symbols_iter(trace, TRACE_FILTER_INPUT_VARS);
        while (Trace_symbols_iter_fetch(&inputs, &symbol)) {
            insert_assoc(env, symbol, Trace_step_get_value(trace, next, symbol));
        }
    }
    return env;
}

void trace_step_evaluate_defines(const Trace_ptr trace, const TraceIter step) {
    StepEvaluation evaluation(trace, step);
    auto fill = [&](TraceIter at) {
        // The iterator is captured by value because it is a parameter of the outer lambda and ends
        // with that call, while the returned visitor runs later.
        return [&, at](node_ptr define, node_ptr stored) {
            if (stored != nullptr) {
                return;
            }
            node_ptr value = evaluation.value_of(define);
            // On a failure the define keeps having no value. Stored results are not added to the
            // map, so the order in which defines are visited does not affect what is computed.
            if (!is_failure(value)) {
                Trace_step_put_value(trace, at, define, value);
            }
        };
    };
    for_each_define(trace, step, TRACE_FILTER_STATE_DEFINES, fill(step));
    TraceIter next = TraceIter_get_next(step);
    if (!TraceIter_is_end(next)) {
        for_each_define(trace, next, TRACE_FILTER_TRANSITION_DEFINES, fill(next));
    }
}

bool trace_step_check_defines(const Trace_ptr trace, const TraceIter step, NodeList_ptr failures) {
    BrannocEnv_ptr env = environment(trace);
    auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    StepEvaluation evaluation(trace, step);
    bool result = true;
    auto check = [&](node_ptr define, node_ptr stored) {
        if (stored == nullptr) {
            return;
        }
        node_ptr value = evaluation.value_of(define);
        // Values are compared as nodes, by identity. A define that cannot be computed counts as no
        // mismatch and leaves the result true.
        if (is_failure(value) || value == stored) {
            return;
        }
        // A stored 3 against a computed 4 reads "calculated: 4, expected: 3". The walk goes on
        // afterwards, so one call can report several mismatches.
        std::string message =
            "Value mismatch for symbol " + printed(printer, define) + " (" +
            trace_symb_category_to_string(trace_symbol_get_category(trace, define)) +
            ") calculated: " + printed(printer, value) + ", expected: " + printed(printer, stored);
        NodeList_append(failures,
                        ErrorMgr_failure_make(errors, message.c_str(), FAILURE_UNSPECIFIED, -1));
        result = false;
    };
    for_each_define(trace, step, TRACE_FILTER_STATE_DEFINES, check);
    TraceIter next = TraceIter_get_next(step);
    if (!TraceIter_is_end(next)) {
        for_each_define(trace, next, TRACE_FILTER_TRANSITION_DEFINES, check);
    }
    return result;
}

void Trace_Eval_evaluate_defines(const Trace_ptr trace) {
    // With three steps, the first pass fills the state defines of step 1 and the transition
    // defines of step 2, the second those of steps 2 and 3, and the last just the state defines of
    // step 3.
    for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
         step = TraceIter_get_next(step)) {
        trace_step_evaluate_defines(trace, step);
    }
}

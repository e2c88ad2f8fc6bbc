/*
 * Turns the literals of a SAT model into values of trace steps. Bmc_create_trace_from_cnf_model
 * makes an empty trace and passes it to Bmc_fill_trace_from_cnf_model, which adds the steps,
 * stores Boolean values at once, collects the bits of scalar variables until all literals are
 * seen, and ends with bmc_trace_utils_complete_trace for whatever the model left open.
 * bmc_trace_utils_append_input_state instead extends a trace by a single transition and sets its
 * own defaults. In both, an input is stored one step after its model time, beside the state it
 * leads to.
 */
#include "core/bmc/bmc_trace.h"

#include "core/bmc/bmc_model_literals.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/bool/BitValues.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/utils/object.h"
#include "core/wff/expr_mgr.h"

#include <map>
#include <utility>
#include <vector>

namespace {

using bmc_detail::BitRecords;
using bmc_detail::for_each_literal;
using bmc_detail::ModelLiteral;

ExprMgr_ptr exprs_of(void* object) {
    return (ExprMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(object)),
                                             ENV_EXPR_MANAGER);
}

node_ptr truth_value(ExprMgr_ptr exprs, bool value) {
    return value ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
}

BoolEnc_ptr bool_enc_of(BeEnc_ptr be_enc) {
    return BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc));
}

} // namespace

// The trace must already have its first step, which becomes time 0; k further steps are appended
// here.
Trace_ptr Bmc_fill_trace_from_cnf_model(const BeEnc_ptr be_enc, const Slist_ptr cnf_model, int k,
                                        Trace_ptr trace) {
    BoolEnc_ptr bool_enc = bool_enc_of(be_enc);
    ExprMgr_ptr exprs = exprs_of(be_enc);
    // Indexed by time, with k + 1 entries, so each literal reaches its step without walking the
    // trace.
    std::vector<TraceIter> steps;
    steps.push_back(Trace_first_iter(trace));
    for (int t = 1; t <= k; ++t) {
        steps.push_back(Trace_append_step(trace));
    }
    BitRecords bits(bool_enc);
    for_each_literal(be_enc, cnf_model, [&](const ModelLiteral& lit) {
        if (lit.name == nullptr) {
            return;
        }
        // A negative time belongs to a literal without a time of its own, and its value goes to
        // the first step. Otherwise a state literal at time t goes to step t and an input literal
        // to step t + 1. With k = 2, an input at time 1 lands in step 2, and one at time 2 would
        // need step 3 and is dropped.
        int target = lit.time;
        if (target < 0) {
            target = 0;
        } else if (BeEnc_is_index_untimed_input(be_enc, lit.untimed_index)) {
            ++target;
        }
        // Has to come after the shift for inputs and before steps is indexed, since the vector
        // ends at k.
        if (target > k) {
            return;
        }
        // One bit does not determine a scalar value, so bits are only recorded here and decoded
        // after the last literal.
        if (BoolEnc_is_var_bit(bool_enc, lit.name)) {
            bits.set_bit(lit.name, target, lit.positive);
            return;
        }
        Trace_step_put_value(trace, steps[(size_t)target], lit.name,
                             truth_value(exprs, lit.positive));
    });
    // Each key is a pair of scalar variable and step. A null value is not stored, which leaves the
    // variable to the completion below.
    for (const auto& key : bits.keys()) {
        node_ptr value = bits.value(key.first, key.second);
        if (value != nullptr) {
            Trace_step_put_value(trace, steps[(size_t)key.second], key.first, value);
        }
    }
    // Comes last because it fills only what is still unassigned; run earlier, it would take
    // variables for missing whose bits are not decoded yet.
    bmc_trace_utils_complete_trace(trace, bool_enc);
    return trace;
}

Trace_ptr Bmc_create_trace_from_cnf_model(const BeEnc_ptr be_enc, const NodeList_ptr symbols,
                                          const char* desc, const TraceType type,
                                          const Slist_ptr cnf_model, int k) {
    Trace_ptr trace =
        Trace_create(BaseEnc_get_symb_table(BASE_ENC(be_enc)), desc, type, symbols, false);
    return Bmc_fill_trace_from_cnf_model(be_enc, cnf_model, k, trace);
}

// Assigned values are kept, so the call can follow any partial filling of the trace.
void bmc_trace_utils_complete_trace(Trace_ptr trace, const BoolEnc_ptr bool_enc) {
    SymbTable_ptr st = Trace_get_symb_table(trace);
    ExprMgr_ptr exprs = exprs_of(trace);
    // No bit is ever set in this record, so value(v, 0) below gives what a scalar variable decodes
    // to with nothing recorded. Time 0 serves for all steps, as the default does not depend on the
    // step.
    BitRecords defaults(bool_enc);
    std::vector<node_ptr> vars;
    TraceSymbolsIter symbols = Trace_symbols_iter(trace, TRACE_FILTER_ALL_VARS);
    node_ptr var;
    while (Trace_symbols_iter_fetch(&symbols, &var)) {
        vars.push_back(var);
    }
    TraceIter first = Trace_first_iter(trace);
    for (TraceIter step = first; !TraceIter_is_end(step); step = TraceIter_get_next(step)) {
        for (node_ptr v : vars) {
            // Inputs stay open at the first step because no transition leads into it.
            if (Trace_symbol_is_assigned(trace, step, v) ||
                (step == first && SymbTable_is_symbol_input_var(st, v))) {
                continue;
            }
            node_ptr value =
                SymbTable_is_symbol_bool_var(st, v) ? ExprMgr_false(exprs) : defaults.value(v, 0);
            if (value != nullptr) {
                Trace_step_put_value(trace, step, v, value);
            }
        }
    }
}

// Expects the model of one transition: inputs at time 0 label it, and states at time 1 are its
// result. State literals at time 0 are ignored, since they describe where the transition starts
// and not the new step.
void bmc_trace_utils_append_input_state(Trace_ptr trace, BeEnc_ptr be_enc,
                                        const Slist_ptr cnf_model) {
    SymbTable_ptr st = Trace_get_symb_table(trace);
    BoolEnc_ptr bool_enc = bool_enc_of(be_enc);
    ExprMgr_ptr exprs = exprs_of(trace);
    TraceIter step = Trace_append_step(trace);
    // The trace's state and input variables, each with its value so far.
    std::vector<node_ptr> vars;
    // Doubles as the filter for Boolean literals: a name that is not a key is not a Boolean
    // variable of this trace. The false set here is the default that remains if the model is
    // silent.
    std::map<node_ptr, bool> booleans;
    BitRecords bits(bool_enc);
    for (NodeList_ptr list : {Trace_get_s_vars(trace), Trace_get_i_vars(trace)}) {
        for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            node_ptr v = NodeList_get_elem_at(list, it);
            vars.push_back(v);
            if (SymbTable_is_symbol_bool_var(st, v)) {
                booleans[v] = false;
            } else {
                bits.get(v, 0);
            }
        }
    }
    for_each_literal(be_enc, cnf_model, [&](const ModelLiteral& lit) {
        if (lit.name == nullptr) {
            return;
        }
        bool input = BeEnc_is_index_untimed_input(be_enc, lit.untimed_index);
        bool state = BeEnc_is_index_untimed_curr(be_enc, lit.untimed_index);
        if (!((input && lit.time == 0) || (state && lit.time == 1))) {
            return;
        }
        if (BoolEnc_is_var_bit(bool_enc, lit.name)) {
            node_ptr scalar = BoolEnc_get_scalar_var_from_bit(bool_enc, lit.name);
            bool known = false;
            for (node_ptr v : vars) {
                // A bit counts only if its scalar variable is in the trace and is not itself
                // Boolean. Other bits are dropped, so the step receives no values for variables
                // the trace does not list.
                known = known || (v == scalar && booleans.count(v) == 0);
            }
            if (known) {
                // Key 0 stands for the one appended step, not for the model time: input bits of
                // time 0 and state bits of time 1 share it, and the decoding below reads the same
                // key.
                bits.set_bit(lit.name, 0, lit.positive);
            }
            return;
        }
        auto found = booleans.find(lit.name);
        if (found != booleans.end()) {
            found->second = lit.positive;
        }
    });
    for (node_ptr v : vars) {
        auto found = booleans.find(v);
        node_ptr value =
            found != booleans.end() ? truth_value(exprs, found->second) : bits.value(v, 0);
        if (value != nullptr) {
            Trace_step_put_value(trace, step, v, value);
        }
    }
}

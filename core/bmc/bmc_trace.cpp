#include "core/bmc/bmc_trace.h"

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

ExprMgr_ptr exprs_of(void* object) {
    return (ExprMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(object)),
                                             ENV_EXPR_MANAGER);
}

node_ptr truth_value(ExprMgr_ptr exprs, bool value) {
    return value ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
}

// One model variable met in a model: its name and time, the sign of its literal.
struct ModelLiteral {
    node_ptr name;
    int time; // -1 for an untimed variable
    int untimed_index;
    bool positive;
};

template <typename Visit>
void for_each_literal(BeEnc_ptr be_enc, Slist_ptr cnf_model, Visit visit) {
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    for (Siter it = Slist_first(cnf_model); !Siter_is_end(it); it = Siter_next(it)) {
        int cnf_literal = (int)(intptr_t)Siter_element(it);
        int be_literal = Be_CnfLiteral2BeLiteral(mgr, cnf_literal);
        if (be_literal == 0) {
            continue;
        }
        int index = Be_BeLiteral2BeIndex(mgr, be_literal);
        int untimed = BeEnc_index_to_untimed_index(be_enc, index);
        visit(ModelLiteral{BeEnc_index_to_name(be_enc, untimed), BeEnc_index_to_time(be_enc, index),
                           untimed, Be_BeLiteral_IsSignPositive(mgr, be_literal)});
    }
}

// Bit records of scalar variables, per (variable, step).
class BitRecords {
public:
    explicit BitRecords(BoolEnc_ptr bool_enc) : bool_enc_(bool_enc) {}
    ~BitRecords() {
        for (auto& entry : records_) {
            BitValues_destroy(entry.second);
        }
    }
    BitValues_ptr get(node_ptr var, int step) {
        auto key = std::make_pair(var, step);
        auto found = records_.find(key);
        if (found != records_.end()) {
            return found->second;
        }
        BitValues_ptr record = BitValues_create(bool_enc_, var);
        records_[key] = record;
        order_.push_back(key);
        return record;
    }
    void set_bit(node_ptr bit, int step, bool value) {
        node_ptr var = BoolEnc_get_scalar_var_from_bit(bool_enc_, bit);
        BitValues_set(get(var, step), BoolEnc_get_index_from_bit(bool_enc_, bit),
                      value ? BIT_VALUE_TRUE : BIT_VALUE_FALSE);
    }
    node_ptr value(node_ptr var, int step) {
        return BoolEnc_get_value_from_var_bits(bool_enc_, get(var, step));
    }
    // (variable, step) in the order of first use.
    const std::vector<std::pair<node_ptr, int>>& keys() const { return order_; }

private:
    BoolEnc_ptr bool_enc_;
    std::map<std::pair<node_ptr, int>, BitValues_ptr> records_;
    std::vector<std::pair<node_ptr, int>> order_;
};

BoolEnc_ptr bool_enc_of(BeEnc_ptr be_enc) {
    return BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc));
}

} // namespace

Trace_ptr Bmc_fill_trace_from_cnf_model(const BeEnc_ptr be_enc, const Slist_ptr cnf_model, int k,
                                        Trace_ptr trace) {
    BoolEnc_ptr bool_enc = bool_enc_of(be_enc);
    ExprMgr_ptr exprs = exprs_of(be_enc);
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
        int target = lit.time;
        if (target < 0) {
            target = 0;
        } else if (BeEnc_is_index_untimed_input(be_enc, lit.untimed_index)) {
            ++target;
        }
        if (target > k) {
            return;
        }
        if (BoolEnc_is_var_bit(bool_enc, lit.name)) {
            bits.set_bit(lit.name, target, lit.positive);
            return;
        }
        Trace_step_put_value(trace, steps[(size_t)target], lit.name,
                             truth_value(exprs, lit.positive));
    });
    for (const auto& key : bits.keys()) {
        node_ptr value = bits.value(key.first, key.second);
        if (value != nullptr) {
            Trace_step_put_value(trace, steps[(size_t)key.second], key.first, value);
        }
    }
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

void bmc_trace_utils_complete_trace(Trace_ptr trace, const BoolEnc_ptr bool_enc) {
    SymbTable_ptr st = Trace_get_symb_table(trace);
    ExprMgr_ptr exprs = exprs_of(trace);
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

void bmc_trace_utils_append_input_state(Trace_ptr trace, BeEnc_ptr be_enc,
                                        const Slist_ptr cnf_model) {
    SymbTable_ptr st = Trace_get_symb_table(trace);
    BoolEnc_ptr bool_enc = bool_enc_of(be_enc);
    ExprMgr_ptr exprs = exprs_of(trace);
    TraceIter step = Trace_append_step(trace);
    // The trace's state and input variables, each with its value so far.
    std::vector<node_ptr> vars;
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
                known = known || (v == scalar && booleans.count(v) == 0);
            }
            if (known) {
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

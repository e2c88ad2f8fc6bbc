// Traces from paths of BDDs: one step per state, each later step with the input that led into it.

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_booleanize.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/utils/AddArray.h"
#include "core/mc/mc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/node_list.h"
#include "core/utils/object.h"
#include "core/utils/word_number.h"

namespace {

template <typename T> T env_value(BddEnc_ptr enc, const char* key) {
    return (T)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(enc)), key);
}

SymbType_ptr symbol_type(SymbTable_ptr table, node_ptr var, node_ptr symbol) {
    if (SymbTable_is_symbol_var(table, var)) {
        return SymbTable_get_var_type(table, var);
    }
    if (SymbTable_is_symbol_define(table, var)) {
        return TypeChecker_get_expression_type(SymbTable_get_type_checker(table), symbol, nullptr);
    }
    error_unreachable_code();
}

// The word whose bits, most significant first, are the leaves of the array under the assignment.
node_ptr word_value(BddEnc_ptr enc, AddArray_ptr bits, add_ptr assignment, bool is_signed) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    auto words = env_value<WordNumberMgr_ptr>(enc, ENV_WORD_NUMBER_MGR);
    auto exprs = env_value<NodeMgr_ptr>(enc, ENV_NODE_MGR);
    int width = AddArray_get_size(bits);
    WordNumber_ptr value = WordNumberMgr_integer_to_word_number(words, 0, width);
    WordNumber_ptr one = WordNumberMgr_integer_to_word_number(words, 1, width);
    for (int i = width - 1; i >= 0; --i) {
        DdHeld bit(dd, add_if_then(dd, assignment, AddArray_get_n(bits, i)));
        if (width != 1) {
            value = WordNumberMgr_left_shift(words, value, 1);
        }
        if (node_get_type(add_value(dd, bit.get())) == TRUE) {
            value = WordNumberMgr_plus(words, value, one);
        }
    }
    return NodeMgr_find_node(exprs, is_signed ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD,
                             (node_ptr)value, nullptr);
}

// Writes the value every symbol of the list takes under one assignment of the BDD.
void put_values(Trace_ptr trace, TraceIter step, BddEnc_ptr enc, bdd_ptr f, NodeList_ptr symbols) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    SymbTable_ptr table = BaseEnc_get_symb_table(BASE_ENC(enc));
    bool keep_single =
        opt_keep_single_value_vars(env_value<OptsHandler_ptr>(enc, ENV_OPTS_HANDLER));
    DdHeld one(dd, bdd_get_one_sparse_sat(dd, f));
    DdHeld assignment(dd, bdd_to_add(dd, one.get()));
    DdHeld cube(dd, add_support(dd, assignment.get()));
    auto put = ENTRY_POINT(EntryPoints_trace(), Trace_step_put_value);
    for (ListIter_ptr iter = NodeList_get_first_iter(symbols); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr symbol = NodeList_get_elem_at(symbols, iter);
        node_ptr var = node_get_type(symbol) == NEXT ? car(symbol) : symbol;
        SymbType_ptr type = symbol_type(table, var, symbol);
        if (!Compile_is_expr_booleanizable(table, symbol, false, nullptr)) {
            continue;
        }
        if (!keep_single && !BddEnc_is_var_in_cube(enc, symbol, cube.get())) {
            continue;
        }
        AddArray_ptr array = BddEnc_expr_to_addarray(enc, symbol, nullptr);
        node_ptr value;
        if (SymbType_is_word(type)) {
            value = word_value(enc, array, assignment.get(), SymbType_is_signed_word(type));
        } else {
            DdHeld leaf(dd, add_if_then(dd, assignment.get(), AddArray_get_add(array)));
            value = add_value(dd, leaf.get());
        }
        put(trace, step, symbol, value);
        AddArray_destroy(dd, array);
    }
}

} // namespace

Trace_ptr Mc_create_trace_from_bdd_state_input_list(BddEnc_ptr enc, NodeList_ptr symbols,
                                                    const char* description, int type,
                                                    node_ptr path) {
    if (path == nullptr) {
        return nullptr;
    }
    Trace_ptr trace = ENTRY_POINT(EntryPoints_trace(), Trace_create)(
        BaseEnc_get_symb_table(BASE_ENC(enc)), description, (TraceType)type, symbols, false);
    return Mc_fill_trace_from_bdd_state_input_list(enc, trace, path);
}

Trace_ptr Mc_fill_trace_from_bdd_state_input_list(BddEnc_ptr enc, Trace_ptr trace, node_ptr path) {
    TraceEntryPoints& traces = EntryPoints_trace();
    TraceIter step = ENTRY_POINT(traces, Trace_first_iter)(trace);
    for (node_ptr cell = path; cell != nullptr; cell = cdr(cdr(cell))) {
        Mc_trace_step_put_state_from_bdd(trace, step, enc, (bdd_ptr)car(cell));
        if (cdr(cell) == nullptr) {
            break;
        }
        step = ENTRY_POINT(traces, Trace_append_step)(trace);
        Mc_trace_step_put_input_from_bdd(trace, step, enc, (bdd_ptr)car(cdr(cell)));
    }
    return trace;
}

void Mc_trace_step_put_state_from_bdd(Trace_ptr trace, TraceIter step, BddEnc_ptr enc,
                                      bdd_ptr state) {
    put_values(trace, step, enc, state, ENTRY_POINT(EntryPoints_trace(), Trace_get_sf_vars)(trace));
}

void Mc_trace_step_put_input_from_bdd(Trace_ptr trace, TraceIter step, BddEnc_ptr enc,
                                      bdd_ptr input) {
    put_values(trace, step, enc, input, ENTRY_POINT(EntryPoints_trace(), Trace_get_i_vars)(trace));
}

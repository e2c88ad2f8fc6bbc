// Traces from paths of state and input BDDs.

#include "core/mc/mc_trace.h"

#include "core/compile/compile_booleanize.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/utils/AddArray.h"
#include "core/mc/mc_private.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/node_list.h"
#include "core/utils/object.h"
#include "core/utils/word_number.h"
#include "core/wff/expr_mgr.h"

#include <unordered_set>
#include <vector>

namespace {

// The environment is reached through the encoder's DD manager; the option, word, node and
// expression managers used below are looked up in it.
BrannocEnv_ptr environment(BddEnc_ptr enc) {
    return EnvObject_get_environment(ENV_OBJECT(BddEnc_get_dd_manager(enc)));
}

// The symbol has to be a variable or a define of the table. A variable has a declared type, a
// define gets the type of its expression from the type checker, and any other symbol ends in the
// fatal error.
SymbType_ptr symbol_type(SymbTable_ptr table, node_ptr symbol) {
    if (SymbTable_is_symbol_var(table, symbol)) {
        return SymbTable_get_var_type(table, symbol);
    }
    if (SymbTable_is_symbol_define(table, symbol)) {
        return TypeChecker_get_expression_type(SymbTable_get_type_checker(table), symbol, nullptr);
    }
    error_unreachable_code();
}

// Whether the value has no encoding bits: a variable with a single possible value.
bool constant_value(const AddArray_ptr value) {
    // An ADD that is a leaf depends on no variable, so a single inner node settles the answer. For
    // a variable whose only value is 3, the one ADD is the leaf 3 and the result is true.
    for (int i = 0; i < AddArray_get_size(value); ++i) {
        if (!add_isleaf(AddArray_get_n(value, i))) {
            return false;
        }
    }
    return true;
}

// Whether the assignment (by variable index: 0, 1, or -1 where it fixes none) fixes some bit of
// the value.
bool fixes_some_bit(DDMgr_ptr dd, const std::vector<signed char>& assignment,
                    const AddArray_ptr value) {
    // The nodes of one value are few; a walk over them costs less than a support, whose cost
    // grows with the number of variables of the manager.
    std::vector<add_ptr> pending;
    // Nodes can be shared within one ADD and between the bits of a word; without this set a shared
    // node would be walked again for each path that leads to it.
    std::unordered_set<add_ptr> seen;
    for (int i = 0; i < AddArray_get_size(value); ++i) {
        pending.push_back(AddArray_get_n(value, i));
    }
    while (!pending.empty()) {
        add_ptr f = pending.back();
        pending.pop_back();
        if (add_isleaf(f) || !seen.insert(f).second) {
            continue;
        }
        int index = add_index(dd, f);
        // The assignment was sized before the value was encoded, so an index beyond its end counts
        // as not fixed instead of being read out of bounds.
        if (index < (int)assignment.size() && assignment[index] >= 0) {
            return true;
        }
        pending.push_back(add_then(dd, f));
        pending.push_back(add_else(dd, f));
    }
    return false;
}

// The word whose bit i is the value of element i under the assignment, the last bit the most
// significant.
node_ptr word_value(BddEnc_ptr enc, const std::vector<signed char>& assignment,
                    const AddArray_ptr value, bool is_signed) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    BrannocEnv_ptr env = environment(enc);
    WordNumberMgr_ptr words = mc_env_value<WordNumberMgr_ptr>(env, ENV_WORD_NUMBER_MGR);
    int width = AddArray_get_size(value);
    // The word is built from the top bit down by doubling and adding. With elements 0, 1 and 2
    // worth 0, 1 and 1, the result goes 1, then 2 + 1 = 3, then 6, which is binary 110.
    WordNumber_ptr result = WordNumberMgr_integer_to_word_number(words, 0, width);
    WordNumber_ptr one = WordNumberMgr_integer_to_word_number(words, 1, width);
    // Bits are compared with this node by pointer, so a bit counts as set only where its leaf is
    // the expression manager's own true node.
    node_ptr true_leaf = ExprMgr_true(mc_env_value<ExprMgr_ptr>(env, ENV_EXPR_MANAGER));
    for (int i = width - 1; i >= 0; --i) {
        node_ptr bit =
            add_value_at(dd, AddArray_get_n(value, i), assignment.data(), (int)assignment.size());
        // A word of width 1 has a single round, in which the result is still 0, so there is
        // nothing to shift.
        if (width != 1) {
            result = WordNumberMgr_left_shift(words, result, 1);
        }
        if (bit == true_leaf) {
            result = WordNumberMgr_plus(words, result, one);
        }
    }
    // Signed and unsigned words are built from the same bits; only the node type tells them apart.
    return NodeMgr_find_node(mc_env_value<NodeMgr_ptr>(env, ENV_NODE_MGR),
                             is_signed ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD,
                             (node_ptr)result, nullptr);
}

// Picks one assignment out of the BDD and writes the value of the listed symbols under it. A
// symbol may come as NEXT(v): the name inside serves to find the type, while the symbol as listed
// is what gets encoded and written.
void put_values(Trace_ptr trace, TraceIter step, BddEnc_ptr enc, bdd_ptr values,
                NodeList_ptr symbols) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    BrannocEnv_ptr env = environment(enc);
    SymbTable_ptr table = BaseEnc_get_symb_table(BASE_ENC(enc));
    bool keep_single_values =
        opt_keep_single_value_vars(mc_env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER));
    // The values below are read from this one cube, so they belong together even when the BDD
    // admits several assignments.
    DdHeld sat(dd, bdd_get_one_sparse_sat(dd, values));
    // The values of the bits the assignment fixes, by variable index (-1 for the others): each
    // variable then costs the size of its own encoding.
    std::vector<signed char> assignment(dd_get_size(dd), -1);
    bdd_cube_values(dd, sat.get(), assignment.data(), (int)assignment.size());
    for (ListIter_ptr iter = NodeList_get_first_iter(symbols); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr symbol = NodeList_get_elem_at(symbols, iter);
        node_ptr name = node_get_type(symbol) == NEXT ? car(symbol) : symbol;
        SymbType_ptr type = symbol_type(table, name);
        // A symbol that cannot be turned into booleans has no ADDs to read a value from, so the
        // step gets no value for it.
        if (!Compile_is_expr_booleanizable(table, symbol, false, nullptr)) {
            continue;
        }
        // The array belongs to this round of the loop and has to be destroyed on both ways out,
        // the skip below and the write at the end.
        AddArray_ptr value = BddEnc_expr_to_addarray(enc, symbol, nullptr);
        bool in_cube = fixes_some_bit(dd, assignment, value);
        // A variable with bits none of which the assignment fixes keeps no value.
        if (!in_cube && (!keep_single_values || !constant_value(value))) {
            AddArray_destroy(dd, value);
            continue;
        }
        node_ptr leaf;
        if (SymbType_is_word(type)) {
            leaf = word_value(enc, assignment, value, SymbType_is_signed_word(type));
        } else {
            // Types other than words are read as one ADD, whose leaf under the assignment is
            // already the value node.
            leaf = add_value_at(dd, AddArray_get_add(value), assignment.data(),
                                (int)assignment.size());
        }
        ENTRY_POINT(EntryPoints_trace(), Trace_step_put_value)(trace, step, symbol, leaf);
        AddArray_destroy(dd, value);
    }
}

} // namespace

Trace_ptr Mc_create_trace_from_bdd_state_input_list(BddEnc_ptr enc, NodeList_ptr symbols,
                                                    const char* description, TraceType type,
                                                    node_ptr path) {
    // Tested before the trace is made, so there is nothing to free on this way out.
    if (path == nullptr) {
        return nullptr;
    }
    Trace_ptr trace = ENTRY_POINT(EntryPoints_trace(), Trace_create)(
        BaseEnc_get_symb_table(BASE_ENC(enc)), description, type, symbols, false);
    return Mc_fill_trace_from_bdd_state_input_list(enc, trace, path);
}

Trace_ptr Mc_fill_trace_from_bdd_state_input_list(BddEnc_ptr enc, Trace_ptr trace, node_ptr path) {
    TraceEntryPoints& traces = EntryPoints_trace();
    TraceIter step = ENTRY_POINT(traces, Trace_first_iter)(trace);
    // For the path s0, i1, s1 the first step gets s0, then a step is appended and gets i1, and the
    // next round puts s1 into that same step. A null path leaves the trace as it was.
    for (node_ptr cell = path; cell != nullptr;) {
        Mc_trace_step_put_state_from_bdd(trace, step, enc, (bdd_ptr)car(cell));
        node_ptr input = cdr(cell);
        // The last state has no input after it; leaving here keeps an empty step from being
        // appended.
        if (input == nullptr) {
            break;
        }
        step = ENTRY_POINT(traces, Trace_append_step)(trace);
        Mc_trace_step_put_input_from_bdd(trace, step, enc, (bdd_ptr)car(input));
        cell = cdr(input);
    }
    return trace;
}

// The symbols come from the trace, not from the BDD, so variables that the BDD mentions but the
// trace does not list are not written.
void Mc_trace_step_put_state_from_bdd(Trace_ptr trace, TraceIter step, BddEnc_ptr enc,
                                      bdd_ptr state) {
    put_values(trace, step, enc, state, ENTRY_POINT(EntryPoints_trace(), Trace_get_sf_vars)(trace));
}

// The filler calls this on a freshly appended step, before it writes the state that the input
// leads to.
void Mc_trace_step_put_input_from_bdd(Trace_ptr trace, TraceIter step, BddEnc_ptr enc,
                                      bdd_ptr input) {
    put_values(trace, step, enc, input, ENTRY_POINT(EntryPoints_trace(), Trace_get_i_vars)(trace));
}

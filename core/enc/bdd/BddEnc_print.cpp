// Read-back of the BDD encoding's diagrams: assignments, sets of states, inputs and transitions,
// formula statistics, and DOT and daVinci dumps of expressions.

#include "core/enc/bdd/BddEnc_private.h"

#include "core/compile/compile_dag.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/word_number.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Sets of more minterms than this are not listed.
const double MAX_LISTED = 65536.0;

// One entry of the encoding's stack of print scopes. BddEnc_print_bdd takes from the top entry
// both the symbols to show and the values to compare with.
typedef struct PrintScope_TAG {
    hash_ptr values;      // symbol -> value last printed
    NodeList_ptr symbols; // not owned
    // If set, a symbol is printed only when its value differs from the one last printed in this
    // scope.
    bool changes_only;
} PrintScope;

// Printing needs an open scope: without one this reports an internal error.
PrintScope* innermost_scope(BddEnc_ptr self) {
    if (self->print_scopes == nullptr) {
        ErrorMgr_internal_error(bdd_enc_errors(self), "BddEnc_print_bdd: no print scope\n");
    }
    return (PrintScope*)car(self->print_scopes);
}

enum StVisitResult free_printed_value(void* key, void* value, void* arg) {
    (void)key;
    NodeMgr_free_node((NodeMgr_ptr)arg, (node_ptr)value);
    return ST_DELETE;
}

// A scope begun for a block and ended on every way out.
class ScopeBlock {
public:
    // The symbol list is borrowed, so it must be declared before the ScopeBlock that uses it and
    // outlive it.
    ScopeBlock(BddEnc_ptr enc, NodeList_ptr symbols, bool changes_only) : enc_(enc) {
        BddEnc_print_bdd_begin(enc, symbols, changes_only);
    }
    // Ends whichever scope is on top of the stack, so blocks on one encoding must nest strictly.
    ~ScopeBlock() { BddEnc_print_bdd_end(enc_); }
    // A copy would end a second scope when destroyed.
    ScopeBlock(const ScopeBlock&) = delete;
    ScopeBlock& operator=(const ScopeBlock&) = delete;

private:
    BddEnc_ptr enc_;
};

// One indentation level of an output stream for a block.
class StreamIndent {
public:
    explicit StreamIndent(OStream_ptr stream) : stream_(stream) { OStream_inc_indent_size(stream); }
    ~StreamIndent() { OStream_dec_indent_size(stream_); }
    StreamIndent(const StreamIndent&) = delete;
    StreamIndent& operator=(const StreamIndent&) = delete;

private:
    OStream_ptr stream_;
};

// Minterms filled by a pick, released on every way out.
class Minterms {
public:
    // Slots start as null, which lets the destructor tell filled slots from those a failed pick
    // left untouched.
    Minterms(DDMgr_ptr dd, size_t count) : dd_(dd), terms_(count, nullptr) {}
    ~Minterms() {
        for (bdd_ptr term : terms_) {
            if (term != nullptr) {
                bdd_free(dd_, term);
            }
        }
    }
    Minterms(const Minterms&) = delete;
    Minterms& operator=(const Minterms&) = delete;
    bdd_ptr* data() { return terms_.data(); }
    size_t size() const { return terms_.size(); }
    bdd_ptr at(size_t i) const { return terms_[i]; }
    // Frees one minterm early. The slot goes back to null, or the destructor would free the same
    // reference twice.
    void release(size_t i) {
        bdd_free(dd_, terms_[i]);
        terms_[i] = nullptr;
    }

private:
    DDMgr_ptr dd_;
    std::vector<bdd_ptr> terms_;
};

// Frees the cells of an assignment chain on every way out.
class ChainHeld {
public:
    ChainHeld(NodeMgr_ptr nodes, node_ptr chain) : nodes_(nodes), chain_(chain) {}
    ~ChainHeld() { free_list(nodes_, chain_); }
    ChainHeld(const ChainHeld&) = delete;
    ChainHeld& operator=(const ChainHeld&) = delete;
    node_ptr get() const { return chain_; }
    // Puts a new cell AND(element, chain) in front.
    void push(node_ptr element) { chain_ = NodeMgr_new_node(nodes_, AND, element, chain_); }
    // Hands the chain to the caller; the holder is left with null, so its destructor no longer
    // reaches the cells.
    node_ptr take() {
        node_ptr chain = chain_;
        chain_ = nullptr;
        return chain;
    }

private:
    NodeMgr_ptr nodes_;
    node_ptr chain_;
};

// A caller's print_fun replaces the default "symbol = value" line entirely and must write its own
// line ending.
void print_assignment(BddEnc_ptr self, BddEncPrintFun print_fun, OStream_ptr stream,
                      node_ptr symbol, node_ptr value, void* arg) {
    if (print_fun != nullptr) {
        print_fun(self, stream, symbol, value, arg);
    } else {
        OStream_nprintf(stream, bdd_enc_wff_printer(self), "%N = %N\n", symbol, value);
    }
}

// A symbol that has no layer counts as not committed.
bool in_committed_layer(BddEnc_ptr self, node_ptr symbol) {
    SymbLayer_ptr layer = SymbTable_symbol_get_layer(bdd_enc_symb_table(self), symbol);
    return layer != nullptr &&
           NodeList_belongs_to(BaseEnc_get_committed_layers(BASE_ENC(self)), (node_ptr)layer);
}

// Takes the symbols by kind alone. Unlike state_symbols, it does not look at committed layers or
// sort out bits.
NodeList_ptr table_symbols(BddEnc_ptr self, unsigned int mask) {
    SymbTable_ptr table = bdd_enc_symb_table(self);
    SymbTableIter iter;
    SymbTable_gen_iter(table, &iter, mask);
    return SymbTable_iter_to_list(table, iter);
}

// The state and frozen symbols printed for a set of states.
NodeList_ptr state_symbols(BddEnc_ptr self, bool show_defines) {
    // The mask is wide and the filter narrows it. After that, symbols outside the committed
    // layers, single bits of encoded variables and, unless asked for, defines are dropped.
    SymbTable_ptr table = bdd_enc_symb_table(self);
    BoolEnc_ptr bool_enc = bdd_enc_bool_enc(self);
    SymbTableIter iter;
    SymbTable_gen_iter(table, &iter, STT_STATE_VAR | STT_INPUT_VAR | STT_FROZEN_VAR | STT_DEFINE);
    SymbTable_iter_set_filter(table, &iter, SymbTable_iter_filter_sf_symbols, nullptr);
    NodeList_ptr result = NodeList_create();
    for (; !SymbTable_iter_is_end(table, &iter); SymbTable_iter_next(table, &iter)) {
        node_ptr symbol = SymbTable_iter_get_symbol(table, &iter);
        if (!in_committed_layer(self, symbol) || BoolEnc_is_var_bit(bool_enc, symbol)) {
            continue;
        }
        if (SymbTable_is_symbol_define(table, symbol) && !show_defines) {
            continue;
        }
        NodeList_append(result, symbol);
    }
    return result;
}

// The 2^16 in the text is MAX_LISTED, 65536; change the two together.
void warn_too_many(BddEnc_ptr self, const char* what) {
    StreamMgr_print_error(bdd_enc_streams(self),
                          "\nwarning: the %s are more than 2^16: they will not be printed\n", what);
}

// Accepts variables and defines only, with any NEXT already removed. Another kind of symbol in a
// caller's list ends in error_unreachable_code.
SymbType_ptr assigned_type(BddEnc_ptr self, node_ptr base) {
    SymbTable_ptr table = bdd_enc_symb_table(self);
    if (SymbTable_is_symbol_var(table, base)) {
        return SymbTable_get_var_type(table, base);
    }
    if (SymbTable_is_symbol_define(table, base)) {
        return TypeChecker_get_expression_type(self->type_checker, base, nullptr);
    }
    error_unreachable_code();
}

// The value the cube gives to an ADD.
node_ptr value_under(DDMgr_ptr dd, add_ptr cube, add_ptr f) {
    BddEncHeld restricted(dd, add_if_then(dd, cube, f));
    return add_value(dd, restricted.get());
}

// Builds the number from the top bit down: shift left, then add one if the bit is set. Entry 0 of
// value is the lowest bit. For bits 1, 0, 1 the number goes 1, 2, 5.
node_ptr word_value_under(BddEnc_ptr self, add_ptr cube, AddArray_ptr value, bool is_signed) {
    DDMgr_ptr dd = self->dd;
    auto words = bdd_enc_env_value<WordNumberMgr_ptr>(self, ENV_WORD_NUMBER_MGR);
    int width = AddArray_get_size(value);
    WordNumber_ptr number = WordNumberMgr_integer_to_word_number(words, 0, width);
    WordNumber_ptr one = WordNumberMgr_integer_to_word_number(words, 1, width);
    for (int i = width - 1; i >= 0; --i) {
        // A word of width 1 has no earlier bits to move up, so the shift is left out.
        if (width != 1) {
            number = WordNumberMgr_left_shift(words, number, 1);
        }
        node_ptr bit = value_under(dd, cube, AddArray_get_n(value, i));
        // Whatever is not the TRUE node, null included, counts as a 0 bit.
        if (bit != nullptr && node_get_type(bit) == TRUE) {
            number = WordNumberMgr_plus(words, number, one);
        }
    }
    return NodeMgr_find_node(bdd_enc_nodes(self),
                             is_signed ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD,
                             (node_ptr)number, nullptr);
}

} // namespace

// Picks one satisfying cube of f and reads each symbol's value from it. The result is a chain of
// AND cells, each holding EQUAL(symbol, value), in the order of symbols; the caller frees the
// cells. If out is given, it receives an owned BDD of the same equalities. A false f gives an
// empty chain and leaves *out true, so a caller that must tell the cases apart has to test f
// first.
node_ptr BddEnc_assign_symbols(BddEnc_ptr self, bdd_ptr f, NodeList_ptr symbols, bool only_required,
                               bdd_ptr* out) {
    DDMgr_ptr dd = self->dd;
    NodeMgr_ptr nodes = bdd_enc_nodes(self);
    SymbTable_ptr table = bdd_enc_symb_table(self);
    BddEncHeld result_bdd(dd, bdd_true(dd));
    ChainHeld chain(nodes, nullptr);
    if (!bdd_is_false(dd, f)) {
        BddEncHeld cube(dd, bdd_get_one_sparse_sat(dd, f));
        BddEncHeld cube_add(dd, bdd_to_add(dd, cube.get()));
        // The variables that the cube fixes, in the form that BddEnc_is_var_in_cube is given
        // below.
        BddEncHeld support(dd, bdd_support(dd, cube.get()));
        BddEncHeld support_add(dd, bdd_to_add(dd, support.get()));
        // One memo serves all the symbols of this call. It has no holder object, so it is freed by
        // hand both after the loop and in the handler.
        hash_ptr memo = new_assoc();
        try {
            for (ListIter_ptr iter = NodeList_get_first_iter(symbols); !ListIter_is_end(iter);
                 iter = ListIter_get_next(iter)) {
                node_ptr symbol = NodeList_get_elem_at(symbols, iter);
                // The type and the booleanizable test go by the plain symbol, while the evaluation
                // and the equality below keep the NEXT form.
                node_ptr base = node_get_type(symbol) == NEXT ? car(symbol) : symbol;
                SymbType_ptr type = assigned_type(self, base);
                // A symbol that cannot be turned into booleans has no diagram to read a value
                // from, so it is left out of the chain.
                if (!ENTRY_POINT(EntryPoints_compile(),
                                 Compile_is_expr_booleanizable)(table, base, false, memo)) {
                    continue;
                }
                // With only_required, a symbol the cube says nothing about is skipped, so the
                // assignment stands for a larger set of models than a full one.
                if (only_required && !BddEnc_is_var_in_cube(self, symbol, support_add.get())) {
                    continue;
                }
                BddEncArrayHeld value(dd, bdd_enc_eval(self, symbol, nullptr));
                node_ptr constant;
                // A word has one ADD per bit and is put together from them; other types are read
                // from a single ADD.
                if (type != nullptr && SymbType_is_word(type)) {
                    constant = word_value_under(self, cube_add.get(), value.get(),
                                                SymbType_is_signed_word(type));
                } else {
                    constant = value_under(dd, cube_add.get(), AddArray_get_add(value.get()));
                }
                node_ptr equality = NodeMgr_find_node(nodes, EQUAL, symbol, constant);
                chain.push(equality);
                TypeChecker_is_symbol_value_wellformed(self->type_checker, symbol, constant);
                // Turning the equality back into a BDD is extra work, done only for callers that
                // want the assignment as a diagram.
                if (out != nullptr) {
                    BddEncHeld literal(dd, BddEnc_expr_to_bdd(self, equality, nullptr));
                    result_bdd.reset(bdd_and(dd, result_bdd.get(), literal.get()));
                }
            }
        } catch (const BrannocError&) {
            free_assoc(memo);
            throw;
        }
        free_assoc(memo);
    }
    if (out != nullptr) {
        *out = result_bdd.take();
    }
    // push put each new cell in front, so the chain is in reverse order here. take() stops the
    // holder from freeing the cells on return.
    node_ptr result = chain.take();
    // The chain's cells were made unshared: reversing them in place is allowed.
    return reverse(result);
}

// Opens a scope with no remembered values, so the first print in it shows its symbols in full even
// with changes_only. The list is not copied and must stay alive until the matching
// BddEnc_print_bdd_end.
void BddEnc_print_bdd_begin(BddEnc_ptr self, NodeList_ptr symbols, bool changes_only) {
    auto scope = (PrintScope*)MMalloc(sizeof(PrintScope));
    scope->values = new_assoc();
    scope->symbols = symbols;
    scope->changes_only = changes_only;
    // The new scope becomes the head of the list, which makes it the innermost one until it is
    // ended.
    self->print_scopes = NodeMgr_cons(bdd_enc_nodes(self), (node_ptr)scope, self->print_scopes);
}

void BddEnc_print_bdd_end(BddEnc_ptr self) {
    NodeMgr_ptr nodes = bdd_enc_nodes(self);
    node_ptr top = self->print_scopes;
    if (top == nullptr) {
        ErrorMgr_internal_error(bdd_enc_errors(self), "BddEnc_print_bdd_end: no print scope\n");
    }
    auto scope = (PrintScope*)car(top);
    // The rest of the stack is read before the top cell is given back.
    self->print_scopes = cdr(top);
    NodeMgr_free_node(nodes, top);
    clear_assoc_and_free_entries_arg(scope->values, free_printed_value, nodes);
    free_assoc(scope->values);
    MMfree(scope);
}

// Prints one assignment taken from f and returns the number of symbols printed. With changes_only,
// if x = 0 and y = 0 were printed before and f now gives x = 1 and y = 0, only x is printed and
// the result is 1. A false f prints FALSE and returns 0, leaving the remembered values as they
// were.
int BddEnc_print_bdd(BddEnc_ptr self, bdd_ptr f, BddEncPrintFun print_fun, OStream_ptr stream,
                     void* arg) {
    PrintScope* scope = innermost_scope(self);
    if (bdd_is_false(self->dd, f)) {
        OStream_printf(stream, "FALSE\n");
        return 0;
    }
    ChainHeld chain(bdd_enc_nodes(self),
                    BddEnc_assign_symbols(self, f, scope->symbols, false, nullptr));
    int printed = 0;
    for (node_ptr cell = chain.get(); cell != nullptr; cell = cdr(cell)) {
        node_ptr symbol = car(car(cell));
        node_ptr value = cdr(car(cell));
        if (scope->changes_only) {
            // Values are compared as node pointers, not by content, so this relies on equal values
            // being the same node.
            if (find_assoc(scope->values, symbol) == value) {
                continue;
            }
            insert_assoc(scope->values, symbol, value);
        }
        print_assignment(self, print_fun, stream, symbol, value, arg);
        ++printed;
    }
    return printed;
}

// Lists the states one by one under a common scope, so with changes_only a state shows just what
// differs from the states before it.
void BddEnc_print_set_of_states(BddEnc_ptr self, bdd_ptr states, bool changes_only,
                                bool show_defines, BddEncPrintFun print_fun, OStream_ptr stream,
                                void* arg) {
    double count = BddEnc_count_states_of_bdd(self, states);
    // Checked while the count is still a double, before it sizes the array. Exactly 65536 states
    // are still listed.
    if (count > MAX_LISTED) {
        warn_too_many(self, "states");
        return;
    }
    Minterms minterms(self->dd, (size_t)count);
    // A nonzero result means the pick failed: nothing is printed, and Minterms frees what was
    // filled in.
    if (BddEnc_pick_all_terms_states(self, states, minterms.data(), (int)minterms.size())) {
        return;
    }
    // Declared before the scope, so the list is destroyed after the scope that points to it.
    BddEncListHeld symbols(state_symbols(self, show_defines));
    ScopeBlock scope(self, symbols.get(), changes_only);
    {
        StreamIndent indent(stream);
        for (size_t i = 0; i < minterms.size(); ++i) {
            OStream_printf(stream, "------- State %4.d ------\n", (int)i + 1);
            BddEnc_print_bdd(self, minterms.at(i), print_fun, stream, arg);
            // Each minterm is given up as soon as it is printed, so the diagrams held become fewer
            // as the listing goes on.
            minterms.release(i);
        }
        OStream_printf(stream, "-------------------------\n");
    }
}

// Works like the listing of states but has no limit of 65536: the bounds are what fits an int, as
// the pick takes its size as one, and what memory allows.
void BddEnc_print_set_of_inputs(BddEnc_ptr self, bdd_ptr inputs, bool changes_only,
                                BddEncPrintFun print_fun, OStream_ptr stream, void* arg) {
    double count = BddEnc_count_inputs_of_bdd(self, inputs);
    // The count is taken wide: a set that cannot be listed is refused, never wrapped.
    bool listable = count <= (double)INT_MAX;
    std::vector<bdd_ptr> terms;
    if (listable) {
        // Even a count that fits an int may need more memory than there is: 2^30 pointers of 8
        // bytes take 8 GB. A failed allocation leads to the same warning as too large a count.
        try {
            terms.assign((size_t)count, nullptr);
        } catch (const std::bad_alloc&) {
            listable = false;
        }
    }
    if (!listable) {
        StreamMgr_print_error(bdd_enc_streams(self),
                              "\nwarning: the inputs are too many to be enumerated: they will not "
                              "be printed\n");
        return;
    }
    DDMgr_ptr dd = self->dd;
    // Does the work of Minterms for a vector that had to be allocated under the try above. It is
    // declared after terms, so it runs while the vector still exists.
    struct Release {
        DDMgr_ptr dd;
        std::vector<bdd_ptr>& terms;
        ~Release() {
            for (bdd_ptr term : terms) {
                if (term != nullptr) {
                    bdd_free(dd, term);
                }
            }
        }
    } release{dd, terms};
    if (BddEnc_pick_all_terms_inputs(self, inputs, terms.data(), (int)terms.size())) {
        return;
    }
    BddEncListHeld symbols(table_symbols(self, STT_INPUT_VAR));
    ScopeBlock scope(self, symbols.get(), changes_only);
    {
        StreamIndent indent(stream);
        for (size_t i = 0; i < terms.size(); ++i) {
            OStream_printf(stream, "------- Input %4.d ------\n", (int)i + 1);
            BddEnc_print_bdd(self, terms[i], print_fun, stream, arg);
            bdd_free(dd, terms[i]);
            // Cleared so that Release does not free this term again.
            terms[i] = nullptr;
        }
        OStream_printf(stream, "-------------------------\n");
    }
}

// Prints each pair in two passes over the same minterm. The symbols shown depend on the innermost
// scope: first the state and frozen variables, then the inputs.
void BddEnc_print_set_of_state_input_pairs(BddEnc_ptr self, bdd_ptr f, bool changes_only,
                                           BddEncPrintFun print_fun, OStream_ptr stream,
                                           void* arg) {
    double count = BddEnc_get_minterms_of_bdd(self, f);
    if (count > MAX_LISTED) {
        warn_too_many(self, "transitions");
        return;
    }
    Minterms minterms(self->dd, (size_t)count);
    if (BddEnc_pick_all_terms_states_inputs(self, f, minterms.data(), (int)minterms.size())) {
        return;
    }
    BddEncListHeld state_vars(table_symbols(self, STT_STATE_VAR | STT_FROZEN_VAR));
    BddEncListHeld input_vars(table_symbols(self, STT_INPUT_VAR));
    StreamIndent outer(stream);
    // This scope spans the whole listing, so with changes_only the state part of a pair is
    // compared with the earlier pairs.
    ScopeBlock state_scope(self, state_vars.get(), changes_only);
    for (size_t i = 0; i < minterms.size(); ++i) {
        OStream_printf(stream, "------- State-Input Pair %4.d ------\n", (int)i + 1);
        BddEnc_print_bdd(self, minterms.at(i), print_fun, stream, arg);
        {
            StreamIndent inner(stream);
            // A new scope for each pair remembers nothing, so the inputs are printed in full even
            // with changes_only. It also covers the state scope until the inner block ends.
            ScopeBlock input_scope(self, input_vars.get(), changes_only);
            BddEnc_print_bdd(self, minterms.at(i), print_fun, stream, arg);
        }
        minterms.release(i);
    }
    OStream_printf(stream, "-------------------------\n");
}

// Peels assignments off f: take one, print it on a line, remove it from the rest, and go on until
// nothing is left. For f = a with a boolean a, the first round prints a = TRUE, the rest becomes
// false and the loop ends.
void BddEnc_print_set_of_trans_models(BddEnc_ptr self, bdd_ptr f, OStream_ptr stream) {
    DDMgr_ptr dd = self->dd;
    NodeMgr_ptr nodes = bdd_enc_nodes(self);
    SymbTable_ptr table = bdd_enc_symb_table(self);
    if (bdd_is_false(dd, f)) {
        OStream_printf(stream, "-- The BDD is the constant 0\n");
        return;
    }
    // If no layer names are found, this list stays empty. The assignment is then the constant
    // true, so the loop prints one empty line and stops.
    BddEncListHeld symbols(NodeList_create());
    // Without a default class there are no model layers to name.
    array_t* layer_names = SymbTable_get_default_layers_class_name(table) != nullptr
                               ? SymbTable_get_class_layer_names(table, nullptr)
                               : nullptr;
    if (layer_names != nullptr) {
        BddEncListHeld vars(SymbTable_get_layers_sf_i_vars(table, layer_names));
        NodeList_concat(symbols.get(), vars.get());
        for (ListIter_ptr iter = NodeList_get_first_iter(vars.get()); !ListIter_is_end(iter);
             iter = ListIter_get_next(iter)) {
            node_ptr var = NodeList_get_elem_at(vars.get(), iter);
            // A state variable is also listed in its NEXT form, so that a model shows both sides
            // of a transition. These follow after the plain variables.
            if (SymbTable_is_symbol_state_var(table, var)) {
                NodeList_append(symbols.get(), NodeMgr_find_node(nodes, NEXT, var, nullptr));
            }
        }
    }
    MasterPrinter_ptr printer = bdd_enc_wff_printer(self);
    // A reference of its own, since rest is replaced in each round while f stays the caller's.
    BddEncHeld rest(dd, bdd_dup(f));
    while (!bdd_is_false(dd, rest.get())) {
        bdd_ptr assigned = nullptr;
        ChainHeld chain(nodes,
                        BddEnc_assign_symbols(self, rest.get(), symbols.get(), true, &assigned));
        // The BDD received through &assigned is owned here and has to be released in each round.
        BddEncHeld assignment(dd, assigned);
        for (node_ptr cell = chain.get(); cell != nullptr; cell = cdr(cell)) {
            OStream_nprintf(stream, printer, "%N = %N\t", car(car(cell)), cdr(car(cell)));
        }
        OStream_printf(stream, "\n");
        // Removing the whole printed assignment, not just one minterm, is what keeps later lines
        // from repeating it, and it brings the loop closer to its end.
        BddEncHeld others(dd, bdd_not(dd, assignment.get()));
        rest.reset(bdd_and(dd, rest.get(), others.get()));
    }
}

// Turns f into an expression over vars and prints it, either whole or, with as_dag, as an
// expression followed by the definitions it refers to. start_at_column matters only when indented
// is set.
void BddEnc_print_bdd_wff(BddEnc_ptr self, bdd_ptr f, NodeList_ptr vars, bool as_dag, bool indented,
                          int start_at_column, OStream_ptr stream) {
    BrannocEnv_ptr env = bdd_enc_environment(self);
    node_ptr expr = BddEnc_bdd_to_wff(self, f, vars);
    FILE* out = OStream_get_stream(stream);
    hash_ptr info = nullptr;
    hash_ptr defines = nullptr;
    // Holds references to info and defines, so it sees the tables created after it. Without
    // as_dag, info stays null and there is nothing to release.
    struct DagData {
        BrannocEnv_ptr env;
        hash_ptr& info;
        hash_ptr& defines;
        ~DagData() {
            if (info != nullptr) {
                // Has to come before the two free_assoc calls, as it still needs both tables.
                Compile_destroy_dag_info(env, info, defines);
                free_assoc(info);
                free_assoc(defines);
            }
        }
    } dag{env, info, defines};
    if (as_dag) {
        info = new_assoc();
        defines = new_assoc();
        // The order matters: info is gathered from the expression first, the conversion then reads
        // it and is handed defines, and defines is written out last.
        Compile_make_dag_info(env, expr, info);
        expr = Compile_convert_to_dag(env, bdd_enc_symb_table(self), expr, info, defines);
    }
    if (indented) {
        print_node_indent_at(bdd_enc_env_value<MasterPrinter_ptr>(self, ENV_WFFPRINT_PRINTER), out,
                             expr, start_at_column);
    } else {
        print_node(bdd_enc_wff_printer(self), out, expr);
    }
    OStream_printf(stream, "\n");
    if (as_dag) {
        OStream_printf(stream, "\n");
        // The definitions go straight to the FILE underneath, so what was written through stream
        // is flushed first to keep the output in order.
        OStream_flush(stream);
        Compile_write_dag_defines(env, out, defines);
    }
}

// Prints the number of models and then at most one of the two details: print_models takes
// precedence over print_formula.
void BddEnc_print_formula_info(BddEnc_ptr self, node_ptr expr, bool print_models,
                               bool print_formula, OStream_ptr stream) {
    DDMgr_ptr dd = self->dd;
    BddEncHeld f(dd, BddEnc_expr_to_bdd(self, expr, nullptr));
    double models = BddEnc_get_minterms_of_bdd(self, f.get());
    // The power of two comes from a quotient of logarithms: 8 models print as 8 (2^3). For a
    // formula with no models the logarithm is minus infinity, and that is what the exponent shows.
    OStream_printf(stream, "formula models: %g (2^%g)\n", models, std::log(models) / std::log(2.0));
    if (print_models) {
        BddEnc_print_set_of_trans_models(self, f.get(), stream);
    } else if (print_formula) {
        StreamMgr_print_output(bdd_enc_streams(self), "\nFORMULA = \n");
        BddEncListHeld vars(NodeList_create());
        NodeList_ptr committed = BaseEnc_get_committed_layers(BASE_ENC(self));
        BoolEnc_ptr bool_enc = bdd_enc_bool_enc(self);
        for (ListIter_ptr iter = NodeList_get_first_iter(committed); !ListIter_is_end(iter);
             iter = ListIter_get_next(iter)) {
            auto layer = SYMB_LAYER(NodeList_get_elem_at(committed, iter));
            SymbLayerIter var_iter;
            for (SymbLayer_gen_iter(layer, &var_iter, STT_STATE_VAR | STT_FROZEN_VAR);
                 !SymbLayer_iter_is_end(layer, &var_iter); SymbLayer_iter_next(layer, &var_iter)) {
                node_ptr var = SymbLayer_iter_get_symbol(layer, &var_iter);
                // Bits are left out so that the formula is written over the variables they encode.
                // Inputs are not gathered, as the iterator asks for state and frozen variables
                // only.
                if (!BoolEnc_is_var_bit(bool_enc, var)) {
                    NodeList_append(vars.get(), var);
                }
            }
        }
        BddEnc_print_bdd_wff(self, f.get(), vars.get(), true, false, 0, stream);
    }
}

// The expression is the car of expr_cell. The encoding is taken from the environment, so it must
// be registered there before the call.
void BddEnc_print_formula(BrannocEnv_ptr env, node_ptr expr_cell, bool print_models,
                          bool print_formula) {
    auto self = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    node_ptr expr = car(expr_cell);
    // The type is checked before a BDD is built; an expression that is not boolean gets a message
    // and nothing else.
    SymbType_ptr type = TypeChecker_get_expression_type(self->type_checker, expr, nullptr);
    if (type == nullptr || !SymbType_is_boolean(type)) {
        StreamMgr_print_error(streams, "expression is not a predicate.\n");
        return;
    }
    const char* line = "######################################################################\n";
    StreamMgr_print_output(streams, "%s", line);
    BddEnc_print_formula_info(self, expr, print_models, print_formula,
                              StreamMgr_get_output_ostream(streams));
    StreamMgr_print_output(streams, "%s", line);
}

namespace {

// The signature that dd_dump_dot and dd_dump_davinci share, so that one function can prepare the
// arguments for both.
typedef int (*DumpFun)(DDMgr_ptr dd, int count, add_ptr* f, const char** input_names,
                       const char** output_names, FILE* file);

// Prepares the input names and the array of ADDs, then calls dump. output_names must have one
// entry per element of array. Returns 0 on success and 1 on failure.
int dump_addarray(BddEnc_ptr self, AddArray_ptr array, const char** output_names, FILE* file,
                  DumpFun dump) {
    int size = dd_get_size(self->dd);
    // Indexed by variable index, not by level. An index without a variable keeps a null name.
    std::vector<char*> names((size_t)size, nullptr);
    MasterPrinter_ptr printer = bdd_enc_wff_printer(self);
    for (int index = 0; index < size; ++index) {
        node_ptr name = BddEnc_has_var_at_index(self, index)
                            ? BddEnc_get_var_name_from_index(self, index)
                            : nullptr;
        if (name != nullptr) {
            names[(size_t)index] = sprint_node(printer, name);
        }
    }
    int count = AddArray_get_size(array);
    std::vector<add_ptr> adds((size_t)count);
    for (int i = 0; i < count; ++i) {
        // These pointers remain the array's; they are not freed here.
        adds[(size_t)i] = AddArray_get_n(array, i);
    }
    int result = dump(self->dd, count, adds.data(), (const char**)names.data(), output_names, file);
    // The strings from sprint_node belong to this function and are needed until dump has returned.
    for (char* name : names) {
        MMfree(name);
    }
    // The dumpers report success as 1, which is turned round here into the 0 that callers expect.
    return result == 1 ? 0 : 1;
}

} // namespace

int BddEnc_dump_addarray_dot(BddEnc_ptr self, AddArray_ptr array, const char** output_names,
                             FILE* file) {
    return dump_addarray(self, array, output_names, file, dd_dump_dot);
}

int BddEnc_dump_addarray_davinci(BddEnc_ptr self, AddArray_ptr array, const char** output_names,
                                 FILE* file) {
    return dump_addarray(self, array, output_names, file, dd_dump_davinci);
}

// Dumps the expression in the car of expr_cell and names the outputs after name. Returns 1 with a
// message if the type is refused, otherwise the result of the chosen dump.
int BddEnc_dump_expr(BddEnc_ptr self, node_ptr expr_cell, const char* name, int format,
                     FILE* file) {
    StreamMgr_ptr streams = bdd_enc_streams(self);
    // Flattened first, as both the type check and the conversion work on the flat expression.
    node_ptr flat = Compile_FlattenSexp(bdd_enc_symb_table(self), car(expr_cell), nullptr);
    SymbType_ptr type = TypeChecker_get_expression_type(self->type_checker, flat, nullptr);
    if (type == nullptr || SymbType_is_error(type)) {
        StreamMgr_print_error(streams, "Type of expression is not correct\n");
        return 1;
    }
    // These types are refused before the conversion to ADDs is tried.
    if (SymbType_is_real(type) || SymbType_is_continuous(type) || SymbType_is_string(type) ||
        SymbType_is_statement(type)) {
        StreamMgr_print_error(streams, "Type of expression is not supported\n");
        return 1;
    }
    BddEncArrayHeld array(self->dd, BddEnc_expr_to_addarray(self, flat, nullptr));
    int count = AddArray_get_size(array.get());
    std::vector<std::string> texts;
    if (count == 1) {
        texts.emplace_back(name);
    } else {
        // Several ADDs, as for a word, need separate labels: with name x and 3 elements they are
        // x[0], x[1] and x[2]. A count of 0 has no logarithm, so it is tested first.
        int width = count > 0 ? (int)std::log10((double)count) : 0;
        for (int i = 0; i < count; ++i) {
            char buffer[32];
            std::snprintf(buffer, sizeof(buffer), "[%0*d]", width, i);
            texts.push_back(std::string(name) + buffer);
        }
    }
    // Collected only once texts is complete: the pointers lead into its strings, and adding to the
    // vector could move them. For the same reason texts has to outlive the dump.
    std::vector<const char*> names;
    for (const std::string& text : texts) {
        names.push_back(text.c_str());
    }
    switch (format) {
    case BDD_ENC_DUMP_DOT:
        return BddEnc_dump_addarray_dot(self, array.get(), names.data(), file);
    case BDD_ENC_DUMP_DAVINCI:
        return BddEnc_dump_addarray_davinci(self, array.get(), names.data(), file);
    default:
        ErrorMgr_internal_error(bdd_enc_errors(self), "Unknown format");
    }
}

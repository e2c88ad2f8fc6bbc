/*
 * Turns what the solver found back into expressions, BDDs and traces. One path enumerates the
 * models projected on chosen atoms: the solver calls back once per model, and the callback hands
 * the literals to the user or adds them as a cube to a growing disjunction. The other path reads
 * the current model variable by variable, rebuilding from their bits the variables that have no
 * term of their own, and forms single values, assignments or whole traces. This second path needs
 * a satisfiable solve just before it, with no change to the assertions in between.
 */
#include "addons/src/addons/zentrov/models/zent_models.h"

#include "addons/src/addons/zentrov/enc/ZentEnc_private.h"
#include "addons/src/addons/zentrov/enc/zent_compat.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbCache.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/dd/dd.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BitValues.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/set/set.h"
#include "core/trace/TraceMgr.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/node_list.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"
#include "core/wff/expr_mgr.h"

#include <string>
#include <vector>

namespace {

// Path text for error messages. The messages that use it with a number also carry a fixed function
// name, so moving the code does not change their wording.
const char* const SOURCE = "addons/src/addons/zentrov/models/models";

ErrorMgr_ptr errors_of(ZentEnc_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(self), ENV_ERROR_MANAGER);
}

ExprMgr_ptr exprs_of(ZentEnc_ptr self) {
    return (ExprMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(self), ENV_EXPR_MANAGER);
}

// The solver's all-SAT over the atoms; a refused enumeration is a library error.
int run_all_sat(ZentEnc_ptr self, std::vector<zent_term>& atoms, zent_all_sat_model_callback func,
                void* data) {
    int result =
        zent_all_sat(self->env, atoms.empty() ? nullptr : atoms.data(), atoms.size(), func, data);
    if (result == -1) {
        // An enumeration stopped at the deadline is no projection: it ends as an interruption.
        ZentEnc_interrupt_when_out_of_time(self);
        const char* message = zent_last_error_message(self->env);
        ErrorMgr_internal_error(errors_of(self), "all-SAT enumeration failed: %s",
                                message != nullptr ? message : "");
    }
    return result;
}

// Carries the user's callback through the solver's untyped data pointer. It lives on the stack of
// all_sat, which is enough because the enumeration ends before that function returns.
struct AllSatData {
    ZentEnc_ptr self;
    bool timed;
    Zent_all_sat_callback callback;
    void* user_data;
};

int all_sat_model(zent_term* model, int size, void* data) {
    auto d = (AllSatData*)data;
    NodeList_ptr literals = NodeList_create();
    // The array is walked backwards while the list grows at its end, so the order is reversed: a
    // model a, !b, c reaches the callback as c, !b, a.
    for (int i = size - 1; i >= 0; --i) {
        node_ptr literal = d->timed ? ZentEnc_term_to_timed_expr(d->self, model[i])
                                    : ZentEnc_term_to_untimed_expr_optimized(d->self, model[i]);
        NodeList_append(literals, literal);
    }
    // The callback's answer goes back to the solver and decides whether the enumeration continues.
    // The list is destroyed right afterwards, so a callback that wants to keep it must copy it.
    int go_on = d->callback(literals, d->user_data);
    NodeList_destroy(literals);
    return go_on;
}

int all_sat(ZentEnc_ptr self, Set_t important, bool timed, Zent_all_sat_callback callback,
            void* user_data) {
    std::vector<zent_term> atoms;
    for (Set_Iterator_t it = Set_GetFirstIter(important); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        atoms.push_back(ZentEnc_expr_to_term(self, (node_ptr)Set_GetMember(important, it)));
    }
    AllSatData data{self, timed, callback, user_data};
    return run_all_sat(self, atoms, all_sat_model, &data);
}

// The variable and time of a model literal's atom.
void literal_var(ZentEnc_ptr self, zent_term literal, node_ptr* var, int* time, bool* negated) {
    zent_term atom = literal;
    *negated = zent_term_is_not(self->env, literal) != 0;
    if (*negated) {
        atom = zent_term_get_arg(literal, 0);
    }
    ZentEnc_timed_var_from_term(self, atom, var, time);
    if (*var == nullptr) {
        ErrorMgr_internal_error(errors_of(self), "%s: a model literal is not an encoder variable",
                                SOURCE);
    }
}

struct ExprCollect {
    ZentEnc_ptr self;
    node_ptr result;
};

// Adds one model to the result as a conjunction. Neighbouring literals of the same time are
// gathered untimed and given their time together. For x at 0, !y at 0, z at 1 the backward walk
// first closes the group z at 1, then the group x & !y at 0, and the cube is their conjunction.
// Literals of one time that are not neighbours just form several groups.
int collect_expr(zent_term* model, int size, void* data) {
    auto c = (ExprCollect*)data;
    ExprMgr_ptr exprs = exprs_of(c->self);
    node_ptr cube = nullptr;
    node_ptr group = nullptr;
    int group_time = 0;
    auto close_group = [&]() {
        if (group != nullptr) {
            node_ptr timed = ZentEnc_expr_to_timed_expr(c->self, group, group_time);
            cube = cube == nullptr ? timed : ExprMgr_and(exprs, timed, cube);
        }
    };
    for (int i = size - 1; i >= 0; --i) {
        node_ptr var;
        int time;
        bool negated;
        literal_var(c->self, model[i], &var, &time, &negated);
        node_ptr value = negated ? ExprMgr_not(exprs, var) : var;
        // The open group has to be closed before group_time is overwritten below, because
        // close_group reads the old time from it.
        if (group != nullptr && time != group_time) {
            close_group();
            group = nullptr;
        }
        group_time = time;
        group = group == nullptr ? value : ExprMgr_and(exprs, value, group);
    }
    close_group();
    // A model without literals puts no condition on the variables, so its cube is TRUE.
    if (cube == nullptr) {
        cube = ExprMgr_true(exprs);
    }
    c->result = ExprMgr_or(exprs, cube, c->result);
    // A nonzero answer asks the solver for the next model, so that all of them are collected.
    return 1;
}

struct BddCollect {
    ZentEnc_ptr self;
    bdd_ptr result;
};

// The same disjunction as a BDD. Each operation gives a new reference, so the operands are freed
// as soon as the combined BDD exists, and one reference is left in c->result after each model.
int collect_bdd(zent_term* model, int size, void* data) {
    auto c = (BddCollect*)data;
    ExprMgr_ptr exprs = exprs_of(c->self);
    DDMgr_ptr dd = BddEnc_get_dd_manager(c->self->bdd_enc);
    bdd_ptr cube = bdd_true(dd);
    for (int i = size - 1; i >= 0; --i) {
        node_ptr var;
        int time;
        bool negated;
        literal_var(c->self, model[i], &var, &time, &negated);
        // The literal at time 1 is written over the next variable, so that x at 0 and x at 1 stay
        // apart in the BDD.
        if (time == 1) {
            var = ExprMgr_next(exprs, var, zent_enc_symb_table(c->self));
        }
        bdd_ptr b = BddEnc_expr_to_bdd(c->self->bdd_enc, var, nullptr);
        if (negated) {
            bdd_ptr n = bdd_not(dd, b);
            bdd_free(dd, b);
            b = n;
        }
        bdd_ptr conj = bdd_and(dd, cube, b);
        bdd_free(dd, cube);
        bdd_free(dd, b);
        cube = conj;
    }
    // The new disjunction is built before the old result is freed, since it is one of the
    // operands.
    bdd_ptr disj = bdd_or(dd, c->result, cube);
    bdd_free(dd, cube);
    bdd_free(dd, c->result);
    c->result = disj;
    return 1;
}

bool is_word_var(ZentEnc_ptr self, node_ptr var) {
    SymbTable_ptr st = zent_enc_symb_table(self);
    // The symbol test comes first, so the type is asked for declared variables alone and any other
    // name counts as not being a word.
    return SymbTable_is_symbol_var(st, var) && SymbType_is_word(SymbTable_get_var_type(st, var));
}

// The encodable non-word variables of the list at times 0 to max_time, variable by variable.
std::vector<zent_term> important_atoms(ZentEnc_ptr self, NodeList_ptr vars, int max_time) {
    std::vector<zent_term> atoms;
    if (vars == nullptr || NodeList_get_length(vars) == 0) {
        return atoms;
    }
    NodeList_ptr encodable = ZentEnc_get_encodable_vars(self, vars);
    for (ListIter_ptr it = NodeList_get_first_iter(encodable); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr var = NodeList_get_elem_at(encodable, it);
        // Atoms of the enumeration have to be Boolean, so a variable held as a single word term
        // takes no part in the projection.
        if (is_word_var(self, var)) {
            continue;
        }
        for (int t = 0; t <= max_time; ++t) {
            atoms.push_back(ZentEnc_term_from_timed_var(self, var, t));
        }
    }
    NodeList_destroy(encodable);
    return atoms;
}

bdd_ptr collect_bdd_over(ZentEnc_ptr self, std::vector<zent_term>& atoms) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(self->bdd_enc);
    BddCollect data{self, bdd_false(dd)};
    int result = run_all_sat(self, atoms, collect_bdd, &data);
    // With -2 the models put no restriction on the atoms, so whatever was collected is released
    // and TRUE takes its place.
    if (result == -2) {
        bdd_free(dd, data.result);
        data.result = bdd_true(dd);
    }
    return data.result;
}

// Copies the text and gives the solver's buffer back at once, so callers have nothing to free on
// their error paths. A null text becomes an empty string.
std::string take_zent_text(char* text) {
    std::string result = text != nullptr ? text : "";
    zent_free(text);
    return result;
}

// The value of one variable from its model term (null when the solver has none).
node_ptr zent_model_extract_var_assign(ZentEnc_ptr self, node_ptr var, SymbType_ptr type,
                                       zent_term value) {
    BrannocEnv_ptr lib = zent_enc_lib_env(self);
    ExprMgr_ptr exprs = exprs_of(self);
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(lib, ENV_NODE_MGR);
    auto strings = (UStringMgr_ptr)BrannocEnv_get_value(lib, ENV_STRING_MGR);
    bool present = !ZENT_ERROR_TERM(value);
    if (SymbType_is_boolean(type)) {
        if (!present) {
            return ExprMgr_false(exprs);
        }
        if (zent_term_is_true(self->env, value)) {
            return ExprMgr_true(exprs);
        }
        if (zent_term_is_false(self->env, value)) {
            return ExprMgr_false(exprs);
        }
        // A Boolean may be represented by a number: 0 is FALSE and any other integer TRUE.
        if (zent_term_is_number(self->env, value)) {
            std::string text = take_zent_text(zent_term_repr(value));
            char* end = nullptr;
            long number = strtol(text.c_str(), &end, 10);
            // The whole text must be one integer. "1/2" stops the conversion at the slash and is
            // refused, as is an empty text.
            if (text.empty() || *end != '\0') {
                ErrorMgr_internal_error(errors_of(self), "Unexpected error in model conversion");
            }
            return number != 0 ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
        }
        ErrorMgr_internal_error(errors_of(self), "%s:%d:%s: unexpected Boolean model value", SOURCE,
                                766, "zent_model_extract_var_assign");
    }
    // Enumerations are put together from Boolean bits by bits_value, so one that arrives here
    // whole did not come through value_at or the trace filling.
    if (SymbType_is_enum(type)) {
        ErrorMgr_internal_error(errors_of(self), "%s:%d:%s: enumeration read as a whole", SOURCE,
                                738, "zent_model_extract_var_assign");
    }
    if (SymbType_is_integer(type)) {
        return present ? ZentEnc_term_to_timed_expr(self, value) : ExprMgr_number(exprs, 0);
    }
    if (SymbType_is_real(type) || SymbType_is_continuous(type)) {
        if (present) {
            return ZentEnc_term_to_timed_expr(self, value);
        }
        return NodeMgr_find_node(nodes, NUMBER_REAL,
                                 (node_ptr)UStringMgr_find_string(strings, "0.0"), nullptr);
    }
    if (SymbType_is_word(type)) {
        bool is_signed = SymbType_is_signed_word(type);
        // The node kind carries the sign, as the word number is built the same way for signed and
        // unsigned types.
        int kind = is_signed ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD;
        auto words = (WordNumberMgr_ptr)BrannocEnv_get_value(lib, ENV_WORD_NUMBER_MGR);
        if (!present) {
            WordNumber_ptr zero =
                WordNumberMgr_integer_to_word_number(words, 0, SymbType_get_word_width(type));
            return NodeMgr_find_node(nodes, kind, (node_ptr)zero, nullptr);
        }
        std::string text = take_zent_text(zent_term_repr(value));
        // A text such as "5_8" becomes the 8-bit word with value 5. Null means that the text did
        // not have this form.
        WordNumber_ptr w = zent_term_repr_bv(lib, text.c_str());
        if (w == nullptr) {
            ErrorMgr_internal_error(errors_of(self), "failed conversion from term: %s",
                                    text.c_str());
        }
        return NodeMgr_find_node(nodes, kind, (node_ptr)w, nullptr);
    }
    if (SymbType_is_wordarray(type) || SymbType_is_intarray(type)) {
        if (!present) {
            char* name =
                sprint_node((MasterPrinter_ptr)BrannocEnv_get_value(lib, ENV_WFF_PRINTER), var);
            // The printed name is copied and its buffer freed first, because the error call does
            // not come back.
            std::string printed = name != nullptr ? name : "";
            free(name);
            ErrorMgr_internal_error(errors_of(self), "no model value for the array variable %s",
                                    printed.c_str());
        }
        return ZentEnc_term_to_timed_expr(self, value);
    }
    ErrorMgr_internal_error(errors_of(self), "%s:%d:%s: unexpected variable type", SOURCE, 839,
                            "zent_model_extract_var_assign");
}

// The model value of the variable's own term at the time; prints the solver's error when it is
// missing.
node_ptr own_term_value(ZentEnc_ptr self, node_ptr var, int time, bool report_missing) {
    SymbTable_ptr st = zent_enc_symb_table(self);
    zent_term term = ZentEnc_term_from_timed_var(self, var, time);
    zent_term value = zent_error_term;
    // Without a term there is nothing to ask the solver, so the value stays the error term and the
    // conversion picks its default. Reporting only prints: the returned value is the same with or
    // without it.
    if (!ZENT_ERROR_TERM(term)) {
        value = zent_get_model_value(self->env, term);
    }
    if (report_missing && (ZENT_ERROR_TERM(term) || ZENT_ERROR_TERM(value))) {
        auto streams =
            (StreamMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(self), ENV_STREAM_MANAGER);
        zent_print_last_error(StreamMgr_get_error_stream(streams), self->env);
    }
    return zent_model_extract_var_assign(self, var, SymbTable_get_var_type(st, var), value);
}

// The value of a scalar variable rebuilt from the model values of its bits.
node_ptr bits_value(ZentEnc_ptr self, BitValues_ptr values, int time, bool report_missing) {
    // The same object serves one time after another, so the bits of the previous time must be
    // cleared first.
    BitValues_reset(values);
    NodeList_ptr bits = BitValues_get_bits(values);
    for (ListIter_ptr it = NodeList_get_first_iter(bits); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr bit = NodeList_get_elem_at(bits, it);
        // Each bit is read as a Boolean variable of its own and stored at its index in the
        // encoding. A bit missing from the model counts as FALSE, so a full set of bits is always
        // decoded.
        BitValues_set_from_expr(values, BoolEnc_get_index_from_bit(self->bool_enc, bit),
                                own_term_value(self, bit, time, report_missing));
    }
    return BoolEnc_get_value_from_var_bits(self->bool_enc, values);
}

// True for enumerations, and for words when the encoder has no native words. Booleans, integers,
// reals and native words have a term of their own and are read directly.
bool rebuilt_from_bits(ZentEnc_ptr self, node_ptr var) {
    SymbTable_ptr st = zent_enc_symb_table(self);
    SymbType_ptr type = SymbTable_get_var_type(st, var);
    bool finite = SymbType_is_enum(type) || SymbType_is_word(type);
    return finite && !SymbType_is_boolean(type) &&
           !(SymbType_is_word(type) && self->native_word_support);
}

// Makes and destroys the bit storage for a single reading. The trace filling keeps its storage
// over all times instead.
node_ptr value_at(ZentEnc_ptr self, node_ptr var, int time) {
    if (!rebuilt_from_bits(self, var)) {
        return own_term_value(self, var, time, false);
    }
    BitValues_ptr values = BitValues_create(self->bool_enc, var);
    node_ptr value = bits_value(self, values, time, false);
    BitValues_destroy(values);
    return value;
}

} // namespace

// Literals reach the callback with their times. The untimed form below differs in the conversion
// of the literals alone, so x at 0 and x at 1 can no longer be told apart there.
int Zent_timed_all_sat(ZentEnc_ptr self, Set_t important, Zent_all_sat_callback callback,
                       void* user_data) {
    return all_sat(self, important, true, callback, user_data);
}

int Zent_untimed_all_sat(ZentEnc_ptr self, Set_t important, Zent_all_sat_callback callback,
                         void* user_data) {
    return all_sat(self, important, false, callback, user_data);
}

// A max_time of -1 stands for the largest time the encoder has at the moment of the call.
node_ptr Zent_get_all_models_as_expr(ZentEnc_ptr self, NodeList_ptr vars, int max_time) {
    if (max_time == -1) {
        max_time = ZentEnc_get_max_time(self);
    }
    std::vector<zent_term> atoms = important_atoms(self, vars, max_time);
    // FALSE is the neutral start of a disjunction, to which collect_expr adds one cube per model.
    ExprCollect data{self, ExprMgr_false(exprs_of(self))};
    run_all_sat(self, atoms, collect_expr, &data);
    return data.result;
}

bdd_ptr Zent_get_all_models_as_bdd(ZentEnc_ptr self, NodeList_ptr vars, int max_time) {
    if (max_time == -1) {
        max_time = ZentEnc_get_max_time(self);
    }
    // The variables must exist at every time asked for before important_atoms fetches their terms.
    ZentEnc_allocates_vars_upto_time(self, max_time);
    std::vector<zent_term> atoms = important_atoms(self, vars, max_time);
    bdd_ptr result = collect_bdd_over(self, atoms);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(self), ENV_STREAM_MANAGER);
    FILE* out = StreamMgr_get_output_stream(streams);
    const std::string stars(59, '*');
    fprintf(out, "\n%s\n", stars.c_str());
    // The minterms go between two lines of 59 stars. Printing leaves the BDD as it is, and its
    // reference passes to the caller, who has to free it.
    dd_printminterm(BddEnc_get_dd_manager(self->bdd_enc), result);
    fprintf(out, "%s\n", stars.c_str());
    return result;
}

// Here each element brings its own time instead of sharing a range: next(x) is x at 1, a timed
// variable keeps its time, and a plain variable is taken at 0. A null list gives no atoms.
bdd_ptr Zent_get_all_models_as_bdd_timed_var_list(ZentEnc_ptr self, NodeList_ptr vars) {
    ExprMgr_ptr exprs = exprs_of(self);
    SymbTable_ptr st = zent_enc_symb_table(self);
    std::vector<zent_term> atoms;
    if (vars != nullptr) {
        for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            node_ptr elem = NodeList_get_elem_at(vars, it);
            node_ptr var = nullptr;
            int time = 0;
            if (node_get_type(elem) == NEXT) {
                var = car(elem);
                time = 1;
            } else if (node_get_type(elem) == ATTIME) {
                var = ExprMgr_attime_get_untimed(exprs, elem);
                time = ExprMgr_attime_get_time(exprs, elem);
            } else if (SymbTable_is_symbol_var(st, elem)) {
                var = elem;
            } else {
                ErrorMgr_rpterr(errors_of(self), "Unknown variable type found in passed list");
            }
            // The times differ from element to element, so allocation is done for each one, before
            // its terms are fetched.
            ZentEnc_allocates_vars_upto_time(self, time);
            NodeList_ptr one = NodeList_create_from_element(var);
            NodeList_ptr encodable = ZentEnc_get_encodable_vars(self, one);
            for (ListIter_ptr e = NodeList_get_first_iter(encodable); !ListIter_is_end(e);
                 e = ListIter_get_next(e)) {
                node_ptr v = NodeList_get_elem_at(encodable, e);
                if (!is_word_var(self, v)) {
                    atoms.push_back(ZentEnc_term_from_timed_var(self, v, time));
                }
            }
            NodeList_destroy(encodable);
            NodeList_destroy(one);
        }
    }
    return collect_bdd_over(self, atoms);
}

node_ptr Zent_get_timed_var_value(ZentEnc_ptr self, node_ptr var, int time) {
    if (node_get_type(var) == NEXT) {
        // Every next adds one to the time: next(next(x)) asked at 3 is x at 5.
        return Zent_get_timed_var_value(self, car(var), time + 1);
    }
    return value_at(self, var, time);
}

// Builds the conjunction of variable = value, reading plain variables at time 0 and next ones at
// time 1. If x is 0 and then 1, the list x, next(x) gives next(x) = 1 & x = 0.
node_ptr _Zent_get_assign(ZentEnc_ptr self, NodeList_ptr vars) {
    ExprMgr_ptr exprs = exprs_of(self);
    SymbTable_ptr st = zent_enc_symb_table(self);
    node_ptr result = ExprMgr_true(exprs);
    for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr elem = NodeList_get_elem_at(vars, it);
        bool is_next = node_get_type(elem) == NEXT;
        node_ptr var = is_next ? car(elem) : elem;
        node_ptr value = value_at(self, var, is_next ? 1 : 0);
        node_ptr lhs = is_next ? ExprMgr_next(exprs, var, st) : var;
        result = ExprMgr_and(exprs, ExprMgr_equal(exprs, lhs, value, st), result);
    }
    return result;
}

// Adds k steps to the trace and writes the model's values at times 0 to k into it. The trace must
// hold just its first step on entry, since step i is taken to stand for time i. The same trace is
// returned.
Trace_ptr Zent_fill_trace_from_zent_model(ZentEnc_ptr self, int k, Trace_ptr trace) {
    TraceEntryPoints& traces = EntryPoints_trace();
    SymbTable_ptr st = zent_enc_symb_table(self);
    if (k < 0) {
        ErrorMgr_internal_error(errors_of(self),
                                "%s:%d:%s: Negative counter-example length not allowed (%d)",
                                SOURCE, 373, "Zent_fill_trace_from_zent_model", k);
    }
    std::vector<node_ptr> vars;
    NodeList_ptr symbols = ENTRY_POINT(traces, Trace_get_symbols)(trace);
    for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr symbol = NodeList_get_elem_at(symbols, it);
        // Symbols that are not variables have no value in the model and are passed over.
        if (SymbTable_is_symbol_var(st, symbol)) {
            vars.push_back(symbol);
        }
    }
    if (ZentEnc_get_max_time(self) < k) {
        ZentEnc_allocates_vars_upto_time(self, k);
    }
    std::vector<TraceIter> steps;
    steps.push_back(ENTRY_POINT(traces, Trace_first_iter)(trace));
    for (int i = 1; i <= k; ++i) {
        steps.push_back(ENTRY_POINT(traces, Trace_append_step)(trace));
    }
    // One storage per variable is enough for all times, as bits_value clears it before each use.
    // Null marks a variable with a term of its own.
    std::vector<BitValues_ptr> bit_values(vars.size(), nullptr);
    for (size_t v = 0; v < vars.size(); ++v) {
        if (rebuilt_from_bits(self, vars[v])) {
            bit_values[v] = BitValues_create(self->bool_enc, vars[v]);
        }
    }
    for (int i = 0; i <= k; ++i) {
        for (size_t v = 0; v < vars.size(); ++v) {
            node_ptr var = vars[v];
            node_ptr value;
            if (bit_values[v] != nullptr) {
                // A bit variable is skipped in the branch after this one, because its value is
                // already part of the variable it encodes.
                value = bits_value(self, bit_values[v], i, true);
            } else if (BoolEnc_is_var_bit(self->bool_enc, var)) {
                continue;
            } else {
                value = own_term_value(self, var, i, true);
            }
            // Inputs belong to the transition that enters a step, so the input at time i is stored
            // in step i + 1. With k = 2, the inputs at 0 and 1 go to steps 1 and 2, and the one at
            // 2 is not stored because no transition follows.
            if (SymbTable_is_symbol_input_var(st, var)) {
                if (i < k) {
                    ENTRY_POINT(traces, Trace_step_put_value)(trace, steps[i + 1], var, value);
                }
            } else {
                ENTRY_POINT(traces, Trace_step_put_value)(trace, steps[i], var, value);
            }
        }
    }
    for (BitValues_ptr values : bit_values) {
        if (values != nullptr) {
            BitValues_destroy(values);
        }
    }
    return trace;
}

Trace_ptr Zent_create_trace_from_zent_model(ZentEnc_ptr self, NodeList_ptr symbols, int type,
                                            const char* description, int k) {
    Trace_ptr trace = ENTRY_POINT(EntryPoints_trace(), Trace_create)(
        zent_enc_symb_table(self), description, (TraceType)type, symbols, false);
    return Zent_fill_trace_from_zent_model(self, k, trace);
}

// Collects the state and frozen variables of the layers committed to the encoder, builds the trace
// for them from the current model and shows it with the default plugin. Input variables are not
// put on the list.
Trace_ptr Zent_models_create_and_print_trace(ZentEnc_ptr self, int k) {
    TraceEntryPoints& traces = EntryPoints_trace();
    BrannocEnv_ptr lib = zent_enc_lib_env(self);
    SymbTable_ptr st = zent_enc_symb_table(self);
    auto mgr = (TraceMgr_ptr)BrannocEnv_get_value(lib, ENV_TRACE_MGR);
    NodeList_ptr vars = NodeList_create();
    array_t* layers = BaseEnc_get_committed_layer_names(BASE_ENC(self));
    for (int i = 0; i < array_n(layers); ++i) {
        const char* name = array_fetch(const char*, layers, i);
        SymbLayer_ptr layer = SymbTable_get_layer(st, name);
        SymbLayerIter iter;
        for (SymbLayer_gen_iter(layer, &iter, STT_STATE_VAR | STT_FROZEN_VAR);
             !SymbLayer_iter_is_end(layer, &iter); SymbLayer_iter_next(layer, &iter)) {
            NodeList_append(vars, SymbLayer_iter_get_symbol(layer, &iter));
        }
        // The test keeps a layer from being registered again when a second counterexample is
        // printed.
        if (!ENTRY_POINT(traces, TraceMgr_is_layer_registered)(mgr, name)) {
            TraceMgr_register_layer(mgr, name);
        }
    }
    Trace_ptr trace =
        Zent_create_trace_from_zent_model(self, vars, 0, "ZENT BMC Counterexample", k);
    NodeList_destroy(vars);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(lib, ENV_STREAM_MANAGER);
    fprintf(StreamMgr_get_output_stream(streams),
            "-- as demonstrated by the following execution sequence\n");
    // Registration comes first because the plugin finds the trace by the index that it returns.
    int index = ENTRY_POINT(traces, TraceMgr_register_trace)(mgr, trace);
    ENTRY_POINT(traces, TraceMgr_execute_plugin)
    (mgr, nullptr, ENTRY_POINT(traces, TraceMgr_get_default_plugin)(mgr), index);
    return trace;
}

/*
 * Analyses expression trees for quantifier elimination and keeps the named timers that measure it.
 * The public qe_ functions fetch the symbol table from the environment and pass it to the walkers
 * of the anonymous namespace, which tell formulas from terms and collect variables into sets that
 * the caller then owns. Timers, lap timers and snapshot lists live in the environment as untyped
 * values under names the caller picks, so a name must be initialised before use, serve one kind of
 * object only and be quit at the end. The benchmark command runs a caller's printer on the output
 * stream and, on request, on a file.
 */
#include "addons/src/addons/qe/qe_utils.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/node_types.h"
#include "core/opt/opt.h"
#include "core/set/set.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/node_list.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/timer_bench.h"
#include "core/utils/utils.h"
#include "core/wff/expr_mgr.h"
#include "quarl/util.h"

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

SymbTable_ptr symb_table(BrannocEnv_ptr env) {
    return (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
}

// Has to list the same node types as is_leaf: visit_leaves asks here about the leaves it finds,
// and a type missing here ends in the fatal error. Next, timed, array and bit leaves count as
// variables without a lookup. Plain and dotted names can stand for something else, such as a
// define, so the symbol table decides.
bool leaf_is_variable(SymbTable_ptr st, node_ptr leaf) {
    switch (node_get_type(leaf)) {
    case ATTIME:
    case ARRAY:
    case NEXT:
    case BIT:
        return true;
    case ATOM:
    case DOT:
        return SymbTable_is_symbol_var(st, leaf);
    case FALSE:
    case TRUE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        return false;
    default:
        error_unreachable_code();
    }
}

// The walk stops at these nodes and does not look below them. So next(x) is reported whole, as one
// leaf, and the x inside it is not reported again.
bool is_leaf(node_ptr n) {
    switch (node_get_type(n)) {
    case ATTIME:
    case ARRAY:
    case FALSE:
    case TRUE:
    case ATOM:
    case NUMBER:
    case NEXT:
    case DOT:
    case BIT:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        return true;
    default:
        return false;
    }
}

// Calls the visitor with every variable leaf, once per occurrence, in walk order (left before
// right). With an explicit stack, so that long chains do not recurse deeply; the tail of a case
// chain is skipped when it is the failure.
void visit_leaves(SymbTable_ptr st, node_ptr n, QeVariableVisitor visitor, void* data) {
    struct Pending {
        node_ptr node;
        // Set on the right child of a CASE node, the one place where a FAILURE is dropped.
        // Anywhere else a FAILURE is walked like an operator.
        bool case_tail;
    };
    std::vector<Pending> todo{{n, false}};
    while (!todo.empty()) {
        Pending p = todo.back();
        todo.pop_back();
        node_ptr m = p.node;
        // Null children are filtered here and not where they are pushed, which also turns a null
        // root into a walk without visits.
        if (m == nullptr || (p.case_tail && node_get_type(m) == FAILURE)) {
            continue;
        }
        if (is_leaf(m)) {
            if (leaf_is_variable(st, m)) {
                visitor(data, m);
            }
            continue;
        }
        bool is_case = node_get_type(m) == CASE;
        // The stack is last in, first out, so the right child goes in first: for a & b, b is
        // pushed, then a, and a is popped and visited before b.
        todo.push_back({cdr(m), is_case});
        todo.push_back({car(m), false});
    }
}

// Visitor for visit_leaves. The data argument points at the caller's set handle, which is written
// back because adding a member can yield a different handle.
void add_to_set(void* data, node_ptr leaf) {
    auto set = (Set_t*)data;
    *set = Set_AddMember(*set, (Set_Element_t)leaf);
}

// Repeated leaves collapse in the set, so x + x gives {x}. The caller has to release the result.
Set_t variable_leaves(SymbTable_ptr st, node_ptr n) {
    Set_t set = Set_MakeEmpty();
    visit_leaves(st, n, add_to_set, &set);
    return set;
}

// The variables of a quantifier's list: a variable, or pairs of lists.
void quantified_vars(node_ptr list, std::vector<node_ptr>& out) {
    // A null list or tail adds nothing, so single variables, nested pairs and null-terminated
    // chains all work: ((x . y) . z) gives x, y, z.
    if (list == nullptr) {
        return;
    }
    if (node_get_type(list) == CONS) {
        quantified_vars(car(list), out);
        quantified_vars(cdr(list), out);
        return;
    }
    out.push_back(list);
}

// Judges by the top operator whether an expression is Boolean; it does no type checking of the
// operands. free_variables and quantifier_free ask it about the left side of an equality, to
// choose between descending into two formulas and treating both sides as terms.
bool is_formula(BrannocEnv_ptr env, SymbTable_ptr st, node_ptr n) {
    // These wrappers do not change whether the expression under them is Boolean, so they are
    // peeled off first, however they are nested.
    while (n != nullptr && (node_get_type(n) == ATTIME || node_get_type(n) == NEXT ||
                            node_get_type(n) == SMALLINIT)) {
        n = car(n);
    }
    if (n == nullptr) {
        return false;
    }
    switch (node_get_type(n)) {
    case EQDEF:
    case FALSE:
    case TRUE:
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case NOT:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN:
    case CAST_BOOL:
    case EXISTS:
        return true;
    case CASE:
        // The first branch speaks for the whole chain. car(n) pairs a condition with its value, so
        // for a case whose first branch is c : x < 3 the answer comes from x < 3, and later
        // branches are not looked at.
        return is_formula(env, st, cdr(car(n)));
    case FAILURE:
        return true;
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT:
        if (SymbTable_is_symbol_bool_var(st, n)) {
            return true;
        }
        // A define is as Boolean as its body. The body may name another define, which the
        // recursion follows in the same way.
        if (SymbTable_is_symbol_define(st, n)) {
            return is_formula(env, st, SymbTable_get_define_body(st, n));
        }
        return false;
    default:
        return false;
    }
}

// Adds to the set the variables of n that no quantifier inside n binds. The handle behind out is
// replaced along the way, so callers must read it back and keep no older copy. n must be a
// non-null formula: an operator not listed here, an arithmetic one for example, is fatal.
void free_variables(BrannocEnv_ptr env, SymbTable_ptr st, node_ptr n, Set_t* out) {
    switch (node_get_type(n)) {
    case EQDEF:
    case EQUAL:
    case NOTEQUAL:
        // With terms on the sides, as in x = y + 1, the variable leaves of both are taken, here
        // {x, y}; descending would hit the fatal default at the sum. With formulas, as in (a & b)
        // = c, each side can hold its own quantifier and is descended into. Testing the left side
        // alone relies on both sides being of the same kind.
        if (!is_formula(env, st, car(n))) {
            Set_t a = variable_leaves(st, car(n));
            Set_t b = variable_leaves(st, cdr(n));
            *out = Set_Union(Set_Union(*out, a), b);
            // The unions only replaced the handle behind out; the two operand sets still belong to
            // this call.
            Set_ReleaseSet(a);
            Set_ReleaseSet(b);
            return;
        }
        free_variables(env, st, car(n), out);
        free_variables(env, st, cdr(n), out);
        return;
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
        free_variables(env, st, car(n), out);
        free_variables(env, st, cdr(n), out);
        return;
    case NOT:
        free_variables(env, st, car(n), out);
        return;
    case FALSE:
    case TRUE:
    case FAILURE:
        return;
    case CASE:
        free_variables(env, st, car(car(n)), out);
        free_variables(env, st, cdr(car(n)), out);
        free_variables(env, st, cdr(n), out);
        return;
    case ATOM:
        // A name that is no variable, such as a define, adds nothing, and its body is not
        // searched.
        if (SymbTable_is_symbol_var(st, n)) {
            *out = Set_AddMember(*out, (Set_Element_t)n);
        }
        return;
    // Added whole and without a lookup, so x and next(x) end up as two different members.
    case ARRAY:
    case NEXT:
    case DOT:
    case BIT:
        *out = Set_AddMember(*out, (Set_Element_t)n);
        return;
    case LT:
    case GT:
    case LE:
    case GE: {
        Set_t a = variable_leaves(st, car(n));
        Set_t b = variable_leaves(st, cdr(n));
        *out = Set_Union(Set_Union(*out, a), b);
        Set_ReleaseSet(a);
        Set_ReleaseSet(b);
        return;
    }
    case SETIN:
    case CAST_BOOL: {
        Set_t a = variable_leaves(st, car(n));
        *out = Set_Union(*out, a);
        Set_ReleaseSet(a);
        return;
    }
    case EXISTS: {
        // The body gets a set of its own, because removing the bound variables from the shared one
        // would also lose free occurrences outside the quantifier. For x | exists x. (x & y), the
        // outer set holds {x}, the body's {x, y} shrinks to {y}, and the union is {x, y}.
        Set_t body = Set_MakeEmpty();
        free_variables(env, st, cdr(n), &body);
        std::vector<node_ptr> vars;
        quantified_vars(car(n), vars);
        for (node_ptr v : vars) {
            body = Set_RemoveMember(body, (Set_Element_t)v);
        }
        *out = Set_Union(*out, body);
        Set_ReleaseSet(body);
        return;
    }
    default:
        error_unreachable_code();
    }
}

// Looks for an EXISTS through the Boolean structure only. Comparisons, memberships and casts are
// answered without looking at their operands, and names without opening their defines. The formula
// must not be null.
bool quantifier_free(BrannocEnv_ptr env, SymbTable_ptr st, node_ptr n) {
    while (node_get_type(n) == ATTIME || node_get_type(n) == NOT || node_get_type(n) == NEXT ||
           node_get_type(n) == SMALLINIT) {
        n = car(n);
    }
    switch (node_get_type(n)) {
    case ARRAY:
    case FALSE:
    case TRUE:
    case ATOM:
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN:
    case DOT:
    case BIT:
    case CAST_BOOL:
    case FAILURE:
        return true;
    case EQDEF:
    case EQUAL:
    case NOTEQUAL:
        if (!is_formula(env, st, car(n))) {
            return true;
        }
        return quantifier_free(env, st, car(n)) && quantifier_free(env, st, cdr(n));
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
        return quantifier_free(env, st, car(n)) && quantifier_free(env, st, cdr(n));
    case CASE:
        return quantifier_free(env, st, car(car(n))) && quantifier_free(env, st, cdr(car(n))) &&
               quantifier_free(env, st, cdr(n));
    case EXISTS:
        return false;
    default:
        error_unreachable_code();
    }
}

// After each lap the entries of laps add up to last_total, the timer's reading at the latest lap
// point. Code that changes one of the two has to keep the other in step.
struct MultiTimer {
    TimerBench_ptr timer;
    std::vector<int64_t> laps;
    int64_t last_total = 0;
};

// Holds its own copy of the laps, so later laps or a reset of the multi-timer leave it unchanged.
struct Snapshot {
    int64_t total;
    std::vector<int64_t> laps;
};

struct SnapshotList {
    std::vector<Snapshot> snapshots;
};

TimerBench_ptr timer(BrannocEnv_ptr env, const char* name) {
    return (TimerBench_ptr)BrannocEnv_get_value(env, name);
}

// The environment returns an untyped pointer, so a name set up by Qe_utils_init_timer must not be
// passed here: the cast would read a plain timer as a MultiTimer.
MultiTimer* mtimer(BrannocEnv_ptr env, const char* name) {
    return (MultiTimer*)BrannocEnv_get_value(env, name);
}

void lap(MultiTimer* m, bool restart) {
    // The timer is stopped before it is read, so that the interval just running is part of the
    // total. The lap is the growth since the last reading: totals of 30 and then 50 ms give laps
    // of 30 and 20.
    TimerBench_stop(m->timer);
    int64_t total = TimerBench_get_time(m->timer);
    m->laps.push_back(total - m->last_total);
    m->last_total = total;
    if (restart) {
        TimerBench_start(m->timer);
    }
}

void print_laps(FILE* stream, const char* prefix, const std::vector<int64_t>& laps) {
    int k = 1;
    for (int64_t value : laps) {
        fprintf(stream, "MTIMER %s # lap %d # %ld ms\n", prefix, k++, (long)value);
    }
}

} // namespace

void qe_commit_language(BrannocEnv_ptr env, BaseEnc_ptr encoder) {
    // Without the layer class there is nothing to commit. The array is the symbol table's own and
    // is not freed here.
    array_t* names = qe_get_layer_names(env);
    if (names == nullptr) {
        return;
    }
    for (int i = 0; i < array_n(names); ++i) {
        BaseEnc_commit_layer(encoder, array_fetch(const char*, names, i));
    }
}

array_t* qe_get_layer_names(BrannocEnv_ptr env) {
    return SymbTable_get_class_layer_names(symb_table(env), QE_LAYERS_CLASS);
}

Set_t qe_get_variables(BrannocEnv_ptr env, node_ptr formula) {
    return variable_leaves(symb_table(env), formula);
}

void qe_visit_variables(BrannocEnv_ptr env, node_ptr formula, QeVariableVisitor visitor,
                        void* data) {
    visit_leaves(symb_table(env), formula, visitor, data);
}

Set_t qe_get_free_variables(BrannocEnv_ptr env, node_ptr formula) {
    Set_t result = Set_MakeEmpty();
    // free_variables reads the node's type at once, so null has to be caught here; it gives the
    // empty set.
    if (formula != nullptr) {
        free_variables(env, symb_table(env), formula, &result);
    }
    return result;
}

Set_t qe_get_boolean_variables(BrannocEnv_ptr env, Set_t vars) {
    SymbTable_ptr st = symb_table(env);
    auto bdd_enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
    // Without a BDD encoder there are no bits to ask for, and the loop then passes the variables
    // through unchanged.
    BoolEnc_ptr bool_enc =
        bdd_enc != nullptr ? BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd_enc)) : nullptr;
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    Set_t result = Set_MakeEmpty();
    for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        node_ptr var = (node_ptr)Set_GetMember(vars, it);
        // Type and bits are looked up for the bare variable, so next is taken off here and put
        // back on each bit. A variable with two bits adds two members, and its next adds the next
        // of those two.
        bool is_next = node_get_type(var) == NEXT;
        node_ptr base = is_next ? car(var) : var;
        SymbType_ptr type =
            SymbTable_is_symbol_var(st, base) ? SymbTable_get_var_type(st, base) : nullptr;
        if (bool_enc == nullptr || type == nullptr || SymbType_is_boolean(type) ||
            SymbType_is_infinite_precision(type)) {
            result = Set_AddMember(result, (Set_Element_t)var);
            continue;
        }
        NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, base);
        for (ListIter_ptr b = NodeList_get_first_iter(bits); !ListIter_is_end(b);
             b = ListIter_get_next(b)) {
            node_ptr bit = NodeList_get_elem_at(bits, b);
            result = Set_AddMember(
                result, (Set_Element_t)(is_next ? ExprMgr_next(exprs, bit, st) : bit));
        }
        // Only the list is given up here; its bit nodes stay in use as members of the result.
        NodeList_destroy(bits);
    }
    return result;
}

bool qe_is_formula(BrannocEnv_ptr env, node_ptr expr) {
    return is_formula(env, symb_table(env), expr);
}

bool qe_is_quantifier_free_formula(BrannocEnv_ptr env, node_ptr formula) {
    return quantifier_free(env, symb_table(env), formula);
}

void Qe_utils_init_timer(BrannocEnv_ptr env, const char* name) {
    BrannocEnv_set_value(env, name, TimerBench_create(name));
}

void Qe_utils_quit_timer(BrannocEnv_ptr env, const char* name) {
    TimerBench_destroy((TimerBench_ptr)BrannocEnv_remove_value(env, name));
}

void Qe_utils_start_timer(BrannocEnv_ptr env, const char* name) {
    TimerBench_start(timer(env, name));
}

void Qe_utils_stop_timer(BrannocEnv_ptr env, const char* name) {
    TimerBench_stop(timer(env, name));
}

void Qe_utils_reset_timer(BrannocEnv_ptr env, const char* name) {
    TimerBench_reset(timer(env, name));
}

void Qe_utils_print_timer(BrannocEnv_ptr env, const char* name, FILE* stream) {
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    const char* input = get_input_file(opts);
    fprintf(stream, "%s # %ld \n", input != nullptr ? Utils_StripPath(input) : "",
            (long)TimerBench_get_time(timer(env, name)));
}

void Qe_utils_init_mtimer(BrannocEnv_ptr env, const char* name) {
    auto m = new MultiTimer;
    m->timer = TimerBench_create(name);
    BrannocEnv_set_value(env, name, m);
}

// The timer has to be destroyed first, since its only pointer here goes away with the MultiTimer.
void Qe_utils_quit_mtimer(BrannocEnv_ptr env, const char* name) {
    auto m = (MultiTimer*)BrannocEnv_remove_value(env, name);
    TimerBench_destroy(m->timer);
    delete m;
}

void Qe_utils_start_mtimer(BrannocEnv_ptr env, const char* name) {
    TimerBench_start(mtimer(env, name)->timer);
}

void Qe_utils_lap_mtimer(BrannocEnv_ptr env, const char* name) {
    lap(mtimer(env, name), true);
}

// Stopping closes a lap as well: start, lap, stop leaves two laps. A later start continues from
// the same total, so the next lap covers the time since that start.
void Qe_utils_stop_mtimer(BrannocEnv_ptr env, const char* name) {
    lap(mtimer(env, name), false);
}

void Qe_utils_reset_mtimer(BrannocEnv_ptr env, const char* name) {
    MultiTimer* m = mtimer(env, name);
    TimerBench_reset(m->timer);
    m->laps.clear();
    // Has to go back to zero together with the timer. Left at 50, it would turn a first lap read
    // at 10 ms into -40.
    m->last_total = 0;
}

void Qe_utils_print_mtimer(BrannocEnv_ptr env, const char* name, FILE* stream) {
    MultiTimer* m = mtimer(env, name);
    fprintf(stream, "MTIMER %s # tot # %ld ms\n", name, (long)TimerBench_get_time(m->timer));
    print_laps(stream, name, m->laps);
}

int Qe_utils_get_mtimer_laps(BrannocEnv_ptr env, const char* name) {
    return (int)mtimer(env, name)->laps.size();
}

void Qe_utils_init_mtimer_snapshot(BrannocEnv_ptr env, const char* name) {
    BrannocEnv_set_value(env, name, new SnapshotList);
}

void Qe_utils_quit_mtimer_snapshot(BrannocEnv_ptr env, const char* name) {
    delete (SnapshotList*)BrannocEnv_remove_value(env, name);
}

void Qe_utils_take_mtimer_snapshot(BrannocEnv_ptr env, const char* mtimer_name,
                                   const char* snapshot_name) {
    // No lap is closed here, so time spent since the last lap point has no entry of its own in the
    // copy.
    MultiTimer* m = mtimer(env, mtimer_name);
    auto list = (SnapshotList*)BrannocEnv_get_value(env, snapshot_name);
    list->snapshots.push_back(Snapshot{TimerBench_get_time(m->timer), m->laps});
}

void Qe_utils_print_mtimer_snapshot(BrannocEnv_ptr env, const char* name, FILE* stream) {
    auto list = (SnapshotList*)BrannocEnv_get_value(env, name);
    int n = 1;
    for (const Snapshot& s : list->snapshots) {
        // Snapshots are told apart by their position: the second one in list L prints as L.2, and
        // its laps count from 1 again.
        fprintf(stream, "MTIMER %s.%d # tot # %ld ms\n", name, n, (long)s.total);
        int k = 1;
        for (int64_t value : s.laps) {
            fprintf(stream, "MTIMER %s.%d # lap %d # %ld ms\n", name, n, k++, (long)value);
        }
        ++n;
    }
}

int Qe_utils_cmd_benchmark(QeBenchmarkPrinter printer, BrannocEnv_ptr env, int argc,
                           const char** argv) {
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    FILE* err = StreamMgr_get_error_stream(streams);
    const char* command = argc > 0 ? argv[0] : "";
    const char* file_name = nullptr;
    const char* mode = nullptr;
    // The option parser keeps its position between calls, so what an earlier command left behind
    // must be cleared before this scan.
    util_getopt_reset();
    int c;
    while ((c = util_getopt(argc, (char**)argv, "w:a:e:")) != EOF) {
        // One file per command: a second -w or -a finds file_name already set and is refused as
        // bad usage, even when it names the same file.
        if ((c == 'w' || c == 'a') && file_name == nullptr) {
            file_name = util_optarg;
            mode = c == 'w' ? "w" : "a";
        } else {
            fprintf(err, "Bad usage of %s.\n", command);
            return 1;
        }
    }
    FILE* file = nullptr;
    if (file_name != nullptr) {
        // Opened before anything is printed, so a failure leaves the output stream untouched.
        file = Utils_open_for_writing(file_name, mode);
        if (file == nullptr) {
            fprintf(err, "Cannot open file '%s': %s.\n", file_name, strerror(errno));
            return 1;
        }
    }
    // With a file given the printer runs twice, so it must not use up or reset what it prints, or
    // the file would get different figures.
    printer(env, StreamMgr_get_output_stream(streams));
    if (file != nullptr) {
        printer(env, file);
        fclose(file);
    }
    return 0;
}

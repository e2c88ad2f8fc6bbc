/*
 * Checks a model's expressions for illegal or circular assignments, misplaced next() operators,
 * input variables where they may not occur, and case expressions without a default branch. The
 * entry points at the end build short-lived checkers that walk node trees recursively and report
 * through the error manager. Walkers that resolve names carry a context with each expression and
 * switch it on entering a CONTEXT node, a define body or an actual parameter, so that a name
 * resolves where it was written. The assignment and case checkers keep state for one run only,
 * while the two next() memos live in the symbol table and outlast a call.
 */
#include "core/compile/compile_check.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/set/set.h"
#include "core/utils/assoc.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/object.h"
#include "core/utils/parser_line.h"
#include "core/utils/stack_guard.h"
#include "core/utils/stream_mgr.h"

#include <unordered_set>

namespace {

// The two keys must differ. Both hashes hold entries under resolved names, and the 1 that
// InputNextChecker stores as a visited mark would read as NO_NEXT in NextChecker.
const char* const NEXT_MEMO = "ccnh";
const char* const INPUT_MEMO = "ccih";

// States of an assignment under examination, in place of its CONTEXT(context, rhs).
node_ptr const OPEN = NODE_FROM_INT(1);
// Both states are small integers cast to node pointers and are fit only for comparison. examine()
// rules them out before it takes car() and cdr() of an entry.
node_ptr const CLOSED = NODE_FROM_INT(2);

// next() memo values.
enum { NO_NEXT = 1, HAS_NEXT = 2, UNDER_EXAMINATION = 3 };

struct Services {
    // Members are initialised in declaration order and the later ones are read out of env, so st
    // and env have to stay ahead of them. The struct frees nothing; it only borrows these
    // pointers.
    explicit Services(SymbTable_ptr symb_table)
        : st(symb_table), env(EnvObject_get_environment(ENV_OBJECT(symb_table))),
          nodes((NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR)),
          errors((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER)),
          streams((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER)),
          opts((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER)),
          printer((MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER)) {}

    // Memo keys such as NEXT(x) are built afresh for each lookup, which works because the node
    // manager returns the same node for the same type and children.
    node_ptr find(int type, node_ptr left = nullptr, node_ptr right = nullptr) const {
        return NodeMgr_find_node(nodes, type, left, right);
    }
    void at_line(node_ptr node) const {
        // A null node leaves the current line as it was.
        if (node != nullptr) {
            EntryPoints_set_yylineno(node_get_lineno(node));
        }
    }
    void log(int level, const char* text) const {
        if (opt_verbose_level_gt(opts, level)) {
            Logger_log((Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER), "%s", text);
        }
    }
    // The resolved name, a resolution error raised.
    node_ptr resolved(node_ptr name, node_ptr context, ResolveSymbol_ptr* out = nullptr) const {
        ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, name, context);
        // The resolution itself is what tells a define, a parameter and a constant apart, so
        // callers that treat these differently ask for it through out.
        if (out != nullptr) {
            *out = rs;
        }
        return ResolveSymbol_get_resolved_name(rs);
    }

    SymbTable_ptr st;
    BrannocEnv_ptr env;
    NodeMgr_ptr nodes;
    ErrorMgr_ptr errors;
    StreamMgr_ptr streams;
    OptsHandler_ptr opts;
    MasterPrinter_ptr printer;
};

// The walkers test for these types before they descend, as the contents of such nodes are not
// sub-expressions. A new constant type has to be added here, or the default branches would follow
// its car() and cdr(). FAILURE is included, so the next() walkers pass silently over the end of a
// CASE chain.
bool is_leaf_constant(int type) {
    switch (type) {
    case FAILURE:
    case FALSE:
    case TRUE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case UWCONST:
    case SWCONST:
        return true;
    default:
        return false;
    }
}

// Multiple, conflicting and circular assignments.
class AssignChecker {
public:
    explicit AssignChecker(SymbTable_ptr st) : s_(st), lines_(new_assoc()), map_(new_assoc()) {}
    ~AssignChecker() {
        // The checker owns both hashes through raw pointers, so a copy of it would free them
        // twice.
        free_assoc(lines_);
        free_assoc(map_);
    }

    // Each element of pairs joins a process name to its chain of assignments. The chain is walked
    // twice, because an assignment may read a variable that is assigned further down; the
    // circularity pass needs the complete map_.
    void run(node_ptr pairs) {
        for (node_ptr p = pairs; p != nullptr; p = cdr(p)) {
            if (opt_verbose_level_gt(s_.opts, 1)) {
                Logger_nlog((Logger_ptr)BrannocEnv_get_value(s_.env, ENV_LOGGER), s_.printer,
                            "checking for multiple assignments in process %N...\n", car(car(p)));
            }
            walk_chain(cdr(car(p)), nullptr, true);
            s_.log(1, "Done\n");
            if (opt_verbose_level_gt(s_.opts, 1)) {
                Logger_nlog((Logger_ptr)BrannocEnv_get_value(s_.env, ENV_LOGGER), s_.printer,
                            "checking for circular assignments in process %N...\n", car(car(p)));
            }
            walk_chain(cdr(car(p)), nullptr, false);
            s_.log(1, "Done\n");
            // Emptying map_ lets two processes assign the same variable without counting as a
            // multiple assignment. lines_ is kept, since the loop below compares assignments
            // across all processes.
            clear_assoc(map_);
        }
        SymbTableIter iter;
        SymbTable_gen_iter(s_.st, &iter, STT_STATE_VAR | STT_FROZEN_VAR);
        for (; !SymbTable_iter_is_end(s_.st, &iter); SymbTable_iter_next(s_.st, &iter)) {
            node_ptr v = SymbTable_iter_get_symbol(s_.st, &iter);
            node_ptr line = find_assoc(lines_, v);
            if (line == nullptr) {
                continue;
            }
            for (int wrapper : {NEXT, SMALLINIT}) {
                node_ptr other = s_.find(wrapper, v);
                node_ptr other_line = find_assoc(lines_, other);
                if (other_line != nullptr) {
                    ErrorMgr_error_assign_both(s_.errors, v, other, NODE_TO_INT(line),
                                               NODE_TO_INT(other_line));
                }
            }
        }
    }

private:
    void walk_chain(node_ptr chain, node_ptr context, bool first) {
        if (chain == nullptr) {
            return;
        }
        StackGuard_check(s_.env);
        // record() reads this line back for lines_, so it has to be set before the assignment is
        // handled.
        s_.at_line(chain);
        switch (node_get_type(chain)) {
        case AND:
            walk_chain(car(chain), context, first);
            walk_chain(cdr(chain), context, first);
            return;
        case CONTEXT:
            walk_chain(cdr(chain), car(chain), first);
            return;
        case EQDEF:
            if (first) {
                record(chain, context);
            } else {
                examine_assignment(chain, context);
            }
            return;
        default:
            ErrorMgr_internal_error(s_.errors, "check_assign: type = %d", node_get_type(chain));
        }
    }

    // Gives plain, init and next assignments to one variable separate keys. For next(x), where x
    // resolves to m.x, *var becomes m.x and the key NEXT(m.x); for a plain x both are m.x.
    node_ptr key_of(node_ptr lhs, node_ptr context, node_ptr* var) {
        int wrapper = node_get_type(lhs);
        bool wrapped = wrapper == NEXT || wrapper == SMALLINIT;
        *var = s_.resolved(wrapped ? car(lhs) : lhs, context);
        return wrapped ? s_.find(wrapper, *var) : *var;
    }

    void record(node_ptr assignment, node_ptr context) {
        node_ptr var = nullptr;
        node_ptr key = key_of(car(assignment), context, &var);
        int wrapper = node_get_type(key);
        if (!SymbTable_is_symbol_declared(s_.st, var)) {
            ErrorMgr_error_undefined(s_.errors, var);
        }
        if (SymbTable_is_symbol_input_var(s_.st, var)) {
            ErrorMgr_error_assign_input_var(s_.errors, key);
        }
        // A frozen variable accepts init(f) := e only; f := e and next(f) := e are both errors.
        if (SymbTable_is_symbol_frozen_var(s_.st, var) && wrapper != SMALLINIT) {
            ErrorMgr_error_assign_frozen_var(s_.errors, key);
        }
        if (!SymbTable_is_symbol_state_var(s_.st, var) &&
            !SymbTable_is_symbol_frozen_var(s_.st, var)) {
            ErrorMgr_error_redefining(s_.errors, var);
        }
        if (find_assoc(map_, key) != nullptr) {
            ErrorMgr_error_multiple_assignment(s_.errors, key);
        }
        // The right side is stored with its context because examine() may reach it from an
        // assignment or define written in another context. examine() later overwrites this value
        // with OPEN and then CLOSED.
        insert_assoc(map_, key, s_.find(CONTEXT, context, cdr(assignment)));
        insert_assoc(lines_, key, NODE_FROM_INT(EntryPoints_get_yylineno()));
    }

    void examine_assignment(node_ptr assignment, node_ptr context) {
        node_ptr var = nullptr;
        node_ptr key = key_of(car(assignment), context, &var);
        // The right side of next(x) := e may itself contain next(), while that of x := e or
        // init(x) := e may not.
        bool is_next = node_get_type(key) == NEXT;
        examine(var, is_next, is_next);
    }

    // Depth-first search for cycles: OPEN marks a definition on the current path, CLOSED a
    // finished one. Take init(x) := y and init(y) := x. Examining x finds no plain entry, falls
    // back to init(x) and opens it; its body leads to y, which opens init(y); that body leads back
    // to x, whose init(x) is OPEN, so the search fails.
    void examine(node_ptr n, bool in_next, bool allowed) {
        if (in_next && node_get_type(n) == NUMBER) {
            return;
        }
        // Current and next values are separate nodes of the search. In next(x) := x + 1 the open
        // key is NEXT(x) while the body looks up x, so this is no cycle.
        node_ptr key = in_next ? s_.find(NEXT, n) : n;
        node_ptr entry = find_assoc(map_, key);
        if (entry == nullptr && !in_next) {
            node_ptr init_key = s_.find(SMALLINIT, n);
            if (find_assoc(map_, init_key) != nullptr) {
                key = init_key;
                entry = find_assoc(map_, key);
            }
        }
        if (entry == CLOSED) {
            return;
        }
        if (entry == OPEN) {
            fail("recursively defined: %N\n", n);
        }
        node_ptr body = nullptr;
        node_ptr body_context = nullptr;
        bool body_in_next = false;
        if (entry != nullptr) {
            body = cdr(entry);
            body_context = car(entry);
        } else if (SymbTable_is_symbol_define(s_.st, n)) {
            body = SymbTable_get_define_body(s_.st, n);
            body_context = SymbTable_get_define_context(s_.st, n);
            // next(d) on a define applies to everything in its body, so the flag is passed on. The
            // right side of an assignment already states the next value and starts with the flag
            // off.
            body_in_next = in_next;
            if (body == nullptr) {
                ErrorMgr_error_undefined(s_.errors, n);
            }
        } else {
            // A variable without an assignment depends on nothing, so the path ends here.
            return;
        }
        insert_assoc(map_, key, OPEN);
        // The stack mirrors the chain of open definitions, and fail() prints it. Push and pop have
        // to stay paired around walk().
        ErrorMgr_io_atom_push(s_.errors, key);
        walk(body, body_context, body_in_next, allowed);
        ErrorMgr_io_atom_pop(s_.errors);
        insert_assoc(map_, key, CLOSED);
    }

    void walk(node_ptr e, node_ptr c, bool in_next, bool allowed) {
        if (e == nullptr || is_leaf_constant(node_get_type(e))) {
            return;
        }
        StackGuard_check(s_.env);
        switch (node_get_type(e)) {
        case CONTEXT:
            walk(cdr(e), car(e), in_next, allowed);
            return;
        case ARRAY: {
            ResolveSymbol_ptr rs = nullptr;
            node_ptr name = s_.resolved(e, c, &rs);
            // An element that is a symbol in its own right is followed as one name; otherwise the
            // array and its index are searched as two expressions.
            if (ResolveSymbol_is_defined(rs)) {
                examine(name, in_next, allowed);
            } else {
                walk(car(e), c, in_next, allowed);
                walk(cdr(e), c, in_next, allowed);
            }
            return;
        }
        case ATOM:
        case DOT:
        case BIT: {
            ResolveSymbol_ptr rs = nullptr;
            node_ptr name = s_.resolved(e, c, &rs);
            if (ResolveSymbol_is_error(rs)) {
                ResolveSymbol_throw_error(rs, s_.env);
            }
            if (ResolveSymbol_is_parameter(rs)) {
                // The actual parameter was written where the module was instantiated, so it is
                // walked in that context and not in c. A next() around the formal name still
                // applies to it.
                walk(SymbTable_get_actual_parameter(s_.st, name),
                     SymbTable_get_actual_parameter_context(s_.st, name), in_next, allowed);
            } else if (!ResolveSymbol_is_constant(rs)) {
                examine(name, in_next, allowed);
            }
            return;
        }
        case NEXT:
            // The flag also comes in through defines: with d := next(y), next(d) is caught here as
            // well as a literal next(next(y)).
            if (in_next) {
                fail("nested NEXT operators: %N\n", e);
            }
            if (!allowed) {
                fail("found unexpected next operator: %N\n", e);
            }
            walk(car(e), c, true, true);
            return;
        default:
            walk(car(e), c, in_next, allowed);
            walk(cdr(e), c, in_next, allowed);
        }
    }

    // The message, the definitions being examined with their lines, and the parse-error end.
    [[noreturn]] void fail(const char* fmt, node_ptr node) {
        ErrorMgr_start_parsing_err(s_.errors);
        StreamMgr_nprint_error(s_.streams, s_.printer, fmt, node);
        // Popping lists the innermost definition first. Defines on the stack get no line number,
        // as lines_ records assignments only.
        while (!ErrorMgr_io_atom_is_empty(s_.errors)) {
            node_ptr entry = ErrorMgr_io_atom_pop(s_.errors);
            StreamMgr_nprint_error(s_.streams, s_.printer, "in definition of %N", entry);
            node_ptr line = find_assoc(lines_, entry);
            if (line != nullptr) {
                StreamMgr_print_error(s_.streams, " at line %d", NODE_TO_INT(line));
            }
            StreamMgr_print_error(s_.streams, "\n");
        }
        clear_assoc(map_);
        ErrorMgr_finish_parsing_err(s_.errors);
    }

    Services s_;
    hash_ptr lines_;
    hash_ptr map_;
};

hash_ptr next_memo(SymbTable_ptr st) {
    // The symbol table holds this hash under its key, so results carry over between checks. The
    // remove action is registered because an entry is tied to a symbol and goes stale without it.
    return SymbTable_get_handled_hash_ptr(st, NEXT_MEMO, nullptr, nullptr, nullptr, nullptr,
                                          SymbTable_clear_handled_remove_action_hash, nullptr);
}

hash_ptr input_memo(SymbTable_ptr st) {
    return SymbTable_get_handled_hash_ptr(st, INPUT_MEMO, nullptr, nullptr, nullptr, nullptr,
                                          SymbTable_clear_handled_remove_action_hash, nullptr);
}

class NextChecker {
public:
    explicit NextChecker(SymbTable_ptr st) : s_(st), memo_(next_memo(st)) {}

    // Whether e contains next().
    bool check(node_ptr e, node_ptr c, bool in_next, bool allowed) {
        if (e == nullptr || is_leaf_constant(node_get_type(e))) {
            return false;
        }
        StackGuard_check(s_.env);
        switch (node_get_type(e)) {
        case CONTEXT:
            return check(cdr(e), car(e), in_next, allowed);
        case ATOM:
        case DOT:
        case BIT:
            return name(e, c, in_next, allowed);
        case NEXT:
            if (in_next) {
                fail("Nested next operator.\n", e);
            }
            if (!allowed) {
                fail("Unexpected next operator.\n", e);
            }
            // The result is not needed, as the operator just found already makes the answer true;
            // the call is made for the errors it can raise.
            check(car(e), c, true, allowed);
            return true;
        default: {
            // Both sides are evaluated before they are combined. Writing the calls straight into
            // the || would skip the right side, and its errors, once the left one had a next().
            bool left = check(car(e), c, in_next, allowed);
            bool right = check(cdr(e), c, in_next, allowed);
            return left || right;
        }
        }
    }

private:
    bool name(node_ptr e, node_ptr c, bool in_next, bool allowed) {
        ResolveSymbol_ptr rs = nullptr;
        node_ptr n = s_.resolved(e, c, &rs);
        // The stored values start at 1, so a name without an entry reads as 0 and matches none of
        // them.
        int entry = NODE_TO_INT(find_assoc(memo_, n));
        if (entry == UNDER_EXAMINATION) {
            s_.at_line(e);
            // Marks of definitions still under examination would make a later check report a cycle
            // that is not there, so the memo is emptied before the error is raised.
            clear_assoc(memo_);
            ErrorMgr_error_circular(s_.errors, e);
        }
        // The body is not walked again, so the rules are tested against the memo. With d :=
        // next(x) already recorded, next(d) is nested, and a plain d is an error where next() is
        // not allowed.
        if (entry == HAS_NEXT) {
            if (in_next) {
                fail("Nested next operator.\n", e);
            }
            if (!allowed) {
                fail("Unexpected next operator.\n", e);
            }
            return true;
        }
        if (entry == NO_NEXT) {
            return false;
        }
        if (ResolveSymbol_is_ambiguous(rs)) {
            ErrorMgr_error_ambiguous(s_.errors, n);
        }
        if (ResolveSymbol_is_constant(rs)) {
            return false;
        }
        bool has_next = false;
        if (ResolveSymbol_is_define(rs) || ResolveSymbol_is_array_def(rs) ||
            ResolveSymbol_is_parameter(rs)) {
            // The mark has to be set before descending: for d := d + 1 the body meets d again,
            // finds the mark and reports the circular definition instead of recursing without end.
            insert_assoc(memo_, n, NODE_FROM_INT(UNDER_EXAMINATION));
            if (ResolveSymbol_is_parameter(rs)) {
                has_next =
                    check(SymbTable_get_actual_parameter(s_.st, n),
                          SymbTable_get_actual_parameter_context(s_.st, n), in_next, allowed);
            } else {
                has_next = check(SymbTable_get_define_body(s_.st, n),
                                 SymbTable_get_define_context(s_.st, n), in_next, allowed);
            }
        } else if (!ResolveSymbol_is_var(rs) && !ResolveSymbol_is_function(rs) &&
                   !ResolveSymbol_is_array(rs) && !ResolveSymbol_is_undefined(rs)) {
            StreamMgr_print_error(s_.streams, "Compile_check_next: Unsupported symbol found.");
            ErrorMgr_internal_error(s_.errors, "reached invalid code");
        }
        // This value does not depend on in_next or allowed, since a body that breaks either rule
        // ends in fail() and never gets here. It can therefore serve later uses made with other
        // flags.
        insert_assoc(memo_, n, NODE_FROM_INT(has_next ? HAS_NEXT : NO_NEXT));
        return has_next;
    }

    [[noreturn]] void fail(const char* message, node_ptr e) {
        s_.at_line(e);
        // Drops the unfinished marks of the names on the current path, which the next check would
        // otherwise take for a cycle.
        clear_assoc(memo_);
        ErrorMgr_start_parsing_err(s_.errors);
        StreamMgr_print_error(s_.streams, "%s", message);
        ErrorMgr_finish_parsing_err(s_.errors);
    }

    Services s_;
    hash_ptr memo_;
};

bool has_input_var(Services& s, Set_t deps) {
    bool found = false;
    for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it) && !found;
         it = Set_GetNextIter(it)) {
        found = SymbTable_is_symbol_input_var(s.st, (node_ptr)Set_GetMember(deps, it));
    }
    return found;
}

bool depends_on_input(Services& s, node_ptr expr, node_ptr context) {
    Set_t deps = Formula_GetDependencies(s.st, expr, context);
    bool found = has_input_var(s, deps);
    // The caller owns the dependency set and releases it, which has to wait until the members have
    // been looked at.
    Set_ReleaseSet(deps);
    return found;
}

// next() sub-expressions reading input variables.
class InputNextChecker {
public:
    explicit InputNextChecker(SymbTable_ptr st) : s_(st), memo_(input_memo(st)) {}

    void walk(node_ptr e, node_ptr c) {
        if (e == nullptr || is_leaf_constant(node_get_type(e))) {
            return;
        }
        StackGuard_check(s_.env);
        // The context is part of the key, since one expression node can name different symbols in
        // different contexts. The entry is made before descending, which also stops the walk on
        // circular definitions.
        node_ptr key = s_.find(CONTEXT, c, e);
        if (find_assoc(memo_, key) != nullptr) {
            return;
        }
        insert_assoc(memo_, key, NODE_FROM_INT(1));
        switch (node_get_type(e)) {
        case CONTEXT:
            walk(cdr(e), car(e));
            return;
        case ATOM:
        case DOT:
        case BIT:
        case ARRAY: {
            ResolveSymbol_ptr rs = nullptr;
            node_ptr n = s_.resolved(e, c, &rs);
            if (node_get_type(e) == ARRAY && ResolveSymbol_is_undefined(rs)) {
                walk(cdr(e), c);
                return;
            }
            if (ResolveSymbol_is_error(rs)) {
                ResolveSymbol_throw_error(rs, s_.env);
            }
            if (find_assoc(memo_, n) != nullptr) {
                return;
            }
            // Different expressions and contexts can lead to the same symbol, so the resolved name
            // is marked too and its body is walked once.
            insert_assoc(memo_, n, NODE_FROM_INT(1));
            if (ResolveSymbol_is_define(rs) || ResolveSymbol_is_array_def(rs)) {
                walk(SymbTable_get_define_body(s_.st, n), SymbTable_get_define_context(s_.st, n));
            } else if (ResolveSymbol_is_parameter(rs)) {
                walk(SymbTable_get_actual_parameter(s_.st, n),
                     SymbTable_get_actual_parameter_context(s_.st, n));
            }
            return;
        }
        case NEXT:
            // The dependencies of the whole operand are tested at once: with i an input variable,
            // next(x + i) is reported at the line of the next().
            if (depends_on_input(s_, car(e), c)) {
                s_.at_line(e);
                ErrorMgr_error_next_exp_contains_input_vars(s_.errors, e);
            }
            walk(car(e), c);
            return;
        default:
            walk(car(e), c);
            walk(cdr(e), c);
        }
    }

private:
    Services s_;
    hash_ptr memo_;
};

void check_assignment_inputs(Services& s, FlatHierarchy_ptr h, node_ptr chain) {
    if (chain == nullptr) {
        return;
    }
    StackGuard_check(s.env);
    switch (node_get_type(chain)) {
    case AND:
        check_assignment_inputs(s, h, car(chain));
        check_assignment_inputs(s, h, cdr(chain));
        return;
    case CONTEXT:
        // The context can be dropped here, because the right sides come from the hierarchy's own
        // table and are analysed with a null context.
        check_assignment_inputs(s, h, cdr(chain));
        return;
    case EQDEF:
        break;
    default:
        StreamMgr_print_error(s.streams, "compileCheckAssignForInputVars: unknown token (%d)\n",
                              node_get_type(chain));
        ErrorMgr_internal_error(s.errors, "reached invalid code");
    }
    s.at_line(chain);
    node_ptr lhs = car(chain);
    switch (node_get_type(lhs)) {
    case ATOM:
    case DOT:
    case BIT:
    case SMALLINIT: {
        node_ptr var = node_get_type(lhs) == SMALLINIT ? car(lhs) : lhs;
        node_ptr key = node_get_type(lhs) == SMALLINIT ? s.find(SMALLINIT, var) : var;
        // The chain serves only to list what is assigned; the expression tested is the one the
        // hierarchy stores under the same kind of key, x or init(x).
        node_ptr stored = FlatHierarchy_lookup_assign(h, key);
        if (stored != nullptr && depends_on_input(s, stored, nullptr)) {
            ErrorMgr_error_assign_exp_contains_input_vars(s.errors, key);
        }
        return;
    }
    case ARRAY:
        if (SymbTable_is_symbol_input_var(s.st, lhs)) {
            ErrorMgr_error_assign_exp_contains_input_vars(s.errors, lhs);
        }
        return;
    case NEXT: {
        node_ptr stored = FlatHierarchy_lookup_assign(h, s.find(NEXT, car(lhs)));
        // A next assignment may read inputs, only not inside next(). With i an input variable,
        // next(x) := i passes and next(x) := next(i) is an error, whereas init(x) := i is rejected
        // by the branch above.
        InputNextChecker(s.st).walk(stored, nullptr);
        return;
    }
    default:
        StreamMgr_print_error(s.streams,
                              "compileCheckAssignForInputVars: unrecognised token (%d)\n",
                              node_get_type(lhs));
        ErrorMgr_internal_error(s.errors, "reached invalid code");
    }
}

class CaseChecker {
public:
    explicit CaseChecker(SymbTable_ptr st) : s_(st) {}

    void walk(node_ptr e) {
        // insert() reports false for a node already seen, so shared sub-expressions are walked
        // once and a CASE node is warned about at most once per run.
        if (e == nullptr || !visited_.insert(e).second) {
            return;
        }
        StackGuard_check(s_.env);
        int type = node_get_type(e);
        // This test has to come before the leaf test, which accepts FAILURE too. The FAILURE that
        // closes a CASE chain does not get here, as the branch below returns without walking it.
        if (type == FAILURE) {
            ErrorMgr_internal_error(s_.errors, "unexpected FAILURE node");
        }
        if (node_is_leaf(e) || is_leaf_constant(type) || type == ATOM) {
            return;
        }
        if (type == CASE || type == IFTHENELSE) {
            // A CASE node holds its first branch in car, as condition and value, and the remaining
            // branches in cdr.
            walk(car(car(e)));
            walk(cdr(car(e)));
            node_ptr rest = cdr(e);
            if (rest != nullptr && node_get_type(rest) == FAILURE) {
                node_ptr last = car(car(e));
                // Only the form of the last condition counts. Branches a : 1; TRUE : 2 give no
                // warning, nor does a final condition of 1, but a : 1; !a : 2 does, although it
                // covers every case.
                bool exhaustive = node_get_type(last) == TRUE ||
                                  (node_get_type(last) == NUMBER && node_get_int(last) == 1);
                if (!exhaustive) {
                    StreamMgr_print_error(
                        s_.streams,
                        "Warning: at line %d CASE expression might contain not exhaustive "
                        "conditions.\nUse the BDD-based engine to check all CASEs as current "
                        "version cannot check\nexhaustivity of boolean CASEs by using Bounded "
                        "Model Checking.\n\n",
                        ErrorMgr_failure_get_lineno(s_.errors, rest));
                }
                return;
            }
            walk(rest);
            return;
        }
        walk(car(e));
        walk(cdr(e));
    }

private:
    Services s_;
    std::unordered_set<node_ptr> visited_;
};

} // namespace

void Compile_CheckAssigns(SymbTable_ptr symb_table, node_ptr assignments) {
    AssignChecker(symb_table).run(assignments);
}

void Compile_check_next(SymbTable_ptr symb_table, node_ptr expr, node_ptr context,
                        bool next_allowed) {
    // The null test comes first because the line number is read from expr below.
    if (expr == nullptr) {
        return;
    }
    ParserLineScope line(node_get_lineno(expr));
    NextChecker(symb_table).check(expr, context, false, next_allowed);
}

void Compile_check_input_next(SymbTable_ptr symb_table, node_ptr expr, node_ptr context) {
    Services s(symb_table);
    ErrorMgr_new_long_jmp(s.errors);
    try {
        InputNextChecker(symb_table).walk(expr, context);
        ErrorMgr_cancel_long_jmp(s.errors);
    } catch (const BrannocError&) {
        StreamMgr_print_error(s.streams, "\n");
        ErrorMgr_print_io_atom_stack(s.errors);
        ErrorMgr_rpterr(s.errors, nullptr);
    }
}

void compileCheckForInputVars(SymbTable_ptr symb_table, FlatHierarchy_ptr h) {
    Services s(symb_table);
    // Without input variables none of the tests below can fail, so the dependency computations are
    // skipped.
    if (SymbTable_get_input_vars_num(symb_table) == 0) {
        s.log(2, "No check for input vars\n");
        return;
    }
    s.log(2, "Check for input vars\n");
    // The init and invar expressions may not depend on input variables at all, whereas trans may
    // read them outside next() and so goes through the walker instead.
    if (depends_on_input(s, FlatHierarchy_get_init(h), nullptr)) {
        s.at_line(FlatHierarchy_get_init(h));
        ErrorMgr_error_init_exp_contains_input_vars(s.errors, FlatHierarchy_get_init(h));
    }
    if (depends_on_input(s, FlatHierarchy_get_invar(h), nullptr)) {
        s.at_line(FlatHierarchy_get_invar(h));
        ErrorMgr_error_invar_exp_contains_input_vars(s.errors, FlatHierarchy_get_invar(h));
    }
    if (FlatHierarchy_get_trans(h) != nullptr) {
        InputNextChecker(symb_table).walk(FlatHierarchy_get_trans(h), nullptr);
    }
    for (node_ptr p = FlatHierarchy_get_assign(h); p != nullptr; p = cdr(p)) {
        // As in AssignChecker, each element pairs a process with its chain, and only the chain is
        // needed.
        check_assignment_inputs(s, h, cdr(car(p)));
    }
}

void Compile_check_case(SymbTable_ptr symb_table, node_ptr expr) {
    // The visited set lasts for this call only, so checking the same expression again repeats its
    // warnings.
    CaseChecker(symb_table).walk(expr);
}

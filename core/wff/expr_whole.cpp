// Whole-expression operations of the expression manager: bottom-up simplification, times of
// timed expressions and their removal, moving NEXT to the variables and syntax classes. Each call
// memoises per node, so shared subexpressions are handled once per call.

#include "core/wff/expr_mgr.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/utils/assoc.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/wff/expr_mgr_private.h"
#include "core/wff/expr_symb_queries.h"
#include "core/wff/wff_private.h"
#include "quarl/mm.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Hashes a node together with a small number, which is the in-next flag in some memos and a syntax
// class in another. Multiplying before adding gives the variants of one node different values: a
// node hash of 1000 yields 31000 for flag 0 and 31001 for flag 1.
struct NodeFlagHash {
    size_t operator()(const std::pair<node_ptr, int>& key) const {
        return std::hash<node_ptr>()(key.first) * 31u + (size_t)key.second;
    }
};

typedef std::unordered_map<node_ptr, node_ptr> NodeMemo;
typedef std::unordered_map<std::pair<node_ptr, int>, node_ptr, NodeFlagHash> FlaggedNodeMemo;

bool is_identifier(int type) {
    return type == ATOM || type == DOT;
}

// The constant leaves of the time functions.
bool is_time_constant(int type) {
    // None of these codes has its children searched by the time functions, so an ATTIME below an
    // ARRAY, for instance, is not seen. Identifiers are kept out of this list because they need a
    // separate test: a frozen one has no time of its own, while a constant counts as current.
    switch (type) {
    case FAILURE:
    case ARRAY:
    case FALSE:
    case TRUE:
    case BIT:
    case WORDARRAY:
    case UWCONST:
    case SWCONST:
        return true;
    default:
        return wff_is_number_literal(type);
    }
}

// The expression printed by the environment's expression printer, for internal errors; a new
// text the caller frees.
char* print_expression(const ExprMgr_ptr self, node_ptr expr) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    MasterPrinter_ptr printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    return ENTRY_POINT(EntryPoints_node_pkg(), sprint_node)(printer, expr);
}

[[noreturn]] void internal_error_with_node(const ExprMgr_ptr self, const char* fmt,
                                           const char* file, int line, const char* function,
                                           node_ptr expr) {
    // The error does not return: the printed text is freed before it is raised.
    char* text = print_expression(self, expr);
    // Constructing a std::string from a null pointer is undefined, so a missing text becomes an
    // empty one. The copy is what lets the C text be freed before the error is raised.
    std::string printed = text != nullptr ? text : "";
    MMfree(text);
    ErrorMgr_internal_error(self->errors, fmt, file, line, function, printed.c_str());
}

// Simplification.

struct Simplifier {
    ExprMgr_ptr mgr;
    SymbTable_ptr symb_table;
    NodeMemo memo;

    // Simplifies children before their parent. Leaves, ARRAY and DOT are answered ahead of the
    // memo lookup; every other node goes through compute the first time and is then returned from
    // the memo for each later occurrence of the same pointer.
    node_ptr run(node_ptr e) {
        if (e == nullptr) {
            return nullptr;
        }
        int type = node_get_type(e);
        switch (type) {
        case FAILURE:
        case ATOM:
        case BIT:
            // The car and cdr of these leaves are their own content, not subexpressions, so they
            // are handed on without being walked. The number literals further down are treated in
            // the same way.
            return expr_find(mgr, type, car(e), cdr(e));
        case FALSE:
            return mgr->expr_false;
        case TRUE:
            return mgr->expr_true;
        case ARRAY:
        case DOT:
            // Names are rebuilt from their simplified parts with expr_find and never reach
            // ExprMgr_resolve.
            return expr_find(mgr, type, run(car(e)), run(cdr(e)));
        default:
            break;
        }
        if (wff_is_number_literal(type)) {
            return expr_find(mgr, type, car(e), cdr(e));
        }
        auto found = memo.find(e);
        if (found != memo.end()) {
            return found->second;
        }
        node_ptr result = compute(e, type);
        memo[e] = result;
        return result;
    }

    node_ptr resolve(int type, node_ptr left, node_ptr right) {
        return ExprMgr_resolve(mgr, symb_table, type, left, right);
    }

    node_ptr compute(node_ptr e, int type) {
        switch (type) {
        case EBU:
        case ABU:
        case EBF:
        case EBG:
        case ABF:
        case ABG:
            // Only the car is simplified for the bounded operators; the cdr goes to
            // ExprMgr_resolve exactly as it stands.
            return resolve(type, run(car(e)), cdr(e));
        case NOT:
        case UMINUS:
        case NEXT:
        case WSIZEOF:
        case CAST_TOINT:
        case FLOOR:
            return resolve(type, run(car(e)), cdr(e));
        case AND: {
            node_ptr left = run(car(e));
            // A false left operand settles the conjunction, and the right one is then neither
            // simplified nor resolved. For FALSE & p the result is the false node and p is not
            // visited, so an error that p would raise does not appear. OR does the same with a
            // true left operand.
            if (ExprMgr_is_false(mgr, left)) {
                return left;
            }
            return resolve(type, left, run(cdr(e)));
        }
        case OR: {
            node_ptr left = run(car(e));
            if (ExprMgr_is_true(mgr, left)) {
                return left;
            }
            return resolve(type, left, run(cdr(e)));
        }
        case IMPLIES: {
            node_ptr left = run(car(e));
            // A false premise makes the implication true whatever the conclusion is, so the result
            // is the true constant rather than the left operand, unlike in AND and OR.
            if (ExprMgr_is_false(mgr, left)) {
                return mgr->expr_true;
            }
            return resolve(type, left, run(cdr(e)));
        }
        case CASE:
        case IFTHENELSE: {
            // The node has the shape (condition : value) with the remaining branches in the cdr. A
            // constant condition means that only the branch it selects is simplified; the other is
            // passed to ExprMgr_resolve untouched. With a condition of TRUE, value is walked and
            // rest is not. When the condition stays open, both are walked.
            node_ptr condition = run(car(car(e)));
            node_ptr value = cdr(car(e));
            node_ptr rest = cdr(e);
            if (ExprMgr_is_true(mgr, condition)) {
                value = run(value);
            } else if (ExprMgr_is_false(mgr, condition)) {
                rest = run(rest);
            } else {
                value = run(value);
                rest = run(rest);
            }
            return resolve(type, expr_find(mgr, COLON, condition, value), rest);
        }
        default:
            break;
        }
        // The two range tests depend on the numeric order of the node codes. A new code placed
        // between EQUAL and DIVIDE, or between LSHIFT and EXTEND, is resolved here as a binary
        // operator without further change.
        if (type == TWODOTS || type == IFF || type == XOR || type == XNOR ||
            (type >= EQUAL && type <= DIVIDE) || (type >= LSHIFT && type <= EXTEND) ||
            type == UWCONST || type == SWCONST || type == WRESIZE) {
            return resolve(type, run(car(e)), run(cdr(e)));
        }
        // Any remaining code keeps its operator: its children are simplified, but the node itself
        // is looked up with expr_find and not folded.
        return expr_find(mgr, type, run(car(e)), run(cdr(e)));
    }
};

// Times.

int combine_times(int a, int b) {
    // Merges the times of two operands. A don't-care side has no influence, a current side gives
    // way to whatever the other side says, and otherwise the smaller value wins. So current with 3
    // gives 3, and 3 with 5 gives 3. The don't-care tests come first, so that don't-care with
    // current gives current.
    if (a == EXPR_UNTIMED_DONTCARE) {
        return b;
    }
    if (b == EXPR_UNTIMED_DONTCARE) {
        return a;
    }
    if (a == EXPR_UNTIMED_CURRENT) {
        return b;
    }
    if (b == EXPR_UNTIMED_CURRENT) {
        return a;
    }
    return std::min(a, b);
}

// Without a symbol table no identifier counts as frozen, and each one is then taken as current.
// The name is resolved before the query because the table is asked about fully qualified names.
bool is_frozen_identifier(SymbTable_ptr symb_table, node_ptr e) {
    return symb_table != nullptr &&
           expr_symb_is_frozen_var(symb_table, expr_symb_resolved_name(symb_table, e));
}

// Computes a single time for an expression, the earliest one when several steps occur. Operators
// are handled by the loop in run; only the operand of an ATTIME starts a nested run, which has its
// own stacks but shares the memo.
struct TimeFinder {
    ExprMgr_ptr mgr;
    SymbTable_ptr symb_table;
    std::unordered_map<node_ptr, int> memo;

    // The operators with an explicit stack, so that long chains do not recurse deeply.
    int run(node_ptr root) {
        struct Frame {
            node_ptr e;
            bool children_done;
        };
        std::vector<Frame> todo{{root, false}};
        std::vector<int> times;
        while (!todo.empty()) {
            Frame frame = todo.back();
            todo.pop_back();
            node_ptr e = frame.e;
            if (e == nullptr) {
                times.push_back(EXPR_UNTIMED_DONTCARE);
                continue;
            }
            if (frame.children_done) {
                // The car was evaluated before the cdr, so the right time lies on top and has to
                // be popped first. Each finished node leaves exactly one entry in times, which is
                // why two entries are available here and one remains at the end.
                int right = times.back();
                times.pop_back();
                int left = times.back();
                times.pop_back();
                int time = combine_times(left, right);
                memo[e] = time;
                times.push_back(time);
                continue;
            }
            // The memo is consulted when a node is popped, not when it is pushed. For x & x both
            // occurrences are on the stack at once, and the second finds the time stored by the
            // first.
            auto found = memo.find(e);
            if (found != memo.end()) {
                times.push_back(found->second);
                continue;
            }
            if (is_operator(node_get_type(e))) {
                // The node goes back below its children, marked as done, so it is seen again only
                // after both have delivered a time. The car is pushed last and is therefore
                // processed first.
                todo.push_back({e, true});
                todo.push_back({cdr(e), false});
                todo.push_back({car(e), false});
                continue;
            }
            int time = compute(e);
            memo[e] = time;
            times.push_back(time);
        }
        return times.back();
    }

    // NEXT counts as an operator here, so a NEXT takes the time of its operand instead of the next
    // marker.
    static bool is_operator(int type) {
        return type != ATTIME && !is_identifier(type) && !is_time_constant(type);
    }

    // A time step, identifier or constant.
    int compute(node_ptr e) {
        int type = node_get_type(e);
        if (type == ATTIME) {
            // A step can be applied only to an operand that carries no step yet. A current operand
            // x in ATTIME(x, 3) gives 3, a frozen one stays don't-care whatever the step, and an
            // operand that already has a time ends in an internal error.
            int inner = run(car(e));
            if (inner == EXPR_UNTIMED_DONTCARE) {
                return EXPR_UNTIMED_DONTCARE;
            }
            if (inner == EXPR_UNTIMED_CURRENT) {
                return node_get_int(cdr(e));
            }
            if (inner == EXPR_UNTIMED_NEXT) {
                ErrorMgr_internal_error(mgr->errors, "%s:%d:%s: Unexpected NEXT", __FILE__,
                                        __LINE__, __func__);
            }
            ErrorMgr_internal_error(mgr->errors, "%s:%d:%s: Invalid nested ATTIME", __FILE__,
                                    __LINE__, __func__);
        }
        if (is_identifier(type)) {
            return is_frozen_identifier(symb_table, e) ? EXPR_UNTIMED_DONTCARE
                                                       : EXPR_UNTIMED_CURRENT;
        }
        return EXPR_UNTIMED_CURRENT;
    }
};

// Computes the earliest and latest time of an expression by plain recursion. Unlike TimeFinder it
// gives NEXT a time of its own, and it keeps both ends: x at 3 combined with y at 5 gives 3 to 5.
struct IntervalFinder {
    ExprMgr_ptr mgr;
    SymbTable_ptr symb_table;
    std::unordered_map<node_ptr, ExprTimeInterval> memo;

    ExprTimeInterval run(node_ptr e) {
        if (e == nullptr) {
            return ExprTimeInterval{EXPR_UNTIMED_DONTCARE, EXPR_UNTIMED_DONTCARE};
        }
        auto found = memo.find(e);
        if (found != memo.end()) {
            return found->second;
        }
        ExprTimeInterval interval = compute(e);
        memo[e] = interval;
        return interval;
    }

    ExprTimeInterval point(int time) { return ExprTimeInterval{time, time}; }

    ExprTimeInterval compute(node_ptr e) {
        int type = node_get_type(e);
        if (is_identifier(type)) {
            return point(is_frozen_identifier(symb_table, e) ? EXPR_UNTIMED_DONTCARE
                                                             : EXPR_UNTIMED_CURRENT);
        }
        if (is_time_constant(type)) {
            return point(EXPR_UNTIMED_CURRENT);
        }
        if (type == NEXT || type == ATTIME) {
            // Looking at one end is enough for the accepted cases: the operand has to be
            // don't-care or current, and any other value leads to one of the errors below.
            int inner = run(car(e)).earliest;
            if (inner == EXPR_UNTIMED_DONTCARE) {
                return point(EXPR_UNTIMED_DONTCARE);
            }
            if (inner == EXPR_UNTIMED_CURRENT) {
                return point(type == NEXT ? EXPR_UNTIMED_NEXT : node_get_int(cdr(e)));
            }
            if (inner == EXPR_UNTIMED_NEXT) {
                ErrorMgr_internal_error(mgr->errors, "%s:%d:%s: Unexpected NEXT", __FILE__,
                                        __LINE__, __func__);
            }
            if (type == NEXT) {
                ErrorMgr_internal_error(mgr->errors, "%s:%d:%s: Invalid nexted ATTIME", __FILE__,
                                        __LINE__, __func__);
            }
            ErrorMgr_internal_error(mgr->errors, "%s:%d:%s: Invalid nested ATTIME", __FILE__,
                                    __LINE__, __func__);
        }
        ExprTimeInterval left = run(car(e));
        ExprTimeInterval right = run(cdr(e));
        if (left.earliest == EXPR_UNTIMED_DONTCARE) {
            return right;
        }
        if (right.earliest == EXPR_UNTIMED_DONTCARE) {
            return left;
        }
        // The untimed markers are told from real steps by being negative. If just one side has a
        // real step, its interval is taken alone: x at 3 combined with an untimed y gives 3 to 3,
        // so a marker never becomes an end of a timed interval.
        bool left_timed = left.latest >= 0;
        bool right_timed = right.latest >= 0;
        if (left_timed != right_timed) {
            return left_timed ? left : right;
        }
        return ExprTimeInterval{std::min(left.earliest, right.earliest),
                                std::max(left.latest, right.latest)};
    }
};

// Rewrites a timed expression relative to the step in time: that step becomes the plain operand
// and the following one a NEXT. With time 3, x at 3 becomes x and y at 4 becomes NEXT y, while a
// non-frozen z at 5 is an internal error.
struct Untimer {
    ExprMgr_ptr mgr;
    SymbTable_ptr symb_table;
    int time;
    FlaggedNodeMemo memo;

    // The operators with an explicit stack, so that long chains do not recurse deeply.
    node_ptr run(node_ptr root, bool in_next) {
        struct Frame {
            node_ptr e;
            bool children_done;
        };
        std::vector<Frame> todo{{root, false}};
        std::vector<node_ptr> results;
        while (!todo.empty()) {
            Frame frame = todo.back();
            todo.pop_back();
            node_ptr e = frame.e;
            if (e == nullptr) {
                results.push_back(nullptr);
                continue;
            }
            // The flag has to be part of the key. A subexpression containing a NEXT is valid
            // outside another NEXT but an error inside one; with the node alone as key, the stored
            // result would be returned and the nested NEXT would go unnoticed.
            auto key = std::make_pair(e, in_next ? 1 : 0);
            if (frame.children_done) {
                node_ptr right = results.back();
                results.pop_back();
                node_ptr left = results.back();
                results.pop_back();
                node_ptr result = expr_find(mgr, node_get_type(e), left, right);
                memo[key] = result;
                results.push_back(result);
                continue;
            }
            auto found = memo.find(key);
            if (found != memo.end()) {
                results.push_back(found->second);
                continue;
            }
            int type = node_get_type(e);
            // Steps, NEXT and leaves go to compute, and all other operators are unfolded on the
            // stack, car first, then rebuilt from the two results.
            if (type != ATTIME && type != NEXT && !is_identifier(type) && !is_time_constant(type)) {
                todo.push_back({e, true});
                todo.push_back({cdr(e), false});
                todo.push_back({car(e), false});
                continue;
            }
            node_ptr result = compute(e, in_next);
            memo[key] = result;
            results.push_back(result);
        }
        return results.back();
    }

    node_ptr next_of(node_ptr e, node_ptr x, bool in_next) {
        // Only one NEXT can be expressed, so a second one met while already inside a NEXT is
        // refused. The operand is run with the flag set to make that test work at any depth below.
        if (in_next) {
            internal_error_with_node(mgr, "%s:%d:%s: Invalid nested NEXT (%s)", __FILE__, __LINE__,
                                     __func__, e);
        }
        return expr_find(mgr, NEXT, run(x, true), nullptr);
    }

    node_ptr compute(node_ptr e, bool in_next) {
        int type = node_get_type(e);
        if (type == ATTIME) {
            node_ptr x = car(e);
            int t = node_get_int(cdr(e));
            // A frozen operand loses its step whatever the number is, since its value does not
            // change over time. This test must come before the error below, which would otherwise
            // reject a frozen variable at a distant step.
            if (is_frozen_var(x) || t == time || t == EXPR_UNTIMED_CURRENT) {
                return run(x, in_next);
            }
            if (t == EXPR_UNTIMED_NEXT || t == time + 1) {
                return next_of(e, x, in_next);
            }
            internal_error_with_node(mgr, "%s:%d:%s: Invalid ATTIME node (%s)", __FILE__, __LINE__,
                                     __func__, e);
        }
        if (type == NEXT) {
            return next_of(e, car(e), in_next);
        }
        return e; // an identifier or constant
    }

    bool is_frozen_var(node_ptr x) {
        return symb_table != nullptr && expr_symb_is_frozen_var(symb_table, x);
    }
};

// Tells whether an ATTIME can be reached from the node without passing through a NEXT, identifier
// or constant. The search stops at the first one found, so the cdr is not visited when the car is
// already timed.
bool timed(node_ptr e, hash_ptr memo) {
    if (e == nullptr) {
        return false;
    }
    int type = node_get_type(e);
    if (is_identifier(type) || is_time_constant(type) || type == NEXT) {
        return false;
    }
    if (type == ATTIME) {
        return true;
    }
    node_ptr cached = find_assoc(memo, e);
    // Results are stored as 1 for false and 2 for true because a null from find_assoc means that
    // there is no entry; a stored 0 could not be told from that.
    if (cached != nullptr) {
        return NODE_TO_INT(cached) == 2;
    }
    bool result = timed(car(e), memo) || timed(cdr(e), memo);
    insert_assoc(memo, e, NODE_FROM_INT(result ? 2 : 1));
    return result;
}

// Symbol categories of the symbol table.
enum { CATEGORY_CONSTANT = 1, CATEGORY_FROZEN = 2, CATEGORY_STATE = 3, CATEGORY_INPUT = 4 };

// Removes each NEXT and carries it down as a flag to the state variables. For state variables a
// and b, NEXT (a & b) becomes the conjunction of NEXT a and NEXT b. The memo key includes the flag
// because one node has two results: a alone outside a NEXT, NEXT a inside.
struct NextMover {
    ExprMgr_ptr mgr;
    SymbTable_ptr symb_table;
    FlaggedNodeMemo memo;

    node_ptr run(node_ptr e, bool in_next) {
        if (e == nullptr) {
            return nullptr;
        }
        int type = node_get_type(e);
        if (type == FAILURE || type == FALSE || type == TRUE || wff_is_number_literal(type)) {
            return e;
        }
        auto key = std::make_pair(e, in_next ? 1 : 0);
        auto found = memo.find(key);
        if (found != memo.end()) {
            return found->second;
        }
        node_ptr result = compute(e, type, in_next);
        memo[key] = result;
        return result;
    }

    node_ptr compute(node_ptr e, int type, bool in_next) {
        if (type == NEXT) {
            return run(car(e), true);
        }
        if (type == ATOM || type == DOT || type == ARRAY) {
            // An identifier, including a whole DOT or ARRAY, is classified as one unit and its
            // parts are not walked. The case values have to agree with the numbers returned by
            // expr_symb_category. The table is used without a null test, so callers must supply
            // one.
            switch (expr_symb_category(symb_table, expr_symb_resolved_name(symb_table, e))) {
            case CATEGORY_CONSTANT:
            // Constants and frozen variables have the same value in the next state, so the NEXT is
            // simply dropped for them.
            case CATEGORY_FROZEN:
                return e;
            case CATEGORY_STATE:
                return in_next ? ExprMgr_next(mgr, e, symb_table) : e;
            case CATEGORY_INPUT:
                if (in_next) {
                    ErrorMgr_internal_error(mgr->errors, "%s:%d:%s: Invalid next arounf an input",
                                            __FILE__, __LINE__, __func__);
                }
                return e;
            default:
                internal_error_with_node(
                    mgr, "%s:%d:%s: Expression not flattened and/or define not inlined.\n \"%s\"\n",
                    __FILE__, __LINE__, __func__, e);
            }
        }
        // Operators are rebuilt through ExprMgr_resolve from the moved operands, so the result may
        // be a folded expression and not only a rearranged one.
        return ExprMgr_resolve(mgr, symb_table, type, run(car(e), in_next), run(cdr(e), in_next));
    }
};

// Syntax classes.

int inner_class(int syntax_class) {
    // Gives the class demanded of operands below a non-Boolean operator, where temporal operators
    // are no longer accepted. An LTL formula may still contain NEXT there, a CTL formula may not;
    // the other classes stay as they are.
    if (syntax_class == EXPR_CTL) {
        return EXPR_SIMPLE;
    }
    if (syntax_class == EXPR_LTL) {
        return EXPR_NEXT;
    }
    return syntax_class;
}

// Checks whether an expression fits a syntax class, which can become stricter on the way down. The
// class belongs to the memo key because the same node may be accepted in one class and refused in
// another. A null child counts as correct.
struct SyntaxChecker {
    std::unordered_map<std::pair<node_ptr, int>, bool, NodeFlagHash> memo;

    bool run(node_ptr e, int syntax_class) {
        if (e == nullptr) {
            return true;
        }
        auto key = std::make_pair(e, syntax_class);
        auto found = memo.find(key);
        if (found != memo.end()) {
            return found->second;
        }
        bool result = compute(e, syntax_class);
        memo[key] = result;
        return result;
    }

    bool both(node_ptr e, int syntax_class) {
        return run(car(e), syntax_class) && run(cdr(e), syntax_class);
    }

    bool compute(node_ptr e, int c) {
        int type = node_get_type(e);
        switch (Node_temporal_kind(type)) {
        case NODE_CTL_UNTIL:
            return c == EXPR_CTL && both(e, c);
        case NODE_CTL_UNARY:
        case NODE_CTL_BOUNDED_UNARY:
        case NODE_CTL_BOUNDED_UNTIL:
            // For these kinds the cdr is not checked; only the car has to fit the class.
            return c == EXPR_CTL && run(car(e), c);
        case NODE_LTL_BINARY:
            return c == EXPR_LTL && both(e, c);
        case NODE_LTL_UNARY:
            return c == EXPR_LTL && run(car(e), c);
        case NODE_LTL_DUAL:
        case NODE_NOT_TEMPORAL:
            break;
        }
        switch (type) {
        case FAILURE:
        case ARRAY:
        case TWODOTS:
        case FALSE:
        case TRUE:
        case SELF:
        case ATOM:
        case NUMBER:
        case DOT:
        case NUMBER_UNSIGNED_WORD:
        case NUMBER_SIGNED_WORD:
        case NUMBER_FRAC:
        case NUMBER_REAL:
        case NUMBER_EXP:
        case UWCONST:
        case SWCONST:
        case COUNT:
            return true;
        case IMPLIES:
        case IFF:
        case OR:
        case XOR:
        case XNOR:
        case AND:
            return both(e, c);
        case NOT:
        case UMINUS:
            return run(car(e), c);
        case NEXT:
            // The operand must be simple, which rules out a NEXT inside a NEXT. In LTL, x = NEXT y
            // passes: EQUAL lowers the class to EXPR_NEXT, NEXT is accepted there, and y is
            // checked as simple. In CTL the class is lowered to EXPR_SIMPLE and the same
            // comparison is refused.
            return (c == EXPR_NEXT || c == EXPR_LTL) && run(car(e), EXPR_SIMPLE);
        case CASE:
        case COLON:
        case IFTHENELSE:
        case EXTEND:
        case WAREAD:
        case WAWRITE:
        case WRESIZE:
        case CONSTARRAY:
        case CAST_TO_UNSIGNED_WORD:
            return both(e, inner_class(c));
        case CAST_BOOL:
        case CAST_WORD1:
        case CAST_SIGNED:
        case CAST_UNSIGNED:
        case WSIZEOF:
        case CAST_TOINT:
        case TYPEOF:
            return run(car(e), inner_class(c));
        default:
            // These ranges follow the numeric order of the node codes, so a code added inside one
            // is accepted as a binary operator. A code that matches nothing is refused.
            if ((type >= EQUAL && type <= DIVIDE) || (type >= LSHIFT && type <= CONCATENATION)) {
                return both(e, inner_class(c));
            }
            return false;
        }
    }
};

} // namespace

Expr_ptr ExprMgr_simplify(const ExprMgr_ptr self, SymbTable_ptr symb_table, const Expr_ptr expr) {
    Simplifier simplifier{self, symb_table, NodeMemo()};
    node_ptr result = nullptr;
    // The handler is registered before the walk and cancelled only when the walk completes. An
    // error caught below is reported through ErrorMgr_rpterr, and result is still null at that
    // point.
    ErrorMgr_new_long_jmp(self->errors);
    try {
        result = simplifier.run(expr);
        ErrorMgr_cancel_long_jmp(self->errors);
    } catch (const BrannocError&) {
        ErrorMgr_rpterr(self->errors, "An error occurred during Expr_simplify");
    }
    return result;
}

Expr_ptr ExprMgr_move_next_to_leaves(const ExprMgr_ptr self, SymbTable_ptr symb_table,
                                     const Expr_ptr expr) {
    NextMover mover{self, symb_table, FlaggedNodeMemo()};
    return mover.run(expr, false);
}

bool ExprMgr_is_syntax_correct(const ExprMgr_ptr self, const Expr_ptr expr, int syntax_class) {
    (void)self;
    SyntaxChecker checker;
    return checker.run(expr, syntax_class);
}

// A caller testing many expressions can pass its own memo to share results between calls; it stays
// the caller's to free. With a null memo, a temporary table is created and released here.
bool ExprMgr_is_timed(const ExprMgr_ptr self, const Expr_ptr expr, hash_ptr memo) {
    (void)self;
    if (memo != nullptr) {
        return timed(expr, memo);
    }
    hash_ptr fresh = new_assoc();
    bool result = timed(expr, fresh);
    free_assoc(fresh);
    return result;
}

int ExprMgr_get_time(const ExprMgr_ptr self, SymbTable_ptr symb_table, const Expr_ptr expr) {
    TimeFinder finder{self, symb_table, {}};
    return finder.run(expr);
}

// The interval is allocated with MMalloc and belongs to the caller. For a null expression both
// ends are don't-care.
ExprTimeInterval* ExprMgr_get_time_interval(const ExprMgr_ptr self, SymbTable_ptr symb_table,
                                            const Expr_ptr expr) {
    IntervalFinder finder{self, symb_table, {}};
    ExprTimeInterval* interval = (ExprTimeInterval*)MMalloc(sizeof(ExprTimeInterval));
    *interval = finder.run(expr);
    return interval;
}

Expr_ptr ExprMgr_untimed_explicit_time(const ExprMgr_ptr self, SymbTable_ptr symb_table,
                                       const Expr_ptr expr, int time) {
    Untimer untimer{self, symb_table, time, FlaggedNodeMemo()};
    return untimer.run(expr, false);
}

// Uses the earliest time as the base step. For x at 3 and y at 4 the base is 3, giving x and NEXT
// y; an expression that spans more than two consecutive steps in non-frozen variables ends in the
// error raised by Untimer.
Expr_ptr ExprMgr_untimed(const ExprMgr_ptr self, SymbTable_ptr symb_table, const Expr_ptr expr) {
    return ExprMgr_untimed_explicit_time(self, symb_table, expr,
                                         ExprMgr_get_time(self, symb_table, expr));
}

// Times are plain integers that mix real steps with markers, so a caller should rule out the
// markers with this and the next two tests before using a time as a step number.
bool ExprMgr_time_is_dont_care(const ExprMgr_ptr self, int time) {
    (void)self;
    return time == EXPR_UNTIMED_DONTCARE;
}

bool ExprMgr_time_is_current(const ExprMgr_ptr self, int time) {
    (void)self;
    return time == EXPR_UNTIMED_CURRENT;
}

bool ExprMgr_time_is_next(const ExprMgr_ptr self, int time) {
    (void)self;
    return time == EXPR_UNTIMED_NEXT;
}

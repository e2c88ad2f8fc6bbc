// The LTL-to-tableau translation. The state of one translation lives in the environment under the
// "l2s" keys, which are removed on every way out.

#include "core/ltl/ltl2smv/ltl2smv.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/assoc.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/node_list.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/wff/expr_mgr.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace {

// Turns a formula into the parse tree of a MODULE in three passes. The formula is first rewritten
// to the connectives OR, NOT, X, Y, U and S over terms. A recursive walk then replaces each
// temporal subformula by a name and collects the variables, definitions and constraints that tie
// the name to its meaning. Finally these lists are turned into statements, prepended one after
// another to the module body. The walk and the assembly share lists, a name table and a counter
// through the environment, so both must run while the object that owns those entries is alive.
constexpr const char* KEY_DEFINES = "l2sDefDecl";
constexpr const char* KEY_TRANS = "l2sTraDecl";
constexpr const char* KEY_INIT = "l2sIniDecl";
constexpr const char* KEY_JUSTICE = "l2sJusDecl";
constexpr const char* KEY_VARS = "l2sVarDecl";
constexpr const char* KEY_NAMES = "l2sE2N";
constexpr const char* KEY_COUNTER = "l2sUPN";
const char* const KEY_SPEC = "l2sSN";

const char* const DEFAULT_PREFIX = "LTL_";
const char* const DEFAULT_SUFFIX = "_SPECF_";
const char* const DEFAULT_MODULE_PREFIX = "ltl_spec_";

// Tells whether a subformula stands under an even (POSITIVE) or odd (NEGATIVE) number of NOTs. It
// decides whether a U needs a justice constraint.
enum Polarity { NEGATIVE = 0, POSITIVE = 1 };

// The cast is unchecked: the type asked for must be the one that was stored under the key.
template <typename T> T value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

NodeMgr_ptr nodes(BrannocEnv_ptr env) {
    return value<NodeMgr_ptr>(env, ENV_NODE_MGR);
}
ExprMgr_ptr exprs(BrannocEnv_ptr env) {
    return value<ExprMgr_ptr>(env, ENV_EXPR_MANAGER);
}
SymbTable_ptr table(BrannocEnv_ptr env) {
    return value<SymbTable_ptr>(env, ENV_SYMB_TABLE);
}
// Gives the shared node for this type and these children. Nodes that serve as keys of the name
// table or are compared by pointer come from here, while module statements are built with
// NodeMgr_new_node.
node_ptr find(BrannocEnv_ptr env, int type, node_ptr left, node_ptr right = nullptr) {
    return NodeMgr_find_node(nodes(env), type, left, right);
}

// The text formatted into 100 bytes (at most 99 characters kept), interned.
string_ptr generate_string(UStringMgr_ptr strings, const char* format, ...) {
    char buffer[100];
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0) {
        Utils_report_buffer_write_error(__FILE__, __LINE__, __func__);
    }
    return UStringMgr_find_string(strings, buffer);
}

node_ptr atom_of(BrannocEnv_ptr env, string_ptr text) {
    return find(env, ATOM, (node_ptr)text);
}

// Both ends are included. Callers depend on the numeric order of the node types, so a type
// inserted between two bounds silently joins that group.
bool in_range(int type, int first, int last) {
    return first <= type && type <= last;
}

bool is_number_kind(int type) {
    return in_range(type, NUMBER_UNSIGNED_WORD, NUMBER_EXP);
}

// Appends unless the element is already there.
void add_unique(BrannocEnv_ptr env, const char* key, node_ptr element) {
    NodeList_ptr list = value<NodeList_ptr>(env, key);
    // A subformula that occurs twice is walked twice and yields the same nodes again. Without this
    // test its variable would be declared twice and its constraints repeated.
    if (!NodeList_belongs_to(list, element)) {
        NodeList_append(list, element);
    }
}

// Rebuilds an expression from the leaves up out of shared nodes. Leaves are looked up directly and
// operators go through the expression manager, so the result may have another type than the
// argument. Null stays null, which lets operators without a right operand use the binary branch.
node_ptr perform_memory_sharing(BrannocEnv_ptr env, node_ptr n) {
    if (n == nullptr) {
        return nullptr;
    }
    int type = node_get_type(n);
    switch (type) {
    case FAILURE:
    case FALSE:
    case TRUE:
    case SELF:
    case ATOM:
    case NUMBER:
    case UWCONST:
    case SWCONST:
        return NodeMgr_find_atom(nodes(env), n);
    default:
        break;
    }
    if (is_number_kind(type)) {
        return NodeMgr_find_atom(nodes(env), n);
    }
    // A double negation or double minus is dropped before resolving: NOT(NOT(p)) gives the shared
    // form of p.
    if ((type == NOT && node_get_type(car(n)) == NOT) ||
        (type == UMINUS && node_get_type(car(n)) == UMINUS)) {
        return perform_memory_sharing(env, car(car(n)));
    }
    // A DOT without a left side is rebuilt directly, without passing through the expression
    // manager; only its right side is shared.
    if (type == DOT && car(n) == nullptr) {
        return find(env, DOT, nullptr, perform_memory_sharing(env, cdr(n)));
    }
    bool binary = type == ARRAY || type == CONS || type == TWODOTS || type == CASE ||
                  type == COLON || type == IFTHENELSE || in_range(type, IMPLIES, AND) ||
                  in_range(type, EQUAL, DIVIDE) || in_range(type, LSHIFT, CONCATENATION) ||
                  type == EXTEND || type == WRESIZE || type == WSIZEOF || type == CAST_TOINT ||
                  type == NFUNCTION || type == DOT;
    if (binary) {
        return ExprMgr_resolve(exprs(env), table(env), type, perform_memory_sharing(env, car(n)),
                               perform_memory_sharing(env, cdr(n)));
    }
    bool unary = type == NOT || type == UMINUS || in_range(type, CAST_BOOL, CAST_UNSIGNED) ||
                 type == COUNT || type == FLOOR;
    if (unary) {
        // Only the left child is rebuilt; the right one is handed on as it stands.
        return ExprMgr_resolve(exprs(env), table(env), type, perform_memory_sharing(env, car(n)),
                               cdr(n));
    }
    // A node type in none of the groups above is printed and ends the run. No return follows, so
    // the exit call must not come back.
    ErrorMgr_ptr errors = value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER);
    StreamMgr_nprint_error(value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER),
                           value<MasterPrinter_ptr>(env, ENV_WFF_PRINTER),
                           "Unexpected expression found during %s:%N\n", "perform_memory_sharing",
                           n);
    ErrorMgr_brannoc_exit(errors, 1);
}

// The node types that stand for values and atomic propositions in a formula.
bool is_term(int type) {
    switch (type) {
    case FAILURE:
    case ARRAY:
    case TWODOTS:
    case FALSE:
    case TRUE:
    case SELF:
    case CASE:
    case IFTHENELSE:
    case ATOM:
    case NUMBER:
    case DOT:
    case NFUNCTION:
        return true;
    default:
        return in_range(type, EQUAL, DIVIDE) || in_range(type, NUMBER_UNSIGNED_WORD, EXTEND) ||
               in_range(type, UWCONST, CAST_TOINT);
    }
}

// Rewrites a formula so that its Boolean and temporal part uses just OR, NOT, X, Y, U and S, the
// operators the later walk has cases for. Terms are shared rather than taken apart. The argument
// must not be null.
node_ptr normalise_formula(BrannocEnv_ptr env, node_ptr n) {
    ExprMgr_ptr e = exprs(env);
    int type = node_get_type(n);
    switch (type) {
    case FAILURE:
    case ARRAY:
    case FALSE:
    case TRUE:
    case ATOM:
    case NUMBER:
    case DOT:
        return perform_memory_sharing(env, n);
    case TWODOTS:
    case SELF:
    case CASE:
    case IFTHENELSE:
    case COUNT:
    case FLOOR: {
        node_ptr shared = perform_memory_sharing(env, n);
        // A different node is normalised again, because sharing may have changed its type and so
        // its case. The recursion ends once sharing returns its own argument.
        return shared == n ? shared : normalise_formula(env, shared);
    }
    case IMPLIES:
        // p -> q becomes !p | q.
        return ExprMgr_or(e, ExprMgr_not(e, normalise_formula(env, car(n))),
                          normalise_formula(env, cdr(n)));
    case IFF:
    case XNOR: {
        node_ptr a = normalise_formula(env, car(n));
        node_ptr b = normalise_formula(env, cdr(n));
        // Both sides true, or both false. Each operand is normalised once and used twice. With a =
        // 1 and b = 0 both halves are !(1), so the result is 0.
        return ExprMgr_or(e, ExprMgr_not(e, ExprMgr_or(e, ExprMgr_not(e, a), ExprMgr_not(e, b))),
                          ExprMgr_not(e, ExprMgr_or(e, a, b)));
    }
    case XOR: {
        node_ptr a = normalise_formula(env, car(n));
        node_ptr b = normalise_formula(env, cdr(n));
        // (a & !b) | (!a & b) without AND. With a = 1 and b = 0 the first half is !(0 | 0) = 1.
        return ExprMgr_or(e, ExprMgr_not(e, ExprMgr_or(e, ExprMgr_not(e, a), b)),
                          ExprMgr_not(e, ExprMgr_or(e, a, ExprMgr_not(e, b))));
    }
    case AND: {
        node_ptr a = normalise_formula(env, car(n));
        node_ptr b = normalise_formula(env, cdr(n));
        // De Morgan: a & b is !(!a | !b).
        return ExprMgr_not(e, ExprMgr_or(e, ExprMgr_not(e, a), ExprMgr_not(e, b)));
    }
    case OR:
        return ExprMgr_or(e, normalise_formula(env, car(n)), normalise_formula(env, cdr(n)));
    case NOT:
        return ExprMgr_not(e, normalise_formula(env, car(n)));
    case X:
    case Y:
        return find(env, type, normalise_formula(env, car(n)));
    case U:
    case S:
        return find(env, type, normalise_formula(env, car(n)), normalise_formula(env, cdr(n)));
    case G:
        // G p is !(true U !p): no state without p is ever reached.
        return ExprMgr_not(
            e, find(env, U, ExprMgr_true(e), ExprMgr_not(e, normalise_formula(env, car(n)))));
    case F:
        return find(env, U, ExprMgr_true(e), normalise_formula(env, car(n)));
    case Z:
        // Z differs from Y only where there is no previous state. Y is false there, so !Y !p is
        // true.
        return ExprMgr_not(e, find(env, Y, ExprMgr_not(e, normalise_formula(env, car(n)))));
    case H:
        return ExprMgr_not(
            e, find(env, S, ExprMgr_true(e), ExprMgr_not(e, normalise_formula(env, car(n)))));
    case O:
        return find(env, S, ExprMgr_true(e), normalise_formula(env, car(n)));
    case V:
    case T:
        // Reporting must not return here: there is no break, and the next label is the default
        // case.
        ErrorMgr_rpterr(value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER),
                        "the LTL operator %s is not supported by the tableau construction",
                        type == V ? "V (releases)" : "T (triggered)");
    default:
        if (in_range(type, EQUAL, UMINUS) || in_range(type, LSHIFT, EXTEND) ||
            in_range(type, UWCONST, CAST_TOINT) || is_number_kind(type)) {
            // Number kinds are leaves, so they are shared once and returned without another round
            // of normalisation.
            if (is_number_kind(type)) {
                return perform_memory_sharing(env, n);
            }
            node_ptr shared = perform_memory_sharing(env, n);
            return shared == n ? shared : normalise_formula(env, shared);
        }
        error_unreachable_code();
    }
}

// Returns the name that stands for an expression, making and recording a new one at the first
// request. Later requests for the same node give the same name, which is how separate occurrences
// of a subformula share one variable. A term stands for itself unless force is set.
node_ptr expr_to_name(BrannocEnv_ptr env, node_ptr n, bool force, const char* prefix,
                      const char* suffix) {
    hash_ptr names = value<hash_ptr>(env, KEY_NAMES);
    node_ptr known = find_assoc(names, n);
    if (known != nullptr) {
        return known;
    }
    int type = node_get_type(n);
    bool term = is_term(type);
    if (term && !force) {
        return n;
    }
    bool named = term || type == OR || type == NOT || type == S || type == U || type == X ||
                 type == Y;
    if (!named) {
        error_unreachable_code();
    }
    // For spec 0 the first call reads 1 from the counter and 2 - 2 = 0 for the spec, which gives
    // "LTL_0_SPECF_0" with the default texts. It then stores 2, so the next name ends in 1.
    intptr_t next = (intptr_t)BrannocEnv_get_value(env, KEY_COUNTER);
    unsigned int spec = (unsigned int)((intptr_t)BrannocEnv_get_value(env, KEY_SPEC) - 2);
    node_ptr name = atom_of(env, generate_string(value<UStringMgr_ptr>(env, ENV_STRING_MGR),
                                                 "%s%u%s%d", prefix, spec, suffix,
                                                 (int)(next - 1)));
    BrannocEnv_set_or_replace_value(env, KEY_COUNTER, (void*)(next + 1));
    insert_assoc(names, n, name);
    return name;
}

// Returns a propositional expression that stands for n in the current state, and adds to the lists
// what is needed to make it do so. The formula must be normalised and the translation state must
// exist.
node_ptr transform_ltl_expression(BrannocEnv_ptr env, node_ptr n, Polarity polarity,
                                  const char* prefix, const char* suffix) {
    ExprMgr_ptr e = exprs(env);
    // The tableau's names are not declared yet: the constraints over them are built without
    // asking the symbol table, whose type checker would remember them as undefined.
    SymbTable_ptr st = nullptr;
    int type = node_get_type(n);
    if (is_term(type) || type == COUNT) {
        return n;
    }
    Polarity flipped = polarity == POSITIVE ? NEGATIVE : POSITIVE;
    switch (type) {
    case OR: {
        // The left operand first: the order fixes the numbering of names.
        node_ptr a = transform_ltl_expression(env, car(n), polarity, prefix, suffix);
        node_ptr b = transform_ltl_expression(env, cdr(n), polarity, prefix, suffix);
        return ExprMgr_or(e, a, b);
    }
    case NOT:
        // NOT is the one place where the polarity turns.
        return ExprMgr_not(e, transform_ltl_expression(env, car(n), flipped, prefix, suffix));
    case X: {
        // The name is taken before the operand is walked, so outer operators get the lower
        // numbers: in X X p the outer X is 0 and the inner one is 1.
        node_ptr x = expr_to_name(env, n, false, prefix, suffix);
        add_unique(env, KEY_VARS, x);
        node_ptr a = transform_ltl_expression(env, car(n), polarity, prefix, suffix);
        // The variable x predicts: its value now must equal the operand's value in the next state.
        add_unique(env, KEY_TRANS, ExprMgr_equal(e, ExprMgr_next(e, a, st), x, st));
        return x;
    }
    case Y: {
        node_ptr y = expr_to_name(env, n, false, prefix, suffix);
        add_unique(env, KEY_VARS, y);
        node_ptr a = transform_ltl_expression(env, car(n), polarity, prefix, suffix);
        // The variable y remembers: its next value is the operand's value now. The INIT constraint
        // below makes it false at the first state, which has no predecessor.
        add_unique(env, KEY_TRANS, ExprMgr_equal(e, a, ExprMgr_next(e, y, st), st));
        add_unique(env, KEY_INIT, ExprMgr_equal(e, y, ExprMgr_false(e), st));
        return y;
    }
    case U: {
        node_ptr u = expr_to_name(env, n, false, prefix, suffix);
        // v stands for X (a U b), so an explicit X over the same U in the formula shares this
        // variable. Only v is declared; u is a definition.
        node_ptr v = expr_to_name(env, find(env, X, n), false, prefix, suffix);
        add_unique(env, KEY_VARS, v);
        node_ptr a = transform_ltl_expression(env, car(n), polarity, prefix, suffix);
        node_ptr b = transform_ltl_expression(env, cdr(n), polarity, prefix, suffix);
        // Unfolds the operator: u holds if b holds now, or if a holds now and u holds in the next
        // state. The transition constraint below ties v to that next value.
        add_unique(env, KEY_DEFINES, find(env, EQDEF, u, ExprMgr_or(e, b, ExprMgr_and(e, a, v))));
        add_unique(env, KEY_TRANS, ExprMgr_equal(e, ExprMgr_next(e, u, st), v, st));
        // The unfolding alone would let u stay true forever through a and v while b never comes.
        // Justice demands that infinitely often u is false or b holds. Under a NOT the formula
        // relies on u being false, and the definition already makes u true whenever b is, so
        // nothing is added: F p yields a constraint, G p, which is !(true U !p), does not.
        if (polarity == POSITIVE) {
            add_unique(env, KEY_JUSTICE, ExprMgr_or(e, ExprMgr_not(e, u), b));
        }
        return u;
    }
    case S: {
        node_ptr s = expr_to_name(env, n, false, prefix, suffix);
        // p stands for Y (a S b), the value of s one state earlier. It starts false, so at the
        // first state s equals b.
        node_ptr p = expr_to_name(env, find(env, Y, n), false, prefix, suffix);
        add_unique(env, KEY_VARS, p);
        node_ptr a = transform_ltl_expression(env, car(n), polarity, prefix, suffix);
        node_ptr b = transform_ltl_expression(env, cdr(n), polarity, prefix, suffix);
        add_unique(env, KEY_DEFINES, find(env, EQDEF, s, ExprMgr_or(e, b, ExprMgr_and(e, a, p))));
        add_unique(env, KEY_TRANS, ExprMgr_equal(e, s, ExprMgr_next(e, p, st), st));
        add_unique(env, KEY_INIT, ExprMgr_equal(e, p, ExprMgr_false(e), st));
        return s;
    }
    default:
        error_unreachable_code();
    }
}

// The translation state under its keys, removed with everything it holds on every way out.
class TranslationState {
public:
    // The keys are fixed, so an environment can hold just one translation at a time.
    TranslationState(BrannocEnv_ptr env, unsigned int spec_number) : env_(env) {
        for (const char* key : list_keys) {
            BrannocEnv_set_value(env, key, NodeList_create());
        }
        BrannocEnv_set_value(env, KEY_NAMES, new_assoc());
        BrannocEnv_set_value(env, KEY_COUNTER, (void*)(intptr_t)1);
        // Stored two above the number; expr_to_name subtracts 2 again.
        BrannocEnv_set_value(env, KEY_SPEC, (void*)((intptr_t)spec_number + 2));
    }
    ~TranslationState() {
        for (const char* key : list_keys) {
            NodeList_destroy((NodeList_ptr)BrannocEnv_remove_value(env_, key));
        }
        // The containers are freed as they are taken out. The counter and the spec number are
        // plain integers stored in pointers, so removing them is enough.
        free_assoc((hash_ptr)BrannocEnv_remove_value(env_, KEY_NAMES));
        BrannocEnv_remove_value(env_, KEY_COUNTER);
        BrannocEnv_remove_value(env_, KEY_SPEC);
    }
    // A copy would free the same lists and table a second time.
    TranslationState(const TranslationState&) = delete;
    TranslationState& operator=(const TranslationState&) = delete;

private:
    static constexpr const char* list_keys[] = {KEY_DEFINES, KEY_TRANS, KEY_INIT, KEY_JUSTICE,
                                                KEY_VARS};
    BrannocEnv_ptr env_;
};

// Before C++17 the array needs this definition outside the class, since the range-based loops bind
// a reference to it.
constexpr const char* TranslationState::list_keys[];

// Module statements are unshared cells.
node_ptr statement(BrannocEnv_ptr env, int type, node_ptr body) {
    return NodeMgr_new_node(nodes(env), type, body, nullptr);
}

// Puts a statement of the type in front of the body for each element of the list, walked from
// its first element.
node_ptr prepend_each(BrannocEnv_ptr env, int type, NodeList_ptr list, node_ptr body) {
    for (ListIter_ptr iter = NodeList_get_first_iter(list); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        // Each element goes in front of the previous one, so a list A, B ends up in the body as B,
        // A.
        body = NodeMgr_cons(nodes(env), statement(env, type, NodeList_get_elem_at(list, iter)),
                            body);
    }
    return body;
}

// Builds the declaration "name : boolean" out of unshared cells.
node_ptr boolean_declaration(BrannocEnv_ptr env, node_ptr name) {
    return NodeMgr_new_node(nodes(env), COLON, name, NodeMgr_new_node(nodes(env), BOOLEAN, nullptr,
                                                                      nullptr));
}

// Replaces many justice constraints by one. Each constraint j gets a variable w that records that
// j was seen, and fair is the conjunction of all w. If j1 holds at step 0 and j2 first at step 2,
// w1 is true from step 1 and w2 from step 3, so fair holds at step 3 and a new round starts. Hence
// fair recurs forever exactly when each j does.
node_ptr single_justice(BrannocEnv_ptr env, unsigned int spec_number, node_ptr body,
                        const char* prefix, const char* suffix) {
    ExprMgr_ptr e = exprs(env);
    SymbTable_ptr st = nullptr; // the names are not declared yet
    NodeMgr_ptr n = nodes(env);
    node_ptr fair = atom_of(env, generate_string(value<UStringMgr_ptr>(env, ENV_STRING_MGR),
                                                 "%s%u%s_one_fairness", prefix, spec_number,
                                                 suffix));
    // With no justice constraints the conjunction stays true, and fair holds in every state.
    node_ptr conjunction = ExprMgr_true(e);
    NodeList_ptr justice = value<NodeList_ptr>(env, KEY_JUSTICE);
    for (ListIter_ptr iter = NodeList_get_first_iter(justice); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr j = NodeList_get_elem_at(justice, iter);
        // w: j held since fair last held.
        node_ptr w = expr_to_name(env, j, true, prefix, suffix);
        // The name was forced, so even a constraint that is a plain term gets a variable of its
        // own.
        node_ptr next_w = ExprMgr_next(e, w, st);
        body = NodeMgr_cons(n, statement(env, VAR, NodeMgr_cons(n, boolean_declaration(env, w),
                                                                nullptr)),
                            body);
        // Nothing has been seen at the start.
        body = NodeMgr_cons(n, statement(env, INIT, ExprMgr_not(e, w)), body);
        // While the round is open, w keeps what it has seen and adds j.
        body = NodeMgr_cons(
            n,
            statement(env, TRANS,
                      ExprMgr_implies(e, ExprMgr_not(e, fair),
                                      ExprMgr_iff(e, ExprMgr_or(e, w, j), next_w))),
            body);
        // When the round closes, w restarts from the present j rather than from false, so a j that
        // holds in that very state counts for the next round.
        body = NodeMgr_cons(
            n, statement(env, TRANS, ExprMgr_implies(e, fair, ExprMgr_iff(e, j, next_w))), body);
        conjunction = ExprMgr_and(e, conjunction, w);
    }
    node_ptr definition = NodeMgr_cons(n, NodeMgr_new_node(n, EQDEF, fair, conjunction), nullptr);
    body = NodeMgr_cons(n, statement(env, DEFINE, definition), body);
    return NodeMgr_cons(n, statement(env, JUSTICE, fair), body);
}

// The elements of the list as a CONS list, the last element first.
node_ptr reversed_cells(BrannocEnv_ptr env, NodeList_ptr list, node_ptr (*make)(BrannocEnv_ptr,
                                                                                  node_ptr)) {
    // An empty list gives null, which then becomes the body of the statement.
    node_ptr result = nullptr;
    for (ListIter_ptr iter = NodeList_get_first_iter(list); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        result = NodeMgr_cons(nodes(env), make(env, NodeList_get_elem_at(list, iter)), result);
    }
    return result;
}

// Copies the shared EQDEF node into a fresh cell, since module statements do not use shared ones;
// its two sides stay shared.
node_ptr definition_cell(BrannocEnv_ptr env, node_ptr shared) {
    return NodeMgr_new_node(nodes(env), EQDEF, car(shared), cdr(shared));
}

} // namespace

node_ptr ltl2smv(BrannocEnv_ptr env, unsigned int spec_number, node_ptr formula) {
    return ltl2smv_core(env, spec_number, formula, false, nullptr, nullptr, nullptr);
}

node_ptr ltl2smv_single_justice(BrannocEnv_ptr env, unsigned int spec_number, node_ptr formula) {
    return ltl2smv_core(env, spec_number, formula, true, nullptr, nullptr, nullptr);
}

node_ptr ltl2smv_core(BrannocEnv_ptr env, unsigned int spec_number, node_ptr formula,
                      bool single, const char* prefix, const char* suffix,
                      const char* module_prefix) {
    prefix = prefix != nullptr ? prefix : DEFAULT_PREFIX;
    suffix = suffix != nullptr ? suffix : DEFAULT_SUFFIX;
    module_prefix = module_prefix != nullptr ? module_prefix : DEFAULT_MODULE_PREFIX;
    NodeMgr_ptr n = nodes(env);
    // Sets the current line to that of the formula, so the formula must not be null.
    EntryPoints_set_yylineno(node_get_lineno(formula));
    // Normalising comes before the state is set up: a refused operator is reported before any key
    // has been entered.
    node_ptr normal = normalise_formula(env, formula);
    TranslationState state(env, spec_number);
    node_ptr top = transform_ltl_expression(env, normal, POSITIVE, prefix, suffix);
    // The formula has to hold at the first state only, so its expression becomes an INIT
    // constraint.
    node_ptr body = NodeMgr_cons(n, statement(env, INIT, top), nullptr);
    if (single) {
        // This still draws names from the table and the counter, so it continues the numbering of
        // the walk and needs the state alive.
        body = single_justice(env, spec_number, body, prefix, suffix);
    } else {
        body = prepend_each(env, JUSTICE, value<NodeList_ptr>(env, KEY_JUSTICE), body);
    }
    // The body is built back to front. Reading from its head, the finished module has VAR, DEFINE,
    // TRANS and INIT, then the justice part, and last the INIT for the formula.
    body = prepend_each(env, INIT, value<NodeList_ptr>(env, KEY_INIT), body);
    body = prepend_each(env, TRANS, value<NodeList_ptr>(env, KEY_TRANS), body);
    node_ptr definitions =
        reversed_cells(env, value<NodeList_ptr>(env, KEY_DEFINES), definition_cell);
    // The statement is added even when there are no definitions, as for a formula without U and S.
    // The same goes for VAR below.
    body = NodeMgr_cons(n, statement(env, DEFINE, definitions), body);
    node_ptr variables =
        reversed_cells(env, value<NodeList_ptr>(env, KEY_VARS), boolean_declaration);
    body = NodeMgr_cons(n, statement(env, VAR, variables), body);
    node_ptr name = atom_of(env, generate_string(value<UStringMgr_ptr>(env, ENV_STRING_MGR),
                                                 "%s%u", module_prefix, spec_number));
    // The module is built before the translation state is destroyed, and it refers to the
    // collected expressions, not to the lists that held them.
    return NodeMgr_new_node(n, MODULE, NodeMgr_new_node(n, MODTYPE, name, nullptr), body);
}

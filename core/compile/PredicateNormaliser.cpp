/*
 * Rewrites expressions into a flat form, with names resolved and conditionals over non-Boolean
 * values lifted above the operators that use them, and gathers the atomic relations found in that
 * form. An entry point builds a Normaliser for one call; its normalise consults the memo and
 * dispatches through rule, which calls back into normalise for the operands and into push_ite_up
 * for the lifting. Finished results sit in a hash obtained from the symbol table, so they outlast
 * the call, while lifting results last only as long as the Normaliser. Collecting predicates is a
 * separate second step that expects an already normalised expression, because it asks for types
 * with no context.
 */
#include "core/compile/PredicateNormaliser.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/object_private.h"
#include "core/utils/parser_line.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/word_number.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <functional>
#include <unordered_map>

typedef struct PredicateNormaliser_TAG {
    EnvObject __parent__;
    // Fetched from the symbol table under MEMO_KEY rather than created here, so normalisers of one
    // table work on the same entries.
    hash_ptr memo;
    TypeChecker_ptr checker;
    // Borrowed, like checker: names are looked up in it throughout, so the table has to outlive
    // this object.
    SymbTable_ptr st;
} PredicateNormaliser;

namespace {

const char* const MEMO_KEY = "___predicate_normalizer_hash___";

// Releases only the object itself; memo, checker and st came from outside and are left alone. The
// base part is deinitialised first, while its memory still exists.
void predicate_normaliser_finalize(Object_ptr object, void* arg) {
    (void)arg;
    env_object_deinit(ENV_OBJECT(object));
    MMfree(object);
}

// The services of one normalisation, taken from the environment once.
struct Normaliser {
    PredicateNormaliser_ptr self;
    // Must stay declared before the managers below: members are initialised in declaration order,
    // and each of those initialisers reads env.
    BrannocEnv_ptr env;
    NodeMgr_ptr nodes;
    ExprMgr_ptr exprs;
    ErrorMgr_ptr errors;
    StreamMgr_ptr streams;
    MasterPrinter_ptr printer;
    MasterNormalizer_ptr normalizer;
    WordNumberMgr_ptr words;
    // Conditionals over integers and reals stay inside arithmetic and comparisons.
    bool keep_number_conditionals;

    explicit Normaliser(PredicateNormaliser_ptr normaliser, bool keep_numbers = false)
        : self(normaliser), env(EnvObject_get_environment(ENV_OBJECT(normaliser))),
          nodes((NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR)),
          exprs((ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER)),
          errors((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER)),
          streams((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER)),
          printer((MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER)),
          normalizer((MasterNormalizer_ptr)BrannocEnv_get_value(env, ENV_NODE_NORMALIZER)),
          words((WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR)),
          keep_number_conditionals(keep_numbers) {}

    // Builds structural nodes, such as the COLON pair of a conditional, exactly as asked;
    // operators go through resolve and the expression manager instead.
    node_ptr find(int type, node_ptr left, node_ptr right) const {
        return NodeMgr_find_node(nodes, type, left, right);
    }
    node_ptr resolve(int type, node_ptr left, node_ptr right) const {
        return ExprMgr_resolve(exprs, self->st, type, left, right);
    }
    node_ptr shared(node_ptr expr) const {
        return expr == nullptr ? nullptr : MasterNormalizer_normalize_node(normalizer, expr);
    }
    SymbType_ptr type_of(node_ptr expr, node_ptr context) const {
        return TypeChecker_get_expression_type(self->checker, expr, context);
    }
    // A missing type counts as not Boolean, so in rule an untyped expression takes the lifting
    // branch instead of being left in place.
    bool is_boolean(node_ptr expr, node_ptr context) const {
        SymbType_ptr type = type_of(expr, context);
        return type != nullptr && SymbType_is_boolean(type);
    }
    node_ptr word1(int value) const {
        return find(
            NUMBER_UNSIGNED_WORD,
            (node_ptr)WordNumberMgr_integer_to_word_number(words, (WordNumberValue)value, 1),
            nullptr);
    }

    [[noreturn]] void unknown_token(node_ptr expr) const {
        StreamMgr_nprint_error(streams, printer, "%N", expr);
        StreamMgr_print_error(streams, "unknown token = %d\n", node_get_type(expr));
        error_unreachable_code();
    }

    // Normalised operands are flat, so their types are asked with no context.
    bool is_boolean_valued(node_ptr expr) const {
        if (expr == nullptr || !is_boolean(expr, nullptr)) {
            return false;
        }
        // One NEXT is peeled off, and a NUMBER or MOD term below it does not count even when its
        // type is Boolean. Such a term already stands for a number, so integer_if_boolean_valued
        // leaves it unchanged.
        node_ptr inner = node_get_type(expr) == NEXT ? car(expr) : expr;
        return inner != nullptr && node_get_type(inner) != NUMBER && node_get_type(inner) != MOD;
    }

    // Asks for a conditional on the Boolean itself with the branches TRUE and FALSE, which
    // push_ite_up can then lift: b + n is treated as b ? TRUE + n : FALSE + n. The two constants
    // are returned as they are, having nothing to choose between.
    node_ptr to_integer(node_ptr expr) const {
        int type = node_get_type(expr);
        if (type == TRUE || type == FALSE) {
            return expr;
        }
        return resolve(CASE, find(COLON, expr, ExprMgr_true(exprs)), ExprMgr_false(exprs));
    }
    node_ptr integer_if_boolean_valued(node_ptr expr) const {
        return is_boolean_valued(expr) ? to_integer(expr) : expr;
    }

    // Constants become a one-bit word directly, both TRUE and the number 1 giving word 1. Other
    // expressions become a conditional on themselves with the one-bit words 1 and 0 as branches.
    node_ptr to_word1(node_ptr expr) const {
        if (ExprMgr_is_true(exprs, expr) || ExprMgr_is_number(exprs, expr, 1)) {
            return word1(1);
        }
        if (ExprMgr_is_false(exprs, expr) || ExprMgr_is_number(exprs, expr, 0)) {
            return word1(0);
        }
        return resolve(CASE, find(COLON, expr, word1(1)), word1(0));
    }

    // The operators lift may build once no conditional is left on top of its operands. The ranges
    // compare token numbers, so they depend on the order in which the tokens are numbered:
    // inserting or renumbering a token can silently change what is accepted.
    static bool push_accepts(int op) {
        return op == ATTIME || (op >= FAILURE && op <= ABU) || op == ARRAY ||
               (op >= EQDEF && op <= COLON) || op == ATOM || op == NUMBER ||
               (op >= IMPLIES && op <= U) || (op >= EBF && op <= DOT) ||
               (op >= NUMBER_UNSIGNED_WORD && op <= CAST_TOINT && op != WORDARRAY) ||
               op == NFUNCTION || op == COUNT || op == FLOOR || op == CONSTARRAY || op == TYPEOF ||
               op == CAST_TO_UNSIGNED_WORD;
    }

    static bool is_arithmetic(int op) {
        switch (op) {
        case PLUS:
        case MINUS:
        case TIMES:
        case UMINUS:
        case EQUAL:
        case NOTEQUAL:
        case LT:
        case GT:
        case LE:
        case GE:
            return true;
        default:
            return false;
        }
    }
    bool is_number_term(node_ptr expr) const {
        if (expr == nullptr) {
            // A null operand passes so that the absent right side of UMINUS does not stop its
            // conditional from being kept.
            return true;
        }
        SymbType_ptr type = type_of(expr, nullptr);
        return type != nullptr && SymbType_is_infinite_precision(type);
    }
    // Lifting the conditionals of a chain of conditional updates copies every later term once
    // per earlier condition; kept in place, the chain stays as long as the statements.
    bool keeps_conditionals(int op, node_ptr a, node_ptr b) const {
        // Requires a conditional directly on top of at least one operand and number types on both.
        // With x = y + (c ? 1 : 2) the sum is kept whole, and the equation above it then has no
        // conditional operand of its own to lift.
        return keep_number_conditionals && is_arithmetic(op) &&
               ((a != nullptr && node_get_type(a) == CASE) ||
                (b != nullptr && node_get_type(b) == CASE)) &&
               is_number_term(a) && is_number_term(b);
    }

    // op(a, b) with every conditional of a, then of b, lifted above the operator. Shared
    // operands are lifted once: sequential conditional updates share their branches.
    node_ptr push_ite_up(int op, node_ptr a, node_ptr b) const {
        const LiftKey key{op, a, b};
        const auto known = lifted.find(key);
        if (known != lifted.end()) {
            return known->second;
        }
        // lift calls back into this function and inserts into the same map, so the iterator from
        // the lookup is not used beyond this point. The key omits keep_number_conditionals because
        // that setting is fixed for one Normaliser.
        node_ptr result = lift(op, a, b);
        lifted.emplace(key, result);
        return result;
    }

    // Conditions of a end up outside those of b. For (p ? 1 : 2) + (q ? 3 : 4) the result is p ?
    // (q ? 1+3 : 1+4) : (q ? 2+3 : 2+4): two conditionals of two branches give four sums, which is
    // why the size can multiply.
    node_ptr lift(int op, node_ptr a, node_ptr b) const {
        // Lifting can copy terms once per path through the conditionals: the deadline of the
        // error manager is read every 256 lifts. The nodes built are shared, so stopping leaks
        // nothing.
        if ((++lifts & 255) == 0) {
            ErrorMgr_check_deadline(errors);
        }
        // Has to come before the two CASE branches, which would otherwise take apart the
        // conditional that is to be kept.
        if (keeps_conditionals(op, a, b)) {
            return resolve(op, a, b);
        }
        if (a != nullptr && node_get_type(a) == CASE) {
            node_ptr condition = car(car(a));
            // These operators move the moment at which their operand is read, so the condition has
            // to move along with the values: next(c ? x : y) becomes next(c) ? next(x) : next(y).
            // For other operators the condition is unaffected.
            if (op == NEXT || op == SMALLINIT || op == ATTIME) {
                condition = resolve(op, condition, b);
            }
            node_ptr then_value = push_ite_up(op, cdr(car(a)), b);
            node_ptr rest = cdr(a);
            // A FAILURE tail marks the end of a case list without a default. It is carried over as
            // it is, since applying the operator to it would hide the marker from later
            // node_is_failure tests.
            node_ptr else_value = node_is_failure(rest) ? rest : push_ite_up(op, rest, b);
            return resolve(CASE, find(COLON, condition, then_value), else_value);
        }
        if (b != nullptr && node_get_type(b) == CASE) {
            node_ptr then_value = push_ite_up(op, a, cdr(car(b)));
            node_ptr rest = cdr(b);
            node_ptr else_value = node_is_failure(rest) ? rest : push_ite_up(op, a, rest);
            return resolve(CASE, find(COLON, car(car(b)), then_value), else_value);
        }
        // Reached only when neither operand has a conditional on top. An operator outside the
        // accepted set is printed and treated as a programming error.
        if (!push_accepts(op)) {
            StreamMgr_nprint_error(streams, printer, "%N", find(op, a, b));
            error_unreachable_code();
        }
        return resolve(op, a, b);
    }

    // Operands are compared by address. That finds repeated operands because the node manager
    // hands out shared nodes; a structurally equal node built elsewhere would merely miss the
    // cache.
    struct LiftKey {
        int op;
        node_ptr a;
        node_ptr b;
        bool operator==(const LiftKey& other) const {
            return op == other.op && a == other.a && b == other.b;
        }
    };
    struct HashLiftKey {
        std::size_t operator()(const LiftKey& key) const {
            const std::hash<const void*> h;
            return (h(key.a) * 31 + h(key.b)) * 31 + static_cast<std::size_t>(key.op);
        }
    };
    // The results of push_ite_up in this normalisation.
    mutable std::unordered_map<LiftKey, node_ptr, HashLiftKey> lifted;
    mutable unsigned lifts = 0;

    node_ptr normalise(node_ptr expr, node_ptr context, bool expand) const;
    // Handles one node without consulting the memo for it; recursion goes through normalise so
    // that operands are looked up first.
    node_ptr rule(node_ptr expr, node_ptr context, bool expand) const;
    node_ptr name(node_ptr expr, node_ptr context, bool expand) const;
    node_ptr relation(node_ptr expr, node_ptr context, bool expand) const;
    node_ptr normalise_list(node_ptr list, node_ptr context, bool expand) const;
    node_ptr function_name(node_ptr name, node_ptr context) const;
};

node_ptr Normaliser::normalise(node_ptr expr, node_ptr context, bool expand) const {
    if (expr == nullptr) {
        return nullptr;
    }
    // The context is part of the key because the same name can mean different things in different
    // instances. The flags keep the modes apart in the shared hash: 1 for full expansion, 2 for
    // the solver form, and 3 where the solver form expands a bit bound or a resize width.
    node_ptr key = find(CONTEXT, find(CONTEXT, context, expr),
                        NODE_FROM_INT((expand ? 1 : 0) + (keep_number_conditionals ? 2 : 0)));
    node_ptr known = find_assoc(self->memo, key);
    if (known != nullptr) {
        return known;
    }
    node_ptr result = rule(expr, context, expand);
    // find_assoc reports an absent key as null, so a null result could not be told from a miss and
    // is not stored.
    if (result != nullptr) {
        insert_assoc(self->memo, key, result);
    }
    return result;
}

// Rebuilds the list from its tail, keeping order and length. The recursion is as deep as the list
// is long.
node_ptr Normaliser::normalise_list(node_ptr list, node_ptr context, bool expand) const {
    if (list == nullptr) {
        return nullptr;
    }
    node_ptr rest = normalise_list(cdr(list), context, expand);
    return find(CONS, normalise(car(list), context, expand), rest);
}

node_ptr Normaliser::function_name(node_ptr name, node_ptr context) const {
    ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(self->st, name, context);
    node_ptr full = ResolveSymbol_get_resolved_name(resolved);
    // A function may be passed to a module as a parameter. The name then comes from the flattened
    // actual, which is already absolute and so is resolved with no context.
    if (ResolveSymbol_is_parameter(resolved)) {
        node_ptr actual = SymbTable_get_flatten_actual_parameter(self->st, full);
        full = ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(self->st, actual, nullptr));
    }
    return full;
}

node_ptr Normaliser::name(node_ptr expr, node_ptr context, bool expand) const {
    ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(self->st, expr, context);
    node_ptr full = ResolveSymbol_get_resolved_name(resolved);
    if (ResolveSymbol_is_var(resolved) || ResolveSymbol_is_constant(resolved) ||
        ResolveSymbol_is_function(resolved) || ResolveSymbol_is_array(resolved) ||
        ResolveSymbol_is_array_def(resolved)) {
        // These symbols stand for themselves, so the absolute name is the whole result and needs
        // no context from here on.
        return full;
    }
    if (ResolveSymbol_is_define(resolved)) {
        if (!expand) {
            return full;
        }
        // The flattened body carries absolute names, hence the null context. Going through
        // normalise also stores the expanded body, so a define used many times is expanded once.
        node_ptr body = normalise(SymbTable_get_define_flatten_body(self->st, full), nullptr, true);
        // An element of an array of defines can be typed non-Boolean as a whole while this one
        // body is Boolean. The body is then turned into a conditional so that it can stand among
        // the number operands around it.
        if (node_get_type(expr) == ARRAY && !is_boolean(expr, context) && is_boolean_valued(body)) {
            return to_integer(body);
        }
        return body;
    }
    if (ResolveSymbol_is_parameter(resolved)) {
        // The actual parameter is written in terms of the instantiating module, so it is
        // normalised in the context stored with it and not in the current one.
        return normalise(SymbTable_get_actual_parameter(self->st, full),
                         SymbTable_get_actual_parameter_context(self->st, full), expand);
    }
    char* text = sprint_node(printer, expr);
    ErrorMgr_internal_error(errors, "Symbol is unexpectedly undefined: %s",
                            text != nullptr ? text : "");
}

// The set tag covers right-hand sides that offer several Boolean values. A null type gives false,
// so callers need no test of their own.
bool is_boolean_or_boolean_set(SymbType_ptr type) {
    return type != nullptr &&
           (SymbType_is_boolean(type) || SymbType_get_tag(type) == SYMB_TYPE_SET_BOOL);
}

bool is_integer_or_integer_set(SymbType_ptr type) {
    return type != nullptr &&
           (SymbType_is_integer(type) || SymbType_get_tag(type) == SYMB_TYPE_SET_INT);
}

node_ptr Normaliser::relation(node_ptr expr, node_ptr context, bool expand) const {
    int op = node_get_type(expr);
    node_ptr left = normalise(car(expr), context, expand);
    node_ptr right = normalise(cdr(expr), context, expand);
    // Types are taken from the normalised operands, which are flat, not from the original ones. An
    // expanded define is therefore judged by its body.
    SymbType_ptr left_type = type_of(left, nullptr);
    SymbType_ptr right_type = type_of(right, nullptr);
    bool left_boolean = left_type != nullptr && SymbType_is_boolean(left_type);
    bool right_boolean = right_type != nullptr && SymbType_is_boolean(right_type);
    // Conditionals stay in place here. For a Boolean left side the collector walks into both
    // operands, so predicates inside them are reached without lifting.
    if ((is_boolean_or_boolean_set(left_type) && is_boolean_or_boolean_set(right_type)) ||
        (left_type != nullptr && right_type != nullptr && SymbType_is_intarray(left_type) &&
         SymbType_is_intarray(right_type))) {
        return resolve(op, left, right);
    }
    // A conditional word is lifted above the cast as well.
    if (left_boolean && right_type != nullptr && SymbType_is_word_1(right_type)) {
        return push_ite_up(op, left, push_ite_up(CAST_BOOL, right, nullptr));
    }
    if (right_boolean && left_type != nullptr && SymbType_is_word_1(left_type)) {
        return push_ite_up(op, push_ite_up(CAST_BOOL, left, nullptr), right);
    }
    // A Boolean assigned from an integer or a set of integers becomes a membership test. For b :=
    // n, the left side is then split below, giving b ? TRUE in n : FALSE in n.
    if (op == EQDEF && left_boolean && is_integer_or_integer_set(right_type)) {
        op = SETIN;
    }
    // Both operands may contribute conditionals: x = (c ? 1 : y) turns into c ? x = 1 : x = y,
    // whose branches are relations the collector can take whole.
    return push_ite_up(op, integer_if_boolean_valued(left), integer_if_boolean_valued(right));
}

node_ptr Normaliser::rule(node_ptr expr, node_ptr context, bool expand) const {
    int type = node_get_type(expr);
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
        return resolve(type, car(expr), cdr(expr));
    case TWODOTS: {
        node_ptr low = normalise(car(expr), context, expand);
        return resolve(TWODOTS, low, normalise(cdr(expr), context, expand));
    }
    case UWCONST:
    case SWCONST: {
        node_ptr right = normalise(cdr(expr), context, expand);
        return resolve(type, normalise(car(expr), context, expand), right);
    }
    case CONTEXT:
        // The CONTEXT node disappears: its context is joined to the current one and only the body
        // is normalised, so the result needs no context.
        return normalise(cdr(expr), CompileFlatten_concat_contexts(env, context, car(expr)),
                         expand);
    case EU:
    case AU:
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case S:
    case U: {
        node_ptr left = normalise(car(expr), context, expand);
        node_ptr right = cdr(expr) != nullptr ? normalise(cdr(expr), context, expand) : nullptr;
        // The original expression is typed in its own context. Boolean connectives keep
        // conditional operands, while the same tokens over words are bitwise operators and have
        // theirs lifted.
        if (is_boolean(expr, context)) {
            return resolve(type, left, right);
        }
        return push_ite_up(type, left, right);
    }
    case EBU:
    case ABU:
    case NOT:
    case EX:
    case AX:
    case EF:
    case AF:
    case EG:
    case AG:
    case EBF:
    case EBG:
    case ABF:
    case ABG:
    case X:
    case G:
    case F:
    case Y:
    case Z:
    case H:
    case O:
    case UMINUS:
    case NEXT:
    case SMALLINIT:
    case FLOOR:
    case TYPEOF: {
        node_ptr operand = normalise(car(expr), context, expand);
        node_ptr right = shared(cdr(expr));
        // next() and init() are pushed inside a conditional also when it is Boolean, so that
        // its conditions and values become predicates of their own.
        if (is_boolean(expr, context) && type != NEXT && type != SMALLINIT) {
            return resolve(type, operand, right);
        }
        // Negation needs a number, so a Boolean operand is first split into its two constants: -b
        // is lifted to b ? -TRUE : -FALSE.
        if (type == UMINUS) {
            operand = integer_if_boolean_valued(operand);
        }
        return push_ite_up(type, operand, right);
    }
    case ATTIME: {
        node_ptr operand = normalise(car(expr), context, expand);
        if (is_boolean(expr, context)) {
            // The right side is the time and is passed on untouched; only the operand is
            // normalised.
            return resolve(type, operand, cdr(expr));
        }
        return push_ite_up(type, operand, cdr(expr));
    }
    case ARRAY:
        // When the element as a whole is not a known symbol, flattening first works out what it
        // refers to. The flattened form has absolute names, so it is normalised with no context.
        if (!ResolveSymbol_is_defined(SymbTable_resolve_symbol(self->st, expr, context))) {
            return normalise(Compile_FlattenSexp(self->st, expr, context), nullptr, expand);
        }
        return name(expr, context, expand);
    case ATOM:
    case DOT:
    case BIT:
        return name(expr, context, expand);
    case CONS: {
        node_ptr left = normalise(car(expr), context, expand);
        // A list is read as a conjunction, so a missing tail becomes TRUE, which leaves the
        // conjunction's value unchanged.
        node_ptr right =
            cdr(expr) != nullptr ? normalise(cdr(expr), context, expand) : ExprMgr_true(exprs);
        if (is_boolean(expr, context)) {
            return resolve(AND, left, right);
        }
        return push_ite_up(AND, left, right);
    }
    case EQDEF:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN:
        return relation(expr, context, expand);
    case CASE:
    case IFTHENELSE: {
        node_ptr condition = normalise(car(car(expr)), context, expand);
        node_ptr value = normalise(cdr(car(expr)), context, expand);
        node_ptr rest = normalise(cdr(expr), context, expand);
        // Both kinds of conditional come out as CASE, the only kind lift looks for. Nothing is
        // lifted at this point; that is up to the operator above.
        return resolve(CASE, find(COLON, condition, value), rest);
    }
    case UNION:
    case MOD:
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
    case LSHIFT:
    case RSHIFT:
    case LROTATE:
    case RROTATE:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
    case EXTEND:
    case WAREAD:
    case CONSTARRAY:
    case CAST_TO_UNSIGNED_WORD: {
        node_ptr left = normalise(car(expr), context, expand);
        node_ptr right = cdr(expr) != nullptr ? normalise(cdr(expr), context, expand) : nullptr;
        return push_ite_up(type, integer_if_boolean_valued(left), integer_if_boolean_valued(right));
    }
    case BIT_SELECTION: {
        node_ptr word = normalise(car(expr), context, expand);
        // Bounds are expanded even when defines are otherwise kept, so that a bound given through
        // a define is replaced by its body.
        node_ptr high = normalise(car(cdr(expr)), context, true);
        node_ptr low = normalise(cdr(cdr(expr)), context, true);
        return push_ite_up(type, word, find(COLON, high, low));
    }
    case CONCATENATION: {
        node_ptr left = normalise(car(expr), context, expand);
        node_ptr right = normalise(cdr(expr), context, expand);
        // Concatenation works on words, so a Boolean operand is turned into one bit: b :: w
        // becomes b ? 1 :: w : 0 :: w, with 1 and 0 as one-bit words.
        if (is_boolean(left, nullptr)) {
            left = to_word1(left);
        }
        if (is_boolean(right, nullptr)) {
            right = to_word1(right);
        }
        return push_ite_up(type, left, right);
    }
    case CAST_BOOL:
    case WSIZEOF:
    case CAST_TOINT:
        return push_ite_up(type, normalise(car(expr), context, expand), nullptr);
    case CAST_WORD1:
        // The cast itself disappears into a constant or a conditional over one-bit words, which
        // operators further up can lift.
        return to_word1(normalise(car(expr), context, expand));
    case WAWRITE: {
        node_ptr array = integer_if_boolean_valued(normalise(car(expr), context, expand));
        node_ptr index = integer_if_boolean_valued(normalise(car(cdr(expr)), context, expand));
        node_ptr value = integer_if_boolean_valued(normalise(cdr(cdr(expr)), context, expand));
        // A write is a nested pair, WAWRITE(array, WAWRITE(index, value)), so the inner node uses
        // the same token. Lifting the inner pair first brings conditionals of index and value to
        // its top, where the outer call can lift them over the array as well.
        return push_ite_up(WAWRITE, array, push_ite_up(WAWRITE, index, value));
    }
    case WRESIZE: {
        node_ptr word = normalise(car(expr), context, expand);
        return push_ite_up(type, word, normalise(cdr(expr), context, true));
    }
    case NFUNCTION: {
        // Conditionals inside arguments are normalised but stay inside the call.
        node_ptr arguments = normalise_list(cdr(expr), context, expand);
        return ExprMgr_function(exprs, function_name(car(expr), context), arguments);
    }
    case COUNT:
        return push_ite_up(COUNT, normalise_list(car(expr), context, expand), nullptr);
    case WORDARRAY_TYPE:
    case INTARRAY_TYPE:
        return expr;
    case COLON:
        // COLON pairs are taken apart by the conditional and bit selection rules, so one arriving
        // here alone means a malformed tree.
        error_unreachable_code();
    default:
        unknown_token(expr);
    }
}

// Top-level conjuncts are normalised one by one, so each gets its own memo entry and an AND or
// CONS keeps its token, unlike in rule where CONS becomes AND. A null side stays null.
node_ptr normalise_constraints(const Normaliser& n, node_ptr expr, bool expand) {
    if (expr == nullptr) {
        return nullptr;
    }
    int type = node_get_type(expr);
    if (type == AND || type == CONS) {
        node_ptr left = normalise_constraints(n, car(expr), expand);
        node_ptr right = normalise_constraints(n, cdr(expr), expand);
        return n.resolve(type, left, right);
    }
    return n.normalise(expr, nullptr, expand);
}

// Each call gets a new Normaliser and with it an empty lifting cache; only the memo carries over
// between calls.
node_ptr normalise_top(PredicateNormaliser_ptr self, node_ptr expr, bool expand,
                       bool keep_numbers = false) {
    if (expr == nullptr) {
        return nullptr;
    }
    ParserLineScope line(-1);
    return normalise_constraints(Normaliser(self, keep_numbers), expr, expand);
}

// Predicates of a normalised expression.
struct PredicateCollector {
    const Normaliser& n;
    Set_t* preds;
    // Maps each visited node to itself, since a null value would look like an absent one. Shared
    // subterms are thus walked once.
    hash_ptr visited;

    // Set_AddMember returns the set to use from then on, so the result must be written back
    // through the caller's pointer.
    void add(node_ptr predicate) const { *preds = Set_AddMember(*preds, (Set_Element_t)predicate); }

    void walk(node_ptr expr) const {
        if (expr == nullptr || find_assoc(visited, expr) != nullptr) {
            return;
        }
        insert_assoc(visited, expr, expr);
        int type = node_get_type(expr);
        switch (type) {
        case FAILURE:
        case FALSE:
        case TRUE:
            return;
        case EQDEF:
        case EQUAL:
        case NOTEQUAL:
        case LT:
        case GT:
        case LE:
        case GE:
        case SETIN: {
            SymbType_ptr left = n.type_of(car(expr), nullptr);
            SymbType_ptr right = n.type_of(cdr(expr), nullptr);
            // A relation is a predicate unless its left side is Boolean and its right side Boolean
            // or a Boolean set. So x + 1 < y is added whole and its operands are not entered,
            // while b = (x < 3) adds only x < 3.
            if (left == nullptr || !SymbType_is_boolean(left) ||
                !is_boolean_or_boolean_set(right)) {
                add(expr);
                return;
            }
            walk(car(expr));
            walk(cdr(expr));
            return;
        }
        case EU:
        case AU:
        case CONS:
        case IMPLIES:
        case IFF:
        case OR:
        case XOR:
        case XNOR:
        case AND:
        case S:
        case U:
        case UNION:
            walk(car(expr));
            walk(cdr(expr));
            return;
        case EBU:
        case ABU:
        case NOT:
        case EX:
        case AX:
        case EF:
        case AF:
        case EG:
        case AG:
        case EBF:
        case EBG:
        case ABF:
        case ABG:
        case X:
        case G:
        case F:
        case Y:
        case Z:
        case H:
        case O:
        case NEXT:
        case SMALLINIT:
            walk(car(expr));
            return;
        case CASE:
        case IFTHENELSE:
            // Conditions are Boolean, so they contribute predicates just as the branch values do.
            walk(car(car(expr)));
            walk(cdr(car(expr)));
            if (!node_is_failure(cdr(expr))) {
                walk(cdr(expr));
            }
            return;
        case ARRAY:
        case ATOM:
        case DOT:
        case BIT:
            // A Boolean name is no relation and adds nothing; the call only has the checker type
            // it.
            n.type_of(expr, nullptr);
            return;
        case CAST_BOOL:
            // A word cast to Boolean holds exactly when its bit is 1, so bool(w) is recorded as
            // the relation w = 1 over one-bit words.
            add(n.resolve(EQUAL, car(expr), n.word1(1)));
            return;
        case CONTEXT:
        case TWODOTS:
        case COLON:
        case NUMBER:
        case NUMBER_UNSIGNED_WORD:
        case NUMBER_SIGNED_WORD:
        case NUMBER_FRAC:
        case NUMBER_REAL:
        case NUMBER_EXP:
        case MOD:
        case PLUS:
        case MINUS:
        case TIMES:
        case DIVIDE:
        case UMINUS:
        case LSHIFT:
        case RSHIFT:
        case LROTATE:
        case RROTATE:
        case BIT_SELECTION:
        case CONCATENATION:
        case CAST_WORD1:
        case CAST_SIGNED:
        case CAST_UNSIGNED:
        case EXTEND:
        case WAREAD:
        case WAWRITE:
        case UWCONST:
        case SWCONST:
        case WRESIZE:
        case WSIZEOF:
        case CAST_TOINT:
        case COUNT:
        case CONSTARRAY:
        case TYPEOF:
        case CAST_TO_UNSIGNED_WORD:
            // These are values, not conditions. They normally sit inside a relation, where the
            // walk stops, so meeting one means the walk was started on a non-Boolean expression.
            error_unreachable_code();
        default:
            StreamMgr_nprint_error(n.streams, n.printer, "%N", expr);
            ErrorMgr_internal_error(n.errors, "unknown kind of an expression (see above)");
        }
    }
};

// Expects a normalised expression, as types are asked with no context. Conjuncts are split here
// first, and each is walked with a visited table of its own.
void collect_predicates(const Normaliser& n, Set_t* preds, node_ptr expr) {
    if (expr == nullptr) {
        return;
    }
    int type = node_get_type(expr);
    if (type == AND || type == CONS) {
        collect_predicates(n, preds, car(expr));
        collect_predicates(n, preds, cdr(expr));
        return;
    }
    n.type_of(expr, nullptr);
    hash_ptr visited = new_assoc();
    PredicateCollector collector{n, preds, visited};
    try {
        collector.walk(expr);
    } catch (...) {
        // An error thrown during the walk must not leak the table. Predicates added before it
        // remain in the caller's set.
        free_assoc(visited);
        throw;
    }
    free_assoc(visited);
}

} // namespace

PredicateNormaliser_ptr PredicateNormaliser_create(SymbTable_ptr symb_table) {
    PredicateNormaliser_ptr self = (PredicateNormaliser_ptr)MMalloc(sizeof(PredicateNormaliser));
    env_object_init(ENV_OBJECT(self), EnvObject_get_environment(ENV_OBJECT(symb_table)));
    OBJECT(self)->finalize = predicate_normaliser_finalize;
    // Asks the symbol table for the hash under a fixed key, so a second normaliser on the same
    // table can reuse results computed by the first.
    self->memo =
        SymbTable_get_handled_hash_ptr(symb_table, MEMO_KEY, nullptr, nullptr, nullptr, nullptr,
                                       SymbTable_clear_handled_remove_action_hash, nullptr);
    self->checker = SymbTable_get_type_checker(symb_table);
    self->st = symb_table;
    return self;
}

void PredicateNormaliser_destroy(PredicateNormaliser_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

// Replaces defines by their bodies and lifts conditionals out of arithmetic and comparisons as
// well, the form that collecting predicates works best on.
node_ptr PredicateNormaliser_normalise_expr(PredicateNormaliser_ptr self, node_ptr expr) {
    return normalise_top(self, expr, true);
}

// Keeps defines as names, so predicates hidden in their bodies do not show up in the result.
node_ptr PredicateNormaliser_normalise_expr_no_expand(PredicateNormaliser_ptr self, node_ptr expr) {
    return normalise_top(self, expr, false);
}

// Keeps defines and also number conditionals inside arithmetic and comparisons. Conditionals over
// words are still lifted.
node_ptr PredicateNormaliser_normalise_for_solver(PredicateNormaliser_ptr self, node_ptr expr) {
    return normalise_top(self, expr, false, true);
}

node_ptr PredicateNormaliser_normalise_specification(PredicateNormaliser_ptr self, node_ptr spec) {
    Normaliser n(self);
    // Unlike the other entry points, the property is normalised as a whole, so a top-level CONS
    // comes out as AND.
    node_ptr result = n.normalise(spec, nullptr, true);
    // The check runs on the expanded result, wrapped in a SPEC node made only for this purpose;
    // the caller receives the bare property.
    TypeChecker_is_specification_wellformed(self->checker, n.find(SPEC, result, nullptr));
    return result;
}

// Adds to the set the caller supplies, which must already be initialised, and does not normalise
// the expression itself.
void PredicateNormaliser_get_predicates_only(const PredicateNormaliser_ptr self, Set_t* preds,
                                             node_ptr expr) {
    collect_predicates(Normaliser(self), preds, expr);
}

void PredicateNormaliser_print_predicates_only(const PredicateNormaliser_ptr self, FILE* stream,
                                               node_ptr expr) {
    Normaliser n(self);
    Set_t preds = Set_MakeEmpty();
    PredicateNormaliser_get_predicates_only(self, &preds, expr);
    for (Set_Iterator_t iter = Set_GetFirstIter(preds); !Set_IsEndIter(iter);
         iter = Set_GetNextIter(iter)) {
        print_node(n.printer, stream, (node_ptr)Set_GetMember(preds, iter));
        std::fputs("\n\n", stream);
    }
    // The set is local to this call and is released once printed; its members are nodes, which are
    // not freed here.
    Set_ReleaseSet(preds);
}

/*
 * Walks constraints in context and collects the non-Boolean relations in them, such as x < y, as
 * predicates, then groups variables into clusters linked by shared predicates. Extractor::process
 * is the recursive heart: it describes the possible values of an expression by a mark or by a set
 * of candidate expressions, and relations between candidates become predicates. Results are
 * memoised per context and expression, and the memo owns the sets it holds. New predicates wait in
 * a pending set until a cluster query runs update_clusters, which merges them into the existing
 * clusters. The fixed 0/1 sets made at creation are shared by results everywhere, so finalization
 * separates them from the other sets before releasing.
 */
#include "core/compile/PredicateExtractor.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/array.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/object_private.h"
#include "core/utils/parser_line.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/word_number.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <cstdint>
#include <unordered_set>

// State kept across compute calls, so predicates accumulate over several expressions. The symbol
// table and the type checker are borrowed: finalization does not free them, so they must outlive
// the extractor.
typedef struct PredicateExtractor_TAG {
    EnvObject __parent__;
    Set_t all_preds;
    // The part of all_preds not yet assigned to a cluster. A predicate enters both sets at the
    // same moment and leaves this one when update_clusters runs.
    Set_t unclustered_preds;
    // Members are themselves sets of variables, held by address. The clusters are disjoint, and
    // this set is the one through which they are released.
    Set_t clusters;
    // Maps each clustered variable to the address of its cluster; all variables of one cluster
    // share the same pointer.
    hash_ptr var_to_cluster;
    // Keyed by the cluster's address, not its contents, so a cluster can gain variables without
    // being entered again.
    hash_ptr cluster_to_preds;
    // Maps CONTEXT(context, expression) to a mark or a set. Several keys may hold the same set,
    // because a define or a parameter returns the result of its body unchanged.
    hash_ptr memo;
    // The six fixed sets give Boolean marks an integer or one-bit word form. They are returned
    // without copying and also end up in the memo, so no code may change or release them before
    // finalization.
    Set_t special_int_false;
    Set_t special_int_true;
    Set_t special_int_false_true;
    Set_t special_word_0;
    Set_t special_word_1;
    Set_t special_word_0_1;
    TypeChecker_ptr checker;
    SymbTable_ptr st;
    // Enables giving up on large pairwise combinations; when false, apply_binary computes every
    // pair however many there are.
    bool use_approx;
} PredicateExtractor;

namespace {

// Value descriptions that are not sets. Sets are heap addresses and never take these values.
Set_t const TRUE_ONLY = (Set_t)(intptr_t)1;
// The marks start at 1 because the memo lookup reports an absent entry as null, so a null-valued
// mark could not be told from a missing result.
Set_t const FALSE_ONLY = (Set_t)(intptr_t)2;
// A Boolean that may take either value, or about which nothing more is known.
Set_t const ARBITRARY = (Set_t)(intptr_t)3;
// A non-Boolean expression whose candidates were too many to list. It spreads through the
// operators that combine value sets, and turns into ARBITRARY once a relation is reached.
Set_t const OVER_APPROX = (Set_t)(intptr_t)4;

// Beyond this many combinations a pairwise application is given up (with over-approximation).
const long OVER_APPROX_THRESHOLD = 600000;

bool is_bool_mark(Set_t value) {
    return value == TRUE_ONLY || value == FALSE_ONLY || value == ARBITRARY;
}

// Must hold before a value is iterated, copied or released, since the marks are not addresses of
// real sets.
bool is_value_set(Set_t value) {
    return !is_bool_mark(value) && value != OVER_APPROX;
}

// The services of one extraction, taken from the environment once.
struct Extractor {
    // A short-lived view over the extractor, built for each compute call. The methods are const,
    // yet they update the memo and the predicate sets through this pointer.
    PredicateExtractor_ptr self;
    BrannocEnv_ptr env;
    NodeMgr_ptr nodes;
    ExprMgr_ptr exprs;
    StreamMgr_ptr streams;
    MasterPrinter_ptr printer;

    explicit Extractor(PredicateExtractor_ptr extractor)
        : self(extractor), env(EnvObject_get_environment(ENV_OBJECT(extractor))),
          nodes((NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR)),
          exprs((ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER)),
          streams((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER)),
          printer((MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER)) {}

    node_ptr find(int type, node_ptr left, node_ptr right) const {
        return NodeMgr_find_node(nodes, type, left, right);
    }
    // Unlike find, which only builds the node, this goes through the expression manager and may
    // return a constant; collect depends on that to recognise relations that came out as TRUE or
    // FALSE.
    node_ptr resolve(int type, node_ptr left, node_ptr right) const {
        return ExprMgr_resolve(exprs, self->st, type, left, right);
    }
    bool is_boolean(node_ptr expr, node_ptr context) const {
        SymbType_ptr type = TypeChecker_get_expression_type(self->checker, expr, context);
        return type != nullptr && SymbType_is_boolean(type);
    }
    // Also accepts sets of Booleans, so that a membership test such as b in {FALSE, TRUE} is
    // handled as a Boolean relation and not as a predicate over integers.
    bool is_boolean_or_set(node_ptr expr, node_ptr context) const {
        SymbType_ptr type = TypeChecker_get_expression_type(self->checker, expr, context);
        return type != nullptr &&
               (SymbType_is_boolean(type) || SymbType_get_tag(type) == SYMB_TYPE_SET_BOOL);
    }

    // Lets a Boolean take part in arithmetic: FALSE becomes {0}, TRUE {1} and ARBITRARY {0, 1}.
    // Real sets and OVER_APPROX pass through, so the result still needs a check for OVER_APPROX.
    Set_t to_integers(Set_t value) const {
        if (value == FALSE_ONLY) {
            return self->special_int_false;
        }
        if (value == TRUE_ONLY) {
            return self->special_int_true;
        }
        if (value == ARBITRARY) {
            return self->special_int_false_true;
        }
        return value;
    }

    // Expects a real set or OVER_APPROX. Boolean marks are not converted here, so callers that can
    // meet one convert it or test for it first.
    Set_t apply_unary(int op, Set_t operand) const {
        if (operand == OVER_APPROX) {
            return OVER_APPROX;
        }
        Set_t result = Set_MakeEmpty();
        for (Set_Iterator_t i = Set_GetFirstIter(operand); !Set_IsEndIter(i);
             i = Set_GetNextIter(i)) {
            result = Set_AddMember(result, resolve(op, Set_GetMember(operand, i), nullptr));
        }
        return result;
    }

    // Applies the operator to each pair from the two sides, so {x, y} + {1, 2} yields x+1, x+2,
    // y+1 and y+2. The result is a new set owned by the caller, and the operands are left as they
    // were.
    Set_t apply_binary(int op, Set_t left, Set_t right) const {
        left = to_integers(left);
        right = to_integers(right);
        if (left == OVER_APPROX || right == OVER_APPROX) {
            return OVER_APPROX;
        }
        // The check comes before any pair is built. Sides of 800 and 800 candidates make 640000
        // pairs and are given up, while 600 by 1000 is exactly the limit and is still computed.
        if (self->use_approx && (long)Set_GiveCardinality(left) * Set_GiveCardinality(right) >
                                    OVER_APPROX_THRESHOLD) {
            return OVER_APPROX;
        }
        Set_t result = Set_MakeEmpty();
        for (Set_Iterator_t i = Set_GetFirstIter(left); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
            node_ptr a = Set_GetMember(left, i);
            for (Set_Iterator_t j = Set_GetFirstIter(right); !Set_IsEndIter(j);
                 j = Set_GetNextIter(j)) {
                result = Set_AddMember(result, resolve(op, a, Set_GetMember(right, j)));
            }
        }
        return result;
    }

    // Records the non-constant relations of a set (which it releases) as predicates.
    Set_t collect(Set_t relations) const {
        if (relations == OVER_APPROX) {
            return ARBITRARY;
        }
        // The flags decide the mark returned for the relation as a whole: it is constant only when
        // each candidate pair gave the same constant. For x = (c ? y : 3) the relations x = y and
        // x = 3 are both recorded and the answer is ARBITRARY.
        bool met_true = false;
        bool met_false = false;
        bool met_pred = false;
        for (Set_Iterator_t i = Set_GetFirstIter(relations); !Set_IsEndIter(i);
             i = Set_GetNextIter(i)) {
            node_ptr relation = Set_GetMember(relations, i);
            if (node_get_type(relation) == TRUE) {
                met_true = true;
            } else if (node_get_type(relation) == FALSE) {
                met_false = true;
            } else {
                met_pred = true;
                // The membership test keeps a predicate that was already clustered from entering
                // the pending set again.
                if (!Set_IsMember(self->all_preds, relation)) {
                    self->all_preds = Set_AddMember(self->all_preds, relation);
                    self->unclustered_preds = Set_AddMember(self->unclustered_preds, relation);
                }
            }
        }
        Set_ReleaseSet(relations);
        if (met_false && !met_true && !met_pred) {
            return FALSE_ONLY;
        }
        if (met_true && !met_false && !met_pred) {
            return TRUE_ONLY;
        }
        return ARBITRARY;
    }

    [[noreturn]] void unknown_token(node_ptr expr) const {
        StreamMgr_nprint_error(streams, printer, "%N", expr);
        StreamMgr_print_error(streams, "unknown token = %d\n", node_get_type(expr));
        error_unreachable_code();
    }

    Set_t process(node_ptr expr, node_ptr context) const;
    Set_t rule(node_ptr expr, node_ptr context) const;
    Set_t name(node_ptr expr, node_ptr context) const;
    Set_t connective(int op, node_ptr expr, node_ptr context) const;
    Set_t relation(int op, node_ptr expr, node_ptr context) const;
    Set_t conditional(node_ptr expr, node_ptr context) const;
    Set_t count(node_ptr expr, node_ptr context) const;
    Set_t singleton(node_ptr value) const { return Set_MakeSingleton(value); }
};

// Returns the description of an expression, computing it once per context. A returned set belongs
// to the memo: callers copy it before a union and never release it.
Set_t Extractor::process(node_ptr expr, node_ptr context) const {
    // The context is part of the key because the same name can denote different symbols in
    // different module instances.
    node_ptr key = find(CONTEXT, context, expr);
    auto known = (Set_t)find_assoc(self->memo, key);
    if (known != nullptr) {
        return known;
    }
    // The type checker has reported an ill-typed expression; the error is passed on.
    if (SymbType_is_error(TypeChecker_get_expression_type(self->checker, expr, context))) {
        ErrorMgr_rpterr((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER), nullptr);
    }
    Set_t result = rule(expr, context);
    insert_assoc(self->memo, key, (node_ptr)result);
    return result;
}

// Reduces a name to what it stands for. A Boolean variable gives no candidate, only ARBITRARY; any
// other variable is its own single candidate under its resolved name. Defines and parameters are
// replaced by the value of their body or actual argument, each evaluated in its own context.
Set_t Extractor::name(node_ptr expr, node_ptr context) const {
    ResolveSymbol_ptr resolved = SymbTable_resolve_symbol(self->st, expr, context);
    node_ptr full = ResolveSymbol_get_resolved_name(resolved);
    if (ResolveSymbol_is_var(resolved)) {
        SymbType_ptr type = SymbTable_get_var_type(self->st, full);
        return SymbType_is_boolean(type) ? ARBITRARY : singleton(full);
    }
    if (ResolveSymbol_is_define(resolved)) {
        Set_t body = process(SymbTable_get_define_body(self->st, full),
                             SymbTable_get_define_context(self->st, full));
        // An array element may have a Boolean body while the element itself is not typed Boolean.
        // A body of TRUE then becomes {1}, so that users of the element get a set and not a mark.
        if (node_get_type(expr) == ARRAY && is_bool_mark(body) && !is_boolean(expr, context)) {
            return to_integers(body);
        }
        return body;
    }
    if (ResolveSymbol_is_constant(resolved) || ResolveSymbol_is_function(resolved) ||
        ResolveSymbol_is_array(resolved) || ResolveSymbol_is_array_def(resolved)) {
        return singleton(full);
    }
    if (ResolveSymbol_is_parameter(resolved)) {
        return process(SymbTable_get_actual_parameter(self->st, full),
                       SymbTable_get_actual_parameter_context(self->st, full));
    }
    error_unreachable_code();
}

// Marks of Boolean connectives, the left operand first.
Set_t Extractor::connective(int op, node_ptr expr, node_ptr context) const {
    Set_t left = process(car(expr), context);
    if (!is_bool_mark(left)) {
        left = ARBITRARY;
    }
    // When the left side settles the result, the right side is not visited, so predicates
    // occurring only there are not collected from this expression. For FALSE & (x < y), x < y is
    // not recorded here.
    if ((op == AND && left == FALSE_ONLY) || (op == OR && left == TRUE_ONLY) ||
        (op == IMPLIES && left == FALSE_ONLY)) {
        return op == AND ? FALSE_ONLY : TRUE_ONLY;
    }
    Set_t right = process(cdr(expr), context);
    if (!is_bool_mark(right)) {
        right = ARBITRARY;
    }
    // The left side alone did not decide, so the right side may. For ARBITRARY -> TRUE the result
    // is TRUE, whereas ARBITRARY & TRUE stays ARBITRARY.
    switch (op) {
    case AND:
        if (left == FALSE_ONLY || right == FALSE_ONLY) {
            return FALSE_ONLY;
        }
        return left == TRUE_ONLY && right == TRUE_ONLY ? TRUE_ONLY : ARBITRARY;
    case OR:
        if (left == TRUE_ONLY || right == TRUE_ONLY) {
            return TRUE_ONLY;
        }
        return left == FALSE_ONLY && right == FALSE_ONLY ? FALSE_ONLY : ARBITRARY;
    case IMPLIES:
        if (right == TRUE_ONLY) {
            return TRUE_ONLY;
        }
        return left == TRUE_ONLY && right == FALSE_ONLY ? FALSE_ONLY : ARBITRARY;
    default:
        // Equivalence and exclusive or need both values known. XNOR and IFF share the last return;
        // XOR is its negation.
        if (left == ARBITRARY || right == ARBITRARY) {
            return ARBITRARY;
        }
        if (op == XOR) {
            return left != right ? TRUE_ONLY : FALSE_ONLY;
        }
        return left == right ? TRUE_ONLY : FALSE_ONLY;
    }
}

// Boolean relations compare marks with FALSE below TRUE; others give predicates.
Set_t Extractor::relation(int op, node_ptr expr, node_ptr context) const {
    Set_t left = process(car(expr), context);
    if (left == OVER_APPROX) {
        return ARBITRARY;
    }
    Set_t right = process(cdr(expr), context);
    if (right == OVER_APPROX) {
        return ARBITRARY;
    }
    // A relation between two Booleans adds no predicate of its own. Predicates inside its operands
    // were recorded when those were processed above.
    if (is_boolean_or_set(car(expr), context) && is_boolean_or_set(cdr(expr), context)) {
        // A union of Booleans arrives as a set of integers such as {0, 1}, because UNION converts
        // marks. It is brought back to a mark here, since the comparisons below understand only
        // marks.
        if (!is_bool_mark(left)) {
            left = ARBITRARY;
        }
        if (!is_bool_mark(right)) {
            right = ARBITRARY;
        }
        // LT and LE are written over (low, high); GT and GE swap the sides.
        Set_t low = op == GT || op == GE ? right : left;
        Set_t high = op == GT || op == GE ? left : right;
        switch (op) {
        case LT:
        case GT:
            if (high == FALSE_ONLY || low == TRUE_ONLY) {
                return FALSE_ONLY;
            }
            return low == FALSE_ONLY && high == TRUE_ONLY ? TRUE_ONLY : ARBITRARY;
        case LE:
        case GE:
            if (high == TRUE_ONLY || low == FALSE_ONLY) {
                return TRUE_ONLY;
            }
            return low == TRUE_ONLY && high == FALSE_ONLY ? FALSE_ONLY : ARBITRARY;
        // Equality, definition and membership are treated alike here: two known marks satisfy them
        // exactly when they are equal.
        default:
            if (left == ARBITRARY || right == ARBITRARY) {
                return ARBITRARY;
            }
            if (op == NOTEQUAL) {
                return left != right ? TRUE_ONLY : FALSE_ONLY;
            }
            return left == right ? TRUE_ONLY : FALSE_ONLY;
        }
    }
    // Marks on one side only are turned into integers by apply_binary, and collect takes over the
    // fresh set and releases it.
    return collect(apply_binary(op, left, right));
}

// Handles a node of the form ((condition, value), rest), where rest is the next branch or FAILURE.
// The condition is always processed, so its predicates are collected even if it turns out
// constant; a branch excluded by a constant condition is not visited.
Set_t Extractor::conditional(node_ptr expr, node_ptr context) const {
    node_ptr condition =
        ExprMgr_simplify(exprs, self->st, Compile_FlattenSexp(self->st, car(car(expr)), context));
    // Flattening has already applied the context to the condition, so it is processed with a null
    // one; passing the context again would apply it twice.
    Set_t decided = process(condition, nullptr);
    node_ptr rest = cdr(expr);
    // The FAILURE test must precede the FALSE_ONLY case. With no further branch the value here is
    // the only one described, and FAILURE itself never reaches rule, which treats it as an
    // internal error.
    if (decided == TRUE_ONLY || node_get_type(rest) == FAILURE) {
        return process(cdr(car(expr)), context);
    }
    if (decided == FALSE_ONLY) {
        return process(rest, context);
    }
    Set_t then_value = process(cdr(car(expr)), context);
    Set_t else_value = process(rest, context);
    if (is_boolean(expr, context)) {
        // Equal known marks make the condition irrelevant: c ? TRUE : TRUE is TRUE. Any other pair
        // could differ with the condition.
        if (is_bool_mark(then_value) && then_value == else_value) {
            return then_value;
        }
        return ARBITRARY;
    }
    then_value = to_integers(then_value);
    else_value = to_integers(else_value);
    if (then_value == OVER_APPROX || else_value == OVER_APPROX) {
        return OVER_APPROX;
    }
    // The union extends its first argument, so the memoised set of the first branch is copied to
    // keep it unchanged.
    return Set_Union(Set_Copy(then_value), else_value);
}

// The values of count() are the sums of its arguments' values, which a union of the arguments'
// values would miss (count(a, b, c) = 2 is not always false).
Set_t Extractor::count(node_ptr expr, node_ptr context) const {
    // Starts from the sum 0 and adds one argument at a time. Two ARBITRARY arguments give the
    // candidates 0+0+0, 0+0+1, 0+1+0 and 0+1+1, and equal results collapse in the set.
    Set_t sums = Set_MakeSingleton(find(NUMBER, NODE_FROM_INT(0), nullptr));
    for (node_ptr args = car(expr); args != nullptr; args = cdr(args)) {
        Set_t values = to_integers(process(car(args), context));
        Set_t next = apply_binary(PLUS, sums, values);
        // The running sums are this loop's own sets and can be released once used, whereas values
        // belongs to the memo or is a fixed set. After an OVER_APPROX the loop goes on, so that
        // the remaining arguments still have their predicates collected.
        if (is_value_set(sums)) {
            Set_ReleaseSet(sums);
        }
        sums = next;
    }
    return sums;
}

// Computes one node after process has missed in the memo. Each set returned is either new, and
// then handed to the memo, or already held there or among the fixed sets; temporary operand sets
// are released here.
Set_t Extractor::rule(node_ptr expr, node_ptr context) const {
    int type = node_get_type(expr);
    switch (type) {
    case TRUE:
        return TRUE_ONLY;
    case FALSE:
        return FALSE_ONLY;
    case NUMBER:
    case TWODOTS:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case UWCONST:
    case SWCONST:
        return singleton(resolve(type, car(expr), cdr(expr)));
    case ARRAY:
        // An array expression that does not resolve to a defined symbol is flattened first, and
        // its result is processed with a null context because flattening has used it up.
        if (!ResolveSymbol_is_defined(SymbTable_resolve_symbol(self->st, expr, context))) {
            return process(Compile_FlattenSexp(self->st, expr, context), nullptr);
        }
        return name(expr, context);
    case ATOM:
    case DOT:
    case BIT:
        return name(expr, context);
    case CONTEXT:
        // The inner context is relative to the current one, so the two are joined before
        // descending.
        return process(cdr(expr), CompileFlatten_concat_contexts(env, context, car(expr)));
    case EU:
    case AU:
    case CONS:
    case S:
    case U:
        // Operands are visited for the predicates they contain; their own marks say nothing about
        // the value over time, hence ARBITRARY. A null right side is the end of a CONS list.
        process(car(expr), context);
        if (cdr(expr) != nullptr) {
            process(cdr(expr), context);
        }
        return ARBITRARY;
    case EBU:
    case ABU:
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
        process(car(expr), context);
        return ARBITRARY;
    case NOT: {
        // On a Boolean the answer is ARBITRARY whatever the operand's mark; on a word, the
        // negation is applied to each candidate.
        Set_t operand = process(car(expr), context);
        return is_boolean(expr, context) ? ARBITRARY : apply_unary(NOT, operand);
    }
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
        if (is_boolean(expr, context)) {
            return connective(type, expr, context);
        }
        return apply_binary(type, process(car(expr), context), process(cdr(expr), context));
    case CAST_TO_UNSIGNED_WORD:
        return apply_binary(type, process(car(expr), context), process(cdr(expr), context));
    case EQDEF:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN:
        return relation(type, expr, context);
    case CASE:
    case IFTHENELSE:
        return conditional(expr, context);
    case UNION: {
        Set_t left = to_integers(process(car(expr), context));
        Set_t right = to_integers(process(cdr(expr), context));
        if (left == OVER_APPROX || right == OVER_APPROX) {
            return OVER_APPROX;
        }
        return Set_Union(Set_Copy(left), right);
    }
    case MOD:
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
    case LSHIFT:
    case RSHIFT:
    case LROTATE:
    case RROTATE:
    case EXTEND:
    case WAREAD:
    case WRESIZE:
    case CONSTARRAY: {
        Set_t left = to_integers(process(car(expr), context));
        return apply_binary(type, left, to_integers(process(cdr(expr), context)));
    }
    case UMINUS:
    case FLOOR:
    case TYPEOF:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
        return apply_unary(type, to_integers(process(car(expr), context)));
    case NEXT:
    case SMALLINIT: {
        Set_t operand = process(car(expr), context);
        // For a Boolean operand the mark is kept, as next(TRUE) is still TRUE. For candidates the
        // operator is pushed inside, so next over {x, y} gives next(x) and next(y).
        return is_value_set(operand) ? apply_unary(type, operand) : operand;
    }
    case ATTIME: {
        Set_t operand = process(car(expr), context);
        if (is_boolean(expr, context)) {
            return operand;
        }
        Set_t time = singleton(cdr(expr));
        Set_t result = apply_binary(ATTIME, operand, time);
        Set_ReleaseSet(time);
        return result;
    }
    case BIT_SELECTION: {
        // The two bounds travel as one COLON node so that the three-part selection fits a binary
        // application. The set around it is temporary and never enters the memo.
        Set_t bounds = singleton(find(COLON, car(cdr(expr)), cdr(cdr(expr))));
        Set_t result = apply_binary(BIT_SELECTION, process(car(expr), context), bounds);
        Set_ReleaseSet(bounds);
        return result;
    }
    case CONCATENATION:
        return apply_binary(type, process(car(expr), context), process(cdr(expr), context));
    case CAST_BOOL:
        // A cast of a one-bit word w to Boolean is read as w = 1, so it produces a predicate like
        // any other relation.
        return collect(apply_binary(EQUAL, process(car(expr), context), self->special_word_1));
    case CAST_WORD1: {
        // The fixed sets are never changed, so they stand for their copies.
        Set_t operand = process(car(expr), context);
        if (operand == FALSE_ONLY) {
            return self->special_word_0;
        }
        return operand == TRUE_ONLY ? self->special_word_1 : self->special_word_0_1;
    }
    case CAST_TOINT: {
        Set_t operand = process(car(expr), context);
        return is_value_set(operand) ? apply_unary(type, operand) : to_integers(operand);
    }
    case WSIZEOF: {
        // The width follows from the type alone, so the operand is not processed and gives no
        // predicates.
        SymbType_ptr word = TypeChecker_get_expression_type(self->checker, car(expr), context);
        return singleton(find(NUMBER, NODE_FROM_INT(SymbType_get_word_width(word)), nullptr));
    }
    case WAWRITE: {
        Set_t array = to_integers(process(car(expr), context));
        Set_t index = to_integers(process(car(cdr(expr)), context));
        Set_t value = to_integers(process(cdr(cdr(expr)), context));
        // A three-operand write is built in two steps, pairing index with value and then array
        // with each pair. With 1 array, 2 indexes and 3 values this gives at most 6 writes. Only
        // the intermediate set is released, as the three operands are held elsewhere.
        Set_t update = apply_binary(WAWRITE, index, value);
        Set_t result = apply_binary(WAWRITE, array, update);
        if (is_value_set(update)) {
            Set_ReleaseSet(update);
        }
        return result;
    }
    case NFUNCTION:
        // The arguments are visited only for the predicates inside them; a non-Boolean call is its
        // own single candidate.
        for (node_ptr args = cdr(expr); args != nullptr; args = cdr(args)) {
            process(car(args), context);
        }
        return is_boolean(expr, context) ? ARBITRARY : singleton(expr);
    case COUNT:
        return count(expr, context);
    case FAILURE:
    case COLON:
        error_unreachable_code();
    default:
        unknown_token(expr);
    }
}

// Splits top-level conjunctions and lists so that each part is processed on its own. Unlike the
// AND case of connective, this never stops early: after a FALSE conjunct, the predicates of the
// following ones are still collected. The marks returned by process are dropped.
void compute_constraints(const Extractor& x, node_ptr expr) {
    if (expr == nullptr) {
        return;
    }
    int type = node_get_type(expr);
    if (type == AND || type == CONS) {
        compute_constraints(x, car(expr));
        compute_constraints(x, cdr(expr));
        return;
    }
    x.process(expr, nullptr);
}

// Brings the clusters up to date with the predicates found since the last time.
void update_clusters(PredicateExtractor_ptr self) {
    if (Set_IsEmpty(self->unclustered_preds)) {
        return;
    }
    for (Set_Iterator_t i = Set_GetFirstIter(self->unclustered_preds); !Set_IsEndIter(i);
         i = Set_GetNextIter(i)) {
        node_ptr pred = Set_GetMember(self->unclustered_preds, i);
        Set_t vars = Formula_GetDependencies(self->st, pred, nullptr);
        Set_Iterator_t v = Set_GetFirstIter(vars);
        // A predicate without variables belongs to no cluster, but it stays in all_preds.
        if (Set_IsEndIter(v)) {
            Set_ReleaseSet(vars);
            continue;
        }
        node_ptr first = Set_GetMember(vars, v);
        auto cluster = (Set_t)find_assoc(self->var_to_cluster, first);
        // The predicate is filed under the cluster of its first variable before the others are
        // examined, so a later merge carries it along with the rest.
        if (cluster != nullptr) {
            auto preds = (Set_t)find_assoc(self->cluster_to_preds, (node_ptr)cluster);
            insert_assoc(self->cluster_to_preds, (node_ptr)cluster,
                         (node_ptr)Set_AddMember(preds, pred));
        } else {
            cluster = Set_MakeSingleton(first);
            insert_assoc(self->var_to_cluster, first, (node_ptr)cluster);
            self->clusters = Set_AddMember(self->clusters, (node_ptr)cluster);
            insert_assoc(self->cluster_to_preds, (node_ptr)cluster,
                         (node_ptr)Set_MakeSingleton(pred));
        }
        for (v = Set_GetNextIter(v); !Set_IsEndIter(v); v = Set_GetNextIter(v)) {
            node_ptr var = Set_GetMember(vars, v);
            auto other = (Set_t)find_assoc(self->var_to_cluster, var);
            if (other == nullptr) {
                // A non-empty unfrozen set grows in place, so the maps' keys stay valid.
                cluster = Set_AddMember(cluster, var);
                insert_assoc(self->var_to_cluster, var, (node_ptr)cluster);
            } else if (other != cluster) {
                // The current cluster is emptied into the one already holding this variable. Each
                // moved variable must be pointed at the surviving set before the old one is
                // released, or the map would keep a dead address.
                for (Set_Iterator_t m = Set_GetFirstIter(cluster); !Set_IsEndIter(m);
                     m = Set_GetNextIter(m)) {
                    node_ptr moved = Set_GetMember(cluster, m);
                    other = Set_AddMember(other, moved);
                    insert_assoc(self->var_to_cluster, moved, (node_ptr)other);
                }
                // The entry is removed while the old cluster's address is still valid as a key.
                // Its predicates are added to the surviving entry, and then its own set is
                // released.
                auto merged = (Set_t)remove_assoc(self->cluster_to_preds, (node_ptr)cluster);
                auto kept = (Set_t)find_assoc(self->cluster_to_preds, (node_ptr)other);
                insert_assoc(self->cluster_to_preds, (node_ptr)other,
                             (node_ptr)Set_Union(kept, merged));
                Set_ReleaseSet(merged);
                self->clusters = Set_RemoveMember(self->clusters, (node_ptr)cluster);
                Set_ReleaseSet(cluster);
                // The remaining variables of this predicate continue with the surviving cluster.
                cluster = other;
            }
        }
        Set_ReleaseSet(vars);
    }
    Set_ReleaseSet(self->unclustered_preds);
    self->unclustered_preds = Set_MakeEmpty();
}

// Gathers the addresses of real sets only; the unordered set reduces a set stored under several
// memo keys to one entry, so that it is released once.
StVisitResult collect_memo_set(void* key, void* value, void* arg) {
    (void)key;
    auto sets = (std::unordered_set<Set_t>*)arg;
    auto set = (Set_t)value;
    if (set != nullptr && is_value_set(set)) {
        sets->insert(set);
    }
    return ASSOC_CONTINUE;
}

StVisitResult release_set_value(void* key, void* value, void* arg) {
    (void)key;
    (void)arg;
    Set_ReleaseSet((Set_t)value);
    return ASSOC_DELETE;
}

void predicate_extractor_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (PredicateExtractor_ptr)object;
    Set_t fixed[] = {self->special_int_false, self->special_int_true,
                     self->special_int_false_true, self->special_word_0,
                     self->special_word_1, self->special_word_0_1};
    std::unordered_set<Set_t> held;
    assoc_foreach(self->memo, collect_memo_set, &held);
    // The fixed sets may also appear as memo values. Taking them out of held before releasing them
    // prevents a second release in the next loop.
    for (Set_t set : fixed) {
        held.erase(set);
        Set_ReleaseSet(set);
    }
    for (Set_t set : held) {
        Set_ReleaseSet(set);
    }
    free_assoc(self->memo);
    // The predicate sets are owned by this map. The clusters themselves are released below through
    // the clusters set, and var_to_cluster holds only further pointers to them, so freeing that
    // map is enough.
    clear_assoc_and_free_entries(self->cluster_to_preds, release_set_value);
    free_assoc(self->cluster_to_preds);
    free_assoc(self->var_to_cluster);
    for (Set_Iterator_t i = Set_GetFirstIter(self->clusters); !Set_IsEndIter(i);
         i = Set_GetNextIter(i)) {
        Set_ReleaseSet((Set_t)Set_GetMember(self->clusters, i));
    }
    Set_ReleaseSet(self->clusters);
    Set_ReleaseSet(self->unclustered_preds);
    Set_ReleaseSet(self->all_preds);
    env_object_deinit(ENV_OBJECT(object));
    MMfree(object);
}

Set_t number_set(NodeMgr_ptr nodes, std::initializer_list<int> values) {
    Set_t set = Set_MakeEmpty();
    for (int value : values) {
        set = Set_AddMember(set, NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(value), nullptr));
    }
    return set;
}

Set_t word1_set(BrannocEnv_ptr env, std::initializer_list<int> values) {
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    auto words = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
    Set_t set = Set_MakeEmpty();
    for (int value : values) {
        // Builds words of width 1, matching the type of a Boolean cast to a word.
        auto word = (node_ptr)WordNumberMgr_integer_to_word_number(words, (WordNumberValue)value, 1);
        set = Set_AddMember(set, NodeMgr_find_node(nodes, NUMBER_UNSIGNED_WORD, word, nullptr));
    }
    return set;
}

} // namespace

PredicateExtractor_ptr PredicateExtractor_create(SymbTable_ptr symb_table, bool use_approx) {
    auto self = (PredicateExtractor_ptr)MMalloc(sizeof(PredicateExtractor));
    // The extractor works in the environment of the symbol table, so the nodes it builds come from
    // the same node manager.
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(symb_table));
    env_object_init(ENV_OBJECT(self), env);
    OBJECT(self)->finalize = predicate_extractor_finalize;
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    self->all_preds = Set_MakeEmpty();
    self->unclustered_preds = Set_MakeEmpty();
    self->clusters = Set_MakeEmpty();
    self->var_to_cluster = new_assoc();
    self->cluster_to_preds = new_assoc();
    self->memo = new_assoc();
    self->special_int_false = number_set(nodes, {0});
    self->special_int_true = number_set(nodes, {1});
    self->special_int_false_true = number_set(nodes, {0, 1});
    self->special_word_0 = word1_set(env, {0});
    self->special_word_1 = word1_set(env, {1});
    self->special_word_0_1 = word1_set(env, {0, 1});
    self->checker = SymbTable_get_type_checker(symb_table);
    self->st = symb_table;
    self->use_approx = use_approx;
    return self;
}

void PredicateExtractor_destroy(PredicateExtractor_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

// May be called repeatedly; each call adds to the predicates already found, and memoised
// expressions cost only a lookup. A null expression stands for no constraint.
void PredicateExtractor_compute_preds(PredicateExtractor_ptr self, node_ptr expr) {
    if (expr == nullptr) {
        return;
    }
    ParserLineScope line(-1);
    compute_constraints(Extractor(self), expr);
}

void PredicateExtractor_compute_preds_from_hierarchy(PredicateExtractor_ptr self,
                                                     FlatHierarchy_ptr hierarchy) {
    node_ptr parts[] = {FlatHierarchy_get_init(hierarchy),  FlatHierarchy_get_invar(hierarchy),
                        FlatHierarchy_get_trans(hierarchy), FlatHierarchy_get_input(hierarchy),
                        FlatHierarchy_get_justice(hierarchy),
                        FlatHierarchy_get_compassion(hierarchy)};
    for (node_ptr part : parts) {
        PredicateExtractor_compute_preds(self, part);
    }
    // Without a default class of layers there is no list of variables to go through, so
    // assignments are left out and only the constraints above contribute.
    if (SymbTable_get_default_layers_class_name(self->st) == nullptr) {
        return;
    }
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                                   ENV_NODE_MGR);
    array_t* layer_names = SymbTable_get_class_layer_names(self->st, nullptr);
    for (int l = 0; l < array_n(layer_names); ++l) {
        SymbLayer_ptr layer =
            SymbTable_get_layer(self->st, array_fetch(const char*, layer_names, l));
        SymbLayerIter iter;
        for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
             SymbLayer_iter_next(layer, &iter)) {
            node_ptr var = SymbLayer_iter_get_symbol(layer, &iter);
            // The hierarchy files assignments separately for x, init(x) and next(x), so each key
            // is looked up by itself.
            node_ptr keys[] = {var, NodeMgr_find_node(nodes, SMALLINIT, var, nullptr),
                               NodeMgr_find_node(nodes, NEXT, var, nullptr)};
            for (node_ptr key : keys) {
                node_ptr assigned = FlatHierarchy_lookup_assign(hierarchy, key);
                if (assigned != nullptr) {
                    // The lookup gives only the right side, so the definition is rebuilt around
                    // the key. For an integer x with init(x) := y, the relation between init(x)
                    // and y is then recorded.
                    PredicateExtractor_compute_preds(
                        self, NodeMgr_find_node(nodes, EQDEF, key, assigned));
                }
            }
        }
    }
}

// Returns the live set without a copy; the caller must not release it.
Set_t PredicateExtractor_get_all_preds(const PredicateExtractor_ptr self) {
    return self->all_preds;
}

// Clusters are brought up to date only on demand. A later update may merge and release a cluster,
// so its address should not be kept across further compute calls.
Set_t PredicateExtractor_get_all_clusters(PredicateExtractor_ptr self) {
    update_clusters(self);
    return self->clusters;
}

// Null for a variable that occurs in no clustered predicate.
Set_t PredicateExtractor_get_var_cluster(PredicateExtractor_ptr self, node_ptr var) {
    update_clusters(self);
    return (Set_t)find_assoc(self->var_to_cluster, var);
}

// Performs no update, so the cluster must come from one of the two queries above; an address that
// is not a current cluster finds nothing.
Set_t PredicateExtractor_get_preds_of_a_cluster(const PredicateExtractor_ptr self, Set_t cluster) {
    return (Set_t)find_assoc(self->cluster_to_preds, (node_ptr)cluster);
}

void PredicateExtractor_print(PredicateExtractor_ptr self, FILE* stream, bool print_preds,
                              bool print_clusters) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    if (print_preds && !print_clusters) {
        std::fputs("\nPredicates are :\n-------------------------------\n", stream);
        for (Set_Iterator_t i = Set_GetFirstIter(self->all_preds); !Set_IsEndIter(i);
             i = Set_GetNextIter(i)) {
            std::fputs("\n   ", stream);
            print_node(printer, stream, Set_GetMember(self->all_preds, i));
        }
        std::fputs("\n------------------------------------\n", stream);
        return;
    }
    if (!print_preds && !print_clusters) {
        ErrorMgr_rpterr((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                        "Function PredicateExtractor_print needs at least one of printPredicates "
                        "and printClusters to be true.");
    }
    // The query also updates the clusters, which the predicate lookup below relies on. Nothing is
    // printed when there are none.
    Set_t clusters = PredicateExtractor_get_all_clusters(self);
    Set_Iterator_t first = Set_GetFirstIter(clusters);
    if (Set_IsEndIter(first)) {
        return;
    }
    auto cluster = (Set_t)Set_GetMember(clusters, first);
    std::fprintf(stream, "\n--------------------------------------------------\n"
                         "---- Cluster %d \n \t [\n",
                 0);
    for (Set_Iterator_t i = Set_GetFirstIter(cluster); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
        node_ptr var = Set_GetMember(cluster, i);
        std::fputs(" \t   ", stream);
        print_node(printer, stream, var);
        std::fputs(" : ", stream);
        SymbType_print(SymbTable_get_var_type(self->st, var), printer, stream);
        std::fputs("\n", stream);
    }
    std::fputs(" \t ]\n", stream);
    if (print_preds) {
        std::fprintf(stream, " \t Predicates for Cluster %d\n \t (\n", 0);
        Set_t preds = PredicateExtractor_get_preds_of_a_cluster(self, cluster);
        for (Set_Iterator_t i = Set_GetFirstIter(preds); !Set_IsEndIter(i);
             i = Set_GetNextIter(i)) {
            std::fputs(" \t   ", stream);
            print_node(printer, stream, Set_GetMember(preds, i));
            std::fputs("\n", stream);
        }
        std::fputs(" \t )\n\n", stream);
    }
}
